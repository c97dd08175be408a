/*
 * Exercises the firmware heap, which serves small requests from pools of fixed-size blocks and
 * larger ones by first fit from a region whose unused end is counted as untouched. The fixture
 * builds a new heap before a test and keeps its counters in start; the tests then judge
 * allocations and frees by comparing later MemStats snapshots with those. Tests about the reuse of
 * inner free blocks first take the whole untouched end, since a request could otherwise be served
 * there.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "firmware/heap.h"
#include "firmware/test_hooks.h"
#include "tw4800/kernel.h"

using namespace tw4800;
using namespace tw4800::firmware;

namespace {

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel::SetClock(kernel::Clock::Virtual);
    OS_InitKern();
    hooks::Reset();
    ASSERT_TRUE(MemInit());
    start = MemStats();
  }
  void TearDown() override {
    MemRelease();
    kernel::Stop();
  }
  // Rounds up to a multiple of kAlign: kAlign + 1 gives 2 * kAlign, and 0 stays 0.
  static std::size_t rounded(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
  // Takes the whole untouched end, so that the next requests walk the free blocks.
  static void* fillTail() {
    // A first-fit block costs its size plus one header, so the request is the room less
    // kHeaderSize. If the room holds no more than a header, the result is null without a request.
    const std::size_t room = MemStats().untouched;
    return room > kHeaderSize ? MemAlloc(room - kHeaderSize) : nullptr;
  }
  HeapStats start{};
};

}  // namespace

TEST_F(HeapTest, StartsWithFullPoolsAndTheRestUntouched) {
  for (int i = 0; i < kPoolCount; ++i) EXPECT_EQ(start.poolFree[i], kPoolBlockCount[i]);
  EXPECT_EQ(start.untouched, 9920 * kWordScale);
  // A new heap already counts four first-fit blocks, so later checks compare with 4 or with an
  // earlier count.
  EXPECT_EQ(start.firstFitBlocks, 4);
  EXPECT_EQ(start.firstFitFreeBytes, 0u);
}

// A size equal to a pool's block size still fits that pool, and one byte more moves on. A size of
// 0 gets a real block from pool 0.
TEST_F(HeapTest, SmallRequestsComeFromTheSmallestPoolThatFits) {
  struct {
    std::size_t size;
    int pool;  // -1: first-fit part
  } cases[] = {{0, 0},
               {1, 0},
               {kPoolBlockSize[0], 0},
               {kPoolBlockSize[0] + 1, 1},
               {kPoolBlockSize[2], 2},
               {kPoolBlockSize[3], 3},
               {kPoolBlockSize[3] + 1, -1}};
  for (const auto& c : cases) {
    const HeapStats before = MemStats();
    void* p = MemAlloc(c.size);
    ASSERT_NE(p, nullptr);
    const HeapStats after = MemStats();
    // The comparison counts as 1 for the expected pool and 0 for the others; with -1 no index
    // matches, so no pool may change.
    for (int i = 0; i < kPoolCount; ++i) EXPECT_EQ(after.poolFree[i], before.poolFree[i] - (i == c.pool)) << c.size;
    if (c.pool < 0) {
      EXPECT_EQ(after.untouched, before.untouched - rounded(c.size) - kHeaderSize);
    }
    MemFree(p);
    const HeapStats freed = MemStats();
    EXPECT_EQ(freed.untouched, start.untouched);
    for (int i = 0; i < kPoolCount; ++i) EXPECT_EQ(freed.poolFree[i], start.poolFree[i]);
  }
}

TEST_F(HeapTest, FullPoolFallsThroughToTheNextPool) {
  std::vector<void*> taken;
  for (int i = 0; i < kPoolBlockCount[0]; ++i) taken.push_back(MemAlloc(16));
  EXPECT_EQ(MemStats().poolFree[0], 0);
  void* p = MemAlloc(16);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(MemStats().poolFree[1], kPoolBlockCount[1] - 1);
  // The spill went to the next pool, not to the first-fit part.
  EXPECT_EQ(MemStats().untouched, start.untouched);
  MemFree(taken.back());
  taken.pop_back();
  void* q = MemAlloc(16);
  EXPECT_EQ(MemStats().poolFree[0], 0);  // the freed pool-1 block is used again
  MemFree(q);
  MemFree(p);
  for (void* t : taken) MemFree(t);
  EXPECT_EQ(MemStats().poolFree[0], kPoolBlockCount[0]);
}

TEST_F(HeapTest, FreeingTheLastBlockMovesTheTailBack) {
  const std::size_t big = 200 * kWordScale;
  void* a = MemAlloc(big);
  void* b = MemAlloc(big);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // b borders the untouched end, so its bytes and its header rejoin that end.
  MemFree(b);
  EXPECT_EQ(MemStats().untouched, start.untouched - rounded(big) - kHeaderSize);
  void* c = MemAlloc(big);
  EXPECT_EQ(c, b);  // served at the end again
  MemFree(c);
  MemFree(a);
  EXPECT_EQ(MemStats().untouched, start.untouched);
  EXPECT_EQ(MemStats().firstFitBlocks, 4);
}

TEST_F(HeapTest, NeighbouringFreeBlocksCoalesce) {
  const std::size_t sz = 128 * kWordScale;
  void* a = MemAlloc(sz);
  void* b = MemAlloc(sz);
  void* c = MemAlloc(sz);
  void* guard = MemAlloc(sz);
  ASSERT_NE(guard, nullptr);
  void* filler = fillTail();
  ASSERT_NE(filler, nullptr);
  EXPECT_EQ(MemStats().untouched, 0u);
  const int blocks = MemStats().firstFitBlocks;
  MemFree(a);
  MemFree(c);
  EXPECT_EQ(MemStats().firstFitBlocks, blocks);
  MemFree(b);  // between two free blocks: one free block covers all three
  EXPECT_EQ(MemStats().firstFitBlocks, blocks - 2);
  // The headers of b and c turn into usable bytes, hence three sizes but only two headers.
  EXPECT_EQ(MemStats().firstFitFreeBytes, 3 * sz + 2 * kHeaderSize);
  void* whole = MemAlloc(3 * sz + 2 * kHeaderSize);
  EXPECT_EQ(whole, a);
  EXPECT_EQ(MemAlloc(sz), nullptr);  // nothing else is left
  MemFree(whole);
  MemFree(filler);
  MemFree(guard);
  EXPECT_EQ(MemStats().untouched, start.untouched);
}

// A leftover of exactly one header would hold no data, so the whole block is handed out. A request
// of sz - 2 * kHeaderSize leaves room for a header and some data, which adds one block.
TEST_F(HeapTest, RemainderOfOneHeaderIsNotSplitOff) {
  const std::size_t sz = 128 * kWordScale;
  struct {
    std::size_t request;
    int extraBlocks;
  } cases[] = {{sz - kHeaderSize, 0}, {sz - 2 * kHeaderSize, 1}};
  for (const auto& c : cases) {
    void* a = MemAlloc(sz);
    void* guard = MemAlloc(sz);
    void* filler = fillTail();
    MemFree(a);
    const int blocks = MemStats().firstFitBlocks;
    void* p = MemAlloc(c.request);
    EXPECT_EQ(p, a);
    EXPECT_EQ(MemStats().firstFitBlocks, blocks + c.extraBlocks) << c.request;
    MemFree(p);
    MemFree(filler);
    MemFree(guard);
    EXPECT_EQ(MemStats().untouched, start.untouched);
  }
}

TEST_F(HeapTest, ExhaustionReturnsNoneAndReportsOnTheSerialPort) {
  std::vector<void*> taken;
  for (;;) {
    // One byte above the largest pool block, so the pools take no part.
    void* p = MemAlloc(kPoolBlockSize[3] + 1);
    if (p == nullptr) break;
    taken.push_back(p);
  }
  EXPECT_EQ(hooks::SerialOutput(), "MALLOC FAILED!!\n\r");
  EXPECT_EQ(MemStats().failures, 1);
  EXPECT_GT(taken.size(), 10u);
  EXPECT_NE(MemAlloc(8), nullptr);  // the pools still serve small requests
  for (void* p : taken) MemFree(p);
  EXPECT_EQ(MemStats().untouched, start.untouched);
}

TEST_F(HeapTest, FreeingWhatTheHeapDoesNotHoldChangesNothing) {
  int local = 0;
  void* a = MemAlloc(300);
  void* p = MemAlloc(4);
  const HeapStats before = MemStats();
  MemFree(nullptr);
  MemFree(&local);
  MemFree(static_cast<char*>(a) + 8);  // not a block's data address
  MemFree(static_cast<char*>(p) + 1);
  const HeapStats after = MemStats();
  EXPECT_EQ(after.untouched, before.untouched);
  EXPECT_EQ(after.firstFitBlocks, before.firstFitBlocks);
  EXPECT_EQ(after.poolFree[0], before.poolFree[0]);
  MemFree(a);
  MemFree(a);  // twice: the second finds it free already
  EXPECT_EQ(MemStats().untouched, start.untouched);
  MemFree(p);
}

TEST_F(HeapTest, HugeRequestsFailWithoutWrapping) {
  // SIZE_MAX - kAlign + 2 is the smallest size whose rounding wraps: adding kAlign - 1 gives
  // SIZE_MAX + 1, which is 0. Unchecked, it would look like a tiny request.
  for (std::size_t size : {kHeapSize, SIZE_MAX, SIZE_MAX - kAlign + 2, SIZE_MAX / 2}) {
    EXPECT_EQ(MemAlloc(size), nullptr) << size;
  }
  EXPECT_EQ(MemStats().untouched, start.untouched);
}

TEST_F(HeapTest, ReleasedHeapServesNothing) {
  // TearDown releases again, so a second release must do no harm.
  MemRelease();
  EXPECT_EQ(MemAlloc(4), nullptr);
  MemFree(reinterpret_cast<void*>(0x1000));
}
