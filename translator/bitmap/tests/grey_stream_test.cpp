/*
 * Checks the reduction to four greys, the exact bytes of the device stream and the call sequence
 * of `DibConverter`. Expected streams are assembled by `header`, which gives 10 bytes of fields
 * plus the 22 of `kHeaderTail`, followed by hand-packed pixels. Each pixel takes two bits, the
 * leftmost in the top bits, and each row is filled up to a whole byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "bmp_builder.h"
#include "tw4800/bitmap/device_bitmap.h"

namespace tw4800::bitmap {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct GreyCase {
  Rgb colour;
  std::uint8_t grey;
};

// Greys are compared by squared distance to the levels 0, 85, 170 and 255. Pure red is nearest to
// 85: 170² + 2 x 85² = 43350, against 65025 for both 0 and 170. The pairs 0x2A/0x2B, 0x7F/0x80 and
// 0xD4/0xD5 straddle the midpoints between levels.
TEST(NearestGrey, PicksTheNearestDarkerOnTies) {
  const GreyCase cases[] = {
      {{0, 0, 0}, 0},          {{255, 255, 255}, 3},    {{0x55, 0x55, 0x55}, 1}, {{0xAA, 0xAA, 0xAA}, 2},
      {{0x80, 0x80, 0x80}, 2},  // 3 x 42 x 42 against 3 x 43 x 43
      {{255, 0, 0}, 1},        {{0, 0, 255}, 1},        {{0x2A, 0x2A, 0x2A}, 0}, {{0x2B, 0x2B, 0x2B}, 1},
      {{0x7F, 0x7F, 0x7F}, 1}, {{0xD4, 0xD4, 0xD4}, 2}, {{0xD5, 0xD5, 0xD5}, 3},
      {{255, 255, 0}, 2},
  };
  for (const GreyCase& c : cases)
    EXPECT_EQ(nearestGrey(c.colour.r, c.colour.g, c.colour.b), c.grey)
        << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
}

const Bytes kHeaderTail = {
    0x02, 0x00, 0x04, 0x00, 0x00, 0x00,                                            // bpp 2, 4 colours, opaque
    0x00, 0x00, 0x00, 0x00, 0x55, 0x55, 0x55, 0x00, 0xAA, 0xAA, 0xAA, 0x00, 0xFF, 0xFF, 0xFF, 0x00,  // palette
};

// The 16-bit fields are stored low byte first; `bpr` is the byte count of one row, width / 4
// rounded up.
Bytes header(std::uint16_t w, std::uint16_t h, std::uint16_t bpr) {
  Bytes b = {0x42, 0x4D, 100, 0, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
             static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(bpr),
             static_cast<std::uint8_t>(bpr >> 8)};
  for (std::uint8_t v : kHeaderTail) b.push_back(v);
  return b;
}

TEST(DeviceStream, OneBitPictureBytes) {
  testing::BmpSpec s{.width = 5, .height = 2, .bitsPerPixel = 1, .palette = {{0, 0, 0}, {255, 255, 255}}};
  s.data = testing::packRows(5, 2, 1, false, {0, 1, 0, 1, 1, 1, 0, 0, 0, 0});
  const LoadResult r = loadBmp(testing::makeBmp(s));
  ASSERT_TRUE(r);
  const auto stream = encodeDeviceStream(reduceToGreys(r.picture));
  ASSERT_TRUE(stream);
  Bytes want = header(5, 2, 2);
  // White becomes grey 3. Row one, 0 1 0 1 1, packs to 00110011 and 11000000; row two, 1 0 0 0 0,
  // to 11000000 and 00000000. The fifth pixel forces a second byte in each row.
  want.insert(want.end(), {0x33, 0xC0, 0xC0, 0x00});
  EXPECT_EQ(*stream, want);
  EXPECT_EQ(stream->size(), deviceStreamSize(5, 2));
}

TEST(DeviceStream, OddWidthLeavesTrailingBitsClear) {
  // 101 pixels wide: 26 bytes per row, the last byte holds one pixel in its top two bits.
  GreyPicture g{101, 1, std::vector<std::uint8_t>(101, 3)};
  const auto stream = encodeDeviceStream(g);
  ASSERT_TRUE(stream);
  ASSERT_EQ(stream->size(), 32u + 26u);
  // Offset 8 is the low byte of the row length.
  EXPECT_EQ((*stream)[8], 26);
  for (int i = 0; i < 25; ++i) EXPECT_EQ((*stream)[32 + i], 0xFF) << i;
  EXPECT_EQ((*stream)[32 + 25], 0xC0);
}

TEST(DeviceStream, PixelOrderWithinAByte) {
  GreyPicture g{4, 1, {0, 1, 2, 3}};
  const auto stream = encodeDeviceStream(g);
  ASSERT_TRUE(stream);
  Bytes want = header(4, 1, 1);
  // Greys 0, 1, 2, 3 give 00 01 10 11, which is 0x1B; a reversed order would give 0xE4.
  want.push_back(0x1B);
  EXPECT_EQ(*stream, want);
}

TEST(DeviceStream, FullScreenSize) {
  // 100 pixels fit 25 bytes exactly, so 160 rows take 4000 bytes after the 32-byte header.
  EXPECT_EQ(deviceStreamSize(100, 160), 4032u);
  GreyPicture g{100, 160, std::vector<std::uint8_t>(16000, 2)};
  const auto stream = encodeDeviceStream(g);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->size(), 4032u);
  EXPECT_EQ((*stream)[6], 160);
  // Four pixels of grey 2 make 10101010.
  EXPECT_EQ(stream->back(), 0xAA);
}

// The cases are a zero width, a zero height, a negative width, a width above the 65535 that its
// 16-bit field can hold, three pixels for a 2 x 2 picture, and a grey of 4, which does not fit two
// bits.
TEST(DeviceStream, RefusesMalformedPictures) {
  EXPECT_FALSE(encodeDeviceStream(GreyPicture{0, 1, {}}));
  EXPECT_FALSE(encodeDeviceStream(GreyPicture{1, 0, {}}));
  EXPECT_FALSE(encodeDeviceStream(GreyPicture{-1, 1, {0}}));
  EXPECT_FALSE(encodeDeviceStream(GreyPicture{70000, 1, std::vector<std::uint8_t>(70000)}));
  EXPECT_FALSE(encodeDeviceStream(GreyPicture{2, 2, {0, 1, 2}}));
  EXPECT_FALSE(encodeDeviceStream(GreyPicture{2, 1, {0, 4}}));
}

}  // namespace
}  // namespace tw4800::bitmap

#include <unistd.h>

#include <fstream>

#include "tw4800/bitmap/dib_converter.h"
#include "tw4800/testing/TempFolder.h"

namespace tw4800::bitmap {
namespace {

// Follows create, load, reduce, save and destroy in order, and tries saving too early at two
// points to show that each step depends on the one before.
TEST(DibConverter, FiveCallsWriteTheStreamFile) {
  const tw4800::testing::TempFolder folder("dib");
  const std::filesystem::path& dir = folder.path();
  testing::BmpSpec s{.width = 4, .height = 1, .bitsPerPixel = 8, .palette = testing::kGreyPalette};
  s.data = testing::packRows(4, 1, 8, false, {3, 2, 1, 0});
  const Bytes file = testing::makeBmp(s);
  // The temporary stream closes here, so the bytes are on file before `DibLoadFile` reads them.
  std::ofstream(dir / "in.bmp", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());

  DibConverter dib;
  dib.DibCreate();
  EXPECT_FALSE(dib.DibSaveFile(dir / "none.dta", DibConverter::kDeviceStreamFile));  // nothing loaded
  // A file that cannot be opened is reported with the same error as one that is too short.
  EXPECT_EQ(dib.DibLoadFile(dir / "missing.bmp"), LoadError::FileTooShort);
  EXPECT_EQ(dib.DibLoadFile(dir / "in.bmp"), LoadError::None);
  EXPECT_FALSE(dib.DibSaveFile(dir / "early.dta", DibConverter::kDeviceStreamFile));  // not reduced yet
  dib.DibReduceToPalette();
  // 32 header bytes plus one byte for the four pixels.
  EXPECT_EQ(dib.streamSize(), 33u);
  // Only the file kind is wrong here: the save below succeeds from the same state.
  EXPECT_FALSE(dib.DibSaveFile(dir / "other.dta", 1));
  ASSERT_TRUE(dib.DibSaveFile(dir / "out.dta", DibConverter::kDeviceStreamFile));
  dib.DibDestroy();
  EXPECT_EQ(dib.streamSize(), 0u);
  std::ifstream in(dir / "out.dta", std::ios::binary);
  const Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Bytes want = header(4, 1, 1);
  // Palette indexes 3, 2, 1, 0 come through as the same greys and pack to 11 10 01 00.
  want.push_back(0xE4);
  EXPECT_EQ(got, want);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tw4800::bitmap
