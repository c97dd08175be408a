/*
 * Manages one fixed heap from which the firmware takes its memory. Requests are served from pools
 * of equal blocks first and by a first-fit area when no pool can help; the pools themselves are
 * first-fit blocks carved out by MemInit, which has to run before anything is allocated.
 * Allocating and freeing take the same semaphore, so tasks can share the heap. An address finds
 * its way back by its position: inside a pool's range it returns to that pool, otherwise the
 * first-fit chain is searched for it.
 */
#include "firmware/heap.h"

#include <cstdlib>
#include <cstring>

#include "firmware/sys.h"
#include "tw4800/kernel.h"

namespace tw4800::firmware {

namespace {

// Stands in front of each first-fit block. `next` is the end of the block and the start of the
// following one, so the block's size is the distance to it.
struct Header {
  std::uintptr_t used;  // only the low byte is used
  std::uint8_t* next;
};

struct Pool {
  std::uint8_t* first = nullptr;  // first block (its link word)
  std::uint8_t* upper = nullptr;  // data address of the last block
  std::uint8_t* freeList = nullptr;
  std::size_t blockSize = 0;
  int count = 0;
};

// The blocks form an unbroken chain from start to tail. The space from tail to end belongs to no
// block and has no headers.
struct Heap {
  OS_RSEMA sema;
  std::uint8_t* start = nullptr;
  std::uint8_t* end = nullptr;
  std::uint8_t* tail = nullptr;
  Pool pools[kPoolCount];
  int failures = 0;
};

Heap g;

Header* hdr(std::uint8_t* p) { return reinterpret_cast<Header*>(p); }
std::uint8_t*& link(std::uint8_t* block) { return *reinterpret_cast<std::uint8_t**>(block); }

// Rounds up to a multiple of kAlign: with an alignment of 8, 13 becomes (13 + 7) / 8 * 8 = 16.
std::size_t roundUp(std::size_t size) { return (size + kAlign - 1) / kAlign * kAlign; }

void* firstFitAlloc(std::size_t size) {
  if (g.start == nullptr || size > kHeapSize) return nullptr;  // also keeps the rounding from wrapping
  size = roundUp(size);
  // Space behind the tail is used first, and freed blocks are searched only once that is too
  // small.
  if (static_cast<std::size_t>(g.end - g.tail) >= size + kHeaderSize) {
    std::uint8_t* block = g.tail;
    hdr(block)->used = 1;
    hdr(block)->next = block + kHeaderSize + size;
    g.tail = hdr(block)->next;
    return block + kHeaderSize;
  }
  for (std::uint8_t* block = g.start; block < g.tail; block = hdr(block)->next) {
    Header* h = hdr(block);
    if ((h->used & 0xFF) != 0) continue;
    if (static_cast<std::size_t>(h->next - block) - kHeaderSize < size) continue;
    h->used = 1;
    std::uint8_t* rest = block + kHeaderSize + size;
    // Splits only if the remainder can hold a header and some data. With a 16-byte header, a free
    // block of 104 data bytes asked for 40 leaves 64, which becomes a free block of 48. A smaller
    // remainder stays with the allocated block.
    if (static_cast<std::size_t>(h->next - rest) > kHeaderSize) {
      hdr(rest)->used = 0;
      hdr(rest)->next = h->next;
      h->next = rest;
    }
    return block + kHeaderSize;
  }
  return nullptr;
}

// Joins the freed block with free neighbours on both sides, so no two free blocks lie next to each
// other. An address that starts no block, or a block already free, is ignored.
void firstFitFree(void* address) {
  if (g.start == nullptr) return;
  std::uint8_t* prev = g.start;
  std::uint8_t* block = g.start;
  while (block < g.tail && block + kHeaderSize != address) {
    prev = block;
    block = hdr(block)->next;
  }
  if (block >= g.tail) return;
  Header* h = hdr(block);
  if ((h->used & 0xFF) == 0) return;
  std::uint8_t* following = h->next < g.tail ? h->next : block;
  std::uint8_t* result;
  if (prev == block || (hdr(prev)->used & 0xFF) != 0) {
    if (following != block && (hdr(following)->used & 0xFF) == 0) h->next = hdr(following)->next;
    h->used = 0;
    result = block;
  } else {
    hdr(prev)->next = h->next;
    if (following != block && (hdr(following)->used & 0xFF) == 0) hdr(prev)->next = hdr(following)->next;
    result = prev;
  }
  // A free block at the end of the chain is given back to the space behind the tail, so the last
  // block in the chain is a used one.
  if (hdr(result)->next == g.tail) g.tail = result;
}

void poolInit(Pool& p, std::size_t blockSize, int count) {
  const std::size_t stride = blockSize + kLinkSize;
  auto* mem = static_cast<std::uint8_t*>(firstFitAlloc(stride * static_cast<std::size_t>(count)));
  p.blockSize = blockSize;
  p.count = count;
  // Without memory the pool keeps an empty free list and no first block, so both allocating and
  // freeing pass it by.
  if (mem == nullptr) return;
  p.first = mem;
  for (int i = 0; i < count; ++i) {
    std::uint8_t* b = mem + stride * static_cast<std::size_t>(i);
    link(b) = i + 1 < count ? b + stride : nullptr;
  }
  p.freeList = mem;
  p.upper = mem + static_cast<std::size_t>(count - 1) * stride + kLinkSize;
}

// Takes the first pool in order that has a free block large enough. When that pool runs empty,
// requests go on to a later one that fits.
void* poolAlloc(std::size_t size) {
  for (Pool& p : g.pools) {
    if (p.freeList == nullptr || p.blockSize < size) continue;
    std::uint8_t* b = p.freeList;
    p.freeList = link(b);
    return b + kLinkSize;
  }
  return nullptr;
}

bool poolFree(void* address) {
  auto* a = static_cast<std::uint8_t*>(address);
  for (Pool& p : g.pools) {
    if (p.first == nullptr || a < p.first + kLinkSize || a > p.upper) continue;
    // Only the data address of a block belongs to the pool; anything else is ignored.
    if (static_cast<std::size_t>(a - p.first - kLinkSize) % (p.blockSize + kLinkSize) != 0) return true;
    std::uint8_t* b = a - kLinkSize;
    link(b) = p.freeList;
    p.freeList = b;
    return true;
  }
  return false;
}

}  // namespace

HeapStats MemStats() {
  HeapStats s{};
  OS_Use(&g.sema);
  for (int i = 0; i < kPoolCount; ++i)
    for (std::uint8_t* b = g.pools[i].freeList; b; b = link(b)) ++s.poolFree[i];
  // The pools count among the first-fit blocks below, as used ones, even when all their blocks are
  // free.
  s.untouched = g.start ? static_cast<std::size_t>(g.end - g.tail) : 0;
  for (std::uint8_t* b = g.start; b && b < g.tail; b = hdr(b)->next) {
    ++s.firstFitBlocks;
    if ((hdr(b)->used & 0xFF) == 0) s.firstFitFreeBytes += static_cast<std::size_t>(hdr(b)->next - b) - kHeaderSize;
  }
  s.failures = g.failures;
  OS_Unuse(&g.sema);
  return s;
}

bool MemOwns(const void* address) {
  const auto* a = static_cast<const std::uint8_t*>(address);
  return g.start != nullptr && a >= g.start && a < g.end;
}

}  // namespace tw4800::firmware

