// Configurations that the image cannot hold as written, and the sound behaviour for each.
#include "support.h"

namespace tw4800::translator::testing {
namespace {

using R = cf::CfRootRecord;

// Each test builds an XML text from small string helpers, runs translate() on it and then takes
// one of two routes. Where a translation is expected, the test reads the image back and follows
// pointers from the root record through module, page and item array to the record it wants. Where
// a refusal is expected, it checks the returned error text, in the table of refusals also the
// boxes shown, and that no new image was written. homeModule supplies module 1 and the label
// naming it, and its caller passes the references to pages and keys in `extra`.
std::string homeModule(const std::string& extra) {
  return obj("Modules", "module", 1, el("type", "8004") + ref("name", 1) + extra) + label(1, "Home");
}

// A link written before its target (as the editor writes links to later buttons): the target
// keeps the type word of its own definition and the link points to it.
TEST_F(TranslatorTest, LinkToALaterButtonCarriesTheButtonsTypeWord) {
  // Item 6 stands before item 7 in the definitions and in the page's references alike, so the link
  // is reached through list 1 and action 1 while its target is still to come.
  const std::string xml = config(
      obj("Actions", "action", 1, el("type", "0D05") + ref("moduleptr", 1) + ref("pageptr", 1) + ref("buttonptr", 7)) +
          actionList(1, {1}) + obj("Items", "item", 6, el("type", "3101") + ref("actionlist", 1)) +
          obj("Items", "item", 7, el("type", "3181") + el("gid", "2")) +
          obj("Pages", "page", 1, el("type", "4101") + ref("item", 6) + ref("item", 7)) +
          homeModule(ref("firstpage", 1)),
      ref("homemodule", 1));
  const ForwardResult r = translate(xml);
  ASSERT_TRUE(r.ok) << r.error;
  const Bytes img = image();
  // Pointers in this image serve directly as offsets into img, so each nested u32 is one hop: root
  // to module, then module to first page.
  const std::uint32_t page = u32(img, u32(img, R::kHomeModule) + cf::CfModuleRecord::kFirstPage);
  const std::uint32_t items = u32(img, page + cf::CfPageRecord::kItemArray);
  // The item array holds four-byte pointers in the page's own order: item 6 at offset 0, item 7 at
  // offset 4.
  const std::uint32_t first = u32(img, items), second = u32(img, items + 4);
  EXPECT_EQ(u16(img, second), 0x3181);
  // One field has two readings. For type 3181 it holds the gid as a 16-bit value, while for the
  // link of type 3101 the same offset holds the pointer to its action list.
  EXPECT_EQ(u16(img, second + cf::CfButtonRecord::kActionOrGid), 2);
  // The link's block: module, then the target button.
  const std::uint32_t list = u32(img, first + cf::CfButtonRecord::kActionOrGid);
  const std::uint32_t action = u32(img, u32(img, list + cf::CfActionListRecord::kArray));
  const std::uint32_t block = u32(img, action + cf::CfActionRecord::kPayload);
  // Comparing addresses, not contents, proves that the link and the page share one record and that
  // no second copy of button 7 was laid out.
  EXPECT_EQ(u32(img, block + cf::CfButtonAliasBlock::kButton), second);
}

// A link whose target is a hard key defined later takes the hard key's record.
TEST_F(TranslatorTest, LinkToALaterHardKeyKeepsTheKeysClass) {
  // Item 8 hangs on the module as a key and is on no page, so the action gives no pageptr. The
  // link must find its target without one.
  const std::string xml = config(
      obj("Actions", "action", 1, el("type", "0D05") + ref("moduleptr", 1) + ref("buttonptr", 8)) + actionList(1, {1}) +
          obj("Items", "item", 6, el("type", "3101") + ref("actionlist", 1)) +
          obj("Items", "item", 8, el("type", "3909") + el("udp_functionid", "4")) +
          obj("Pages", "page", 1, el("type", "4101") + ref("item", 6)) + homeModule(ref("firstpage", 1) + ref("key", 8)),
      ref("homemodule", 1));
  ASSERT_TRUE(translate(xml).ok);
  const Bytes img = image();
  const std::uint32_t module = u32(img, R::kHomeModule);
  const std::uint32_t key = u32(img, u32(img, module + cf::CfModuleRecord::kKeyArray));
  EXPECT_EQ(u16(img, key), 0x3909);
  EXPECT_EQ(u16(img, key + cf::CfHardKeyRecord::kFunctionId), 4);
  const std::uint32_t page = u32(img, module + cf::CfModuleRecord::kFirstPage);
  const std::uint32_t button = u32(img, u32(img, page + cf::CfPageRecord::kItemArray));
  const std::uint32_t list = u32(img, button + cf::CfButtonRecord::kActionOrGid);
  const std::uint32_t action = u32(img, u32(img, list + cf::CfActionListRecord::kArray));
  // The payload pointer follows the action's two-byte type word, hence + 2. The block it leads to
  // must name the very record found through the module's key array.
  EXPECT_EQ(u32(img, u32(img, action + 2) + cf::CfButtonAliasBlock::kButton), key);
}

// A folder without pages has a first-page pointer of 0 and no page record.
TEST_F(TranslatorTest, FolderWithoutPagesHasNoPhantomPage) {
  // Reference id 0 stands for "no page", so it must become a null pointer and not a lookup that
  // creates an empty page.
  ASSERT_TRUE(translate(config(homeModule(ref("firstpage", 0)), ref("homemodule", 1))).ok);
  const Bytes img = image();
  const std::uint32_t module = u32(img, R::kHomeModule);
  EXPECT_EQ(u32(img, module + cf::CfModuleRecord::kFirstPage), 0u);
  // Root, segment header, settings, one module, one label: nothing for a page.
  EXPECT_EQ(img.size(), 46u + 32 + 26 + 36 + 8);
  EXPECT_EQ(u32(img, R::kEndOfImage), img.size());
}

// Magnitudes that do not fit their byte are clamped to the nearest value the field holds.
TEST_F(TranslatorTest, OversizedMagnitudesAreClamped) {
  const std::string longText(300, 'x');
  // Action id 6 is left out, so array slots 0 to 5 belong to actions 1, 2, 3, 4, 5 and 7. The
  // checks below go by slot, not by id.
  const std::string xml = config(
      obj("Actions", "action", 1, el("type", "0A09") + el("frequency", "70000") + el("volume", "300") + el("duration", "320")) +
          obj("Actions", "action", 2, el("type", "0A07") + el("duration", "70000")) +
          obj("Actions", "action", 3, el("type", "0D31") + el("duration", "0;300")) +
          obj("Actions", "action", 4, el("type", "0D31") + el("duration", "1;40000")) +
          obj("Actions", "action", 5, el("type", "0D31") + el("duration", "0;40000")) +
          obj("Actions", "action", 7, el("type", "0D31") + el("duration", "0;-5")) + actionList(1, {1, 2, 3, 4, 5, 7}) +
          label(2, longText) +
          obj("Items", "item", 6,
              el("type", "3101") + el("position_x", "300") + el("position_y", "-4") + el("dimension_width", "256") +
                  el("dimension_height", "99999999999999999999") + el("color_normal", "10") + el("font", "1ff") +
                  ref("label", 2) + ref("actionlist", 1)) +
          obj("Pages", "page", 1, el("type", "4101") + ref("item", 6)) + homeModule(ref("firstpage", 1)),
      ref("homemodule", 1));
  const ForwardResult r = translate(xml);
  ASSERT_TRUE(r.ok) << r.error;
  const Bytes img = image();
  const std::uint32_t page = u32(img, u32(img, R::kHomeModule) + cf::CfModuleRecord::kFirstPage);
  const std::uint32_t b = u32(img, u32(img, page + cf::CfPageRecord::kItemArray));
  EXPECT_EQ(u8(img, b + cf::CfButtonRecord::kX), 255);
  EXPECT_EQ(u8(img, b + cf::CfButtonRecord::kY), 0);
  EXPECT_EQ(u8(img, b + cf::CfButtonRecord::kWidth), 255);
  // The height has twenty digits and is too large even for 64 bits, so reading the number must
  // saturate too. A wrapped or failed conversion would not give 255.
  EXPECT_EQ(u8(img, b + cf::CfButtonRecord::kHeight), 255);
  // The normal colour fills the top two bits of the byte. 10 is clamped to 3, and 3 shifted left
  // by 6 is 0xC0; the three colours not given stay 0.
  EXPECT_EQ(u8(img, b + cf::CfButtonRecord::kColours), 0xC0);
  // Fonts are read as hexadecimal: 1ff is 511, which becomes 255.
  EXPECT_EQ(u8(img, b + cf::CfButtonRecord::kFont), 255);
  const std::uint32_t labelAt = u32(img, b + cf::CfButtonRecord::kLabel);
  // The 300 characters are cut to the 255 that the length byte can state. Text starts two bytes
  // in, so the last character kept has index 254 and the closing zero index 255.
  EXPECT_EQ(u8(img, labelAt), 255);
  EXPECT_EQ(u8(img, labelAt + 2 + 254), 'x');
  EXPECT_EQ(u8(img, labelAt + 2 + 255), 0);
  const std::uint32_t list = u32(img, b + cf::CfButtonRecord::kActionOrGid);
  const std::uint32_t array = u32(img, list + cf::CfActionListRecord::kArray);
  // 70000 becomes 65535 in the 16-bit frequency, and the volume of 300 and duration of 320 both
  // become 255. Clamping has to come before packing, or an excess bit would spill into the
  // neighbouring field.
  EXPECT_EQ(u32(img, u32(img, array) + 2), cf::packBeep(255, 65535, 255));
  // A delay is stored in four bytes but still limited to 16 bits, so 70000 gives 65535 although
  // the field has room for more.
  EXPECT_EQ(u32(img, u32(img, array + 4) + 2), 65535u);
  // The duration word's n is clamped only where it would reach the hold flag.
  EXPECT_EQ(u32(img, u32(img, array + 8) + 2), 300u);
  // Bit 15 is the hold flag, set by the "1;" in front. 40000 is 0x9C40 and has that bit set
  // itself, so n stops at 0x7FFF. In the next check, with "0;", an unclamped n would switch hold
  // on.
  EXPECT_EQ(u32(img, u32(img, array + 12) + 2), 0x7FFFu | 0x8000);
  EXPECT_EQ(u32(img, u32(img, array + 16) + 2), 0x7FFFu);
  EXPECT_EQ(u32(img, u32(img, array + 20) + 2), 0u);
  // Clamping is silent: the translation succeeds without showing a box.
  EXPECT_TRUE(shownTexts().empty());
}

// Identifiers, type words and counts that do not fit are refused: no image, one clear box.
struct Refusal {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  // Placed in front of the home module, which refers to page 1 whether or not the row defines one.
  std::string objects;
  const char* boxContains;
};

// Each row breaks one limit. The action, extdata and label 2 rows define an object that nothing
// refers to, so these values are refused even when the object would never be reached from the
// root.
std::vector<Refusal> refusals() {
  const std::string page = obj("Pages", "page", 1, el("type", "4101") + ref("item", 6));
  std::string manyItems;
  std::string manyRefs;
  // 100 to 355 makes 256 items, one more than the page's count byte can state.
  for (unsigned i = 100; i < 356; ++i) {
    manyItems += obj("Items", "item", i, el("type", "3101"));
    manyRefs += ref("item", i);
  }
  // Cutting these values to size would give plausible but wrong data: type 13101 would turn into
  // the valid button type 3101, label type 115 into the ordinary 15, and code 100, which is
  // hexadecimal, into 0.
  return {
      {"FunctionId", obj("Items", "item", 6, el("type", "3101") + el("udp_functionid", "1ff")) + page,
       "\"udp_functionid\" in item 6"},
      {"Gid", obj("Items", "item", 6, el("type", "3181") + el("gid", "10000")) + page, "\"gid\" in item 6"},
      {"TypeWord", obj("Items", "item", 6, el("type", "13101")) + page, "\"type\" in item 6"},
      {"LabelType", obj("Labels", "label", 1, el("type", "115")) + page, "\"type\" in label 1"},
      {"CodeByte", obj("Actions", "action", 1, el("type", "0D30") + el("code", "100")), "\"code\" in action 1"},
      {"DeviceId", obj("ExtendedData", "extdata", 1, el("udp_qdxdeviceid", "100")), "\"udp_qdxdeviceid\" in extdata 1"},
      {"CharacterCode", obj("Labels", "label", 2, el("extended_char", "256")), "\"extended_char\" in label 2"},
      {"HugeId", obj("Items", "item", 6, el("type", "3101")) + obj("Pages", "page", 1, "<item id=\"99999999999\"/>"),
       "not a valid id"},
      {"ItemCount", manyItems + obj("Pages", "page", 1, el("type", "4101") + manyRefs), "The items of a page (256)"},
  };
}

class Refused : public TranslatorTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refused, NoImageAndOneBox) {
  const Refusal& c = GetParam();
  // An earlier image is put in place first, so that the last check can show that a refused run
  // leaves its bytes alone.
  writeText(imagePath(), "old image");
  const ForwardResult r = translate(config(c.objects + homeModule(ref("firstpage", 1)), ref("homemodule", 1)));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(c.boxContains), std::string::npos) << r.error;
  // This has to be an ASSERT: the lines below index element 0, which does not exist if no box was
  // shown.
  ASSERT_EQ(shownTexts().size(), 1u);
  EXPECT_EQ(shownTexts()[0], r.error);
  EXPECT_EQ(ui::shownMessages()[0].icon, ui::Icon::Error);
  EXPECT_EQ(readBytes(imagePath()), Bytes({'o', 'l', 'd', ' ', 'i', 'm', 'a', 'g', 'e'}));
}

