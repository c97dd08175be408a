/*
 * Pins down the three device fonts by comparing independent routes to the same pixels.
 * glyphPixel() and charWidth() serve as the reference, and drawString(), stringWidth(), glyph()
 * and textWidth() must agree with them or keep within their bounds. Further tests check properties
 * of the glyph shapes themselves, such as spacing columns, accents and symmetry, so an edited
 * glyph can fail here although no drawing code changed.
 */
#include "tw4800/devicefont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tw4800::devicefont;

namespace {

// Counts the set pixels of a glyph's cell. A byte of width 0 and a blank glyph both give 0, so
// tests that must tell them apart also check charWidth().
int inkCount(const Font& f, unsigned char c) {
  int n = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < charWidth(f, c); ++x) n += glyphPixel(f, c, x, y) ? 1 : 0;
  return n;
}

// The symbol bytes of the label-mode keyboards and the editor's symbol keyboards.
const unsigned char kKeyboardSymbols[] = {
    0x85, 0x86, 0x87, 0x89, 0xB3, 0xA0, 0x99, 0x9B, 0xAB, 0xA9, 0x8B, 0xF7, 0xAE, 0xB6, 0xA2, 0xBE, 0xB1, 0xB7,
    0x7F, 0x81, 0x83, 0x8D, 0x8E, 0x9E, 0xAD, 0xD7, 0xAF, 0xB0, 0x8F, 0xAC, 0x95, 0x97, 0xA7, 0xA5, 0xA4, 0x96,
    0xA6, 0xA3, 0xB2, 0xF0, 0xB9, 0xBB, 0xBC, 0xBD, 0xC8, 0x9D, 0xC0, 0xC7, 0xCF, 0xE3, 0xF1, 0xFE, 0xE5, 0xE6,
    0xEC, 0xED, 0xF5, 0xF8, 0xFD, 0xFF, 0xE0, 0xE1, 0xE2, 0xE4, 0xE7, 0xEF, 0xF2, 0xF6, 0xF9, 0xFC, 0xDF, 0x80};

}  // namespace

TEST(DeviceFont, HeightsAndLookup) {
  const int heights[] = {11, 16, 20};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(font(i).height, heights[i]);
    ASSERT_NE(fontByHeight(heights[i]), nullptr);
    EXPECT_EQ(fontByHeight(heights[i])->height, heights[i]);
    EXPECT_LT(font(i).baseline, font(i).height);
  }
  // An index out of range falls back to the first font, whereas an unknown height gives a null
  // pointer that callers have to check.
  EXPECT_EQ(&font(7), &font(0));
  EXPECT_EQ(fontByHeight(12), nullptr);
}

TEST(DeviceFont, EveryVisibleByteHasInk) {
  for (int i = 0; i < 3; ++i) {
    const Font& f = font(i);
    for (int c = 0x21; c <= 0x7E; ++c) EXPECT_GT(inkCount(f, static_cast<unsigned char>(c)), 0) << i << " " << c;
    for (unsigned char c : kKeyboardSymbols) {
      EXPECT_GT(charWidth(f, c), 0) << i << " " << int(c);
      // 0xA0 is the non-breaking space in this character set: it must take up room but need not
      // have ink.
      if (c != 0xA0) {
        EXPECT_GT(inkCount(f, c), 0) << i << " " << int(c);
      }
    }
    EXPECT_EQ(inkCount(f, ' '), 0);
    EXPECT_GT(charWidth(f, ' '), 0);
    EXPECT_EQ(charWidth(f, 0x1F), 0);
    EXPECT_EQ(charWidth(f, 0), 0);
  }
}

TEST(DeviceFont, LargerFontsAreWider) {
  const std::string text = "Menu Page 12";
  EXPECT_LT(stringWidth(font(0), text), stringWidth(font(1), text));
  EXPECT_LT(stringWidth(font(1), text), stringWidth(font(2), text));
  // A string is as wide as its characters together, with no kerning or extra gaps.
  int sum = 0;
  for (char c : text) sum += charWidth(font(1), static_cast<unsigned char>(c));
  EXPECT_EQ(stringWidth(font(1), text), sum);
  EXPECT_EQ(stringWidth(font(1), ""), 0);
}

