// The TrueType face of each device font, read back with FreeType, draws every byte exactly as
// drawString draws it.
#include "tw4800/devicefont_face.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H

#include <string>
#include <vector>

#include "tw4800/cp1252.h"

using namespace tw4800::devicefont;

namespace {

// The parameter is the index passed to font(). Each test gets its own FreeType library, and a face
// only once it calls Open().
class FaceTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&m_library), 0); }
  void TearDown() override {
    // The face belongs to the library, so it is released first. It is still null when a test never
    // opened one.
    if (m_face) FT_Done_Face(m_face);
    FT_Done_FreeType(m_library);
  }
  void Open(const std::vector<std::uint8_t>& file) {
    ASSERT_EQ(
        FT_New_Memory_Face(m_library, file.data(), static_cast<FT_Long>(file.size()), 0, &m_face),
        0);
  }
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
};

}  // namespace

TEST_P(FaceTest, EveryByteRendersAsTheDeviceGlyph) {
  const Font& f = font(GetParam());
  const std::vector<std::uint8_t> file = trueTypeFace(f, "TaveloZEM");
  Open(file);
  EXPECT_STREQ(m_face->family_name, "TaveloZEM");
  EXPECT_STREQ(m_face->style_name, "Regular");
  EXPECT_TRUE(FT_IS_SCALABLE(m_face));
  // At a pixel size equal to the font's height, one device pixel then measures exactly
  // kFaceUnitsPerPixel units, which lets outline edges fall on pixel borders.
  EXPECT_EQ(m_face->units_per_EM, f.height * kFaceUnitsPerPixel);
  ASSERT_EQ(FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(f.height)), 0);
  // FreeType gives these metrics in 64ths of a pixel, and the descender is negative below the
  // baseline.
  EXPECT_EQ(m_face->size->metrics.ascender / 64, f.baseline);
  EXPECT_EQ(-m_face->size->metrics.descender / 64, f.height - f.baseline);
  for (int b = 0x20; b <= 0xFF; ++b) {
    const auto c = static_cast<unsigned char>(b);
    const FT_UInt index = FT_Get_Char_Index(m_face, tw4800::cp1252::toUnicode(c));
    // Index 0 is FreeType's answer for a character the face does not map.
    ASSERT_NE(index, 0u) << "byte " << b;
    // Hinting could move the outline, and the mono target gives one bit per pixel, which can be
    // compared directly with glyphPixel().
    ASSERT_EQ(
        FT_Load_Glyph(m_face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
    const FT_GlyphSlot slot = m_face->glyph;
    EXPECT_EQ(slot->advance.x, charWidth(f, c) * 64) << "byte " << b;
    std::vector<char> drawn(static_cast<std::size_t>(f.height * charWidth(f, c)), 0);
    const FT_Bitmap& bm = slot->bitmap;
    bool inside = true;
    for (unsigned row = 0; row < bm.rows; ++row)
      for (unsigned col = 0; col < bm.width; ++col) {
        // Rows are pitch bytes apart with the leftmost pixel in the top bit: column 10 is byte 1,
        // shifted right by 5.
        if (!((bm.buffer[row * static_cast<unsigned>(bm.pitch) + col / 8] >> (7 - col % 8)) & 1))
          continue;
        // bitmap_top counts upwards from the baseline while y counts down from the top of the
        // cell. With a baseline of 9 and a bitmap_top of 7, row 0 lands on y = 2.
        const int x = slot->bitmap_left + static_cast<int>(col),
                  y = f.baseline - slot->bitmap_top + static_cast<int>(row);
        // Ink outside the cell is noted instead of stored, because its index would miss `drawn` or
        // hit another row.
        if (x < 0 || y < 0 || x >= charWidth(f, c) || y >= f.height) {
          inside = false;
          continue;
        }
        drawn[static_cast<std::size_t>(y * charWidth(f, c) + x)] = 1;
      }
    EXPECT_TRUE(inside) << "byte " << b;
    // Both glyphs become text pictures, so a failure prints their shapes.
    std::string want, got;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < charWidth(f, c); ++x) {
        want += glyphPixel(f, c, x, y) ? '#' : '.';
        got += drawn[static_cast<std::size_t>(y * charWidth(f, c) + x)] ? '#' : '.';
      }
      want += '\n';
      got += '\n';
    }
    EXPECT_EQ(got, want) << "byte " << b;
  }
}

TEST_P(FaceTest, TablesCarryValidChecksums) {
  const std::vector<std::uint8_t> file = trueTypeFace(font(GetParam()), "TaveloZEM");
  // The loop reads four bytes at a time and relies on this.
  ASSERT_EQ(file.size() % 4, 0u);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < file.size(); i += 4)
    sum += (std::uint32_t{file[i]} << 24) | (std::uint32_t{file[i + 1]} << 16) |
           (std::uint32_t{file[i + 2]} << 8) | file[i + 3];
  // The TrueType format sets an adjustment value in the head table so that the big-endian words of
  // the whole file add up to this constant, modulo 2^32.
  EXPECT_EQ(sum, 0xB1B0AFBAu);
  Open(file);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  EXPECT_EQ(os2->ulCodePageRange1 & 1u, 1u);
  // Bytes 0x20 to 0xFF make 224 glyphs; the remaining one is index 0, the glyph for missing
  // characters.
  EXPECT_EQ(m_face->num_glyphs, 225);
  // The hyphen that widgets show for the soft hyphen draws its glyph.
  EXPECT_EQ(FT_Get_Char_Index(m_face, kShownSoftHyphen), FT_Get_Char_Index(m_face, 0xAD));
}

INSTANTIATE_TEST_SUITE_P(DeviceFonts, FaceTest, ::testing::Values(0, 1, 2));
