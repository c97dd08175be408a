/*
 * Exercises the simulated flash through its public calls: sector arithmetic, bounds of pointers
 * and spans, writes, erasure, loading of an image file and failure without memory. The buffer, the
 * system image, the delay counter and the allocation switch are process-wide state, so the fixture
 * sets up the buffer and counter before a test and undoes the rest after it. Erased bytes read
 * 0xFF, which is how the tests see that a refused call left no trace.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "image_builder.h"
#include "tw4800/testing/TempFolder.h"
#include "tw4800/cfaccess.h"
#include "tw4800/cfaccess_host.h"
#include "tw4800/flash.h"

using namespace tw4800::testing;

namespace {

class Flash : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(FlashInit(), 0);
    tw4800::cfhost::resetDelayedMs();
  }
  void TearDown() override {
    // Also runs after tests that have already freed the buffer or never got one back, so FlashFree
    // must accept having nothing to free.
    FlashFree();
    CfSetSystemImage(nullptr, 0);
    tw4800::flash_testing::failAllocations(false);
  }
  TempFolder dir;
};

struct SectorCase {
  std::uint32_t address;
  unsigned sector;
};

TEST_F(Flash, SectorOfFollowsTheTopBootLayout) {
  // Fifteen 64 KB sectors come first, so 0xEFFFF gives 0xEFFFF >> 16 = 14; the last 64 KB is split
  // into 32, 8, 8 and 16 KB, sectors 15 to 18. Addresses from 0x100000 on belong to no sector, the
  // system image's 0x800000 included.
  const SectorCase cases[] = {{0, 0},        {0xFFFF, 0},   {0x10000, 1},  {0xEFFFF, 14}, {0xF0000, 15},
                              {0xF7FFF, 15}, {0xF8000, 16}, {0xF9FFF, 16}, {0xFA000, 17}, {0xFC000, 18},
                              {0xFFFFF, 18}, {0x100000, kFlashNoSector},   {0x800000, kFlashNoSector}};
  for (const auto& c : cases) EXPECT_EQ(FlashSectorOf(c.address), c.sector) << std::hex << c.address;
}

TEST_F(Flash, SectorStartAndEnd) {
  EXPECT_EQ(FlashSectorStart(0), 0u);
  EXPECT_EQ(FlashSectorStart(15), 0xF0000u);
  EXPECT_EQ(FlashSectorStart(18), 0xFC000u);
  EXPECT_EQ(FlashSectorStart(19), 0u);
  // The end is the last even address of the sector, not its last byte: 0xFFFE for 0 to 0xFFFF.
  // Index 19 yields 0, which as a start cannot be told from sector 0.
  EXPECT_EQ(FlashSectorEnd(0), 0xFFFEu);
  EXPECT_EQ(FlashSectorEnd(15), 0xF7FFEu);
  EXPECT_EQ(FlashSectorEnd(18), 0xFFFFEu);
  EXPECT_EQ(FlashSectorEnd(19), 0u);
}

TEST_F(Flash, FreshBufferIsErasedAndAddressesMapBothWays) {
  const std::uint8_t* p = FlashPointer(0);
  ASSERT_NE(p, nullptr);
  for (std::uint32_t a : {0u, 0x7FFFFu, 0xFFFFFu}) EXPECT_EQ(p[a], 0xFF);
  EXPECT_EQ(FlashAddress(p + 0x1234), 0x1234u);
  EXPECT_EQ(FlashPointer(kFlashSize), nullptr);
  // Four bytes from two before the end would run two past it; from four before the end they finish
  // exactly at the limit.
  EXPECT_EQ(FlashSpan(kFlashSize - 2, 4), nullptr);
  EXPECT_NE(FlashSpan(kFlashSize - 4, 4), nullptr);
  EXPECT_EQ(FlashPointer(0x800000), nullptr);  // no system image set
}

// The memory of a freed buffer serves the next one, erased again; until then it is not
// readable (the sanitizer reports a read through a pointer kept past FlashFree).
TEST_F(Flash, ANewBufferAfterAFreedOneIsErased) {
  const std::uint8_t b[] = {1, 2, 3};
  ASSERT_EQ(FlashWrite(0x1000, b, sizeof b), 0);
  FlashFree();
  EXPECT_FALSE(FlashHasBuffer());
  ASSERT_EQ(FlashInit(), 0);
  const std::uint8_t* p = FlashPointer(0);
  ASSERT_NE(p, nullptr);
  for (std::uint32_t a : {0x1000u, 0x1001u, 0x1002u}) EXPECT_EQ(p[a], 0xFF);
}

#if defined(__SANITIZE_ADDRESS__)
// The __has_feature call sits in an #if of its own because a preprocessor that lacks it could not
// parse the call, even behind a false defined() on the same line.
#define TW4800_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW4800_ASAN 1
#endif
#endif
#ifdef TW4800_ASAN
TEST_F(Flash, AFreedBufferIsNotReadable) {
  // Volatile keeps the compiler from dropping the read whose result is discarded in the death
  // test.
  const volatile std::uint8_t* p = FlashPointer(0x1000);
  FlashFree();
  EXPECT_DEATH((void)p[0], "use-after");
}
#endif

TEST_F(Flash, SystemImageIsSeenFrom0x800000) {
  const unsigned char sys[6] = {1, 2, 3, 4, 5, 6};
  CfSetSystemImage(sys, sizeof sys);
  ASSERT_NE(FlashPointer(0x800000), nullptr);
  EXPECT_EQ(*FlashPointer(0x800005), 6);
  EXPECT_EQ(FlashPointer(0x800006), nullptr);
  // The image's six bytes end at 0x800005, while this span would need 0x800007.
  EXPECT_EQ(FlashSpan(0x800004, 4), nullptr);
  EXPECT_NE(FlashWrite(0x800000, sys, 1), 0) << "the system image is read-only";
}

TEST_F(Flash, WriteCopiesWithinTheFlashOnly) {
  const std::uint8_t data[3] = {0, 0x12, 0xFF};
  EXPECT_EQ(FlashWrite(0x20001, data, 3), 0);
  EXPECT_EQ(std::memcmp(FlashPointer(0x20001), data, 3), 0);
  EXPECT_NE(FlashWrite(kFlashSize - 2, data, 3), 0);
  EXPECT_EQ(*FlashPointer(kFlashSize - 2), 0xFF) << "a refused write writes nothing";
  // One call takes at most 65535 bytes, although 65536 would fit in the flash.
  std::vector<std::uint8_t> big(65536, 0);
  EXPECT_NE(FlashWrite(0, big.data(), big.size()), 0);
  EXPECT_EQ(FlashWrite(0, big.data(), 65535), 0);
}

TEST_F(Flash, EraseSectorsZeroToSevenTakes1600Ms) {
  std::vector<std::uint8_t> zeros(65535, 0);
  // 0x90000 bytes exceed the limit of one write, so nine full chunks and a last one of 9 bytes
  // clear sectors 0 to 8.
  for (std::uint32_t a = 0; a < 0x90000; a += 65535) FlashWrite(a, zeros.data(), std::min<std::size_t>(65535, 0x90000 - a));
  EXPECT_EQ(FlashEraseSectors(0, 7), 0);
  const std::uint8_t* p = FlashPointer(0);
  std::size_t ff = 0;
  for (std::uint32_t a = 0; a < kFlashSize; ++a) ff += p[a] == 0xFF;
  // Sector 8 alone stays zero: the erased 0x80000 bytes and the untouched area from 0x90000 on
  // read 0xFF. Eight sectors at 200 ms each make the 1600 ms.
  EXPECT_EQ(ff, 0x80000u + (kFlashSize - 0x90000u));
  EXPECT_EQ(p[0x80000], 0);
  EXPECT_EQ(tw4800::cfhost::delayedMs(), 1600);
  EXPECT_EQ(FlashEraseSector(19), 0);
  EXPECT_EQ(tw4800::cfhost::delayedMs(), 1600) << "an index past the table erases nothing";
}

TEST_F(Flash, ReadImageFileQuotedAndPlain) {
  const std::string path = dir.file("my image.cf");
  ASSERT_TRUE(writeBytes(path, {1, 2, 3, 4, 5}));
  // The result is the address after the last byte loaded, not a length: 0x10 + 5 = 0x15 below. 0
  // means failure.
  EXPECT_EQ(FlashReadImageFile(path.c_str(), 0), 5u);
  EXPECT_EQ(*FlashPointer(4), 5);
  ASSERT_EQ(FlashInit(), 0);
  const std::string quoted = "\"" + path + "\"";
  EXPECT_EQ(FlashReadImageFile(quoted.c_str(), 0x10), 0x15u);
  EXPECT_EQ(*FlashPointer(0x14), 5);
}

TEST_F(Flash, ReadImageFileRefusals) {
  EXPECT_EQ(FlashReadImageFile(dir.file("missing.cf").c_str(), 0), 0u);
  EXPECT_EQ(FlashReadImageFile(dir.path().c_str(), 0), 0u) << "a folder is no image";
  EXPECT_EQ(FlashReadImageFile(nullptr, 0), 0u);
  EXPECT_EQ(FlashReadImageFile("\"", 0), 0u);
  // A FIFO without a writer would block the open, and then the read, for ever.
  const std::string fifo = dir.file("fifo.cf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(FlashReadImageFile(fifo.c_str(), 0), 0u) << "a FIFO is no image";
  EXPECT_EQ(FlashReadImageFile("/dev/zero", 0), 0u) << "a device is no image";

  // Larger than the flash from the address: refused, and no part of it stays.
  std::vector<std::uint8_t> big(kFlashSize - 0x100 + 1, 0x00);
  const std::string path = dir.file("big.cf");
  ASSERT_TRUE(writeBytes(path, big));
  EXPECT_EQ(FlashReadImageFile(path.c_str(), 0x100), 0u);
  const std::uint8_t* p = FlashPointer(0);
  for (std::uint32_t a : {0x100u, 0x80000u, 0xFFFFFu}) EXPECT_EQ(p[a], 0xFF);
  // Exactly the room fits.
  big.pop_back();
  ASSERT_TRUE(writeBytes(path, big));
  EXPECT_EQ(FlashReadImageFile(path.c_str(), 0x100), kFlashSize);
}

TEST_F(Flash, NoMemoryFailsTheCallInsteadOfEndingTheProcess) {
  tw4800::flash_testing::failAllocations(true);
  // The failed call also gives up the buffer that SetUp obtained, so the calls below find none.
  EXPECT_EQ(FlashInit(), 1);
  EXPECT_FALSE(FlashHasBuffer());
  EXPECT_EQ(FlashPointer(0), nullptr);
  const std::uint8_t b = 0;
  EXPECT_NE(FlashWrite(0, &b, 1), 0);
  EXPECT_NE(FlashEraseSector(0), 0);
  const std::string path = dir.file("one.cf");
  // A well-formed image, so that the load can fail only for want of memory.
  ASSERT_TRUE(writeBytes(path, ImageBuilder().finish()));
  EXPECT_EQ(CfLoad(path.c_str()), 1);
  EXPECT_FALSE(CfIsValid());
  CfUnload();
}

TEST_F(Flash, SectorCheckIsAlwaysGood) {
  for (unsigned i = 0; i < kFlashSectorCount; ++i) EXPECT_EQ(FlashCheckSector(i), 1);
}

}  // namespace
