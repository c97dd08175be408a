// Intel HEX and S-record text of any shape: the loader ends with an image or an error text,
// and an error leaves the image empty.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "memory_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tw4800::devicelink::CMemoryImage image;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const auto error = image.LoadTextFile(in);
  if (error && image.GetTotalBytes() != 0) std::abort();
  if (!error) {
    // Blocks are sorted, apart and within the address space.
    std::uint64_t end = 0;
    bool first = true;
    for (const auto& b : image.Blocks()) {
      if (b.data.empty() || (!first && b.start <= end) || b.end() > (std::uint64_t{1} << 32))
        std::abort();
      end = b.end();
      first = false;
    }
  }
  return 0;
}