INSTANTIATE_TEST_SUITE_P(Table, Refused, ::testing::ValuesIn(refusals()),
                         [](const auto& info) { return std::string(info.param.name); });

// Next chains that return to themselves are refused rather than walked for ever.
struct Cycle {
  const char* name;
  std::string objects;
  // Given separately because ModuleRing enters the chain from two root references, not just from
  // homemodule.
  std::string rootRefs;
};

class Cyclic : public TranslatorTest, public ::testing::WithParamInterface<Cycle> {};

TEST_P(Cyclic, IsRefused) {
  const ForwardResult r = translate(config(GetParam().objects, GetParam().rootRefs));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("returns to one of its own"), std::string::npos) << r.error;
  EXPECT_EQ(shownTexts().size(), 1u);
  EXPECT_FALSE(fs::exists(imagePath()));
}

// The self-links are the shortest cycles. ModuleRing runs 1, 2, 3, 2 and never comes back to its
// start, so comparing with the first module alone would not end the walk; the modules already met
// have to be remembered. The devicemodule reference enters that ring directly. PageRing starts at
// page 2, so its way back leads through a lower id.
INSTANTIATE_TEST_SUITE_P(
    Table, Cyclic,
    ::testing::Values(
        Cycle{"ModuleItself", obj("Modules", "module", 1, el("type", "8004") + ref("next", 1)), ref("homemodule", 1)},
        Cycle{"ModuleRing",
              obj("Modules", "module", 1, el("type", "8004") + ref("next", 2)) +
                  obj("Modules", "module", 2, el("type", "8008") + ref("next", 3)) +
                  obj("Modules", "module", 3, el("type", "8008") + ref("next", 2)),
              ref("homemodule", 1) + ref("devicemodule", 2)},
        Cycle{"PageItself",
              obj("Pages", "page", 1, el("type", "4101") + ref("next", 1)) +
                  obj("Modules", "module", 1, el("type", "8004") + ref("firstpage", 1)),
              ref("homemodule", 1)},
        Cycle{"PageRing",
              obj("Pages", "page", 1, el("type", "4101") + ref("next", 2)) +
                  obj("Pages", "page", 2, el("type", "4101") + ref("next", 1)) +
                  obj("Modules", "module", 1, el("type", "8004") + ref("firstpage", 2)),
              ref("homemodule", 1)}),
    [](const auto& info) { return std::string(info.param.name); });

