// Runs arbitrary sequences of heap requests and frees, then frees everything: the heap must
// serve only blocks that do not overlap, and return to its starting state.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "firmware/heap.h"
#include "tw4800/kernel.h"

using namespace tw4800::firmware;

// Each pair of bytes is one step, and an odd last byte is ignored. The kernel is set up once per
// process, but the heap is built and released for each input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool init = [] {
    tw4800::kernel::SetClock(tw4800::kernel::Clock::Virtual);
    OS_InitKern();
    return true;
  }();
  (void)init;
  if (!MemInit()) return 0;
  const HeapStats start = MemStats();
  std::vector<std::pair<std::uint8_t*, std::size_t>> live;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const std::uint8_t op = data[i], arg = data[i + 1];
    if ((op & 3) != 0 || live.empty()) {
      // With the high bit of op set, arg counts 16-byte units: 0x10 asks for 256 bytes instead of
      // 16.
      const std::size_t n = (op & 0x80) ? static_cast<std::size_t>(arg) * 16 : arg;
      auto* p = static_cast<std::uint8_t*>(MemAlloc(n));
      if (p == nullptr) continue;
      // A request for 0 bytes counts as one byte here, so two live blocks may not share an
      // address.
      for (const auto& [q, m] : live)
        if (p < q + std::max<std::size_t>(m, 1) && q < p + std::max<std::size_t>(n, 1)) std::abort();
      // Writes the full requested size, so a block that is too short damages its neighbour's
      // bookkeeping.
      MemFill(p, op, n);
      live.emplace_back(p, n);
    } else {
      const std::size_t k = arg % live.size();
      MemFree(live[k].first);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  for (const auto& [p, n] : live) MemFree(p);
  const HeapStats end = MemStats();
  // The tail must move back as well, not just the pool counts.
  if (end.untouched != start.untouched) std::abort();
  for (int i = 0; i < kPoolCount; ++i)
    if (end.poolFree[i] != start.poolFree[i]) std::abort();
  MemRelease();
  return 0;
}
