// The four button bitmaps of the device overview: a rectangle with white corner pixels, a
// one-pixel black outline and a one-pixel black shadow on its right and bottom edges, filled
// dark grey (normal) or light grey (pressed). Narrow 46 x 18, wide 96 x 18 (the second
// edition's 46 x 22 and 96 x 22).
#include <cstdint>
#include <optional>
#include <string>

#include "documents/OverviewBitmaps.h"

namespace tw4800::config {

namespace {

void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

std::string makeButtonBmp(int w, int h, std::uint8_t fill) {
  const int stride = (w * 3 + 3) & ~3;
  const std::uint32_t pixels = static_cast<std::uint32_t>(stride * h);
  std::string s;
  s += "BM";
  put32(s, 54 + pixels);
  put32(s, 0);
  put32(s, 54);
  put32(s, 40);
  put32(s, static_cast<std::uint32_t>(w));
  put32(s, static_cast<std::uint32_t>(h));
  put16(s, 1);
  put16(s, 24);
  put32(s, 0);
  put32(s, pixels);
  put32(s, 0), put32(s, 0), put32(s, 0), put32(s, 0);
  for (int row = h - 1; row >= 0; --row) {  // bottom-up
    std::string line;
    for (int x = 0; x < w; ++x) {
      std::uint8_t v = fill;
      const bool cornerX = x == 0 || x == w - 1;
      const bool cornerY = row == 0 || row == h - 1;
      if (cornerX && cornerY) v = 0xFF;
      else if (x == w - 1 || row == h - 1) v = 0x00;  // shadow
      else if (x == 0 || row == 0 || x == w - 2 || row == h - 2) v = 0x00;  // outline
      line.append(3, static_cast<char>(v));
    }
    line.resize(static_cast<size_t>(stride), '\0');
    s += line;
  }
  return s;
}

}  // namespace

std::optional<std::string> OverviewBitmapResource(int id) {
  switch (id) {
    case 265: return makeButtonBmp(46, 18, 0xAA);  // narrow, pressed
    case 266: return makeButtonBmp(96, 18, 0xAA);  // wide, pressed
    case 267: return makeButtonBmp(46, 18, 0x55);  // narrow, normal
    case 268: return makeButtonBmp(96, 18, 0x55);  // wide, normal
    case 145: return makeButtonBmp(46, 22, 0x55);  // second edition: narrow, normal
    case 201: return makeButtonBmp(46, 22, 0xAA);  // narrow, pressed
    case 198: return makeButtonBmp(96, 22, 0x55);  // wide, normal
    case 200: return makeButtonBmp(96, 22, 0xAA);  // wide, pressed
    default: return std::nullopt;
  }
}

}  // namespace tw4800::config
