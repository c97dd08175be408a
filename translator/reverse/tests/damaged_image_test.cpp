// Damaged images: a cut image, or one whose pointers lead past its end or to elements the
// document would not hold, is refused whole; a whole image whose damaged pointers the walk
// skips is written as it stands, every reference naming an element of the document.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "reverse_fixture.h"

using namespace tw4800::testing;
namespace cf = tw4800::cf;
namespace fs = std::filesystem;

namespace {

// Root, segment header, settings, a home module named "Home" with a key and one page holding a
// button (label, bitmap, a list of a beep, an IR code and a link to a button on no page) and a
// multi-state item; the device chain holds one module with extended data.
ImageBuilder richImage() {
  ImageBuilder b;
  b.segHeader("V1.0");
  b.settings();
  const auto home = b.module(cf::kTypeHomeModule, b.label("Home"));
  b.w32(0, cf::CfRootRecord::kHomeModule, home);
  const auto dev = b.module(cf::kTypeDeviceModule, b.label("TV"));
  b.w32(dev, cf::CfModuleRecord::kExtData, b.extData(1, 2, 3));
  // The device module is linked twice, from the home module's chain and from the root, so the walk
  // meets a module that two paths lead to.
  b.w32(home, cf::CfModuleRecord::kNext, dev);
  b.w32(0, cf::CfRootRecord::kDeviceModule, dev);
  // This button is on no page: the link action below is what leads to it, and the walk must still
  // write its element for the link to name something.
  const auto lonely = b.button(0, 0, b.label("L"));
  const std::uint8_t code[] = {100, 0x80, 3, 0, 1, 2, 3, 0};
  // The order matters to the mutations: entry 0 is the beep, which Places takes as its action, and
  // entry 1 at offset 4 is the IR code.
  const auto list = b.actionList(
      {b.beep(20, 4000, 128),
       b.blockAction(cf::kTypeIRCode, std::vector<std::uint8_t>(code, code + sizeof code)),
       b.blockAction(cf::kTypeButtonAlias, ImageBuilder::words({home, lonely}))});
  const auto button = b.button(10, 20, b.label("Play"), list);
  b.w32(button, cf::CfButtonRecord::kBitmapNormal, b.bitmap(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}));
  const auto ms = b.add(cf::CfMultiStateRecord::size(1));
  b.w16(ms, 0, 0x2C00);
  b.w8(ms, cf::CfMultiStateRecord::kBitmapCount, 1);
  // The bitmap array lies inside the record itself, at offset 20: the pointer is ms + 20, and the
  // single entry is written at that same offset on the next line.
  b.w32(ms, cf::CfMultiStateRecord::kBitmapArray, ms + 20);
  b.w32(ms, 20, b.bitmap(4, 1, {3, 2, 1, 0}));
  b.keys(home, {b.hardKey(0x05, b.actionList({b.delay(5)}), 26)});
  // The button comes first in the item array, and Places relies on that to find it.
  b.page(home, {button, ms});
  return b;
}

// Places of the rich image's records.
struct Places {
  // Addresses found by following the image's own pointers. They have to be read before a mutation
  // is applied, since a mutation overwrites the very pointers they are found through.
  std::uint32_t size, home, dev, page, button, label, list, action, bitmap, name, keys;
  explicit Places(ImageBuilder& b) {
    // Addresses count from the start of the image, so its size is also the first address past its
    // end; the mutations use it as the nearest bad pointer.
    size = static_cast<std::uint32_t>(b.finish().size());
    home = b.r32(cf::CfRootRecord::kHomeModule);
    dev = b.r32(cf::CfRootRecord::kDeviceModule);
    page = b.r32(home + cf::CfModuleRecord::kFirstPage);
    // The inner read gives the address of the item array, the outer one its first entry. The
    // action below is reached in the same way through the list's array.
    button = b.r32(b.r32(page + cf::CfPageRecord::kItemArray));
    label = b.r32(button + cf::CfButtonRecord::kLabel);
    list = b.r32(button + cf::CfButtonRecord::kActionOrGid);
    action = b.r32(b.r32(list + cf::CfActionListRecord::kArray));
    bitmap = b.r32(button + cf::CfButtonRecord::kBitmapNormal);
    name = b.r32(home + cf::CfModuleRecord::kName);
    keys = b.r32(home + cf::CfModuleRecord::kKeyArray);
  }
};

