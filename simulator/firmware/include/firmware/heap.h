// The firmware heap: four pools of fixed-size blocks carved out of a first-fit heap, guarded by
// one resource semaphore. All firmware objects, messages and data blocks live here.
//
// The device heap is 28,592 bytes of 32-bit words. Here every size is scaled by the word
// ratio (kWordScale), so that the same numbers of objects fit: the block headers are two
// pointer-sized words and the pools' block sizes, the rounding and the whole heap grow with it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw4800::firmware {

inline constexpr std::size_t kWordScale = sizeof(void*) / 4;
inline constexpr std::size_t kHeapSize = 28592 * kWordScale;
inline constexpr std::size_t kHeaderSize = 2 * sizeof(void*);  // used flag, next header
inline constexpr std::size_t kLinkSize = sizeof(void*);        // pool block link word
inline constexpr std::size_t kAlign = 8 * kWordScale;          // first-fit rounding
inline constexpr int kPoolCount = 4;
inline constexpr std::size_t kPoolBlockSize[kPoolCount] = {20 * kWordScale, 36 * kWordScale, 52 * kWordScale,
                                                           88 * kWordScale};
inline constexpr int kPoolBlockCount[kPoolCount] = {500, 50, 50, 20};

// What the heap holds now (tests and the benchmark).
struct HeapStats {
  int poolFree[kPoolCount];       // free blocks per pool
  std::size_t untouched;          // bytes from the tail to the heap end
  std::size_t firstFitFreeBytes;  // data room of free first-fit blocks below the tail
  int firstFitBlocks;             // blocks below the tail, used or free
  int failures;                   // MemAlloc calls that found nothing
};
HeapStats MemStats();

// True when `address` lies inside the heap block.
bool MemOwns(const void* address);

}  // namespace tw4800::firmware

// Builds the heap (once, at the system layer start). Returns false when the process could not
// give the memory; every MemAlloc then fails.
bool MemInit();
void* MemAlloc(std::size_t size);
void MemFree(void* address);
void MemFill(void* address, unsigned char byte, std::size_t count);
void MemClearFree(void* address, unsigned char byte, std::size_t count);
// Gives the heap block back to the process; afterwards every MemAlloc fails and MemFree ignores.
void MemRelease();