TEST(DeviceFont, PackedFormatsMatchOneBytePerPixel) {
  const Font& f = font(1);
  const std::string text = "Wg\x81";
  // 37 is a multiple of neither 4 nor 8, so the last byte of each packed row is only partly used:
  // 10 bytes per row for Grey2, 5 for Mono1.
  const int w = 37;
  const int h = f.height + 2;
  // All three buffers start out white: level 3, four 2-bit threes per byte, and eight set bits.
  std::vector<std::uint8_t> g8(static_cast<size_t>(w * h), 3);
  std::vector<std::uint8_t> g2(static_cast<size_t>(((w + 3) / 4) * h), 0xFF);
  std::vector<std::uint8_t> m1(static_cast<size_t>(((w + 7) / 8) * h), 0xFF);
  const int end = drawString({g8.data(), w, h, w, PixelFormat::Grey8}, f, 3, 1, text, 1);
  drawString({g2.data(), w, h, (w + 3) / 4, PixelFormat::Grey2}, f, 3, 1, text, 1);
  // Mono1 has no level 1 to match the grey ink, so it draws with 0 on set bits; the comparison
  // below therefore expects a clear bit wherever Grey8 holds 1.
  drawString({m1.data(), w, h, (w + 7) / 8, PixelFormat::Mono1}, f, 3, 1, text, 0);
  // drawString() returns the x position after the last character, not the width drawn.
  EXPECT_EQ(end, 3 + stringWidth(f, text));
  int ink = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int v8 = g8[static_cast<size_t>(y * w + x)];
      // The first pixel sits in the highest bits: x = 5 is in byte 1, shifted right by 4.
      const int v2 = (g2[static_cast<size_t>(y * ((w + 3) / 4) + x / 4)] >> (6 - 2 * (x % 4))) & 3;
      const int v1 = (m1[static_cast<size_t>(y * ((w + 7) / 8) + x / 8)] >> (7 - x % 8)) & 1;
      EXPECT_EQ(v8, v2) << x << "," << y;
      EXPECT_EQ(v8 == 1 ? 0 : 1, v1) << x << "," << y;
      ink += v8 == 1;
    }
  }
  // Three untouched buffers would agree as well, so some ink is required.
  EXPECT_GT(ink, 20);
}

TEST(DeviceFont, DrawingIsClipped) {
  const Font& f = font(2);
  // The positions cut the text at the left and top, at the right and bottom, and put it far off to
  // the left. With the 20-pixel font, y = -19 leaves just the last glyph row on screen, and (99,
  // 159) just one pixel.
  struct Case {
    int x, y;
  } cases[] = {{-30, -5}, {90, 150}, {-1000, 0}, {5, -19}, {99, 159}};
  for (const Case& c : cases) {
    // The 64 extra bytes keep the value 3 unless a write runs past the last row.
    std::vector<std::uint8_t> buf(100 * 160 + 64, 3);
    drawString({buf.data(), 100, 160, 100, PixelFormat::Grey8}, f, c.x, c.y, "MMMMMMMM", 0);
    for (size_t i = 100 * 160; i < buf.size(); ++i) ASSERT_EQ(buf[i], 3) << "wrote past the buffer";
  }
  std::vector<std::uint8_t> buf(100 * 40, 3);
  // The last four arguments are the left, top, right and bottom of a clip rectangle. Pixels at x =
  // 19 and y = 12 may be drawn, so the check below leaves them out.
  drawString({buf.data(), 100, 40, 100, PixelFormat::Grey8}, f, 0, 0, "MMMMMMMM", 0, 10, 5, 19, 12);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      if (x < 10 || x > 19 || y < 5 || y > 12) {
        EXPECT_EQ(buf[static_cast<size_t>(y * 100 + x)], 3);
      }
}

// The 11-pixel font is narrow: each glyph's last column is its spacing, so letters never touch.
TEST(DeviceFont, SmallFontGlyphsKeepASpacingColumn) {
  const Font& f = font(0);
  for (int c = 0x21; c <= 0xFF; ++c) {
    const int w = charWidth(f, static_cast<unsigned char>(c));
    // A byte without a glyph has no last column; w - 1 would be -1.
    if (w == 0) continue;
    for (int y = 0; y < f.height; ++y) EXPECT_FALSE(glyphPixel(f, static_cast<unsigned char>(c), w - 1, y)) << c << " row " << y;
  }
}

