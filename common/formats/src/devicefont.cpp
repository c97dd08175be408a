/*
 * Measures and draws text with three fixed bitmap fonts held in constant tables. A byte less 0x20
 * indexes a font's widths and offsets, and the offset leads to the glyph's packed rows. glyphPixel
 * unpacks single pixels from them; glyph collects these into an array of levels, while drawString
 * passes the set ones to putPixel, which packs them for the surface's format. Lookups by pixel
 * height need an exact match, and without one glyph and textWidth give an empty result.
 */
#include "tw4800/devicefont.h"

#include "devicefont_data.h"

namespace tw4800::devicefont {

namespace {

const Font kFonts[3] = {
    {data::kHeight0, data::kBaseline0, data::kWidths0, data::kOffsets0, data::kBits0},
    {data::kHeight1, data::kBaseline1, data::kWidths1, data::kOffsets1, data::kBits1},
    {data::kHeight2, data::kBaseline2, data::kWidths2, data::kOffsets2, data::kBits2},
};

}  // namespace

// An index out of range falls back to the first font.
const Font& font(int index) { return (index >= 0 && index < 3) ? kFonts[index] : kFonts[0]; }

const Font* fontByHeight(int pixels) {
  for (const Font& f : kFonts)
    if (f.height == pixels) return &f;
  return nullptr;
}

// The tables start at 0x20, so lower bytes get width 0, which also makes glyphPixel return before
// it indexes them.
int charWidth(const Font& f, unsigned char c) { return c < 0x20 ? 0 : f.widths[c - 0x20]; }

int stringWidth(const Font& f, std::string_view text) {
  int w = 0;
  for (char c : text) w += charWidth(f, static_cast<unsigned char>(c));
  return w;
}

// Each row starts on a new byte: a glyph 9 pixels wide takes 2 bytes a row, so row 3 begins 6
// bytes after its offset.
bool glyphPixel(const Font& f, unsigned char c, int x, int y) {
  const int w = charWidth(f, c);
  if (x < 0 || y < 0 || x >= w || y >= f.height) return false;
  const int rowBytes = (w + 7) / 8;
  const std::uint8_t* row = f.bits + f.offsets[c - 0x20] + static_cast<std::size_t>(y * rowBytes);
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

Glyph glyph(int pixels, unsigned char byte, int ink, int paper) {
  Glyph g;
  const Font* f = fontByHeight(pixels);
  if (f == nullptr) return g;
  g.width = charWidth(*f, byte);
  g.height = f->height;
  g.levels.resize(static_cast<std::size_t>(g.width * g.height));
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      g.levels[static_cast<std::size_t>(y * g.width + x)] = static_cast<std::uint8_t>((glyphPixel(*f, byte, x, y) ? ink : paper) & 3);
  return g;
}

int textWidth(int pixels, std::string_view text) {
  const Font* f = fontByHeight(pixels);
  return f ? stringWidth(*f, text) : 0;
}

void putPixel(const Surface& s, int x, int y, int level) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height || s.data == nullptr) return;
  std::uint8_t* row = s.data + static_cast<std::ptrdiff_t>(y) * s.stride;
  level &= 3;
  switch (s.format) {
    case PixelFormat::Grey8: row[x] = static_cast<std::uint8_t>(level); break;
    case PixelFormat::Grey2: {
      const int shift = 6 - 2 * (x & 3);
      // The old two bits are cleared first, since ORing alone could not lower a level.
      row[x >> 2] = static_cast<std::uint8_t>((row[x >> 2] & ~(3 << shift)) | (level << shift));
      break;
    }
    case PixelFormat::Mono1: {
      const int shift = 7 - (x & 7);
      // Only the lowest bit of the level counts here, so level 2 writes 0 and level 3 writes 1.
      row[x >> 3] = static_cast<std::uint8_t>((row[x >> 3] & ~(1 << shift)) | ((level & 1) << shift));
      break;
    }
  }
}

int drawString(const Surface& s, const Font& f, int x, int y, std::string_view text, int level) {
  return drawString(s, f, x, y, text, level, 0, 0, s.width - 1, s.height - 1);
}

// Clip edges are inclusive. Unset glyph pixels are skipped, so the background stays. The result is
// the x position after the whole text, clipped or not.
int drawString(const Surface& s, const Font& f, int x, int y, std::string_view text, int level, int clipX0,
               int clipY0, int clipX1, int clipY1) {
  if (clipX0 < 0) clipX0 = 0;
  if (clipY0 < 0) clipY0 = 0;
  if (clipX1 > s.width - 1) clipX1 = s.width - 1;
  if (clipY1 > s.height - 1) clipY1 = s.height - 1;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const int w = charWidth(f, c);
    if (w > 0 && x <= clipX1 && x + w > clipX0) {
      for (int gy = 0; gy < f.height; ++gy) {
        const int py = y + gy;
        if (py < clipY0 || py > clipY1) continue;
        for (int gx = 0; gx < w; ++gx) {
          const int px = x + gx;
          if (px < clipX0 || px > clipX1) continue;
          if (glyphPixel(f, c, gx, gy)) putPixel(s, px, py, level);
        }
      }
    }
    x += w;
  }
  return x;
}

}  // namespace tw4800::devicefont
