/*
 * Builds small flash images, writes them to a file, loads them and compares what the accessors
 * return with the addresses and values put in. Many tests share Sample, whose constructor links a
 * home module, pages, buttons, keys and actions and keeps their addresses. Some bend a pointer
 * before the load to check that chains end and bad addresses read as nothing. Others append
 * changed records and follow them through the relocation table and the address cache. The loaded
 * image, the system image and the edition id are global, so the fixture puts them back after a
 * test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "image_builder.h"
#include "tw4800/testing/TempFolder.h"
#include "tw4800/cfaccess.h"
#include "tw4800/cfaccess_host.h"

using namespace tw4800::testing;
namespace cf = tw4800::cf;

namespace {

class Reader : public ::testing::Test {
protected:
  void TearDown() override {
    CfUnload();
    CfSetSystemImage(nullptr, 0);
    // One test changes the edition id, and an image is accepted only if its own edition equals it,
    // so a leftover value would make later loads fail.
    tw4800::cfhost::setOemId(tw4800::kEditionTW4800);
  }
  int load(const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir.file("image.cf");
    if (!writeBytes(path, bytes)) return -1;
    return CfLoad(path.c_str());
  }
  TempFolder dir;
};

// A home module with a name, three pages, buttons with labels and action lists, keys.
struct Sample {
  ImageBuilder b;
  std::uint32_t home, name, p1, p2, p3, b1, b2, gidButton, l1, list1, beep, delay, hard, firm, ext;
  std::uint32_t jump, keyAlias, buttonAlias;
  // Records are added before those that point at them, since a builder call returns the address
  // the next one needs: labels and actions, then lists, buttons and keys, then pages.
  Sample() {
    b.segHeader("Version 1.0", cf::packDate({3, 2002, 5, 17}), cf::packTime({9, 5, 7}));
    b.settings();
    name = b.label("Home");
    home = b.module(cf::kTypeHomeModule, name);
    // Walks over the home modules start at this pointer in the root record; without it the module
    // would be in the image but not be found.
    b.w32(0, cf::CfRootRecord::kHomeModule, home);
    beep = b.beep(20, 4000, 128);
    delay = b.delay(500);
    list1 = b.actionList({beep, delay});
    l1 = b.label("TV");
    b1 = b.button(10, 20, l1, list1);
    b2 = b.button(40, 20, 0, 0, 0x7001);
    // With this type the fourth argument is a gid, 0x1F, in the place where b1 passes the address
    // of its action list.
    gidButton = b.button(70, 20, 0, 0x1F, cf::kTypeButtonGid);
    firm = b.firmKey(3, b.label("F"), b.actionList({}));
    // 0x85 is read back as key id 5, so the top bit of the stored byte is not part of the id.
    hard = b.hardKey(0x85, b.actionList({beep}), 26);
    ext = b.extData(0x12, 0x345, 0x678);
    b.w32(home, cf::CfModuleRecord::kExtData, ext);
    b.keys(home, {hard});
    p1 = b.page(home, {b1, b2, gidButton});
    p2 = b.page(home, {}, {firm});
    p3 = b.page(home);
    jump = b.blockAction(cf::kTypeJumpAlias, ImageBuilder::words({home, p2}));
    keyAlias = b.blockAction(cf::kTypeKeyAlias, {0, 0, 0, 0, 5, 0});
    // The six bytes of data lie directly before the returned address: four for the module, then
    // the key id 5. The module's address is filled in over the first four zeros.
    b.w32(keyAlias - 6, 0, home);
    buttonAlias = b.blockAction(cf::kTypeButtonAlias, ImageBuilder::words({home, b1}));
  }
};

struct VersionCase {
  std::uint8_t major, minor;
  std::uint32_t edition;
  int result;
};

TEST_F(Reader, LoadChecksVersionAndEdition) {
  // The results fit a comparison of major * 100 + minor with 107: 1.7 and 0.107 both give 107 and
  // pass, 1.6 gives 106 and fails. A major of 0xFF, an erased byte, is refused though the sum is
  // large. The last case differs only above the low 16 bits, so the edition is compared in full.
  const VersionCase cases[] = {
      {1, 7, tw4800::kEditionTW4800, 0},  {1, 6, tw4800::kEditionTW4800, 1}, {2, 0, tw4800::kEditionTW4800, 0},
      {0, 107, tw4800::kEditionTW4800, 0}, {0xFF, 7, tw4800::kEditionTW4800, 1},
      {1, 7, tw4800::kEditionLXA720, 1},  {1, 7, 0x10000u + tw4800::kEditionTW4800, 1}};
  for (const auto& c : cases) {
    ImageBuilder b;
    b.w8(0, 1, c.major);
    b.w8(0, 0, c.minor);
    b.w32(0, 2, c.edition);
    EXPECT_EQ(load(b.finish()), c.result) << int(c.major) << "." << int(c.minor) << " " << c.edition;
    EXPECT_EQ(CfIsValid(), c.result == 0);
    CfUnload();
  }
}

TEST_F(Reader, LoadRefusesMissingEmptyAndShortFiles) {
  EXPECT_EQ(CfLoad(dir.file("none.cf").c_str()), 1);
  EXPECT_EQ(CfLoad(""), 1);
  EXPECT_EQ(CfLoad(nullptr), 1);
  EXPECT_EQ(load({}), 1);
  EXPECT_EQ(load({0x07}), 1) << "one byte: the version's high byte stays erased";
  std::vector<std::uint8_t> big(kFlashSize + 2, 0);
  big[1] = 1;
  big[0] = 7;
  EXPECT_EQ(load(big), 1) << "larger than the flash";
  EXPECT_FALSE(CfIsValid());
}

TEST_F(Reader, TheEditionComesFromTheBuild) {
  tw4800::cfhost::setOemId(tw4800::kEditionLXA720);
  ImageBuilder b;
  EXPECT_EQ(load(b.finish()), 1);
  b.w32(0, 2, tw4800::kEditionLXA720);
  // The builder can be finished again after a change, so the two loads differ in the edition
  // alone.
  EXPECT_EQ(load(b.finish()), 0);
}

TEST_F(Reader, RootAndSegmentHeader) {
  Sample s;
  ASSERT_EQ(load(s.b.finish()), 0);
  EXPECT_EQ(CfVersionMajor(), 1u);
  EXPECT_EQ(CfVersionMinor(), 7u);
  EXPECT_EQ(CfOemId(), tw4800::kEditionTW4800);
  EXPECT_EQ(CfProductId(), 0x12EFu);
  ASSERT_NE(CfVersionString(), nullptr);
  EXPECT_EQ(std::string(CfVersionString()), "Version 1.0");
  EXPECT_EQ(CfImageSize(), s.b.bytes().size());
  EXPECT_EQ(cf::unpackDate(CfCreationDate()).year, 2002u);
  EXPECT_EQ(cf::unpackTime(CfCreationTime()).minutes, 5u);
  EXPECT_NE(CfGetSettings(CfUserRoot()), 0u);
  EXPECT_EQ(CfNthHomeModule(0, 1), s.home);
  // Positions count from 1. Position 0 and positions past the end of the chain both give 0, which
  // stands for no record.
  EXPECT_EQ(CfNthHomeModule(0, 2), 0u);
  EXPECT_EQ(CfNthHomeModule(0, 0), 0u);
  EXPECT_EQ(CfNthDeviceModule(0, 1), 0u);
}

TEST_F(Reader, PagesWrapAroundTheirModule) {
  Sample s;
  ASSERT_EQ(load(s.b.finish()), 0);
  EXPECT_EQ(CfCountPages(s.home), 3u);
  EXPECT_EQ(CfNthPage(s.home, 2), s.p2);
  EXPECT_EQ(CfNthPage(s.home, 4), 0u);
  EXPECT_EQ(CfPageIndex(s.home, s.p3), 3u);
  // An address that is not a page of the module has index 0, which no real page can have.
  EXPECT_EQ(CfPageIndex(s.home, s.b1), 0u);
  EXPECT_EQ(CfNextPage(s.home, s.p1), s.p2);
  // Stepping past the last page leads to the first, and stepping back from the first leads to the
  // last.
  EXPECT_EQ(CfNextPage(s.home, s.p3), s.p1);
  EXPECT_EQ(CfPrevPage(s.home, s.p1), s.p3);
  EXPECT_EQ(CfPrevPage(s.home, s.p3), s.p2);
}

TEST_F(Reader, ModuleWithOnePage) {
  ImageBuilder b;
  const auto m = b.module();
  b.w32(0, cf::CfRootRecord::kHomeModule, m);
  const auto p = b.page(m);
  ASSERT_EQ(load(b.finish()), 0);
  EXPECT_EQ(CfNextPage(m, p), p);
  EXPECT_EQ(CfPrevPage(m, p), p);
}

TEST_F(Reader, ChainsThatComeBackOnThemselvesEnd) {
  Sample s;
  // The loop leaves out p1, so a walk that only watches for its starting page would not end.
  s.b.w32(s.p3, cf::CfPageRecord::kNext, s.p2);  // p1 -> p2 -> p3 -> p2 ...
  s.b.w32(s.home, cf::CfModuleRecord::kNext, s.home);
  ASSERT_EQ(load(s.b.finish()), 0);
  EXPECT_EQ(CfCountPages(s.home), 3u);
  EXPECT_EQ(CfNthPage(s.home, 3), s.p3);
  EXPECT_EQ(CfNthPage(s.home, 4), 0u);
  EXPECT_EQ(CfNthPage(s.home, 0xFFFFFFFFu), 0u);
  EXPECT_EQ(CfPageIndex(s.home, s.p3), 3u);
  // Both p1 and p3 now point at p2; the answer is the one met first when walking from the start of
  // the chain.
  EXPECT_EQ(CfPrevPage(s.home, s.p2), s.p1);
  EXPECT_EQ(CfNthHomeModule(0, 1), s.home);
  EXPECT_EQ(CfNthHomeModule(0, 2), 0u);
  // No key has this id, so the search goes through all pages and must also end on the looping
  // chain.
  EXPECT_EQ(CfFindKey(s.home, 77), 0u);
}

// The "no key" id of a key alias without a block finds nothing, though a key array (or a
// page's firm-key array) may point at records that are no keys.
TEST_F(Reader, TheNoKeyIdFindsNoRecord) {
  ImageBuilder b;
  const auto home = b.module(cf::kTypeHomeModule, 0);
  b.w32(0, cf::CfRootRecord::kHomeModule, home);
  const auto button = b.button(0, 0);
  const auto hard = b.hardKey(0x85, 0, 26);
  // The button comes first in the key array, so finding key 5 shows that a record which is no key
  // is passed over without ending the search.
  b.keys(home, {button, hard});
  b.page(home, {}, {b.button(1, 1)});
  ASSERT_EQ(load(b.finish()), 0);
  EXPECT_EQ(CfFindKey(home, 5), hard);
  // CfGetKeyId gives 0xFFFF for a record that is no key. Comparing ids alone would therefore
  // return the button.
  EXPECT_EQ(CfFindKey(home, 0xFFFF), 0u);
}

TEST_F(Reader, PointersIntoNowhereReadAsNone) {
  Sample s;
  // The flash ends at 0x100000, so only two bytes are left at this address. The page does not fit,
  // and p2 becomes the last page.
  s.b.w32(s.p2, cf::CfPageRecord::kNext, 0x0FFFFE);  // last word of the flash: no whole record
  // Four bytes are left here, enough for the first item's address but not for the second, which
  // therefore reads as 0.
  s.b.w32(s.p1, cf::CfPageRecord::kItemArray, kFlashSize - 4);  // 3 items, only one inside
  s.b.w32(s.b1, cf::CfButtonRecord::kLabel, 0x400000);           // between the two spaces
  ASSERT_EQ(load(s.b.finish()), 0);
  EXPECT_EQ(CfCountPages(s.home), 2u);
  EXPECT_EQ(CfNextPage(s.home, s.p2), s.p1);
  EXPECT_EQ(CfGetPageItem(s.p1, 1), 0xFFFFFFFFu) << "erased flash reads as 0xFF";
  EXPECT_EQ(CfGetPageItem(s.p1, 2), 0u);
  EXPECT_EQ(CfObjectType(CfGetPageItem(s.p1, 1)), 0u);
  // The label's address is handed back as stored; it is reading from that address that yields 0.
  EXPECT_EQ(CfGetLabel(s.b1), 0x400000u);
  EXPECT_EQ(CfObjectType(0x400000), 0u);
  // A read that would cross the end of the flash gives 0 as a whole, not the two bytes that are
  // still inside.
  EXPECT_EQ(CfReadU32(kFlashSize - 2), 0u);
  EXPECT_EQ(CfBytes(kFlashSize - 2, 4), nullptr);
  EXPECT_EQ(CfObjectType(0x900000), 0u);
}

TEST_F(Reader, ItemsFields) {
  Sample s;
  ASSERT_EQ(load(s.b.finish()), 0);
  EXPECT_EQ(CfGetPageItem(s.p1, 1), s.b1);
  EXPECT_EQ(CfGetPageItem(s.p1, 0), 0u);
  EXPECT_EQ(CfGetPageItem(s.p1, 4), 0u);
  // Position and size pack two bytes into one value: for button(10, 20) the 20 goes into the high
  // byte and the 10 into the low byte, giving 5130.
  EXPECT_EQ(CfGetPosition(s.b1), (20 << 8) | 10);
  EXPECT_EQ(CfGetSize(s.b1), (20 << 8) | 30);
  EXPECT_EQ(CfGetSize(s.home), (160 << 8) | 100);
  EXPECT_EQ(CfGetFont(s.b1), 1u);
  // colour byte 3,0,1,2 (normal, text normal, pressed, text pressed) read in reverse group order
  EXPECT_EQ(CfGetColors(s.b1), 3u | (0u << 2) | (1u << 4) | (2u << 6));
  EXPECT_EQ(CfGetColors(s.home), 0u);
  EXPECT_EQ(CfGetLabel(s.b1), s.l1);
  EXPECT_EQ(CfGetLabel(s.home), s.name);
  EXPECT_TRUE(CfItemHasLabel(s.b1));
  EXPECT_FALSE(CfItemHasLabel(s.b2));
  EXPECT_EQ(CfObjectType(s.b2), 0x70u);
  EXPECT_EQ(CfObjectKind(s.b1), 0x01u);
  EXPECT_EQ(CfObjectFlag1(s.b1), 0x31u);
  EXPECT_EQ(CfGetFunctionId(s.hard), 26u);
}

TEST_F(Reader, GidItemsHaveNoActionList) {
  Sample s;
  ASSERT_EQ(load(s.b.finish()), 0);
  EXPECT_EQ(CfGetGid(s.gidButton), 0x1Fu);
  // The number in that field is a gid. Returned as a list address, it would make 0x1F be read as a
  // record.
  EXPECT_EQ(CfGetActionList(s.gidButton), 0u);
  EXPECT_EQ(CfActionCount(s.gidButton), 0u);
  EXPECT_EQ(CfGetGid(s.b1), 0u);
}

TEST_F(Reader, ActionsOfAList) {
  Sample s;
  ASSERT_EQ(load(s.b.finish()), 0);
  EXPECT_EQ(CfGetActionList(s.b1), s.list1);
  EXPECT_EQ(CfActionCount(s.b1), 2u);
  // Actions count from 1 like pages and items, so 0 is outside the list just as 3 is.
  EXPECT_EQ(CfGetAction(s.b1, 0), 0u);
  EXPECT_EQ(CfGetAction(s.b1, 1), s.beep);
  EXPECT_EQ(CfGetAction(s.b1, 2), s.delay);
  EXPECT_EQ(CfGetAction(s.b1, 3), 0u);
  EXPECT_EQ(CfActionCount(s.firm), 0u);
  EXPECT_EQ(CfBeepVolume(s.beep), 128u);
  // Only the low 16 bits are compared here.
  EXPECT_EQ(CfBeepFrequency(s.beep) & 0xFFFF, 4000u);
  EXPECT_EQ(CfActionDuration(s.beep), 20u);
  EXPECT_EQ(CfActionDuration(s.delay), 500u);
  EXPECT_EQ(CfBeepVolume(s.delay), 0u);
  EXPECT_EQ(CfGetAliasModule(s.jump), s.home);
  EXPECT_EQ(CfGetJumpPage(s.jump), s.p2);
  // The jump's second word is a page, so it must not be handed out as a button, although a button
  // alias keeps its button in the same place.
  EXPECT_EQ(CfGetAliasButton(s.jump), 0u);
  EXPECT_EQ(CfGetAliasModule(s.keyAlias), s.home);
  EXPECT_EQ(CfGetAliasKeyId(s.keyAlias), 5u);
  // 0xFFFF means no key id, because 0 could be an id.
  EXPECT_EQ(CfGetAliasKeyId(s.jump), 0xFFFFu);
  EXPECT_EQ(CfGetAliasButton(s.buttonAlias), s.b1);
}

TEST_F(Reader, KeysAndExtendedData) {
  Sample s;
  ASSERT_EQ(load(s.b.finish()), 0);
  EXPECT_EQ(CfKeyCount(s.home), 1u);
  EXPECT_EQ(CfKeyCount(s.p2), 1u);
  EXPECT_EQ(CfGetKey(s.home, 1), s.hard);
  EXPECT_EQ(CfGetKey(s.p2, 1), s.firm);
  EXPECT_EQ(CfGetKey(s.p2, 2), 0u);
  EXPECT_EQ(CfGetKeyId(s.hard), 5u);
  EXPECT_EQ(CfGetKeyId(s.firm), 3u);
  EXPECT_EQ(CfGetKeyId(s.b1), 0xFFFFu);
  EXPECT_EQ(CfFindKey(s.home, 5), s.hard);
  // The firm key belongs to the second page, not to the module's own key array, so the search has
  // to go on into the pages.
  EXPECT_EQ(CfFindKey(s.home, 3), s.firm);
  EXPECT_EQ(CfFindKey(s.home, 4), 0u);
  EXPECT_EQ(CfGetExtendedData(s.home), s.ext);
  EXPECT_EQ(CfExtendedDataByte0(s.home), 0x12u);
  EXPECT_EQ(CfExtendedDataWord2(s.home), 0x345u);
  // A record without extended data gives 0xFFFF, not 0, which could be a stored value.
  EXPECT_EQ(CfExtendedDataWord2(s.b1), 0xFFFFu);
}

TEST_F(Reader, MultiStateItemBitmaps) {
  ImageBuilder b;
  const auto bm1 = b.bitmap(4, 1, {0, 1, 2, 3});
  const auto bm2 = b.bitmap(4, 1, {3, 2, 1, 0});
  const auto ms = b.add(cf::CfMultiStateRecord::size(2));
  b.w16(ms, 0, 0x2C80);
  b.w8(ms, cf::CfMultiStateRecord::kBitmapCount, 2);
  // The array of bitmap addresses follows inside the same record at offset 20, four bytes each,
  // which is why the record was sized for two.
  b.w32(ms, cf::CfMultiStateRecord::kBitmapArray, ms + 20);
  b.w32(ms, 20, bm1);
  b.w32(ms, 24, bm2);
  b.w8(ms, cf::CfMultiStateRecord::kStatusId, 4);
  b.w16(ms, cf::CfMultiStateRecord::kGid, 0x33);
  ASSERT_EQ(load(b.finish()), 0);
  EXPECT_EQ(CfBitmapCount(ms), 2u);
  // Bitmaps count from 0, unlike pages, items, keys and actions.
  EXPECT_EQ(CfGetBitmap(ms, 0), bm1);
  EXPECT_EQ(CfGetBitmap(ms, 1), bm2);
  EXPECT_EQ(CfGetBitmap(ms, 2), 0u);
  EXPECT_EQ(CfGetStatusId(ms), 4u);
  EXPECT_EQ(CfGetGid(ms), 0x33u);
}

TEST_F(Reader, WithoutAValidImageOnlyTheSystemImageIsSeen) {
  ImageBuilder sys;
  const auto m = sys.module(0x8008);
  sys.w32(0, cf::CfRootRecord::kSysPageModule, m + kFlashSystemBase);
  // pointers of the system image carry its base
  auto bytes = sys.finish();
  CfSetSystemImage(bytes.data(), bytes.size());
  ImageBuilder bad;
  // An edition of 1 makes the load fail, leaving the system image as the only one that can be
  // read.
  bad.w32(0, 2, 1);
  ASSERT_EQ(load(bad.finish()), 1);
  EXPECT_EQ(CfNthSysPageModule(CfSystemRoot(), 1), m + kFlashSystemBase);
  EXPECT_EQ(CfGetSize(m + kFlashSystemBase), (160 << 8) | 100);
  // The system image is read through addresses above its base, so a low address must not fall
  // through to it.
  EXPECT_EQ(CfObjectType(0x10), 0u) << "flash addresses read nothing while the image is not valid";
  EXPECT_EQ(CfVersionMajor(), 0u);
  EXPECT_EQ(CfNthHomeModule(CfUserRoot(), 1), 0u);
}

TEST_F(Reader, RewrittenRecordsAreFoundThroughTheRelocationTable) {
  Sample s;
  ASSERT_EQ(load(s.b.finish()), 0);
  const CfAddress newLabel = CfStoreLabel(s.l1, "Radio");
  ASSERT_NE(newLabel, 0u);
  // The button still holds the old label address. The accessor looks that address up in the table,
  // so the button's own record needs no change.
  EXPECT_EQ(CfGetLabel(s.b1), newLabel);
  EXPECT_EQ(CfReadU8(newLabel), 5u);
  EXPECT_EQ(std::memcmp(CfBytes(newLabel + 2, 5), "Radio", 5), 0);

  // A new action list for the button: its array replaces nothing, its header the old list.
  std::uint8_t array[4], header[6];
  cf::writeU32(array, 0, s.delay);
  // The array has to be appended first, as the header stores its address.
  const CfAddress arrayAt = CfAppendRecord(0, array, sizeof array);
  ASSERT_NE(arrayAt, 0u);
  cf::writeU16(header, 0, 1);
  cf::writeU32(header, 2, arrayAt);
  // The six header bytes are a 16-bit count and the array's 32-bit address. The entry is made
  // under the old list's address, which the button points at.
  const CfAddress headerAt = CfAppendRecord(s.list1, header, sizeof header);
  ASSERT_NE(headerAt, 0u);
  EXPECT_EQ(CfGetActionList(s.b1), headerAt);
  EXPECT_EQ(CfActionCount(s.b1), 1u);
  EXPECT_EQ(CfGetAction(s.b1, 1), s.delay);
}

TEST_F(Reader, FixedLabelsAreReadInPlace) {
  Sample s;
  const auto fixed = s.b.label("Fix", cf::kLabelType | cf::kLabelFixedFlag);
  s.b.w32(s.b2, cf::CfButtonRecord::kLabel, fixed);
  ASSERT_EQ(load(s.b.finish()), 0);
  ASSERT_NE(CfStoreLabel(fixed, "Moved"), 0u);
  EXPECT_EQ(CfGetLabel(s.b2), fixed);
  // The table does have an entry for this label, so the unchanged address above comes from the
  // flag in the label's type and not from a missing entry.
  EXPECT_NE(CfMapOldToNew(fixed), fixed);
}

TEST_F(Reader, CacheKeepsTheNewestPairsUpToItsSize) {
  CfSetCacheSize(2);
  EXPECT_EQ(CfCacheAdd(10, 110), 1);
  EXPECT_EQ(CfCacheAdd(20, 120), 1);
  EXPECT_EQ(CfCacheAdd(30, 130), 1);
  EXPECT_EQ(CfCacheCount(), 2u);
  // With room for two pairs, adding the third pushes out the oldest, 10.
  EXPECT_EQ(CfCacheFind(10), 0u);
  EXPECT_EQ(CfCacheFind(30), 130u);
  // The last pair is the oldest one left, 20 with 120. The value returned is its new address, and
  // removal also goes by the new address.
  EXPECT_EQ(CfCacheLast(), 120u);
  EXPECT_EQ(CfCacheRemove(120), 1);
  EXPECT_EQ(CfCacheRemove(120), 0);
  CfClearCache();
  EXPECT_EQ(CfCacheCount(), 0u);
  EXPECT_EQ(CfCacheFind(30), 0u);
}

TEST_F(Reader, ResolvingWithTheCacheOnAddsMovedAddressesOnly) {
  Sample s;
  ASSERT_EQ(load(s.b.finish()), 0);
  CfSetCacheSize(4);
  const CfAddress moved = CfStoreLabel(s.l1, "X");
  EXPECT_EQ(CfResolveAddress(s.l1), moved);
  EXPECT_EQ(CfResolveAddress(s.name), s.name);
  // The name was resolved too but has not moved, so it takes up no place in the cache.
  EXPECT_EQ(CfCacheCount(), 1u);
  EXPECT_EQ(CfCacheFind(s.l1), moved);
  // Moved again: the cached pair must not hide the newest copy.
  const CfAddress again = CfStoreLabel(s.l1, "Y");
  EXPECT_EQ(CfResolveAddress(s.l1), again);
  EXPECT_EQ(CfGetLabel(s.b1), again);
  // The same image loaded again, without its changes: no pair of the earlier load answers.
  ASSERT_EQ(load(s.b.finish()), 0);
  EXPECT_EQ(CfCacheCount(), 0u);
  CfSetCacheSize(4);
  EXPECT_EQ(CfResolveAddress(s.l1), s.l1);
  EXPECT_EQ(CfGetLabel(s.b1), s.l1);
  const CfAddress afterReload = CfStoreLabel(s.l1, "Z");
  EXPECT_EQ(CfResolveAddress(s.l1), afterReload);
  // Storing and resolving after the reload leaves one pair, that of the label just moved.
  EXPECT_EQ(CfCacheCount(), 1u);
  CfUnload();
  EXPECT_EQ(CfCacheCount(), 0u);
}

}  // namespace
