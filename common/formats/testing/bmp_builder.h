// Test helper: builds Windows bitmap files byte by byte.
#pragma once

#include <cstdint>
#include <vector>

#include "tw4800/bitmap/device_bitmap.h"

namespace tw4800::bitmap::testing {

struct BmpSpec {
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative: top-down
  std::uint16_t bitsPerPixel = 24;
  std::uint32_t compression = 0;
  std::vector<Rgb> palette;        // written as BGR0 quads
  std::uint32_t coloursUsed = 0;   // the header field; 0: the palette's size when it is not full
  std::vector<std::uint8_t> data;  // pixel bytes exactly as they follow the palette
  std::uint32_t infoSize = 40;     // longer headers are padded with zeros
  bool pixelOffsetZero = false;    // write 0 as the file header's pixel offset
};

inline void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline std::vector<std::uint8_t> makeBmp(const BmpSpec& s) {
  std::vector<std::uint8_t> b;
  const std::uint32_t offset = 14 + s.infoSize + 4 * static_cast<std::uint32_t>(s.palette.size());
  b.push_back('B');
  b.push_back('M');
  put32(b, offset + static_cast<std::uint32_t>(s.data.size()));
  put32(b, 0);
  put32(b, s.pixelOffsetZero ? 0 : offset);
  put32(b, s.infoSize);
  put32(b, static_cast<std::uint32_t>(s.width));
  put32(b, static_cast<std::uint32_t>(s.height));
  put16(b, 1);
  put16(b, s.bitsPerPixel);
  put32(b, s.compression);
  put32(b, static_cast<std::uint32_t>(s.data.size()));
  put32(b, 2835);
  put32(b, 2835);
  std::uint32_t used = s.coloursUsed;
  if (used == 0 && s.bitsPerPixel <= 8 && s.palette.size() < (std::size_t{1} << s.bitsPerPixel))
    used = static_cast<std::uint32_t>(s.palette.size());
  put32(b, used);
  put32(b, 0);
  b.resize(14 + s.infoSize, 0);
  for (const Rgb& c : s.palette) {
    b.push_back(c.b);
    b.push_back(c.g);
    b.push_back(c.r);
    b.push_back(0);
  }
  b.insert(b.end(), s.data.begin(), s.data.end());
  return b;
}

// Lays out uncompressed rows. `px` holds width x height values, top row first: palette indices,
// or 0xRRGGBB for 24 bits per pixel. Rows are written bottom-up unless `topDown`.
inline std::vector<std::uint8_t> packRows(int width, int height, int bpp, bool topDown,
                                          const std::vector<std::uint32_t>& px) {
  const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
  std::vector<std::uint8_t> out(stride * height, 0);
  for (int r = 0; r < height; ++r) {
    const int src = topDown ? r : height - 1 - r;
    std::uint8_t* row = out.data() + r * stride;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = px[static_cast<std::size_t>(src) * width + x];
      switch (bpp) {
        case 24:
          row[3 * x] = static_cast<std::uint8_t>(v);
          row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
          break;
        case 8: row[x] = static_cast<std::uint8_t>(v); break;
        case 4: row[x / 2] |= static_cast<std::uint8_t>((v & 15) << ((x & 1) ? 0 : 4)); break;
        case 1: row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - (x & 7))); break;
      }
    }
  }
  return out;
}

// The four device greys and a few other colours, for palettes.
inline const std::vector<Rgb> kGreyPalette = {{0, 0, 0}, {0x55, 0x55, 0x55}, {0xAA, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF}};

}  // namespace tw4800::bitmap::testing
