// Generates the three device fonts (11, 16 and 20 pixel lines) as C++ data.
//
// Run once by hand:
//   tw4800_fontgen /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf > devicefont_data.cpp
// Glyphs of bytes 0x20-0xFF come from the TrueType font through Windows-1252, rendered
// monochrome with hinting. The 11-pixel font is too small for that to stay both narrow and
// legible: its printable ASCII and Latin letters are drawn pixel by pixel (smallfont.h), its
// other signs are rendered and trimmed to their ink plus one column of spacing. The bytes
// that Windows-1252 leaves undefined, 0x7F and 0xFF carry the remote's own symbols, drawn here
// pixel by pixel (0xFF is the double-D sound-format mark of the two-way status pages, not the
// Latin letter).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "smallfont.h"
#include "tw4800/cp1252.h"

namespace {

struct Glyph {
  int width = 0;                  // advance in pixels
  std::vector<unsigned char> px;  // height x width, 0 or 1
};

struct FontSpec {
  int lineHeight;
  int emPixels;
};

// Symbols the remote uses on its buttons where Windows-1252 has no character.
enum class Symbol { None, Rewind, Play, Stop, Up, Down, Record, DoubleD };

Symbol symbolOf(int byte) {
  switch (byte) {
    case 0x7F: return Symbol::Rewind;
    case 0x81: return Symbol::Play;
    case 0x8D: return Symbol::Stop;
    case 0x8F: return Symbol::Up;
    case 0x90: return Symbol::Down;
    case 0x9D: return Symbol::Record;
    case 0xFF: return Symbol::DoubleD;
    default: return Symbol::None;
  }
}

// The double-D mark: a mirrored D and a D side by side, outlined, cap height high.
Glyph drawDoubleD(int height, int baseline, int capHeight) {
  int s = capHeight;
  if (s % 2 == 0) s -= 1;
  if (s < 5) s = 5;
  const int half = s / 2, dw = half + 2;  // width of one D
  Glyph g;
  g.width = 2 * dw + 3;
  g.px.assign(static_cast<size_t>(height * g.width), 0);
  const int top = baseline - s;
  auto set = [&](int x, int y) {
    y += top;
    if (x >= 0 && x < g.width && y >= 0 && y < height) g.px[static_cast<size_t>(y * g.width + x)] = 1;
  };
  for (int y = 0; y < s; ++y) {
    const int dy = y > half ? y - half : half - y;
    // The curved side: its distance from the flat side on this row.
    int reach = 0;
    while ((reach + 1) * (reach + 1) + dy * dy <= half * half + half) ++reach;
    const int edge = dw - 1 - (half - reach);
    for (int x = 0; x < dw; ++x) {
      const bool flat = x == 0, cap = y == 0 || y == s - 1;
      const bool on = flat || (cap && x <= edge) || x == edge;
      if (!on) continue;
      set(1 + dw - 1 - x, y);   // mirrored D: flat side on the right
      set(2 + dw + x, y);       // D: flat side on the left
    }
  }
  return g;
}

// Draws a symbol in a square cell of side s placed on the baseline.
Glyph drawSymbol(Symbol sym, int height, int baseline, int capHeight) {
  if (sym == Symbol::DoubleD) return drawDoubleD(height, baseline, capHeight);
  int s = capHeight;
  if (s % 2 == 0) s -= 1;  // odd sides give a sharp triangle tip
  if (s < 5) s = 5;
  Glyph g;
  g.width = s + 2;
  g.px.assign(static_cast<size_t>(height * g.width), 0);
  const int top = baseline - s;
  auto set = [&](int x, int y) {
    x += 1;
    y += top;
    if (x >= 0 && x < g.width && y >= 0 && y < height) g.px[static_cast<size_t>(y * g.width + x)] = 1;
  };
  const int half = s / 2;
  for (int y = 0; y < s; ++y) {
    for (int x = 0; x < s; ++x) {
      const int dy = y > half ? y - half : half - y;
      const int dx = x > half ? x - half : half - x;
      bool on = false;
      switch (sym) {
        case Symbol::Play: on = x * half <= (half - dy) * (s - 1); break;            // tip to the right
        case Symbol::Rewind: on = (s - 1 - x) * half <= (half - dy) * (s - 1); break;  // tip to the left
        case Symbol::Up: on = dx * (s - 1) <= y * half; break;
        case Symbol::Down: on = dx * (s - 1) <= (s - 1 - y) * half; break;
        case Symbol::Stop: on = x >= 1 && x < s - 1 && y >= 1 && y < s - 1; break;
        case Symbol::Record: on = dx * dx + dy * dy <= half * half + half / 2; break;
        case Symbol::None:
        case Symbol::DoubleD: break;
      }
      if (on) set(x, y);
    }
  }
  return g;
}

// The rows of a drawn glyph, split at '/'.
std::vector<std::string> rowsOf(const char* spec) {
  std::vector<std::string> rows(1);
  for (const char* p = spec; *p; ++p) {
    if (*p == '/') rows.emplace_back();
    else rows.back().push_back(*p);
  }
  return rows;
}

int widthOf(const std::vector<std::string>& rows) {
  size_t w = 0;
  for (const std::string& r : rows) w = r.size() > w ? r.size() : w;
  return static_cast<int>(w);
}

// Puts drawn rows into a glyph of the given width with their first row at line row `top`.
void paint(Glyph& g, int height, const std::vector<std::string>& rows, int top, int left) {
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      const int gx = left + static_cast<int>(x), gy = top + static_cast<int>(y);
      if (rows[y][x] == '#' && gx >= 0 && gx < g.width && gy >= 0 && gy < height)
        g.px[static_cast<size_t>(gy * g.width + gx)] = 1;
    }
}

