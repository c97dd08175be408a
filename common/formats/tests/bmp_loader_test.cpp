#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "bmp_builder.h"
#include "tw4800/bitmap/device_bitmap.h"

namespace tw4800::bitmap {
namespace {

using testing::BmpSpec;
using testing::kGreyPalette;
using testing::makeBmp;
using testing::packRows;
using Bytes = std::vector<std::uint8_t>;

// A picture given as rows of grey digits '0'-'3', top row first.
std::vector<std::uint8_t> levelsOf(std::initializer_list<const char*> rows) {
  std::vector<std::uint8_t> out;
  for (const char* r : rows)
    for (const char* p = r; *p; ++p) out.push_back(static_cast<std::uint8_t>(*p - '0'));
  return out;
}

struct LoadCase {
  std::string name;
  Bytes file;
  int width;
  int height;
  std::vector<std::uint8_t> levels;  // expected after reduction
  Bytes rows = {};                   // expected stream rows (when given)
};

std::vector<LoadCase> loadCases() {
  std::vector<LoadCase> cases;
  {  // 1 bit, bottom-up, odd width: black is index 0, white index 3.
    BmpSpec s{.width = 5, .height = 2, .bitsPerPixel = 1, .palette = {{0, 0, 0}, {255, 255, 255}}};
    s.data = packRows(5, 2, 1, false, {0, 1, 0, 1, 1, 1, 0, 0, 0, 0});
    cases.push_back({"OneBitBottomUp", makeBmp(s), 5, 2, levelsOf({"03033", "30000"}), {0x33, 0xC0, 0xC0, 0x00}});
  }
  {  // 1 bit, 1 pixel, inverted palette.
    BmpSpec s{.width = 1, .height = 1, .bitsPerPixel = 1, .palette = {{255, 255, 255}, {0, 0, 0}}};
    s.data = packRows(1, 1, 1, false, {1});
    cases.push_back({"OneBitOnePixel", makeBmp(s), 1, 1, levelsOf({"0"})});
  }
  {  // 4 bits, odd width, colours that map to each grey.
    BmpSpec s{.width = 3, .height = 3, .bitsPerPixel = 4,
              .palette = {{0, 0, 0}, {0x80, 0x80, 0x80}, {255, 0, 0}, {255, 255, 255}, {0x2A, 0x2A, 0x2A}, {0x2B, 0x2B, 0x2B}}};
    s.data = packRows(3, 3, 4, false, {0, 1, 2, 3, 4, 5, 5, 4, 3});
    cases.push_back({"FourBitOddWidth", makeBmp(s), 3, 3, levelsOf({"021", "301", "103"})});
  }
  {  // 8 bits, top-down, odd width.
    BmpSpec s{.width = 7, .height = -2, .bitsPerPixel = 8, .palette = kGreyPalette};
    s.data = packRows(7, 2, 8, true, {0, 1, 2, 3, 3, 2, 1, 1, 1, 1, 0, 0, 0, 3});
    cases.push_back({"EightBitTopDown", makeBmp(s), 7, 2, levelsOf({"0123321", "1110003"})});
  }
  {  // 8 bits with a short palette: an index past it stands for black.
    BmpSpec s{.width = 3, .height = 1, .bitsPerPixel = 8, .palette = {{255, 255, 255}, {0xAA, 0xAA, 0xAA}}, .coloursUsed = 2};
    s.data = packRows(3, 1, 8, false, {0, 1, 200});
    cases.push_back({"EightBitShortPalette", makeBmp(s), 3, 1, levelsOf({"320"})});
  }
  {  // 24 bits, bottom-up, odd width (row padding).
    BmpSpec s{.width = 3, .height = 2, .bitsPerPixel = 24};
    s.data = packRows(3, 2, 24, false, {0x808080, 0xFF0000, 0x00FF00, 0xFFFFFF, 0x000000, 0x555555});
    cases.push_back({"TrueColourBottomUp", makeBmp(s), 3, 2, levelsOf({"211", "301"}), {0x94, 0xC4}});
  }
  {  // 24 bits, runs of one colour: each run takes its own grey, black first included.
    BmpSpec s{.width = 6, .height = 1, .bitsPerPixel = 24};
    s.data = packRows(6, 1, 24, false, {0x000000, 0x000000, 0x808080, 0x808080, 0xFF0000, 0x000000});
    cases.push_back({"TrueColourRuns", makeBmp(s), 6, 1, levelsOf({"002210"})});
  }
  {  // 24 bits, top-down, 1 pixel.
    BmpSpec s{.width = 1, .height = -1, .bitsPerPixel = 24};
    s.data = packRows(1, 1, 24, true, {0xAAAAAA});
    cases.push_back({"TrueColourTopDownOnePixel", makeBmp(s), 1, 1, levelsOf({"2"})});
  }
  {  // A long information header (124 bytes) and a zero pixel offset: rows follow the palette.
    BmpSpec s{.width = 2, .height = 1, .bitsPerPixel = 8, .palette = kGreyPalette, .infoSize = 124, .pixelOffsetZero = true};
    s.data = packRows(2, 1, 8, false, {3, 1});
    cases.push_back({"LongInfoHeader", makeBmp(s), 2, 1, levelsOf({"31"})});
  }
  {  // The pixel offset leaves a gap behind the palette: the rows start there.
    BmpSpec s{.width = 2, .height = 1, .bitsPerPixel = 8, .palette = kGreyPalette};
    s.data = {9, 9, 3, 1, 0, 0};
    Bytes file = makeBmp(s);
    file[10] = static_cast<std::uint8_t>(file[10] + 2);
    cases.push_back({"PixelOffsetPastAGap", file, 2, 1, levelsOf({"31"})});
  }
  {  // RLE8, bottom-up: encoded run, absolute run of odd length (padded), delta, end of line,
     // end of bitmap. Row 0 of the data is the bottom row.
    BmpSpec s{.width = 6, .height = 3, .bitsPerPixel = 8, .compression = 1, .palette = kGreyPalette};
    s.data = {
        4, 3, 0, 3, 1, 2, 1, 0,  // bottom row: 3333, then absolute 1 2 1 (+pad)... clipped at 6
        0, 0,                    // end of line
        0, 2, 2, 1,              // delta: x += 2, y += 1 -> top row, x = 2
        2, 2,                    // 22 at x = 2, 3
        0, 1,                    // end of bitmap (middle row untouched)
    };
    cases.push_back({"Rle8Runs", makeBmp(s), 6, 3, levelsOf({"002200", "000000", "333312"}),
                     {0x0A, 0x00, 0x00, 0x00, 0xFF, 0x60}});
  }
  {  // RLE8 whose runs run past the row end: the extra pixels are dropped.
    BmpSpec s{.width = 2, .height = 1, .bitsPerPixel = 8, .compression = 1, .palette = kGreyPalette};
    s.data = {200, 3, 0, 2, 0, 0, 0, 3, 1, 1, 1, 0, 0, 1};
    cases.push_back({"Rle8Clipped", makeBmp(s), 2, 1, levelsOf({"33"})});
  }
  {  // RLE4 runs past the row end: the nibbles alternate from each run's start, extras dropped.
    BmpSpec s{.width = 3, .height = 2, .bitsPerPixel = 4, .compression = 2, .palette = kGreyPalette};
    s.data = {7, 0x12, 2, 0x33, 0, 0, 1, 0x21, 255, 0x30, 0, 0, 0, 1};
    cases.push_back({"Rle4Clipped", makeBmp(s), 3, 2, levelsOf({"230", "121"})});
  }
  {  // RLE8 top-down: the first decoded row is the top row.
    BmpSpec s{.width = 2, .height = -2, .bitsPerPixel = 8, .compression = 1, .palette = kGreyPalette};
    s.data = {2, 1, 0, 0, 1, 3, 1, 2, 0, 1};
    cases.push_back({"Rle8TopDown", makeBmp(s), 2, 2, levelsOf({"11", "32"})});
  }
  {  // RLE4: an encoded run alternates the nibbles; absolute run of 3 pixels in 2 bytes (no pad),
     // of 5 pixels in 3 bytes (+1 pad); a delta.
    BmpSpec s{.width = 8, .height = 2, .bitsPerPixel = 4, .compression = 2, .palette = kGreyPalette};
    s.data = {
        5, 0x31,                    // 3 1 3 1 3
        0, 3, 0x12, 0x30,           // absolute 1 2 3
        0, 0,                       // end of line
        0, 5, 0x23, 0x12, 0x30, 0,  // absolute 2 3 1 2 3 + pad byte
        0, 2, 1, 0,                 // delta x += 1
        2, 0x11,                    // 1 1 at x = 6, 7
        0, 0, 0, 1,                 // end of line, end of bitmap
    };
    cases.push_back({"Rle4Runs", makeBmp(s), 8, 2, levelsOf({"23123011", "31313123"}), {0xB6, 0xC5, 0xDD, 0xDB}});
  }
  {  // RLE4 with an end of line after the last row ends decoding without an error.
    BmpSpec s{.width = 2, .height = 1, .bitsPerPixel = 4, .compression = 2, .palette = kGreyPalette};
    s.data = {2, 0x23, 0, 0, 0, 0, 4, 0x11};
    cases.push_back({"Rle4EolAfterLastRow", makeBmp(s), 2, 1, levelsOf({"23"})});
  }
  {  // A full screen, 100 x 160, 8 bits: grey index (x + 2y) % 4.
    std::vector<std::uint32_t> px;
    std::vector<std::uint8_t> want;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 100; ++x) {
        px.push_back((x + 2 * y) % 4);
        want.push_back(static_cast<std::uint8_t>((x + 2 * y) % 4));
      }
    BmpSpec s{.width = 100, .height = 160, .bitsPerPixel = 8, .palette = kGreyPalette};
    s.data = packRows(100, 160, 8, false, px);
    cases.push_back({"FullScreen", makeBmp(s), 100, 160, want});
  }
  return cases;
}

class BmpLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(BmpLoad, DecodesAndReduces) {
  const LoadCase& c = GetParam();
  const LoadResult r = loadBmp(c.file);
  ASSERT_EQ(r.error, LoadError::None) << message(r.error);
  EXPECT_EQ(r.picture.width, c.width);
  EXPECT_EQ(r.picture.height, c.height);
  const GreyPicture g = reduceToGreys(r.picture);
  EXPECT_EQ(g.width, c.width);
  EXPECT_EQ(g.height, c.height);
  EXPECT_EQ(g.levels, c.levels);
  const auto stream = encodeDeviceStream(g);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->size(), 32 + static_cast<std::size_t>(c.height) * ((c.width + 3) / 4));
  EXPECT_EQ((*stream)[4] | ((*stream)[5] << 8), c.width);
  EXPECT_EQ((*stream)[6] | ((*stream)[7] << 8), c.height);
  if (!c.rows.empty()) {
    EXPECT_EQ(Bytes(stream->begin() + 32, stream->end()), c.rows);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BmpLoad, ::testing::ValuesIn(loadCases()),
                         [](const auto& info) { return info.param.name; });

struct BadCase {
  std::string name;
  Bytes file;
  LoadError error;
};

Bytes withField32(Bytes b, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
  return b;
}
Bytes withField16(Bytes b, std::size_t offset, std::uint16_t v) {
  b[offset] = static_cast<std::uint8_t>(v);
  b[offset + 1] = static_cast<std::uint8_t>(v >> 8);
  return b;
}

std::vector<BadCase> badCases() {
  BmpSpec s8{.width = 4, .height = 2, .bitsPerPixel = 8, .palette = kGreyPalette};
  s8.data = packRows(4, 2, 8, false, {0, 1, 2, 3, 3, 2, 1, 0});
  const Bytes good = makeBmp(s8);
  BmpSpec rle{.width = 2, .height = 2, .bitsPerPixel = 8, .compression = 1, .palette = kGreyPalette};
  std::vector<BadCase> cases;
  cases.push_back({"Empty", {}, LoadError::FileTooShort});
  cases.push_back({"ShorterThanFileHeader", Bytes(good.begin(), good.begin() + 13), LoadError::FileTooShort});
  cases.push_back({"NotBM", withField16(good, 0, 0x5842), LoadError::IllegalHeader});
  cases.push_back({"NoInfoHeader", Bytes(good.begin(), good.begin() + 20), LoadError::FileTooShort});
  cases.push_back({"CoreHeader", withField32(good, 14, 12), LoadError::IllegalHeader});
  cases.push_back({"HugeInfoHeader", withField32(good, 14, 0xFFFFFFFF), LoadError::FileTooShort});
  cases.push_back({"ZeroBitDepth", withField16(good, 28, 0), LoadError::IllegalHeader});
  cases.push_back({"SixteenBits", withField16(good, 28, 16), LoadError::IllegalHeader});
  cases.push_back({"ThirtyTwoBits", withField16(good, 28, 32), LoadError::IllegalHeader});
  cases.push_back({"ThreeBits", withField16(good, 28, 3), LoadError::IllegalHeader});
  cases.push_back({"Bitfields", withField32(good, 30, 3), LoadError::UnknownCompression});
  cases.push_back({"UnknownCompression", withField32(good, 30, 7), LoadError::UnknownCompression});
  cases.push_back({"Rle8OnFourBits", withField16(withField32(good, 30, 1), 28, 4), LoadError::IllegalHeader});
  cases.push_back({"ZeroWidth", withField32(good, 18, 0), LoadError::IllegalHeader});
  cases.push_back({"NegativeWidth", withField32(good, 18, static_cast<std::uint32_t>(-4)), LoadError::IllegalHeader});
  cases.push_back({"ZeroHeight", withField32(good, 22, 0), LoadError::IllegalHeader});
  cases.push_back({"MinimalHeight", withField32(good, 22, static_cast<std::uint32_t>(INT_MIN)), LoadError::IllegalHeader});
  cases.push_back({"WiderThanStream", withField32(good, 18, 70000), LoadError::IllegalHeader});
  cases.push_back({"HugePicture", withField32(withField32(good, 18, 65535), 22, 65535), LoadError::TooLarge});
  cases.push_back({"TooManyColours", withField32(good, 46, 257), LoadError::IllegalHeader});
  cases.push_back({"LyingColourCount", withField32(good, 46, 0xFFFFFFFF), LoadError::IllegalHeader});
  cases.push_back({"PaletteTruncated", Bytes(good.begin(), good.begin() + 60), LoadError::FileTooShort});
  cases.push_back({"RowsTruncated", Bytes(good.begin(), good.end() - 2), LoadError::FileTooShort});
  cases.push_back({"LyingHeight", withField32(good, 22, 3), LoadError::FileTooShort});
  // The pixel data lies where the file header says; outside the file there is none.
  const auto size = static_cast<std::uint32_t>(good.size());
  cases.push_back({"PixelOffsetAtTheEnd", withField32(good, 10, size), LoadError::FileTooShort});
  cases.push_back(
      {"PixelOffsetJustPastTheEnd", withField32(good, 10, size + 2), LoadError::FileTooShort});
  cases.push_back(
      {"PixelOffsetFarPastTheEnd", withField32(good, 10, 0x10000), LoadError::FileTooShort});
  cases.push_back(
      {"PixelOffsetAtTheLastWord", withField32(good, 10, 0xFFFFFFFF), LoadError::FileTooShort});
  cases.push_back(
      {"PixelOffsetLeavesTooFewRows", withField32(good, 10, size - 4), LoadError::FileTooShort});
  rle.data = {2, 1, 0, 0, 2, 2, 0, 0, 0, 0, 0, 1};
  cases.push_back({"Rle8EolAfterLastRow", makeBmp(rle), LoadError::DecompressionFailed});
  rle.data = {2, 1, 0, 0};
  cases.push_back({"RleWithoutEnd", makeBmp(rle), LoadError::FileTooShort});
  rle.data = {0, 9, 1, 2};
  cases.push_back({"RleAbsoluteRunTruncated", makeBmp(rle), LoadError::FileTooShort});
  rle.data = {0, 2, 1};
  cases.push_back({"RleDeltaTruncated", makeBmp(rle), LoadError::FileTooShort});
  return cases;
}

class BmpRefuse : public ::testing::TestWithParam<BadCase> {};

TEST_P(BmpRefuse, GivesTheConvertersError) {
  const BadCase& c = GetParam();
  const LoadResult r = loadBmp(c.file);
  EXPECT_EQ(r.error, c.error) << message(r.error);
  EXPECT_TRUE(r.picture.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, BmpRefuse, ::testing::ValuesIn(badCases()),
                         [](const auto& info) { return info.param.name; });

TEST(BmpLoadFile, MissingFileIsTooShort) {
  EXPECT_EQ(loadBmpFile("/nonexistent/picture.bmp").error, LoadError::FileTooShort);
  EXPECT_EQ(loadBmpFile("/").error, LoadError::FileTooShort);
  EXPECT_EQ(message(LoadError::FileTooShort), "File too short (truncated ?)");
}

TEST(BmpLoad, DeltaBeyondThePictureIsDropped) {
  BmpSpec s{.width = 2, .height = 2, .bitsPerPixel = 8, .compression = 1, .palette = kGreyPalette};
  s.data = {0, 2, 255, 255, 2, 3, 0, 2, 255, 255, 4, 3, 0, 1};
  const LoadResult r = loadBmp(makeBmp(s));
  ASSERT_EQ(r.error, LoadError::None);
  EXPECT_EQ(reduceToGreys(r.picture).levels, levelsOf({"00", "00"}));
}

}  // namespace
}  // namespace tw4800::bitmap

namespace tw4800::bitmap {
namespace {

// The fuzz target's seeds are valid pictures, so that mutations start from decodable files.
TEST(BmpLoadFile, FuzzSeedsLoad) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(TW4800_BMP_SEEDS)) {
    EXPECT_TRUE(loadBmpFile(e.path())) << e.path();
    ++n;
  }
  EXPECT_GE(n, 6);
}

}  // namespace
}  // namespace tw4800::bitmap