// An accented letter of the 11-pixel font is its base letter with a mark above it (below it for
// the cedilla), clear of the letter's body.
TEST(DeviceFont, SmallFontAccentsSitOnTheirBaseLetters) {
  const Font& f = font(0);
  struct Case {
    unsigned char accented;
    char base;
    bool below;
  } cases[] = {{0xC9, 'E', false}, {0xE9, 'e', false}, {0xC0, 'A', false}, {0xE0, 'a', false}, {0xD1, 'N', false},
               {0xF1, 'n', false}, {0xD6, 'O', false}, {0xFC, 'u', false}, {0x8A, 'S', false},
               {0xC7, 'C', true},  {0xE7, 'c', true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.accented));
    const auto base = static_cast<unsigned char>(k.base);
    // Rows above bodyTop belong to the mark and are not compared with the base letter. Lower-case
    // bodies start further down, at row 4 instead of 2.
    const int bodyTop = k.base >= 'a' ? 4 : 2;
    // The cedilla hangs below the baseline, so the comparison stops there for it.
    const int bodyEnd = k.below ? f.baseline : f.height;
    const int wa = charWidth(f, k.accented), wb = charWidth(f, base);
    ASSERT_GE(wa, wb);
    bool found = false;
    // An accented glyph may be wider than its base, so the base is tried at each offset that fits:
    // widths 6 and 5 give offsets 0 and 1.
    for (int ox = 0; ox <= wa - wb && !found; ++ox) {
      bool same = true;
      for (int y = bodyTop; y < bodyEnd && same; ++y)
        for (int x = 0; x < wa && same; ++x) {
          // Columns outside the shifted base must be blank. The range tests come first, so
          // glyphPixel() is asked only for columns inside the base's cell.
          const bool want = x >= ox && x < ox + wb && glyphPixel(f, base, x - ox, y);
          same = glyphPixel(f, k.accented, x, y) == want;
        }
      found = same;
    }
    EXPECT_TRUE(found) << "body differs from its base letter";
    int mark = 0;
    // Counts ink only in the rows that the body comparison left out.
    for (int y = 0; y < f.height; ++y)
      if (k.below ? y >= f.baseline : y < bodyTop)
        for (int x = 0; x < wa; ++x) mark += glyphPixel(f, k.accented, x, y) ? 1 : 0;
    EXPECT_GT(mark, 0) << "no mark";
  }
}

// The editor's entry: a glyph by line height as grey levels, and a label's width.
TEST(DeviceFont, GlyphsByLineHeight) {
  for (int height : kFontHeights) {
    const Font& f = *fontByHeight(height);
    for (unsigned char b : {static_cast<unsigned char>('A'), static_cast<unsigned char>('g'),
                            static_cast<unsigned char>(0xE9), static_cast<unsigned char>(0x7F)}) {
      // Ink 1 and paper 2 differ from the defaults 0 and 3, so a glyph() that ignored its
      // arguments would fail.
      const Glyph g = glyph(height, b, 1, 2);
      ASSERT_EQ(g.width, charWidth(f, b)) << height << " " << int(b);
      ASSERT_EQ(g.height, height);
      ASSERT_EQ(g.levels.size(), static_cast<std::size_t>(g.width * g.height));
      int ink = 0;
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
          EXPECT_EQ(g.at(x, y), glyphPixel(f, b, x, y) ? 1 : 2) << height << " " << int(b) << " " << x << "," << y;
          ink += g.at(x, y) == 1;
        }
      EXPECT_GT(ink, 0) << height << " " << int(b);
    }
    EXPECT_EQ(textWidth(height, "Cancel"), stringWidth(f, "Cancel"));
    const Glyph control = glyph(height, 0x1F);
    EXPECT_EQ(control.width, 0);
    EXPECT_TRUE(control.levels.empty());
  }
  // An unknown line height gives an empty glyph and a width of 0 rather than an error.
  EXPECT_EQ(glyph(12, 'A').width, 0);
  EXPECT_EQ(glyph(12, 'A').height, 0);
  EXPECT_EQ(textWidth(12, "Cancel"), 0);
  // Defaults: black ink on white.
  const Glyph i = glyph(20, 'I');
  int black = 0, white = 0;
  for (std::uint8_t v : i.levels) {
    black += v == 0;
    white += v == 3;
  }
  EXPECT_GT(black, 0);
  EXPECT_GT(white, 0);
  // The sum equals the number of pixels only if no level other than 0 and 3 occurs.
  EXPECT_EQ(static_cast<std::size_t>(black + white), i.levels.size());
}

// Byte 0xFF is the remote's double-D sound-format mark (the two-way pages show "\xFF CINEMA"),
// not the Latin letter: it sits on the baseline without a descender, mirrored left to right.
TEST(DeviceFont, ByteFFIsTheDoubleDMark) {
  for (int index = 0; index < 3; ++index) {
    const Font& f = font(index);
    const int w = charWidth(f, 0xFF);
    int below = 0, mismatched = 0, ink = 0;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool on = glyphPixel(f, 0xFF, x, y);
        ink += on;
        if (on && y >= f.baseline) ++below;
        if (on != glyphPixel(f, 0xFF, w - 1 - x, y)) ++mismatched;
      }
    }
    EXPECT_GT(ink, 0) << index;
    EXPECT_EQ(below, 0) << "font " << index << ": ink below the baseline";
    // A pixel that differs from its mirror image is counted from both sides, so 2 x height allows
    // one full column of differences, 22 for the 11-pixel font.
    EXPECT_LE(mismatched, 2 * f.height) << "font " << index;  // one column of slack for odd widths
    EXPECT_GT(w, charWidth(f, 'D')) << index;
  }
}
