/*
 * Exercises the append area of a simulated flash: changed records go up from the first sector
 * after the image, while a table of eight-byte pairs, old address then new address, goes down from
 * 0x80000. After the entries comes a terminator, a pair whose first word is still erased and whose
 * second word holds the next free address. A typical test lays chosen words over a built image,
 * loads it, which also opens the area, then appends records and compares returned addresses with
 * the raw flash words. The loaded flash and the delay counter outlive a test, so the fixture
 * unloads the one and resets the other.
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

// Address of the first pair, 0x80000 - 8. Entry n, counted from zero, starts at kTopEntry - 8 * n,
// with the new address four bytes above the old one.
constexpr CfAddress kTopEntry = 0x7FFF8;

class AppendArea : public ::testing::Test {
protected:
  // Simulated erase delays add up in a shared counter, and the repair tests compare it with exact
  // sums such as 7 * 200, so it has to start at zero.
  void SetUp() override { tw4800::cfhost::resetDelayedMs(); }
  void TearDown() override { CfUnload(); }

  // Loads an image whose end (root +42) is `end`, with `extra` bytes laid over the flash.
  int loadWithEnd(std::uint32_t end, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& words = {}) {
    ImageBuilder b;
    auto bytes = b.finish();
    std::size_t size = bytes.size();
    // A word can lie far beyond the built image, so the buffer must first reach its last byte: a
    // word at 0x7FFFC makes the size 0x80000.
    for (const auto& w : words) size = std::max<std::size_t>(size, w.first + 4);
    // 0xFF is what erased flash reads as, so the gap looks like empty room. Another filler would
    // count as image bytes there and stop appending.
    bytes.resize(size, 0xFF);
    cf::writeU32(bytes.data(), cf::CfRootRecord::kEndOfImage, end);
    for (const auto& w : words) cf::writeU32(bytes.data(), w.first, w.second);
    const std::string path = dir.file("image.cf");
    // -1 is neither of the results the tests expect from CfLoad, 0 and 1, so a file that could not
    // be written is not mistaken for a refused image.
    if (!writeBytes(path, bytes)) return -1;
    return CfLoad(path.c_str());
  }
  // Reads the flash itself, without a lookup in the table, so the tests can check the stored
  // pairs.
  static std::uint32_t word(CfAddress a) { return cf::readU32(FlashPointer(a), 0); }

  TempFolder dir;
};

struct StartCase {
  std::uint32_t imageEnd;
  CfAddress appendStart;
};

TEST_F(AppendArea, AppendStartIsTheSectorAfterTheImageEnd) {
  // The start is the end's sector number plus one, times 0x10000. 0x1FFFE is still in sector 1 and
  // gives 0x20000, while 0x20000 is already in sector 2 and gives 0x30000, even though it lies
  // exactly on the border.
  const StartCase cases[] = {{46, 0x10000}, {0x2ABCD, 0x30000}, {0x20000, 0x30000}, {0x1FFFE, 0x20000}, {0x6FFFE, 0x70000}};
  for (const auto& c : cases) {
    ASSERT_EQ(loadWithEnd(c.imageEnd), 0);
    EXPECT_EQ(CfAppendStart(), c.appendStart) << std::hex << c.imageEnd;
    EXPECT_TRUE(CfAppendAreaUsable());
    EXPECT_EQ(CfAppendNextFree(), c.appendStart);
    // In an empty table the top pair is itself the terminator, so its first word has to stay
    // erased for the first entry to be written there later.
    EXPECT_EQ(word(kTopEntry), 0xFFFFFFFFu);
    EXPECT_EQ(word(kTopEntry + 4), c.appendStart) << "opening writes the free address";
    CfUnload();
  }
  // The table's top does not depend on an image: it is asked for here after the last unload.
  EXPECT_EQ(CfTableTop(), 0x80000u);
}

TEST_F(AppendArea, RecordsGoUpAndEntriesGoDown) {
  ASSERT_EQ(loadWithEnd(0x1000), 0);
  const std::uint8_t five[5] = {1, 2, 3, 4, 5};
  const long regions = tw4800::cfhost::regionsEntered();
  const CfAddress a = CfAppendRecord(0x100, five, 5);
  EXPECT_EQ(a, 0x10000u);
  EXPECT_EQ(std::memcmp(FlashPointer(a), five, 5), 0);
  EXPECT_EQ(word(kTopEntry), 0x100u);
  EXPECT_EQ(word(kTopEntry + 4), 0x10000u);
  // The terminator has moved down one pair. Five bytes take up six, because the next record starts
  // at an even address, so the free address is 0x10000 + 6.
  EXPECT_EQ(word(kTopEntry - 8), 0xFFFFFFFFu);
  EXPECT_EQ(word(kTopEntry - 4), 0x10006u);
  EXPECT_EQ(CfAppendNextFree(), 0x10006u);
  EXPECT_EQ(CfAppendRecord(0x200, five, 4), 0x10006u);
  // An append has to enter a region at least once and leave as often as it entered, or the depth
  // would not be back at zero.
  EXPECT_GT(tw4800::cfhost::regionsEntered(), regions);
  EXPECT_EQ(tw4800::cfhost::regionDepth(), 0);
}

TEST_F(AppendArea, ALabelReplacedTwiceResolvesToItsLatestCopy) {
  ASSERT_EQ(loadWithEnd(0x1000), 0);
  const CfAddress first = CfStoreLabel(0x500, "One");
  const CfAddress second = CfStoreLabel(0x500, "Second");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(first, 0x10000u);
  EXPECT_EQ(second, 0x10006u) << "{3, 0x14, 'One', 0} is 6 bytes";
  // Both entries for 0x500 stay in the table, so the lookup has to prefer the later one. The way
  // back works for either copy, as each entry still names 0x500.
  EXPECT_EQ(CfMapOldToNew(0x500), second);
  EXPECT_EQ(CfMapNewToOld(second), 0x500u);
  EXPECT_EQ(CfMapNewToOld(first), 0x500u);
  // Only the exact start address of a record is replaced; an address two bytes further on is not
  // moved along with it.
  EXPECT_EQ(CfMapOldToNew(0x502), 0x502u);
  EXPECT_EQ(*FlashPointer(second + 1), 0x14);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(FlashPointer(second + 2))), "Second");
}

// The modes change a record through the address they read back, which after the first change
// is the record's newest copy. Each change must still resolve from the original address, for
// every store function and with the address cache on as well.
TEST_F(AppendArea, ARecordChangedThroughItsNewestCopyResolvesToTheLatestChange) {
  struct Case {
    const char* name;
    CfAddress original;  // 0: a record appended first, replacing nothing
    unsigned cacheSize;
    // Receives the address that is current at that moment, not the original one, and returns the
    // address of the new copy, or 0 on failure.
    CfAddress (*change)(CfAddress current, int round);
  };
  const auto label = [](CfAddress current, int round) {
    return CfStoreLabel(current, std::string(static_cast<std::size_t>(round), 'x').c_str());
  };
  const auto record = [](CfAddress current, int round) {
    const std::uint8_t bytes[6] = {static_cast<std::uint8_t>(round), 0x0C};
    return CfAppendRecord(current, bytes, sizeof bytes);
  };
  // A reservation gets its room and its table entry without any data being passed, and the lookup
  // must treat that entry like one of a full record.
  const auto reserve = [](CfAddress current, int) { return CfAllocAppend(current, 4); };
  const Case cases[] = {
      {"label", 0x500, 0, label},         {"record", 0x600, 0, record},
      {"reservation", 0x700, 0, reserve}, {"label, cache on", 0x500, 4, label},
      {"appended record", 0, 0, record},  {"appended record, cache on", 0, 4, record},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(loadWithEnd(0x1000), 0);
    CfSetCacheSize(c.cacheSize);
    CfAddress original = c.original;
    // Here the original is itself an appended record. Its address lies inside the append area and
    // must then be replaced like an address of the image.
    if (original == 0) original = record(0, 9);
    ASSERT_NE(original, 0u);
    CfAddress latest = 0;
    for (int round = 1; round <= 3; ++round) {
      const CfAddress current = CfResolveAddress(original);
      latest = c.change(current, round);
      ASSERT_NE(latest, 0u) << round;
      EXPECT_EQ(CfResolveAddress(original), latest) << round;
      EXPECT_EQ(CfMapOldToNew(original), latest) << round;
      // For the record case, round 1 turns 0x600 into 0x10000, and round 2 passes 0x10000 and gets
      // 0x10006. The second entry is stored under 0x600, not under 0x10000, so from round 2 on the
      // passed address maps to itself.
      EXPECT_EQ(CfMapOldToNew(current), current == original ? latest : current) << round;
    }
    EXPECT_EQ(CfMapNewToOld(latest), original);
    CfUnload();
  }
}

TEST_F(AppendArea, ALongLabelKeeps255Bytes) {
  ASSERT_EQ(loadWithEnd(0x1000), 0);
  const std::string text(300, 'a');
  const CfAddress at = CfStoreLabel(0x500, text.c_str());
  ASSERT_NE(at, 0u);
  // The length is one byte, so 255 is the most it can state. The record is then 2 + 255 + 1 = 258
  // bytes, with the two header bytes and the closing zero.
  EXPECT_EQ(*FlashPointer(at), 255);
  EXPECT_EQ(CfAppendNextFree(), at + 258);
}

TEST_F(AppendArea, SpaceFigures) {
  ASSERT_EQ(loadWithEnd(0x1000), 0);
  // The capacity is 458750 bytes and the free room 458744, since the terminator's pair is already
  // taken off. The difference of 6 bytes is far below one percent and is cut to 0.
  EXPECT_EQ(CfAppendCapacity(), 0x80000 - 2 - 0x10000);
  EXPECT_EQ(CfAppendFree(), static_cast<long>(kTopEntry) - 0x10000);
  EXPECT_EQ(CfUsedMemoryPercent(), 0);
  EXPECT_TRUE(CfAppendSpaceAvailable());
  // Fill a little over half of the room.
  std::vector<std::uint8_t> block(60000, 0x11);
  for (int i = 0; i < 4; ++i) ASSERT_NE(CfAppendRecord(0, block.data(), block.size()), 0u);
  const double expected = 100.0 - double(CfAppendFree()) / double(CfAppendCapacity()) * 100.0;
  EXPECT_EQ(CfUsedMemoryPercent(), static_cast<int>(expected));
  // Four blocks take 240000 bytes and their entries 32, leaving 218712 of 458750 free. That is
  // 47.67 percent, so 52.32 percent is used and the cast drops the fraction.
  EXPECT_EQ(CfUsedMemoryPercent(), 52);
  EXPECT_TRUE(CfAppendSpaceAvailable());
}

TEST_F(AppendArea, SpaceRunsOutBeforeTheRecordsReachTheTable) {
  ASSERT_EQ(loadWithEnd(0x60000), 0);  // appends from 0x70000: one sector of room
  // Space is reported as unavailable although the area is still empty and the next append
  // succeeds, so this answer is a warning and not a test of whether a record fits.
  EXPECT_FALSE(CfAppendSpaceAvailable());
  std::vector<std::uint8_t> block(65535, 0x22);
  // The record ends at 0x7FF00. With one entry and the terminator in place the table starts at
  // 0x7FFF0, which leaves 0xF0 bytes, too few for the 0x200 asked for next.
  EXPECT_NE(CfAppendRecord(0, block.data(), 0xFF00), 0u);
  EXPECT_EQ(CfAppendRecord(0, block.data(), 0x200), 0u) << "would reach the table";
  EXPECT_EQ(word(kTopEntry - 8), 0xFFFFFFFFu) << "the terminator stays in place";
  EXPECT_EQ(CfUsedMemoryPercent(), 99);
}

TEST_F(AppendArea, AnInterruptedAppendIsRepairedByErasingTheArea) {
  // Two entries, then a terminator whose free address was never written.
  ASSERT_EQ(loadWithEnd(0x1000, {{0x10000, 0x12345678},
                                 {kTopEntry, 0x300},
                                 {kTopEntry + 4, 0x10000},
                                 {kTopEntry - 8, 0x400},
                                 {kTopEntry - 4, 0x10004}}),
            0);
  // Opening during the load finds the pair after the last entry fully erased, so the next free
  // address is unknown. It erases from the append start up to 0x80000, at 200 ms a sector.
  EXPECT_EQ(tw4800::cfhost::delayedMs(), 7 * 200) << "sectors 1 to 7 erased";
  EXPECT_EQ(word(0x10000), 0xFFFFFFFFu);
  // The repair drops finished entries as well: 0x300 had a complete pair, yet now maps to itself.
  EXPECT_EQ(CfMapOldToNew(0x300), 0x300u);
  EXPECT_EQ(CfAppendNextFree(), 0x10000u);
  EXPECT_EQ(CfAppendRecord(0x300, "ab", 2), 0x10000u);
  EXPECT_EQ(word(kTopEntry), 0x300u) << "appending starts again at the top entry";
  EXPECT_EQ(word(kTopEntry - 4), 0x10002u);
  EXPECT_EQ(CfMapOldToNew(0x300), 0x10000u);
}

// The flash as the device would give it back: image, records and table in one file.
std::vector<std::uint8_t> flashUpTo(CfAddress end) {
  // Copies the bytes from address 0 up to but not including the given end; a null flash pointer
  // gives an empty vector.
  const std::uint8_t* p = FlashPointer(0);
  return p ? std::vector<std::uint8_t>(p, p + end) : std::vector<std::uint8_t>{};
}

// The changes made after a repair survive the next opening of the same flash.
TEST_F(AppendArea, ChangesAfterARepairAreKeptAtTheNextLoad) {
  ASSERT_EQ(loadWithEnd(0x1000, {{kTopEntry, 0x300},
                                 {kTopEntry + 4, 0x10000},
                                 {kTopEntry - 8, 0x400},
                                 {kTopEntry - 4, 0x10004}}),
            0);
  const CfAddress label = CfStoreLabel(0x500, "Powe");
  const CfAddress code = CfAppendRecord(0x600, "abcd", 4);
  ASSERT_NE(label, 0u);
  ASSERT_NE(code, 0u);
  const CfAddress next = CfAppendNextFree();
  const std::string saved = dir.file("readback.cf");
  // kTopEntry + 8 is 0x80000, so the copy includes the top pair. One that ended lower would lose
  // the first entry.
  ASSERT_TRUE(writeBytes(saved, flashUpTo(kTopEntry + 8)));
  CfUnload();
  // The first load has already counted the delays of its repair; from here on the counter speaks
  // for the second load alone.
  tw4800::cfhost::resetDelayedMs();

  ASSERT_EQ(CfLoad(saved.c_str()), 0);
  EXPECT_EQ(tw4800::cfhost::delayedMs(), 0) << "nothing to repair";
  EXPECT_TRUE(CfAppendAreaUsable());
  EXPECT_EQ(CfMapOldToNew(0x500), label);
  EXPECT_EQ(CfMapOldToNew(0x600), code);
  EXPECT_EQ(CfMapOldToNew(0x300), 0x300u) << "the entries of before the repair are gone";
  EXPECT_EQ(CfAppendNextFree(), next);
  const CfAddress again = CfStoreLabel(0x500, "Power");
  EXPECT_EQ(again, next);
  EXPECT_EQ(CfMapOldToNew(0x500), again);
}

// A repair that left its terminator in place leaves erased pairs above the entries written
// after it; such a table is read from below them.
TEST_F(AppendArea, ErasedPairsAboveTheEntriesLeadTheTable) {
  const CfAddress at = kTopEntry - 3 * 8;  // three erased pairs above
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> words;
    CfAddress mapped;  // where 0x300 resolves to
    CfAddress next;    // the next free address
  };
  // An erased pair has 0xFFFFFFFF in both words, a terminator only in its first. In the first case
  // the entries are at 0x7FFE0 and 0x7FFD8, and the terminator at 0x7FFD0 holds 0x10008.
  const Case cases[] = {
      {"two entries",
       {{at, 0x300}, {at + 4, 0x10000}, {at - 8, 0x400}, {at - 4, 0x10004}, {at - 12, 0x10008}},
       0x10000,
       0x10008},
      {"a finished terminator only", {{at + 4, 0x10000}}, 0x300, 0x10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tw4800::cfhost::resetDelayedMs();
    ASSERT_EQ(loadWithEnd(0x1000, c.words), 0);
    EXPECT_EQ(tw4800::cfhost::delayedMs(), 0);
    EXPECT_TRUE(CfAppendAreaUsable());
    EXPECT_EQ(CfMapOldToNew(0x300), c.mapped);
    EXPECT_EQ(CfAppendNextFree(), c.next);
    const CfAddress added = CfAppendRecord(0x700, "xy", 2);
    EXPECT_EQ(added, c.next);
    EXPECT_EQ(CfMapOldToNew(0x700), added);
    CfUnload();
  }
}

// Lookups between appends, after an erase that was not followed by an opening, and after a
// new load each see the table as the flash holds it then.
TEST_F(AppendArea, LookupsSeeEveryChangeOfTheTable) {
  ASSERT_EQ(loadWithEnd(0x1000), 0);
  EXPECT_EQ(CfMapOldToNew(0x500), 0x500u);
  const CfAddress first = CfStoreLabel(0x500, "One");
  ASSERT_NE(first, 0u);
  EXPECT_EQ(CfMapOldToNew(0x500), first);
  EXPECT_EQ(CfMapNewToOld(first), 0x500u);
  const CfAddress second = CfStoreLabel(0x500, "Two");
  ASSERT_NE(second, 0u);
  EXPECT_EQ(CfMapOldToNew(0x500), second);
  EXPECT_EQ(CfMapNewToOld(first), 0x500u);
  const CfAddress learned = CfAppendRecord(0, "ab", 2);
  ASSERT_NE(learned, 0u);
  EXPECT_EQ(CfMapNewToOld(learned), 0u) << "a record that replaces nothing";
  // Old address 0 marks a record that replaces nothing, so looking up 0 must not return the newest
  // such record.
  EXPECT_EQ(CfMapOldToNew(0), 0u);

  EXPECT_EQ(CfEraseAppendArea(), 1);
  EXPECT_EQ(CfMapOldToNew(0x500), 0x500u) << "erased entries never match";
  EXPECT_EQ(CfMapNewToOld(second), second);

  // There is no unload before this load, so the load itself has to drop what the lookups knew of
  // the earlier table.
  ASSERT_EQ(loadWithEnd(0x1000, {{kTopEntry, 0x600}, {kTopEntry + 4, 0x10000}, {kTopEntry - 4, 0x10002}}), 0);
  EXPECT_EQ(CfMapOldToNew(0x500), 0x500u) << "nothing of the earlier load stays";
  EXPECT_EQ(CfMapOldToNew(0x600), 0x10000u);
}

// A record of no bytes is refused: its entry would name the next free address, and the table
// would read as damaged at the next opening, losing every change.
TEST_F(AppendArea, ARecordOfNoBytesIsRefusedAndTheTableStaysWhole) {
  ASSERT_EQ(loadWithEnd(0x1000), 0);
  const CfAddress label = CfStoreLabel(0x500, "One");
  ASSERT_NE(label, 0u);
  EXPECT_EQ(CfAllocAppend(0x600, 0), 0u);
  EXPECT_EQ(CfAppendRecord(0x600, "", 0), 0u);
  // Opening again reads the whole table anew. It would fail or lose the label if one of the
  // refused calls had left an entry behind.
  EXPECT_EQ(CfOpenAppendLog(), 1);
  EXPECT_EQ(CfMapOldToNew(0x500), label);
  EXPECT_EQ(CfMapOldToNew(0x600), 0x600u);
  EXPECT_EQ(CfAppendNextFree(), label + 6);
}

TEST_F(AppendArea, AnImageCarryingAnAreaKeepsIt) {
  // As read back from a device: one appended record and its entry.
  ASSERT_EQ(loadWithEnd(0x1000, {{0x10000, 0x00AA0003},
                                 {kTopEntry, 0x300},
                                 {kTopEntry + 4, 0x10000},
                                 {kTopEntry - 4, 0x10004}}),
            0);
  // No delay means no erase: the terminator's free address, 0x10004, is present and lies right
  // after the four-byte record, so the table is accepted as it is.
  EXPECT_EQ(tw4800::cfhost::delayedMs(), 0);
  EXPECT_TRUE(CfAppendAreaUsable());
  EXPECT_EQ(CfMapOldToNew(0x300), 0x10000u);
  EXPECT_EQ(CfAppendNextFree(), 0x10004u);
}

TEST_F(AppendArea, EraseAndReopenEmptiesTheArea) {
  ASSERT_EQ(loadWithEnd(0x2ABCD), 0);
  ASSERT_NE(CfStoreLabel(0x500, "x"), 0u);
  EXPECT_EQ(CfEraseAppendArea(), 1);
  EXPECT_EQ(tw4800::cfhost::delayedMs(), 5 * 200) << "sectors 3 to 7";
  // The erase also removed the terminator's free address. Opening writes it again, which is why
  // the next free address is checked only after this call.
  EXPECT_EQ(CfOpenAppendLog(), 1);
  EXPECT_EQ(CfMapOldToNew(0x500), 0x500u);
  EXPECT_EQ(CfAppendNextFree(), 0x30000u);
  EXPECT_EQ(CfUsedMemoryPercent(), 0);
}

TEST_F(AppendArea, AnImageReachingTheTableSectorIsReportedNotOverwritten) {
  // 0x70000 would already put the append start at 0x80000, the top of the table, leaving no room.
  // The largest values check that rounding up does not wrap round to a low address.
  const std::uint32_t ends[] = {0x70000, 0x7FFFE, 0x80000, 0xFFFFF, 0x100000, 0xFFFFFFFF};
  for (std::uint32_t end : ends) {
    // The load still succeeds, because the image is valid and readable; only changes to it are
    // refused.
    ASSERT_EQ(loadWithEnd(end, {{kTopEntry, 0x11111111}, {kTopEntry + 4, 0x22222222}}), 0) << std::hex << end;
    EXPECT_FALSE(CfAppendAreaUsable());
    EXPECT_EQ(CfOpenAppendLog(), 0);
    EXPECT_FALSE(CfAppendSpaceAvailable());
    EXPECT_EQ(CfStoreLabel(0x500, "x"), 0u);
    EXPECT_EQ(CfAppendRecord(0x500, "ab", 2), 0u);
    EXPECT_EQ(word(kTopEntry), 0x11111111u) << "the image's bytes stay";
    EXPECT_EQ(CfMapOldToNew(0x11111111), 0x11111111u) << "image bytes are no table";
    EXPECT_EQ(CfUsedMemoryPercent(), 100);
    CfUnload();
  }
}

TEST_F(AppendArea, ImageBytesInsideTheFreeRoomStopAppending) {
  // Anywhere in the room: at its ends and on either side of the scan's block edges.
  for (const CfAddress at : {0x10000u, 0x10FFCu, 0x11000u, 0x20000u, 0x7FFF4u}) {
    SCOPED_TRACE(at);
    ASSERT_EQ(loadWithEnd(0x1000, {{at, 0xFFFF00FF}}), 0);
    EXPECT_FALSE(CfAppendAreaUsable());
    EXPECT_EQ(CfAppendRecord(0, "ab", 2), 0u);
    EXPECT_EQ(word(at), 0xFFFF00FFu);
    CfUnload();
  }
}

// The walk down to the first entry finds it however many erased pairs lie above it.
TEST_F(AppendArea, ErasedPairsAboveTheEntriesAreSkippedAtAnyDepth) {
  // The counts lie on both sides of 8 and 512, where a walk in larger steps could miss or overrun
  // the entry. 4000 pairs put it at 0x782F8, still in the last sector.
  for (const CfAddress pairs : {0u, 1u, 7u, 8u, 9u, 511u, 512u, 513u, 600u, 4000u}) {
    SCOPED_TRACE(pairs);
    const CfAddress at = kTopEntry - 8 * pairs;
    ASSERT_EQ(loadWithEnd(0x1000, {{at, 0x300}, {at + 4, 0x10000}, {at - 4, 0x10004}}), 0);
    EXPECT_TRUE(CfAppendAreaUsable());
    EXPECT_EQ(CfMapOldToNew(0x300), 0x10000u);
    EXPECT_EQ(CfAppendNextFree(), 0x10004u);
    CfUnload();
  }
}

TEST_F(AppendArea, ADamagedTableIsNotSearched) {
  // The entry's new address lies outside the records, the free address below the start.
  ASSERT_EQ(loadWithEnd(0x1000, {{kTopEntry, 0x300}, {kTopEntry + 4, 0x90000}, {kTopEntry - 4, 0x10004}}), 0);
  EXPECT_EQ(CfMapOldToNew(0x300), 0x300u);
  EXPECT_FALSE(CfAppendAreaUsable());
  // Here there is no entry at all, only a terminator at the top whose free address, 0x200, lies
  // below the append start of 0x10000.
  ASSERT_EQ(loadWithEnd(0x1000, {{kTopEntry + 4, 0x200}}), 0);
  EXPECT_FALSE(CfAppendAreaUsable());
}

TEST_F(AppendArea, ATableWithoutTerminatorEndsTheSearchAtTheAppendStart) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> words;
  // Only the old address of each pair is written. With 0x1234 in the first word from 0x60000 to
  // the top, no pair can end the table, so the lower limit has to stop the walk.
  for (CfAddress e = 0x60000; e <= kTopEntry; e += 8) words.push_back({e, 0x1234});
  ASSERT_EQ(loadWithEnd(0x50000, words), 0);
  EXPECT_FALSE(CfAppendAreaUsable());
  EXPECT_EQ(CfMapOldToNew(0x1234), 0x1234u);
}

// A refused load leaves no area open, also after a valid image was loaded before it: nothing
// is appended into the new flash and no earlier entry is looked up.
TEST_F(AppendArea, ARefusedLoadLeavesNoAreaOpen) {
  const auto imageFile = [this](const char* name, unsigned version, std::uint32_t edition) {
    ImageBuilder b;
    // The version's high byte is at offset 1 and its low byte at offset 0, so 0x0106 is stored as
    // 06 01.
    b.w8(0, 1, static_cast<std::uint8_t>(version >> 8));
    b.w8(0, 0, static_cast<std::uint8_t>(version));
    b.w32(0, 2, edition);
    const std::string path = dir.file(name);
    return writeBytes(path, b.finish()) ? path : std::string();
  };
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"a missing file", dir.file("none.cf")},
      {"no path", ""},
      {"version 1.06", imageFile("old.cf", 0x0106, tw4800::kEditionTW4800)},
      {"another edition", imageFile("other.cf", 0x0107, tw4800::kEditionLXA720)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(loadWithEnd(0x1000), 0);
    // Each case starts with an open area and an entry for 0x500, so anything kept past the refused
    // load would show in the checks below.
    ASSERT_NE(CfStoreLabel(0x500, "One"), 0u);
    ASSERT_TRUE(CfAppendAreaUsable());
    EXPECT_EQ(CfLoad(c.path.c_str()), 1);
    EXPECT_FALSE(CfAppendAreaUsable());
    EXPECT_FALSE(CfAppendSpaceAvailable());
    EXPECT_EQ(CfAppendFree(), 0);
    EXPECT_EQ(CfAppendRecord(0x600, "ab", 2), 0u);
    EXPECT_EQ(CfStoreLabel(0x500, "Two"), 0u);
    EXPECT_EQ(CfMapOldToNew(0x500), 0x500u);
    // The first places for records, then the three highest pairs, where the earlier load had its
    // entry and its terminator.
    for (CfAddress a : {0x10000u, 0x10004u, 0x10008u, kTopEntry - 16, kTopEntry - 8, kTopEntry})
      EXPECT_EQ(word(a), 0xFFFFFFFFu) << "the new flash stays erased at " << std::hex << a;
    CfUnload();
  }
}

// Without an image the figure is 0, whereas a valid image that leaves no room to append gives 100.
TEST_F(AppendArea, UsedMemoryIsZeroWithoutAValidImage) {
  EXPECT_EQ(CfUsedMemoryPercent(), 0);
  EXPECT_EQ(CfAppendRecord(0, "ab", 2), 0u);
}

}  // namespace