// The references of a document that name no element of it. A reference with id 0 stands for
// none, except as an entry of a list.
std::vector<std::string> undefinedReferences(const pugi::xml_document& doc) {
  const pugi::xml_node top = doc.child("ConfigurationFile");
  // Maps the tag of a reference to the section that must hold its target. Several tags can share a
  // section: both bitmap fields and the images of a multi-state item lead to Bitmaps.
  const std::map<std::string, std::string> sectionOf = {{"item", "Items"},
                                                        {"key", "Items"},
                                                        {"buttonptr", "Items"},
                                                        {"label", "Labels"},
                                                        {"name", "Labels"},
                                                        {"firstpage", "Pages"},
                                                        {"pageptr", "Pages"},
                                                        {"moduleptr", "Modules"},
                                                        {"homemodule", "Modules"},
                                                        {"devicemodule", "Modules"},
                                                        {"syspagemodule", "Modules"},
                                                        {"sysareamodule", "Modules"},
                                                        {"timermodule", "Modules"},
                                                        {"bitmap_normal", "Bitmaps"},
                                                        {"bitmap_pressed", "Bitmaps"},
                                                        {"image", "Bitmaps"},
                                                        {"actionlist", "ActionLists"},
                                                        {"action", "Actions"},
                                                        {"extdata", "ExtendedData"},
                                                        {"segheader", "SegHeaders"},
                                                        {"settings", "Settings"}};
  // In these lists an id of 0 is an entry like any other and has to be defined; a field such as
  // label uses 0 for having no target.
  const std::set<std::string> entries = {"item", "key", "action", "image"};
  // Ids are gathered from the whole document before any reference is checked, because a reference
  // can name an element of a later section. Ids are kept per section, so the same number in
  // another section does not count as a match.
  std::map<std::string, std::set<std::string>> defined;
  for (pugi::xml_node section : top.children())
    for (pugi::xml_node e : section.children())
      if (e.type() == pugi::node_element) defined[section.name()].insert(e.attribute("id").value());
  std::vector<std::string> out;
  for (pugi::xml_node section : top.children()) {
    for (pugi::xml_node e : section.children()) {
      for (pugi::xml_node r : e.children()) {
        if (r.type() != pugi::node_element || !r.attribute("id")) continue;
        std::string name = r.name();
        // This tag carries an id attribute, but it is not checked against any section.
        if (name == "keyid") continue;
        // A next link stays within the section of its own element. A tag missing from the map goes
        // to the section "?", which defines nothing, so it is reported instead of passing
        // unnoticed.
        std::string target = name == "next"          ? section.name()
                             : sectionOf.count(name) ? sectionOf.at(name)
                                                     : "?";
        const std::string id = r.attribute("id").value();
        if (id == "0" && entries.count(name) == 0) continue;
        if (defined[target].count(id) == 0)
          out.push_back(std::string(e.name()) + " " + e.attribute("id").value() + ": " + name +
                        " " + id);
      }
    }
  }
  return out;
}

class DamagedImage : public ReverseTest {
 protected:
  // Refused whole means three things: the bad-image code, no XML and no Bitmaps folder. The last
  // two are checked on disk, so output left by an earlier call in the same test would fail them.
  void expectRefused(const std::vector<std::uint8_t>& image, const std::string& what) {
    EXPECT_EQ(reverse(image), tw4800::kReverseBadImage) << what;
    EXPECT_FALSE(fs::exists(xmlPath())) << what;
    EXPECT_FALSE(fs::exists(bitmaps())) << what;
  }
};

TEST_F(DamagedImage, TheRichImageIsWhole) {
  // The baseline for the other tests: the undamaged image translates without an error and with
  // every reference defined, so a refusal further down comes from the damage.
  ASSERT_EQ(reverse(richImage().finish()), 0);
  EXPECT_EQ(undefinedReferences(parsed()), std::vector<std::string>{});
  // One bitmap belongs to the button and one to the multi-state item.
  EXPECT_EQ(count("Bitmaps"), 2u);
  EXPECT_EQ(count("Items"), 4u)
      << "the button, the multi-state item, the key and the link's button";
}

TEST_F(DamagedImage, AnImageCutAtAnyLengthIsRefused) {
  const std::vector<std::uint8_t> whole = richImage().finish();
  // Runs from an empty image to one that lacks just its last byte, odd lengths included, so even
  // the final byte of the image has to matter to the walk.
  for (std::size_t length = 0; length < whole.size(); ++length)
    expectRefused(
        std::vector<std::uint8_t>(whole.begin(),
                                  whole.begin() + static_cast<std::ptrdiff_t>(length)),
        "cut to " + std::to_string(length) + " of " + std::to_string(whole.size()) + " bytes");
}