Glyph drawnGlyph(const std::vector<std::string>& rows, int top, int height) {
  Glyph g;
  g.width = widthOf(rows) + 1;
  g.px.assign(static_cast<size_t>(height * g.width), 0);
  paint(g, height, rows, top, 0);
  return g;
}

const char* asciiRows(char c) {
  for (const fontgen::small::Drawn& d : fontgen::small::kAscii)
    if (d.byte == static_cast<unsigned char>(c)) return d.rows;
  return nullptr;
}

// A base letter with its mark: capitals carry marks in the two rows above the cap height,
// small letters one row clear of the x-height.
Glyph composedGlyph(const fontgen::small::Composed& c, int height) {
  using fontgen::small::Mark;
  std::vector<std::string> base = rowsOf(asciiRows(c.base));
  if (c.base == 'i') base = {"", "", ".#.", ".#.", ".#.", ".#.", ".#."};  // dotless, centred under the mark
  const bool capital = c.base >= 'A' && c.base <= 'Z';
  const int w = widthOf(base);
  std::vector<std::string> mark;
  switch (c.mark) {
    case Mark::Grave: mark = {"#.", ".#"}; break;
    case Mark::Acute: mark = {".#", "#."}; break;
    case Mark::Circumflex: mark = {".#.", "#.#"}; break;
    case Mark::Caron: mark = {"#.#", ".#."}; break;
    case Mark::Tilde: mark = {".#.#", "#.#."}; break;
    case Mark::Ring: mark = {".#.", "#.#", ".#."}; break;
    case Mark::Diaeresis: mark = {w >= 5 ? ".#.#." : std::string("#") + std::string(static_cast<size_t>(w - 2), '.') + "#"}; break;
    case Mark::Cedilla: mark = {".#", "##"}; break;
  }
  const int mw = widthOf(mark);
  Glyph g;
  g.width = (w > mw ? w : mw) + 1;
  g.px.assign(static_cast<size_t>(height * g.width), 0);
  const int inner = g.width - 1;
  paint(g, height, base, 2, (inner - w) / 2);
  int markTop = 0;
  if (c.mark == Mark::Cedilla) markTop = 9;
  else if (capital) markTop = 0;
  else markTop = c.mark == Mark::Diaeresis ? 2 : 3 - static_cast<int>(mark.size());
  paint(g, height, mark, markTop, c.mark == Mark::Cedilla ? inner / 2 - 1 : (inner - mw) / 2);
  return g;
}

// The 11-pixel font's own glyph of a byte, if it has one.
bool smallGlyph(int byte, int height, Glyph& out) {
  if (byte == 0x20 || byte == 0xA0) {
    out.width = fontgen::small::kSpaceWidth;
    out.px.assign(static_cast<size_t>(height * out.width), 0);
    return true;
  }
  for (const fontgen::small::Drawn& d : fontgen::small::kAscii)
    if (d.byte == byte) return out = drawnGlyph(rowsOf(d.rows), d.top, height), true;
  for (const fontgen::small::Drawn& d : fontgen::small::kWhole)
    if (d.byte == byte) return out = drawnGlyph(rowsOf(d.rows), d.top, height), true;
  for (const fontgen::small::Composed& c : fontgen::small::kComposed)
    if (c.byte == byte) return out = composedGlyph(c, height), true;
  return false;
}

