// How the XML reader builds the tree, and how the walk lays it out.
#include "support.h"
#include "bmp_builder.h"

#include <algorithm>

namespace tw4800::translator::testing {
namespace {

using R = cf::CfRootRecord;
using M = cf::CfModuleRecord;
using P = cf::CfPageRecord;
using B = cf::CfButtonRecord;

// The module id is fixed at 1, so a document names it with ref("homemodule", 1) and must give its
// other modules different ids. The extra fields come after the type because the reader skips
// elements that stand before it.
std::string home(const std::string& extra) { return obj("Modules", "module", 1, el("type", "8004") + extra); }

// Pointers in the image are offsets from its start, and the root lies at offset 0, so
// R::kHomeModule can be read directly. From there the path goes to the module and then to its
// first page.
std::uint32_t firstPage(const Bytes& img) { return u32(img, u32(img, R::kHomeModule) + M::kFirstPage); }
// The item array holds 4-byte offsets, so entry i lies at 4 * i. The index is not checked against
// the page's item count, and firm keys are in a separate array that this helper does not read.
std::uint32_t pageItem(const Bytes& img, std::uint32_t page, int i) { return u32(img, u32(img, page + P::kItemArray) + 4 * i); }
// Follows the item's field to the list record, the record's array pointer to the array, and the
// first entry to the action. It works only while the field holds a list pointer: a button with a
// gid keeps the gid in the same place, and the list must not be empty.
std::uint32_t firstAction(const Bytes& img, std::uint32_t item, std::size_t listField) {
  const std::uint32_t list = u32(img, item + listField);
  return u32(img, u32(img, list + cf::CfActionListRecord::kArray));
}

// Items defined after the pages that list them are found; ids that nothing defines are skipped,
// and the page keeps the order of its references.
TEST_F(TranslatorTest, ItemsAfterThePagesAreFound) {
  // The page refers to 6, 9 and 5, and nothing defines 9. The ids descend, so an array sorted by
  // id would swap the two types checked below.
  const std::string xml = config(obj("Pages", "page", 1, el("type", "4101") + ref("item", 6) + ref("item", 9) + ref("item", 5)) +
                                     obj("Items", "item", 6, el("type", "3101")) +
                                     obj("Items", "item", 5, el("type", "3181")) + home(ref("firstpage", 1)),
                                 ref("homemodule", 1));
  ASSERT_TRUE(translate(xml).ok);
  const Bytes img = image();
  const std::uint32_t page = firstPage(img);
  // The count covers the items found, not the references: three references give 2, and item 5
  // moves up into slot 1 without a gap.
  ASSERT_EQ(u8(img, page + P::kItemCount), 2);
  EXPECT_EQ(u16(img, pageItem(img, page, 0)), 0x3101);
  EXPECT_EQ(u16(img, pageItem(img, page, 1)), 0x3181);
}

// The references run hard key (3909), firm key (3521), button (3101), the reverse of what a plain
// copy would need. The hard key must end up in neither array, and the other two in one array each.
TEST_F(TranslatorTest, PageSortsFirmKeysAndDropsHardKeys) {
  const std::string xml =
      config(obj("Items", "item", 1, el("type", "3101")) + obj("Items", "item", 2, el("type", "3909")) +
                 obj("Items", "item", 3, el("type", "3521")) +
                 obj("Pages", "page", 1, el("type", "4101") + ref("item", 2) + ref("item", 3) + ref("item", 1)) +
                 home(ref("firstpage", 1)),
             ref("homemodule", 1));
  ASSERT_TRUE(translate(xml).ok);
  const Bytes img = image();
  const std::uint32_t page = firstPage(img);
  EXPECT_EQ(u8(img, page + P::kItemCount), 1);
  EXPECT_EQ(u8(img, page + P::kFirmKeyCount), 1);
  EXPECT_EQ(u16(img, pageItem(img, page, 0)), 0x3101);
  // The first u32 reads the array pointer, the second its first entry, and the u16 the type at the
  // start of that record.
  EXPECT_EQ(u16(img, u32(img, u32(img, page + P::kFirmKeyArray))), 0x3521);
  // The item array and the firm-key array lie next to each other, items first.
  EXPECT_EQ(u32(img, page + P::kFirmKeyArray), u32(img, page + P::kItemArray) + 4);
}

TEST_F(TranslatorTest, ValueFormsOfTheReader) {
  // A duration is either a plain number or two parts split by a semicolon. A nonzero first part
  // sets the top bit of the 16-bit result, so "1;500" gives 500 | 0x8000 and "0;500" gives 500. In
  // " 2 ; 3x" the spaces and the trailing x are ignored, which leaves 3 | 0x8000.
  const std::string xml = config(
      obj("Actions", "action", 1, el("type", "0D30") + el("duration", "1;500")) +
          obj("Actions", "action", 2, el("type", "0D30") + el("duration", "0;12")) +
          obj("Actions", "action", 3, el("type", "0D30") + el("duration", "7")) +
          obj("Actions", "action", 4, el("type", "0D30") + el("duration", " 2 ; 3x")) +
          obj("Actions", "action", 5, el("type", "0D30") + el("duration", "0;500")) +
          actionList(1, {1, 2, 3, 4, 5}) +
          obj("Labels", "label", 1, el("type", "15") + el("chars", "abc") + el("extended_char", "77") + el("extended_char", "32")) +
          obj("Items", "item", 1,
              el("type", "3101") + el("font", "10") + el("color_txt_normal", "2x") + el("position_x", "12abc") +
                  ref("label", 1) + ref("actionlist", 1)) +
          obj("Pages", "page", 1, el("type", "4101") + ref("item", 1)) + home(ref("firstpage", 1)),
      ref("homemodule", 1));
  ASSERT_TRUE(translate(xml).ok);
  const Bytes img = image();
  const std::uint32_t b = pageItem(img, firstPage(img), 0);
  EXPECT_EQ(u8(img, b + B::kFont), 16);  // hexadecimal
  // The text colour goes into the upper four bits, so "2x" gives 0x20 once the x is dropped. The
  // lower bits stay 0 because the item sets no other colour.
  EXPECT_EQ(u8(img, b + B::kColours), 2 << 4);
  // Positions are decimal, unlike the font: reading stops at the first character that is not a
  // decimal digit, so "12abc" gives 12. A hexadecimal reader would have taken the letters as
  // digits.
  EXPECT_EQ(u8(img, b + B::kX), 12);
  // The extended characters replace the text.
  const std::uint32_t l = u32(img, b + B::kLabel);
  // A label starts with its length byte and its type byte, and the text follows at offset 2. The
  // length is 2, not 3 or 5, so "abc" is dropped rather than extended. The codes 77 and 32 are
  // decimal and stand for 'M' and a space.
  EXPECT_EQ(u8(img, l), 2);
  EXPECT_EQ(u8(img, l + 2), 'M');
  EXPECT_EQ(u8(img, l + 3), ' ');
  const std::uint32_t array = u32(img, u32(img, b + B::kActionOrGid) + cf::CfActionListRecord::kArray);
  const std::uint16_t want[] = {500 | 0x8000, 12, 7, 3 | 0x8000, 500};
  for (int i = 0; i < 5; ++i) {
    const std::uint32_t action = u32(img, array + 4 * i);
    // An action of this type holds a pointer to its parameters right after its 2-byte type, and
    // the duration is the first 16-bit value there. The array follows the order of the list's
    // references, so want[i] belongs to action i + 1.
    EXPECT_EQ(u16(img, u32(img, action + 2)), want[i]) << i;
  }
}

TEST_F(TranslatorTest, OnlyTheLaterRootCounts) {
  // The two roots differ in minor version and home module, so a value left over from the first one
  // would show. The first root names no segment header; the second takes the one current at its
  // reference, which is the second.
  const std::string xml = "<ConfigurationFile>" + home("") + obj("Modules", "module", 2, el("type", "8008")) +
                          obj("SegHeaders", "segheader", 0, el("version", "first")) +
                          obj("CFRoots", "cfroot", 0, el("version_minor", "5") + ref("homemodule", 1)) +
                          obj("SegHeaders", "segheader", 0, el("version", "second version longer than twenty")) +
                          obj("CFRoots", "cfroot", 0, el("version_minor", "7") + ref("segheader", 0) + ref("homemodule", 2)) +
                          "</ConfigurationFile>";
  ASSERT_TRUE(translate(xml).ok);
  const Bytes img = image();
  EXPECT_EQ(u8(img, R::kVersionMinor), 7);
  // The later root names module 2 as its home module, and it is accepted although its type is 8008
  // rather than 8004.
  EXPECT_EQ(u16(img, u32(img, R::kHomeModule)), 0x8008);
  const std::uint32_t seg = u32(img, R::kSegHeader);
  // The version text is cut to 20 characters. The string is built from a fixed range because a
  // full field has no room for a closing zero.
  EXPECT_EQ(std::string(img.begin() + seg, img.begin() + seg + 20), "second version longe");
  // Neither root refers to settings, so the pointer stays 0.
  EXPECT_EQ(u32(img, R::kSettings), 0u);
}

TEST_F(TranslatorTest, DateAndTimePacking) {
  // The date packs the year into the low bits, the number before the semicolon from bit 13, the
  // day from bit 16 and the month from bit 22: 2026/12/21 is 0x7EA + (21 << 16) + (12 << 22) =
  // 0x031507EA. The time packs the hour into the low bits, the seconds from bit 20 and the minutes
  // from bit 26: 13:45:30 is 13 + (30 << 20) + (45 << 26) = 0xB5E0000D.
  struct Case {
    const char* date;
    const char* time;
    std::uint32_t packedDate, packedTime;
  } cases[] = {
      {"000;2026/12/21", "13:45:30", 0x031507EA, 0xB5E0000D},
      {"3;2026/1/2", "0:0:0", (2026) | (3 << 13) | (2 << 16) | (1 << 22), 0},
      {"000;2026/12", "13:45", 0, 0},  // incomplete: all zero
      {"x", "", 0, 0},
  };
  for (const Case& c : cases) {
    const std::string xml =
        "<ConfigurationFile>" + home("") +
        obj("SegHeaders", "segheader", 0, el("creationdate", c.date) + el("creationtime", c.time)) +
        obj("CFRoots", "cfroot", 0, ref("segheader", 0) + ref("homemodule", 1)) + "</ConfigurationFile>";
    ASSERT_TRUE(translate(xml).ok);
    const Bytes img = image();
    const std::uint32_t seg = u32(img, R::kSegHeader);
    // A date without its day or a time without its seconds is dropped as a whole; the parts that
    // could be read are not packed. The year 2026 of the third case must not appear.
    EXPECT_EQ(u32(img, seg + cf::CfSegHeaderRecord::kCreationDate), c.packedDate) << c.date;
    EXPECT_EQ(u32(img, seg + cf::CfSegHeaderRecord::kCreationTime), c.packedTime) << c.time;
  }
}

TEST_F(TranslatorTest, ChainOfThreeModulesIsLaidOutLastFirst) {
  const std::string xml = config(home(ref("next", 2)) + obj("Modules", "module", 2, el("type", "8008") + ref("next", 3)) +
                                     obj("Modules", "module", 3, el("type", "8008")),
                                 ref("homemodule", 1));
  ASSERT_TRUE(translate(xml).ok);
  const Bytes img = image();
  const std::uint32_t modules = 46 + 32 + 26;
  // Module records are 36 bytes long and start at 104. The chain 1, 2, 3 is placed from its end:
  // module 3 at 104, module 2 at 140 and the home module at 176. Each next pointer therefore leads
  // to a lower offset.
  EXPECT_EQ(u32(img, R::kHomeModule), modules + 72);
  EXPECT_EQ(u32(img, modules + 72 + M::kNext), modules + 36);
  EXPECT_EQ(u32(img, modules + 36 + M::kNext), modules);
  EXPECT_EQ(u32(img, modules + M::kNext), 0u);
}

// The editor's files continue the home chain into the device chain: device modules, their
// pages and items get two places (the first stays zero), their labels two copies; a shared
// bitmap is in the image once.
TEST_F(TranslatorTest, DeviceModulesAreWalkedTwice) {
  bitmap::testing::BmpSpec s{.width = 4, .height = 1, .bitsPerPixel = 24};
  // The four greys become the 2-bit values 0, 1, 2 and 3. With the leftmost pixel in the highest
  // bits they pack into 00 01 10 11, the byte 0x1B checked below.
  s.data = bitmap::testing::packRows(4, 1, 24, false, {0, 0x555555, 0xAAAAAA, 0xFFFFFF});
  writeBytes(dir() / "DATA" / "Bitmaps" / "Bitmap_id1.bmp", bitmap::testing::makeBmp(s));
  // Module 2 is reached twice, through the home module's next and through the root's devicemodule.
  // Bitmap 1 is referenced three times, twice by the same item, so a copy per reference would also
  // show.
  const std::string xml = config(
      obj("Bitmaps", "bitmap", 1, el("type", "1800") + el("data", ".\\Bitmaps\\Bitmap_id1.bmp")) + label(1, "Home") +
          label(2, "TV") + obj("Items", "item", 1, el("type", "3101") + ref("bitmap_normal", 1)) +
          obj("Items", "item", 2, el("type", "3101") + ref("bitmap_normal", 1) + ref("bitmap_normal", 1)) +
          obj("Pages", "page", 1, el("type", "4101") + ref("item", 1)) +
          obj("Pages", "page", 2, el("type", "4101") + ref("item", 2)) +
          home(ref("name", 1) + ref("firstpage", 1) + ref("next", 2)) +
          obj("Modules", "module", 2, el("type", "8008") + ref("name", 2) + ref("firstpage", 2)),
      ref("homemodule", 1) + ref("devicemodule", 2));
  const ForwardResult r = translate(xml);
  ASSERT_TRUE(r.ok) << r.error;
  const Bytes img = image();
  const std::uint32_t modules = 46 + 32 + 26;
  // Modules, in walk order: the home chain (device module, then home), then the device chain
  // (the device module again). The device module's first place stays zero.
  EXPECT_EQ(u32(img, R::kHomeModule), modules + 36);
  // The three places are 104 (zero), 140 (home module) and 176 (device module).
  EXPECT_EQ(u32(img, R::kDeviceModule), modules + 72);
  EXPECT_EQ(u16(img, modules), 0);
  EXPECT_EQ(u16(img, modules + 72), 0x8008);
  // The home module's next must lead to the filled second place. The first place was laid out
  // during the home chain's own walk, and a pointer to it would reach a module of zeros.
  EXPECT_EQ(u32(img, modules + 36 + M::kNext), modules + 72);
  // Pages the same way: device page (zero), home page, device page.
  const std::uint32_t pages = modules + 108;
  // The pages follow the three module places, at 104 + 108 = 212. Page records are 20 bytes long,
  // so the zero place is at 212, the home page at 232 and the device page at 252.
  EXPECT_EQ(u16(img, pages), 0);
  EXPECT_EQ(u32(img, modules + 36 + M::kFirstPage), pages + 20);
  EXPECT_EQ(u32(img, modules + 72 + M::kFirstPage), pages + 40);
  // One bitmap record; both buttons point to it.
  const std::uint32_t b1 = pageItem(img, pages + 20, 0), b2 = pageItem(img, pages + 40, 0);
  EXPECT_EQ(u32(img, b1 + B::kBitmapNormal), u32(img, b2 + B::kBitmapNormal));
  const std::uint32_t bmp = u32(img, b1 + B::kBitmapNormal);
  EXPECT_EQ(u16(img, bmp), 0x1800);
  EXPECT_EQ(u16(img, bmp + 2), 34);  // 32 + 1 row of 1 byte, rounded up to even
  // The type and the length take 4 bytes and the next 32 bytes come before the pixels, so the
  // single row is at offset 36.
  EXPECT_EQ(u8(img, bmp + 4 + 32), 0x1B);
  // The device's name label exists twice; the module points to the newer copy.
  const Bytes tv = {2, 0x15, 'T', 'V', 0, 0};
  const auto first = std::search(img.begin(), img.end(), tv.begin(), tv.end());
  ASSERT_NE(first, img.end());
  // The search resumes one byte after the first match, otherwise it would find the same copy
  // again.
  const auto second = std::search(first + 1, img.end(), tv.begin(), tv.end());
  ASSERT_NE(second, img.end());
  EXPECT_EQ(u32(img, modules + 72 + M::kName), static_cast<std::uint32_t>(second - img.begin()));
  // The total length is stored in two places, the root and the segment header, and both must equal
  // the real size of the image.
  EXPECT_EQ(u32(img, R::kEndOfImage), img.size());
  EXPECT_EQ(u32(img, u32(img, R::kSegHeader) + cf::CfSegHeaderRecord::kImageLength), img.size());
}

TEST_F(TranslatorTest, MultiStateItemWritesImagesNotLabels) {
  bitmap::testing::BmpSpec s{.width = 1, .height = 1, .bitsPerPixel = 24};
  s.data = bitmap::testing::packRows(1, 1, 24, false, {0xFFFFFF});
  writeBytes(dir() / "DATA" / "a.bmp", bitmap::testing::makeBmp(s));
  // Bitmap 2 has no data element, so no file is read for it, yet it still counts as an image. The
  // label is defined and referenced so that its absence from the image comes from the item's type.
  const std::string xml = config(
      obj("Bitmaps", "bitmap", 1, el("type", "1800") + el("data", "a.bmp")) + obj("Bitmaps", "bitmap", 2, el("type", "1800")) +
          label(1, "never") +
          obj("Items", "item", 1,
              el("type", "2c00") + ref("label", 1) + ref("image", 1) + ref("image", 2) + el("statusid", "3") + el("gid", "9")) +
          obj("Pages", "page", 1, el("type", "4101") + ref("item", 1)) + home(ref("firstpage", 1)),
      ref("homemodule", 1));
  ASSERT_TRUE(translate(xml).ok);
  const Bytes img = image();
  const std::uint32_t m = pageItem(img, firstPage(img), 0);
  using MS = cf::CfMultiStateRecord;
  EXPECT_EQ(u8(img, m + MS::kBitmapCount), 2);
  // The bitmap array follows the 20-byte record directly. Its entries are 4 bytes long, which puts
  // the second one at m + 24.
  EXPECT_EQ(u32(img, m + MS::kBitmapArray), m + 20);
  EXPECT_EQ(u16(img, m + MS::kStatusId), 3);
  EXPECT_EQ(u16(img, m + MS::kGid), 9);
  // The second bitmap has no picture: a record of length 0.
  const std::uint32_t second = u32(img, m + 24);
  EXPECT_EQ(u16(img, second + 2), 0);
  // No label record anywhere: the variable area is empty.
  EXPECT_EQ(img.size(), second + 4u);
}

// A panel is placed as 16 zero bytes; its label and bitmap are not walked, so the image is
// the same as that of a panel without them.
TEST_F(TranslatorTest, APanelIsSixteenZeroBytesWalkedAlone) {
  // The label and the bitmap are defined in both documents, and just the panel's references to
  // them vary. Any difference in size must therefore come from walking those references.
  auto withPanel = [&](const std::string& fields) {
    return config(obj("Bitmaps", "bitmap", 1, el("type", "1800")) + label(1, "P") +
                      obj("Items", "item", 1, el("type", "2000") + fields + el("position_x", "5")) +
                      obj("Pages", "page", 1, el("type", "4101") + ref("item", 1)) + home(ref("firstpage", 1)),
                  ref("homemodule", 1));
  };
  ASSERT_TRUE(translate(withPanel(ref("label", 1) + ref("bitmap_normal", 1) + el("gid", "3"))).ok);
  const Bytes img = image();
  const std::uint32_t p = pageItem(img, firstPage(img), 0);
  // Checked first and with ASSERT, so that the loop cannot read past the end of the image.
  ASSERT_LE(p + cf::CfPanelRecord::kSize, img.size());
  // The type, the x position and the gid are all given in the document, and none of them may leave
  // a trace in the record.
  for (std::size_t i = 0; i < cf::CfPanelRecord::kSize; ++i) EXPECT_EQ(u8(img, p + i), 0) << i;
  ASSERT_TRUE(translate(withPanel("")).ok);
  const Bytes bare = image();
  EXPECT_EQ(img.size(), bare.size());
  // Only the creation stamp of the segment header may differ.
  const std::size_t seg = u32(img, R::kSegHeader);
  // The shorter length bounds the loop, because a failed size check above does not end the test.
  for (std::size_t i = 0; i < std::min(img.size(), bare.size()); ++i) {
    if (i >= seg && i < seg + cf::CfSegHeaderRecord::kSize) continue;
    EXPECT_EQ(img[i], bare[i]) << i;
  }
}

TEST_F(TranslatorTest, ElementsBeforeTheTypeAndUnknownKindsAreSkipped) {
  // Each object tests one rule. The duration and the font stand before their type and are lost;
  // the second definition of action 1 yields to the first; action 2 and item 2 have types the
  // reader does not take, so references to them are skipped like those to undefined ids.
  const std::string xml = config(
      obj("Actions", "action", 1, el("duration", "5") + el("type", "0A07")) +
          obj("Actions", "action", 1, el("type", "0A09") + el("duration", "9")) +  // id defined twice
          obj("Actions", "action", 2, el("type", "0D40")) + actionList(1, {1, 2}) +
          obj("Items", "item", 1, el("font", "2") + el("type", "3101") + ref("actionlist", 1)) +
          obj("Items", "item", 2, el("type", "5000")) +
          obj("Pages", "page", 1, el("type", "4101") + ref("item", 1) + ref("item", 2)) + home(ref("firstpage", 1)) +
          "<Unknown><thing id=\"1\"/></Unknown>",
      ref("homemodule", 1));
  ASSERT_TRUE(translate(xml).ok);
  const Bytes img = image();
  const std::uint32_t b = pageItem(img, firstPage(img), 0);
  EXPECT_EQ(u8(img, firstPage(img) + P::kItemCount), 1);
  EXPECT_EQ(u8(img, b + B::kFont), 0);
  const std::uint32_t list = u32(img, b + B::kActionOrGid);
  // The list refers to actions 1 and 2, and one is left. Its type 0A07 shows that the first
  // definition of id 1 was kept.
  EXPECT_EQ(u16(img, list), 1);
  const std::uint32_t a = firstAction(img, b, B::kActionOrGid);
  EXPECT_EQ(u16(img, a), 0x0A07);
  // Neither the 5 that stood before the type nor the 9 of the second definition reaches the
  // action.
  EXPECT_EQ(u32(img, a + 2), 0u);
}

TEST_F(TranslatorTest, GidReplacesTheActionList) {
  const std::string xml = config(beep(1, 1, 1, 1) + actionList(1, {1}) +
                                     obj("Items", "item", 1, el("type", "3181") + el("gid", "abcd") + ref("actionlist", 1)) +
                                     obj("Pages", "page", 1, el("type", "4101") + ref("item", 1)) + home(ref("firstpage", 1)),
                                 ref("homemodule", 1));
  ASSERT_TRUE(translate(xml).ok);
  const Bytes img = image();
  const std::uint32_t b = pageItem(img, firstPage(img), 0);
  // The gid and the list pointer share one 4-byte field. The gid is read as hexadecimal and fills
  // the first two bytes, and the other two must be 0; a list pointer would have put an offset
  // here.
  EXPECT_EQ(u16(img, b + B::kActionOrGid), 0xABCD);
  EXPECT_EQ(u16(img, b + B::kActionOrGid + 2), 0);
}

TEST_F(TranslatorTest, UnreferencedTargetsPointNowhere) {
  // A jump to a page on no chain, and a link to a button on no page.
  const std::string xml = config(
      obj("Actions", "action", 1, el("type", "0D0A") + ref("moduleptr", 1) + ref("pageptr", 5)) +
          obj("Actions", "action", 2, el("type", "0D05") + ref("moduleptr", 1) + ref("buttonptr", 9)) +
          obj("Actions", "action", 3, el("type", "0D05") + ref("buttonptr", 77)) + actionList(1, {1, 2, 3}) +
          obj("Items", "item", 9, el("type", "3101")) + obj("Pages", "page", 5, el("type", "4101")) +
          obj("Items", "item", 1, el("type", "3101") + ref("actionlist", 1)) +
          obj("Pages", "page", 1, el("type", "4101") + ref("item", 1) + ref("templated", 5)) + home(ref("firstpage", 1)),
      ref("homemodule", 1));
  ASSERT_TRUE(translate(xml).ok);
  const Bytes img = image();
  const std::uint32_t page = firstPage(img);
  EXPECT_EQ(u32(img, page + P::kTemplated), 0u);
  const std::uint32_t b = pageItem(img, page, 0);
  const std::uint32_t array = u32(img, u32(img, b + B::kActionOrGid) + cf::CfActionListRecord::kArray);
  const std::uint32_t jump = u32(img, u32(img, array) + 2);
  // The jump's parameters hold the module pointer and, 4 bytes later, the page pointer. The module
  // is resolved although the page is not, so one missing target does not clear the other.
  EXPECT_EQ(u32(img, jump), u32(img, R::kHomeModule));
  EXPECT_EQ(u32(img, jump + 4), 0u);
  EXPECT_EQ(u32(img, u32(img, u32(img, array + 4) + 2) + 4), 0u);
  // Action 3 names no module, so the first pointer of its parameters is 0 too.
  EXPECT_EQ(u32(img, u32(img, u32(img, array + 8) + 2)), 0u);
}

TEST_F(TranslatorTest, LabelTextIsConvertedToTheDeviceCodePage) {
  // The literal is split after \xAC because a hexadecimal escape takes in every hex digit that
  // follows, and the 5 would become part of it.
  const std::string xml = config(obj("Labels", "label", 1, el("chars", "\xE2\x82\xAC" "5 caf\xC3\xA9")) +  // "€5 café"
                                     home(ref("name", 1)),
                                 ref("homemodule", 1));
  ASSERT_TRUE(translate(xml).ok);
  const Bytes img = image();
  const std::uint32_t l = u32(img, u32(img, R::kHomeModule) + M::kName);
  // The length counts converted characters, not UTF-8 bytes: the text has 10 bytes in the document
  // and 7 in the image, since the euro sign shrinks from three to one and the accented e from two
  // to one.
  EXPECT_EQ(u8(img, l), 7);
  EXPECT_EQ(u8(img, l + 1), cf::kLabelTypeDefault);
  EXPECT_EQ(Bytes(img.begin() + l + 2, img.begin() + l + 9), Bytes({0x80, '5', ' ', 'c', 'a', 'f', 0xE9}));
  // The closing zero follows the text at 2 + 7 and is not part of the length.
  EXPECT_EQ(u8(img, l + 9), 0);
}

}  // namespace
}  // namespace tw4800::translator::testing

