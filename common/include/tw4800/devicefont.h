// The remote's three proportional device fonts (lines of 11, 16 and 20 pixels) covering the
// bytes 0x20-0xFF, and drawing of byte text with them into a caller's pixel buffer.
//
// Plain C++ without Qt: the firmware's GUI kit, the built-in system image generator and the
// editor all draw labels with this one set of glyphs. Bytes below 0x20 have no glyph (width 0).
//
// The simplest use, by line height:
//   const Glyph g = glyph(16, 'A');          // g.width x g.height grey levels, rows top first
//   const int w = textWidth(16, "Cancel");   // advance of a whole label
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tw4800::devicefont {

struct Font {
  int height;                    // line height in pixels (11, 16 or 20)
  int baseline;                  // row of the baseline, counted from the top of the line
  const std::uint8_t* widths;    // advance of bytes 0x20-0xFF
  const std::uint32_t* offsets;  // start of each glyph in `bits`, in bytes
  const std::uint8_t* bits;      // glyph rows, 1 bit per pixel, MSB first, rows padded to bytes
};

// Font by index: 0 the 11-pixel, 1 the 16-pixel, 2 the 20-pixel font; any other index gives
// the 11-pixel font.
const Font& font(int index);

// Font by line height (11, 16 or 20); nullptr for any other height.
const Font* fontByHeight(int pixels);

// Advance width of one byte; 0 for bytes below 0x20.
int charWidth(const Font& f, unsigned char c);

// Sum of the advances of the bytes of `text`.
int stringWidth(const Font& f, std::string_view text);

// True when the glyph of `c` sets the pixel (x, y) of its cell (x below charWidth, y below height).
bool glyphPixel(const Font& f, unsigned char c, int x, int y);

// Line heights of the three fonts.
inline constexpr int kFontHeights[3] = {11, 16, 20};

// One byte's glyph as grey levels (0 black to 3 white): the set pixels in `ink`, the rest in
// `paper`. `width` is the byte's advance (0 below 0x20, so `levels` is empty), `height` the
// line height; `levels` holds width x height values, rows top first.
struct Glyph {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> levels;
  std::uint8_t at(int x, int y) const { return levels[static_cast<std::size_t>(y * width + x)]; }
};

// The glyph of `byte` in the font of line height `pixels` (11, 16 or 20); an empty glyph (width
// and height 0) for any other height.
Glyph glyph(int pixels, unsigned char byte, int ink = 0, int paper = 3);

// Advance width of `text` in the font of line height `pixels`; 0 for any other height.
int textWidth(int pixels, std::string_view text);

// A caller's pixel buffer. Grey levels are 0 (black) to 3 (white).
enum class PixelFormat {
  Grey8,  // one byte per pixel holding 0-3
  Grey2,  // two bits per pixel, leftmost pixel in the top bits of a byte
  Mono1,  // one bit per pixel, leftmost pixel in the top bit; the level's low bit is written
};

struct Surface {
  std::uint8_t* data;
  int width;
  int height;
  int stride;  // bytes per row
  PixelFormat format;
};

// Sets one pixel, clipped to the surface.
void putPixel(const Surface& s, int x, int y, int level);

// Draws the set pixels of `text` with its line's top-left at (x, y) in grey `level`, clipped to
// the surface and to the clip rectangle [clipX0, clipX1] x [clipY0, clipY1] (inclusive);
// background pixels are left untouched. Returns the x after the last glyph.
int drawString(const Surface& s, const Font& f, int x, int y, std::string_view text, int level);
int drawString(const Surface& s, const Font& f, int x, int y, std::string_view text, int level,
               int clipX0, int clipY0, int clipX1, int clipY1);

}  // namespace tw4800::devicefont