using namespace tw4800::firmware;

bool MemInit() {
  // Drops the heap of an earlier run, so that a second boot starts empty and does not leak the
  // first.
  MemRelease();
  OS_CreateRSema(&g.sema);
  g.failures = 0;
  g.start = static_cast<std::uint8_t*>(std::calloc(1, kHeapSize));
  if (g.start == nullptr) return false;
  g.end = g.start + kHeapSize;
  g.tail = g.start;
  // Keeps other tasks from running while the pools are carved.
  OS_EnterRegion();
  for (int i = 0; i < kPoolCount; ++i) poolInit(g.pools[i], kPoolBlockSize[i], kPoolBlockCount[i]);
  OS_LeaveRegion();
  return true;
}

void* MemAlloc(std::size_t size) {
  if (!g.sema.created) return nullptr;
  OS_Use(&g.sema);
  void* p = poolAlloc(size);
  if (p == nullptr) p = firstFitAlloc(size);
  if (p == nullptr) ++g.failures;
  OS_Unuse(&g.sema);
  // Written after the semaphore is released, so that serial output does not hold up other users of
  // the heap.
  if (p == nullptr) SysSerialWrite(reinterpret_cast<const unsigned char*>("MALLOC FAILED!!\n\r"), 17);
  return p;
}

// Null and addresses outside the heap are ignored. The Dispatcher relies on this when it frees the
// data of mail that carries no block.
void MemFree(void* address) {
  if (address == nullptr || !g.sema.created) return;
  OS_Use(&g.sema);
  if (MemOwns(address) && !poolFree(address)) firstFitFree(address);
  OS_Unuse(&g.sema);
}

void MemFill(void* address, unsigned char byte, std::size_t count) {
  if (address != nullptr) std::memset(address, byte, count);
}

// The order matters: once freed, the block may belong to another task. `count` is not checked
// against the block's size, so it has to be the size that was asked for.
void MemClearFree(void* address, unsigned char byte, std::size_t count) {
  MemFill(address, byte, count);
  MemFree(address);
}

// After this MemAlloc returns null, since no pool has blocks and the first-fit area has no start.
// Every pointer into the heap is void.
void MemRelease() {
  std::free(g.start);
  g.start = g.end = g.tail = nullptr;
  for (Pool& p : g.pools) p = Pool{};
}