// One change to a fresh rich image and the outcome it must have. With refused set, the call
// returns kReverseBadImage and leaves no output; otherwise it returns 0, and the document it
// writes has no undefined reference.
struct Mutation {
  const char* what;
  std::function<void(ImageBuilder&, const Places&)> apply;
  bool refused;
};

// The outcome depends on the field as much as on the value: 0xFFFFFFFF is refused as a button's
// label but skipped as a module's icon. A wrong target within the image can also go either way: a
// page chain into a label is refused, while one back to its own page is skipped.
const Mutation kMutations[] = {
    // Records past the end of the image.
    {"segment header past the end",
     [](auto& b, auto& p) { b.w32(0, cf::CfRootRecord::kSegHeader, p.size); }, true},
    {"settings at 0xFFFFFFFF",
     [](auto& b, auto&) { b.w32(0, cf::CfRootRecord::kSettings, 0xFFFFFFFF); }, true},
    {"home module past the end",
     [](auto& b, auto& p) { b.w32(0, cf::CfRootRecord::kHomeModule, p.size + 2); }, true},
    {"system-area module at the flash's last word",
     [](auto& b, auto&) { b.w32(0, cf::CfRootRecord::kSysAreaModule, 0x000FFFFE); }, true},
    {"button label past the end",
     [](auto& b, auto& p) { b.w32(p.button, cf::CfButtonRecord::kLabel, p.size); }, true},
    {"button label at 0xFFFFFFFF",
     [](auto& b, auto& p) { b.w32(p.button, cf::CfButtonRecord::kLabel, 0xFFFFFFFF); }, true},
    {"bitmap at the end of the flash",
     [](auto& b, auto& p) { b.w32(p.button, cf::CfButtonRecord::kBitmapNormal, 0x000FFFF0); },
     true},
    {"bitmap stream longer than the image",
     [](auto& b, auto& p) { b.w16(p.bitmap, cf::CfBitmapRecord::kStreamLength, 0xFFFE); }, true},
    {"label text past the end",
     [](auto& b, auto& p) { b.w8(p.label, cf::CfLabelRecord::kLength, 255); }, true},
    {"action-list count past the end",
     [](auto& b, auto& p) { b.w16(p.list, cf::CfActionListRecord::kCount, 200); }, true},
    {"action-list entry 0",
     [](auto& b, auto& p) { b.w32(b.r32(p.list + cf::CfActionListRecord::kArray), 0, 0); }, true},
    {"action-list entry past the end",
     [](auto& b, auto& p) { b.w32(b.r32(p.list + cf::CfActionListRecord::kArray), 0, p.size); },
     true},
    {"IR code past the end",
     [](auto& b, auto& p) {
       // Offset 4 is the second entry of the list's array, the IR code action. Its payload points
       // to the code block, whose length is then set to 32767, far more than the image holds.
       const std::uint32_t ir = b.r32(b.r32(p.list + cf::CfActionListRecord::kArray) + 4);
       b.w16(b.r32(ir + cf::CfActionRecord::kPayload), cf::CfIRCodeBlock::kCodeLength, 0x7FFF);
     },
     true},
    {"page item count past the end",
     [](auto& b, auto& p) { b.w8(p.page, cf::CfPageRecord::kItemCount, 60); }, true},
    {"page item entry at 0xFFFFFFFF",
     [](auto& b, auto& p) { b.w32(b.r32(p.page + cf::CfPageRecord::kItemArray), 0, 0xFFFFFFFF); },
     true},
    {"module keys past the end",
     [](auto& b, auto& p) { b.w32(p.home, cf::CfModuleRecord::kKeyArray, p.size - 2); }, true},
    {"extended data between the spaces",
     [](auto& b, auto& p) { b.w32(p.dev, cf::CfModuleRecord::kExtData, 0x00FFFFFC); }, true},
    // References to elements the document would not hold.
    {"page chain into a label",
     [](auto& b, auto& p) { b.w32(p.page, cf::CfPageRecord::kNext, p.label); }, true},
    {"device chain starting at a page",
     [](auto& b, auto& p) { b.w32(0, cf::CfRootRecord::kDeviceModule, p.page); }, true},
    {"first page at a label",
     [](auto& b, auto& p) { b.w32(p.home, cf::CfModuleRecord::kFirstPage, p.name); }, true},
    // Pictures without pixels: no bitmap file the forward direction reads holds one.
    {"picture of width 0",
     [](auto& b, auto& p) {
       // The width is a field of the stream, and the stream lies inside the bitmap record, so both
       // offsets are added to the record's address.
       b.w16(p.bitmap, cf::CfBitmapRecord::kStream + cf::DeviceBitmapStream::kWidth, 0);
     },
     true},
    {"picture of height 0",
     [](auto& b, auto& p) {
       b.w16(p.bitmap, cf::CfBitmapRecord::kStream + cf::DeviceBitmapStream::kHeight, 0);
     },
     true},
    // Damaged pointers the walk skips in a whole image.
    {"page chain back to itself",
     [](auto& b, auto& p) { b.w32(p.page, cf::CfPageRecord::kNext, p.page); }, false},
    {"module chain back to itself",
     [](auto& b, auto& p) { b.w32(p.dev, cf::CfModuleRecord::kNext, p.dev); }, false},
    {"device chain from the home module",
     [](auto& b, auto& p) { b.w32(0, cf::CfRootRecord::kDeviceModule, p.home); }, false},
    {"button label pointing at the button",
     [](auto& b, auto& p) { b.w32(p.button, cf::CfButtonRecord::kLabel, p.button); }, false},
    {"page item pointing at the page",
     [](auto& b, auto& p) { b.w32(b.r32(p.page + cf::CfPageRecord::kItemArray), 0, p.page); },
     false},
    {"action-list entry pointing at the list",
     [](auto& b, auto& p) { b.w32(b.r32(p.list + cf::CfActionListRecord::kArray), 0, p.list); },
     false},
    {"module icon at 0xFFFFFFFF",
     [](auto& b, auto& p) { b.w32(p.home, cf::CfModuleRecord::kIcon, 0xFFFFFFFF); }, false},
    {"module action list at 0xFFFFFFFF",
     [](auto& b, auto& p) { b.w32(p.home, cf::CfModuleRecord::kActionList, 0xFFFFFFFF); }, false},
    {"templated page at 0xFFFFFFFF",
     [](auto& b, auto& p) { b.w32(p.page, cf::CfPageRecord::kTemplated, 0xFFFFFFFF); }, false},
    {"timer chain at 0xFFFFFFFF",
     [](auto& b, auto&) { b.w32(0, cf::CfRootRecord::kTimerModule, 0xFFFFFFFF); }, false},
    {"gid button whose list field is damaged",
     [](auto& b, auto& p) {
       // The type is changed together with the field: in a button of this type the field is not
       // taken as a pointer to an action list, so a value that would lie past the image's end must
       // not cause a refusal.
       b.w16(p.button, 0, cf::kTypeButtonGid);
       b.w32(p.button, cf::CfButtonRecord::kActionOrGid, 0xFFFF001F);
     },
     false},
};

