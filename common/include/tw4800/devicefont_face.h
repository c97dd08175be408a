// A device font as a TrueType font file, so that text widgets can show device text in it.
//
// Every set pixel of a glyph becomes part of a square outline (one rectangle per run of pixels
// in a row), so that at a pixel size of the font's line height the face draws exactly the
// pixels that drawString draws. The character map takes the Unicode code point of each byte
// 0x20-0xFF as tw4800::cp1252 converts it (the device symbols of the bytes Windows-1252 leaves
// undefined sit at their C1 controls). Byte 0xAD is also at kShownSoftHyphen: text layouts hide
// the soft hyphen inside a line, so widgets show the byte as that character.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tw4800/devicefont.h"

namespace tw4800::devicefont {

// Font units per pixel of the face: the em square is the line height times this.
inline constexpr int kFaceUnitsPerPixel = 64;

// The character that widgets show for byte 0xAD (HYPHEN, not in Windows-1252).
inline constexpr char32_t kShownSoftHyphen = 0x2010;

// The bytes of a TrueType font file of `f` with the family name `family` (ASCII), style Regular.
std::vector<std::uint8_t> trueTypeFace(const Font& f, std::string_view family);

}  // namespace tw4800::devicefont
