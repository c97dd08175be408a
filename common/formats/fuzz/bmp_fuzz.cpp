// Loads arbitrary bytes as a Windows bitmap and, when that succeeds, reduces and encodes it.
#include <cstddef>
#include <cstdint>

#include "tw4800/bitmap/device_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tw4800::bitmap;
  const LoadResult r = loadBmp({data, size});
  if (!r) return 0;
  const GreyPicture g = reduceToGreys(r.picture);
  const auto stream = encodeDeviceStream(g);
  if (!stream || stream->size() != deviceStreamSize(g.width, g.height)) __builtin_trap();
  return 0;
}