TEST_F(DamagedImage, PointerMutations) {
  for (const Mutation& m : kMutations) {
    // Each mutation gets its own image, so the damage of one case does not carry over to the next.
    ImageBuilder b = richImage();
    // Reads the addresses from the intact image; its constructor also calls finish, which is why
    // the mutated image is taken with bytes below.
    const Places p(b);
    m.apply(b, p);
    const std::vector<std::uint8_t> image = b.bytes();
    if (m.refused) {
      expectRefused(image, m.what);
      // A refused call has left nothing on disk, so the clean-up at the end of the loop is not
      // needed for it.
      continue;
    }
    EXPECT_EQ(reverse(image), 0) << m.what;
    EXPECT_EQ(undefinedReferences(parsed()), std::vector<std::string>{}) << m.what;
    // Clears the output of a successful call; otherwise the next refused case would find this XML
    // and this folder and fail.
    fs::remove_all(bitmaps());
    fs::remove(xmlPath());
  }
}

// A timer chain is not walked: its reference is written only for a module the walk wrote.
TEST_F(DamagedImage, TheTimerChainIsNamedOnlyWhereItsModuleIsWritten) {
  ImageBuilder b = richImage();
  const Places p(b);
  // No chain leads to this module: the root's timer field is the one place that will name it, so
  // the walk does not write it.
  const auto timer = b.module(cf::kTypeDeviceModule, 0);
  // Both rounds overwrite the same root field. The first names the module outside the chains, so
  // the reference must be missing; the second names the device module, which the walk does write,
  // so the reference must appear.
  for (const auto& [module, named] : {std::pair{timer, false}, std::pair{p.dev, true}}) {
    b.w32(0, cf::CfRootRecord::kTimerModule, module);
    ASSERT_EQ(reverse(b.finish()), 0);
    // A child that does not exist is a null node, which converts to false.
    EXPECT_EQ(static_cast<bool>(element("CFRoots", "cfroot", 0).child("timermodule")), named);
  }
}

}  // namespace
