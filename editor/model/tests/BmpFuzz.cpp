// Fuzzes the pool's BMP reading: any input is refused or gives a picture whose saved file reads
// back to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/Bitmap.h"

namespace bmp = tw4800::model::bmp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto dib = bmp::ParseFile(bytes);
  if (!dib) return 0;
  const auto picture = bmp::Decode(*dib);
  if (!picture) std::abort();  // a parsed picture always decodes
  const auto file = bmp::EncodeFile(*dib);
  if (!file) std::abort();
  const auto again = bmp::ParseFile(*file);
  if (!again) std::abort();
  const auto repicture = bmp::Decode(*again);
  if (!repicture || repicture->GetPixels() != picture->GetPixels() ||
      repicture->GetWidth() != picture->GetWidth())
    std::abort();
  return 0;
}
