// The collections of a configuration may stand in any order and its references may point forward
// or backward: every order of the same objects gives the same image.
#include "support.h"
#include "bmp_builder.h"

#include <algorithm>
#include <map>

namespace tw4800::translator::testing {
namespace {

// One object of the configuration, with the collection it belongs to.
struct Piece {
  const char* collection;
  const char* kind;
  unsigned id;
  std::string fields;
};

Piece beepPiece(unsigned id, unsigned freq, unsigned vol, unsigned dur) {
  return {"Actions", "action", id,
          el("type", "0A09") + el("frequency", std::to_string(freq)) + el("volume", std::to_string(vol)) +
              el("duration", std::to_string(dur))};
}
Piece labelPiece(unsigned id, const std::string& chars) {
  return {"Labels", "label", id, el("type", "15") + el("chars", chars)};
}
Piece listPiece(unsigned id, std::initializer_list<unsigned> actions) {
  std::string f;
  for (unsigned a : actions) f += ref("action", a);
  return {"ActionLists", "actionlist", id, f};
}

// Two folders of pages with every kind of item, action and reference, in the order the editor
// writes them: bitmaps; per folder its pages (per button its label, actions, list and item, then
// the page's label and the page), extended data, the folder's label, its hard keys and the
// module; then segment header, settings and root.
std::vector<Piece> editorOrder() {
  return {
      {"Bitmaps", "bitmap", 1, el("type", "1800") + el("data", ".\\Bitmaps\\a.bmp")},
      {"Bitmaps", "bitmap", 2, el("type", "1800") + el("data", ".\\Bitmaps\\b.bmp")},
      {"Bitmaps", "bitmap", 3, el("type", "1800")},
      // Home folder, first page: a button whose list links to a button of the device folder.
      labelPiece(11, "Power"),
      beepPiece(1, 4000, 128, 5),
      {"Actions", "action", 2, el("type", "0D30") + el("duration", "1;500") + el("code", "a") + el("code", "ff")},
      {"Actions", "action", 3, el("type", "0D05") + ref("moduleptr", 2) + ref("pageptr", 3) + ref("buttonptr", 5)},
      listPiece(1, {1, 2, 3}),
      {"Items", "item", 1,
       el("type", "3101") + el("color_normal", "3") + el("font", "1") + el("position_x", "10") + el("position_y", "20") +
           el("dimension_width", "40") + el("dimension_height", "30") + ref("bitmap_normal", 1) +
           ref("bitmap_pressed", 2) + ref("label", 11) + el("udp_functionid", "5") + ref("actionlist", 1)},
      labelPiece(12, "Go"),
      {"Actions", "action", 4, el("type", "0D0A") + ref("moduleptr", 2) + ref("pageptr", 3)},
      listPiece(2, {4, 1}),
      {"Items", "item", 2, el("type", "3101") + ref("label", 12) + ref("actionlist", 2)},
      labelPiece(13, "Panel"),
      {"Items", "item", 3, el("type", "2000") + ref("label", 13) + ref("bitmap_normal", 3)},
      {"Items", "item", 4, el("type", "2c00") + ref("image", 1) + ref("image", 2) + el("statusid", "3") + el("gid", "9")},
      labelPiece(14, "F1"),
      {"Actions", "action", 5, el("type", "0A07") + el("duration", "1500")},
      listPiece(3, {5}),
      {"Items", "item", 6, el("type", "3521") + ref("label", 14) + ref("actionlist", 3)},
      labelPiece(21, "Page1"),
      {"Pages", "page", 1,
       el("type", "4101") + ref("name", 21) + ref("item", 1) + ref("item", 2) + ref("item", 3) + ref("item", 4) +
           ref("item", 6) + ref("next", 2)},
      // Home folder, second page.
      {"Actions", "action", 6, el("type", "0D06") + ref("moduleptr", 1) + ref("keyid", 3)},
      listPiece(4, {6}),
      {"Items", "item", 7, el("type", "3181") + ref("actionlist", 4)},
      {"Pages", "page", 2, el("type", "4101") + ref("item", 7) + ref("templated", 1)},
      labelPiece(31, "Home"),
      // Home folder's hard key.
      {"Actions", "action", 7, el("type", "0D31") + el("duration", "0;3")},
      listPiece(5, {7}),
      {"Items", "item", 8, el("type", "3901") + el("udp_functionid", "7") + ref("actionlist", 5)},
      {"Modules", "module", 1,
       el("type", "8004") + el("dimension_width", "100") + el("dimension_height", "139") + ref("name", 31) +
           ref("icon", 3) + ref("firstpage", 1) + ref("key", 8)},
      // Device folder: one page, extended data, a list of its own; a second folder without pages.
      {"Actions", "action", 8,
       el("type", "0D33") + ref("extdata", 9) + el("udp_functionid", "2a") + el("duration", "1;7")},
      {"Actions", "action", 9,
       el("type", "0D32") + el("channelid", "4") + el("extenderid", "5") + el("duration", "0;2") + el("code", "1")},
      listPiece(6, {8, 9}),
      {"Items", "item", 5, el("type", "3101") + ref("actionlist", 6)},
      {"Pages", "page", 3, el("type", "4101") + ref("item", 5)},
      {"ExtendedData", "extdata", 9, el("udp_qdxcodesetid", "1234") + el("udp_qdxdeviceid", "7") + el("udp_qdxbrandid", "beef")},
      labelPiece(32, "TV"),
      listPiece(7, {1}),
      {"Modules", "module", 2,
       el("type", "8008") + ref("name", 32) + ref("firstpage", 3) + ref("extdata", 9) + ref("actionlist", 7) +
           ref("next", 3)},
      labelPiece(33, "VCR"),
      {"Modules", "module", 3, el("type", "8008") + ref("name", 33) + ref("firstpage", 0)},
      {"SegHeaders", "segheader", 0,
       el("version", "V1.0") + el("creationdate", "000;2026/12/21") + el("creationtime", "13:45:30")},
      {"Settings", "settings", 0,
       el("flags", "30") + el("lcdtimeout", "1e") + el("keypresssound_frequency", "7000") +
           el("keypresssound_volume", "128")},
      {"CFRoots", "cfroot", 0,
       el("version_major", "1") + el("version_minor", "7") + el("oemid", "bb81") + el("productid", "12ef") +
           ref("segheader", 0) + ref("settings", 0) + ref("homemodule", 1) + ref("devicemodule", 2)},
  };
}

std::string document(const std::string& collections) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ConfigurationFile>\n" + collections + "</ConfigurationFile>\n";
}

std::string element(const Piece& p) {
  return std::string("<") + p.kind + " id=\"" + std::to_string(p.id) + "\">" + p.fields + "</" + p.kind + ">";
}

// Each object in a collection element of its own, as the editor writes them.
std::string oneCollectionEach(const std::vector<Piece>& pieces) {
  std::string out;
  for (const Piece& p : pieces) out += obj(p.collection, p.kind, p.id, p.fields);
  return document(out);
}

// One collection element per kind, the kinds in the given order (as the reverse direction writes).
std::string oneCollectionPerKind(const std::vector<Piece>& pieces, const std::vector<std::string>& kinds) {
  std::map<std::string, std::string> byKind;
  for (const Piece& p : pieces) byKind[p.collection] += element(p);
  std::string out;
  for (const std::string& k : kinds) out += "<" + k + ">" + byKind[k] + "</" + k + ">\n";
  return document(out);
}

const std::vector<std::string> kReverseWriterKinds = {"Bitmaps", "ExtendedData", "Actions", "ActionLists",
                                                      "Labels",  "Items",        "Pages",   "Modules",
                                                      "SegHeaders", "Settings",  "CFRoots"};

// A fixed shuffle (Fisher-Yates over a small linear congruential sequence): the same on every
// platform and every run.
std::vector<Piece> shuffled(std::vector<Piece> pieces, std::uint32_t seed) {
  std::uint32_t x = seed;
  for (std::size_t i = pieces.size(); i > 1; --i) {
    x = x * 1664525u + 1013904223u;
    std::swap(pieces[i - 1], pieces[(x >> 8) % i]);
  }
  return pieces;
}

// The editor's order with the named objects moved to the end of the file, after everything that
// refers to them.
std::vector<Piece> movedLast(const std::string& kind, std::initializer_list<unsigned> ids) {
  std::vector<Piece> pieces = editorOrder();
  std::stable_partition(pieces.begin(), pieces.end(), [&](const Piece& p) {
    return !(p.kind == kind && std::find(ids.begin(), ids.end(), p.id) != ids.end());
  });
  return pieces;
}

struct OrderCase {
  const char* name;
  std::string (*xml)();
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

const OrderCase kOrders[] = {
    {"Reversed", [] {
       std::vector<Piece> p = editorOrder();
       std::reverse(p.begin(), p.end());
       return oneCollectionEach(p);
     }},
    {"ShuffledSeed1", [] { return oneCollectionEach(shuffled(editorOrder(), 1)); }},
    {"ShuffledSeed2", [] { return oneCollectionEach(shuffled(editorOrder(), 2)); }},
    {"ShuffledSeed3", [] { return oneCollectionEach(shuffled(editorOrder(), 3)); }},
    {"OneCollectionPerKind", [] { return oneCollectionPerKind(editorOrder(), kReverseWriterKinds); }},
    {"OneCollectionPerKindReversed", [] {
       std::vector<std::string> kinds = kReverseWriterKinds;
       std::reverse(kinds.begin(), kinds.end());
       return oneCollectionPerKind(editorOrder(), kinds);
     }},
    // One reference kind at a time, its targets after every reference to them.
    {"ItemsAfterPagesAndModules", [] { return oneCollectionEach(movedLast("item", {1, 2, 3, 4, 5, 6, 7, 8})); }},
    {"ActionsAfterTheirLists", [] { return oneCollectionEach(movedLast("action", {1, 2, 3, 4, 5, 6, 7, 8, 9})); }},
    {"LinkTargetLast", [] { return oneCollectionEach(movedLast("item", {5})); }},
    {"SegmentHeaderAfterRoot", [] { return oneCollectionEach(movedLast("segheader", {0})); }},
    {"SettingsAfterRoot", [] { return oneCollectionEach(movedLast("settings", {0})); }},
    {"LabelsLast", [] { return oneCollectionEach(movedLast("label", {11, 12, 13, 14, 21, 31, 32, 33})); }},
    {"BitmapsLast", [] { return oneCollectionEach(movedLast("bitmap", {1, 2, 3})); }},
    {"ActionListsLast", [] { return oneCollectionEach(movedLast("actionlist", {1, 2, 3, 4, 5, 6, 7})); }},
    {"PagesLast", [] { return oneCollectionEach(movedLast("page", {1, 2, 3})); }},
    {"ModulesLast", [] { return oneCollectionEach(movedLast("module", {1, 2, 3})); }},
    {"ExtendedDataLast", [] { return oneCollectionEach(movedLast("extdata", {9})); }},
};

class CollectionOrder : public TranslatorTest, public ::testing::WithParamInterface<OrderCase> {
 protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    bitmap::testing::BmpSpec s{.width = 4, .height = 1, .bitsPerPixel = 24};
    s.data = {0, 0, 0, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xFF, 0xFF, 0xFF};
    writeBytes(dir() / "DATA" / "Bitmaps" / "a.bmp", bitmap::testing::makeBmp(s));
    s.data = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    writeBytes(dir() / "DATA" / "Bitmaps" / "b.bmp", bitmap::testing::makeBmp(s));
  }
};

TEST_P(CollectionOrder, GivesTheImageOfTheEditorsOrder) {
  const ForwardResult usual = translate(oneCollectionEach(editorOrder()));
  ASSERT_TRUE(usual.ok) << usual.error;
  const Bytes want = image();
  // The fixture's references all reach the image: counts of the home page, the button's list,
  // the folder's key, and the root's header and settings.
  using R = cf::CfRootRecord;
  const std::uint32_t home = u32(want, R::kHomeModule);
  const std::uint32_t page = u32(want, home + cf::CfModuleRecord::kFirstPage);
  ASSERT_EQ(u8(want, page + cf::CfPageRecord::kItemCount), 4);
  ASSERT_EQ(u8(want, page + cf::CfPageRecord::kFirmKeyCount), 1);
  const std::uint32_t button = u32(want, u32(want, page + cf::CfPageRecord::kItemArray));
  ASSERT_EQ(u16(want, u32(want, button + cf::CfButtonRecord::kActionOrGid)), 3);
  ASSERT_EQ(u8(want, home + cf::CfModuleRecord::kKeyCount), 1);
  ASSERT_NE(u32(want, R::kSegHeader), 0u);
  ASSERT_NE(u32(want, R::kSettings), 0u);

  const ForwardResult r = translate(GetParam().xml());
  ASSERT_TRUE(r.ok) << r.error;
  const Bytes got = image();
  EXPECT_EQ(got, want) << firstDifference(got, want);
  EXPECT_TRUE(shownTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, CollectionOrder, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

// The root takes the segment header and the settings current at its reference; with none current
// yet, the first ones that follow it. A root without the reference has none.
TEST_F(TranslatorTest, RootTakesTheHeaderAndSettingsCurrentAtItsReference) {
  const auto seg = [](const char* version) { return obj("SegHeaders", "segheader", 0, el("version", version)); };
  const auto set = [](const char* flags) { return obj("Settings", "settings", 0, el("flags", flags)); };
  const std::string root = obj("CFRoots", "cfroot", 0, ref("segheader", 0) + ref("settings", 0) + ref("homemodule", 1));
  struct Case {
    std::string collections;
    const char* version;  // nullptr: no segment header
    std::uint16_t flags;
  } cases[] = {
      {seg("before") + set("11") + root, "before", 0x11},
      {root + seg("after") + set("22"), "after", 0x22},
      {seg("before") + set("11") + root + seg("after") + set("22"), "before", 0x11},
      {root + seg("first") + set("33") + seg("second") + set("44"), "first", 0x33},
      {seg("before") + root + set("55"), "before", 0x55},
      {root, nullptr, 0},
      {seg("unnamed") + obj("CFRoots", "cfroot", 0, ref("homemodule", 1)), nullptr, 0},
  };
  using R = cf::CfRootRecord;
  for (const Case& c : cases) {
    const std::string xml =
        "<ConfigurationFile>" + obj("Modules", "module", 1, el("type", "8004")) + c.collections + "</ConfigurationFile>";
    const ForwardResult r = translate(xml);
    ASSERT_TRUE(r.ok) << r.error;
    const Bytes img = image();
    const std::uint32_t header = u32(img, R::kSegHeader);
    const std::uint32_t settings = u32(img, R::kSettings);
    if (!c.version) {
      EXPECT_EQ(header, 0u) << c.collections;
      EXPECT_EQ(settings, 0u) << c.collections;
      continue;
    }
    ASSERT_NE(header, 0u) << c.collections;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(img.data()) + header), c.version) << c.collections;
    ASSERT_NE(settings, 0u) << c.collections;
    EXPECT_EQ(u16(img, settings + cf::CfSettingsRecord::kFlags), c.flags) << c.collections;
  }
}

}  // namespace
}  // namespace tw4800::translator::testing