namespace tw4800::translator::testing {
namespace {

// Entities of a document type are never expanded and nothing outside the file is loaded.
TEST_F(TranslatorTest, DocumentTypeEntitiesAreNotLoaded) {
  // The file has to exist, so that an expanded entity would put its text into the label.
  writeText(dir() / "secret.txt", "secret");
  const std::string body = config(obj("Labels", "label", 1, el("chars", "&e;&amp;")) +
                                      obj("Modules", "module", 1, el("type", "8004") + ref("name", 1)),
                                  ref("homemodule", 1));
  // A document type must stand between the XML declaration and the root element. The text that
  // config puts before <ConfigurationFile> is therefore cut off and a new prologue with the entity
  // is put in its place.
  const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE ConfigurationFile [<!ENTITY e SYSTEM \"" +
                          (dir() / "secret.txt").string() + "\">]>\n" + body.substr(body.find("<ConfigurationFile>"));
  ASSERT_TRUE(translate(xml).ok);
  const Bytes img = image();
  const std::uint32_t l = u32(img, u32(img, R::kHomeModule) + M::kName);
  // The declared entity stays in the text as written, while the predefined &amp; is still decoded
  // to a single ampersand, which gives 4 characters in all.
  EXPECT_EQ(std::string(img.begin() + l + 2, img.begin() + l + 2 + u8(img, l)), "&e;&");
}

}  // namespace
}  // namespace tw4800::translator::testing