// A long chain is walked without deep recursion.
TEST_F(TranslatorTest, LongPageChainIsWalked) {
  std::string pages;
  const unsigned n = 20000;
  for (unsigned i = 1; i <= n; ++i)
    pages += obj("Pages", "page", i, el("type", "4101") + (i < n ? ref("next", i + 1) : std::string()));
  const ForwardResult r = translate(config(pages + homeModule(ref("firstpage", 1)), ref("homemodule", 1)));
  ASSERT_TRUE(r.ok) << r.error;
  const Bytes img = image();
  // The last page is laid out first.
  const std::uint32_t first = u32(img, u32(img, R::kHomeModule) + cf::CfModuleRecord::kFirstPage);
  // Page records take 20 bytes and lie in reverse order of the chain, so page 1 follows the other
  // 19999: 140 + 19999 * 20 = 400120.
  EXPECT_EQ(first, 46u + 32 + 26 + 36 + (n - 1) * 20);
}

// Modules that share one long page chain multiply the image; past what the device can address
// the configuration is refused instead of being built.
TEST_F(TranslatorTest, ImageBeyondTheAddressableSizeIsRefused) {
  std::string objects;
  // Each module gets its own copy of the chain, so 2000 * 100 = 200000 pages are laid out. With 20
  // bytes for the page, 4 for its array entry and 26 for its button, that is 10000000 bytes from a
  // fairly small XML text.
  const unsigned pages = 2000, modules = 100;
  for (unsigned i = 1; i <= pages; ++i)
    objects += obj("Items", "item", i, el("type", "3101")) +
               obj("Pages", "page", i, el("type", "4101") + ref("item", i) + (i < pages ? ref("next", i + 1) : ""));
  for (unsigned m = 1; m <= modules; ++m)
    objects += obj("Modules", "module", m, el("type", "8008") + ref("firstpage", 1) + (m < modules ? ref("next", m + 1) : ""));
  const ForwardResult r = translate(config(objects, ref("homemodule", 1)));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("larger than 8 MB"), std::string::npos) << r.error;
  EXPECT_FALSE(fs::exists(imagePath()));
}

TEST_F(TranslatorTest, ConfigurationWithoutRootIsRefused) {
  // The text is put together by hand because config() would add the root element that must be
  // absent here.
  const std::string xml = "<ConfigurationFile>" + homeModule("") + "</ConfigurationFile>";
  const ForwardResult r = translate(xml);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("no root"), std::string::npos);
  EXPECT_FALSE(fs::exists(imagePath()));
}

TEST_F(TranslatorTest, BaseThatOverflowsPointersIsRefused) {
  // Only 16 bytes remain below 2^32 from this base. The segment header lies at offset 46, so even
  // its pointer would wrap round to 0x1E.
  const ForwardResult r = translate(config(homeModule(""), ref("homemodule", 1)), 0xFFFFFFF0u);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(fs::exists(imagePath()));
}

}  // namespace
}  // namespace tw4800::translator::testing