// Cuts a rendered glyph to its inked columns and one column of spacing.
void trim(Glyph& g, int height) {
  int x0 = g.width, x1 = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.px[static_cast<size_t>(y * g.width + x)]) {
        x0 = x < x0 ? x : x0;
        x1 = x > x1 ? x : x1;
      }
  if (x1 < 0) return;
  Glyph t;
  t.width = x1 - x0 + 2;
  t.px.assign(static_cast<size_t>(height * t.width), 0);
  for (int y = 0; y < height; ++y)
    for (int x = x0; x <= x1; ++x) t.px[static_cast<size_t>(y * t.width + x - x0)] = g.px[static_cast<size_t>(y * g.width + x)];
  g = t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s font.ttf > devicefont_data.cpp\n", argv[0]);
    return 2;
  }
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, argv[1], 0, &face) != 0) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  const FontSpec specs[] = {{11, 9}, {16, 13}, {20, 17}};
  std::printf("// Generated by common/formats/fontgen from DejaVu Sans (Bitstream Vera licence)\n");
  std::printf("// and the 11-pixel font's drawn glyphs and the drawn symbols. Do not edit by hand.\n");
  std::printf("#include \"devicefont_data.h\"\n\nnamespace tw4800::devicefont::data {\n\n");
  int fontIndex = 0;
  for (const FontSpec& spec : specs) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(spec.emPixels));
    const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int height = spec.lineHeight;
    int baseline = ascender;
    if (baseline > height - 2) baseline = height - 2;
    int capHeight = 0;
    if (FT_Load_Char(face, 'H', FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) capHeight = face->glyph->bitmap_top;
    std::vector<Glyph> glyphs;
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
      Symbol sym = symbolOf(byte);
      if (sym != Symbol::None) {
        glyphs.push_back(drawSymbol(sym, height, baseline, capHeight));
        continue;
      }
      const bool small = fontIndex == 0;
      if (small) {
        Glyph drawn;
        if (smallGlyph(byte, height, drawn)) {
          glyphs.push_back(drawn);
          continue;
        }
      }
      char32_t cp = tw4800::cp1252::toUnicode(static_cast<unsigned char>(byte));
      if (byte == 0xA0) cp = U' ';
      Glyph g;
      if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 || FT_Get_Char_Index(face, cp) == 0) {
        g.width = 0;
      } else {
        FT_GlyphSlot slot = face->glyph;
        g.width = static_cast<int>((slot->advance.x + 32) >> 6);
        const int left = slot->bitmap_left;
        const int right = left + static_cast<int>(slot->bitmap.width);
        if (right > g.width) g.width = right;
        if (g.width < 1) g.width = 1;
        const int off = left < 0 ? -left : 0;
        g.width += off;
        g.px.assign(static_cast<size_t>(height * g.width), 0);
        for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
          const int y = baseline - slot->bitmap_top + static_cast<int>(row);
          if (y < 0 || y >= height) continue;
          const unsigned char* src = slot->bitmap.buffer + row * static_cast<unsigned>(slot->bitmap.pitch);
          for (unsigned col = 0; col < slot->bitmap.width; ++col) {
            if ((src[col >> 3] >> (7 - (col & 7))) & 1) {
              const int x = left + off + static_cast<int>(col);
              if (x >= 0 && x < g.width) g.px[static_cast<size_t>(y * g.width + x)] = 1;
            }
          }
        }
      }
      if (g.px.empty()) g.px.assign(static_cast<size_t>(height * g.width), 0);
      if (small) trim(g, height);
      glyphs.push_back(g);
    }
    std::printf("// %d pixel font: baseline at row %d\n", height, baseline);
    std::printf("const unsigned char kWidths%d[224] = {", fontIndex);
    for (size_t i = 0; i < glyphs.size(); ++i) std::printf("%s%d,", i % 16 ? " " : "\n    ", glyphs[i].width);
    std::printf("\n};\n");
    std::vector<unsigned> offsets;
    std::vector<unsigned char> bits;
    for (const Glyph& g : glyphs) {
      offsets.push_back(static_cast<unsigned>(bits.size()));
      const int rowBytes = (g.width + 7) / 8;
      for (int y = 0; y < height; ++y) {
        for (int b = 0; b < rowBytes; ++b) {
          unsigned char v = 0;
          for (int k = 0; k < 8; ++k) {
            const int x = b * 8 + k;
            if (x < g.width && g.px[static_cast<size_t>(y * g.width + x)]) v |= static_cast<unsigned char>(0x80 >> k);
          }
          bits.push_back(v);
        }
      }
    }
    std::printf("const unsigned kOffsets%d[224] = {", fontIndex);
    for (size_t i = 0; i < offsets.size(); ++i) std::printf("%s%u,", i % 12 ? " " : "\n    ", offsets[i]);
    std::printf("\n};\n");
    std::printf("const unsigned char kBits%d[%zu] = {", fontIndex, bits.size());
    for (size_t i = 0; i < bits.size(); ++i) std::printf("%s0x%02X,", i % 16 ? " " : "\n    ", bits[i]);
    std::printf("\n};\n");
    std::printf("const int kHeight%d = %d;\nconst int kBaseline%d = %d;\n\n", fontIndex, height, fontIndex, baseline);
    ++fontIndex;
  }
  std::printf("}  // namespace tw4800::devicefont::data\n");
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return 0;
}
