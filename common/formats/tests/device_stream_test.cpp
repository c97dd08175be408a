/*
 * Checks the way from a colour to the device's stream and back. Single colours go through
 * nearestGrey(), a built Windows bitmap runs through loadBmp(), reduceToGreys() and
 * encodeDeviceStream(), and readDeviceStream() and decodeDeviceStream() then take written,
 * hand-built and damaged bytes. header() and kHeaderTail spell out the expected first 32 bytes as
 * literals rather than through the encoder's own constants, so a change of layout shows up as a
 * failed comparison.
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

TEST(NearestGrey, PicksTheNearestDarkerOnTies) {
  // With equal weights the choice depends only on r + g + b, and it changes between 127 and 128,
  // 382 and 383, 637 and 638. Three times 0x2A is 126 and gives 0, three times 0x2B is 129 and
  // gives 1; pure red sums to 255 and gives 1, yellow to 510 and gives 2.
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

// These 22 bytes follow the ten that header() builds, which makes the 32 bytes in front of the
// first row.
const Bytes kHeaderTail = {
    0x02, 0x00, 0x04, 0x00, 0x00, 0x00,                                            // bpp 2, 4 colours, opaque
    0x00, 0x00, 0x00, 0x00, 0x55, 0x55, 0x55, 0x00, 0xAA, 0xAA, 0xAA, 0x00, 0xFF, 0xFF, 0xFF, 0x00,  // palette
};

// Each number is split low byte first. The caller passes the bytes per row instead of having them
// derived here, so the encoder's rounding is checked against a figure worked out by hand.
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
  // Bits 0 1 0 1 1 become levels 0 3 0 3 3, packed as 00110011 and 11000000. The second row starts
  // with its only white pixel, hence 0xC0 and 0x00; each row starts on a new byte.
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
  EXPECT_EQ((*stream)[8], 26);
  for (int i = 0; i < 25; ++i) EXPECT_EQ((*stream)[32 + i], 0xFF) << i;
  EXPECT_EQ((*stream)[32 + 25], 0xC0);
}

TEST(DeviceStream, PixelOrderWithinAByte) {
  GreyPicture g{4, 1, {0, 1, 2, 3}};
  const auto stream = encodeDeviceStream(g);
  ASSERT_TRUE(stream);
  Bytes want = header(4, 1, 1);
  // Levels 0, 1, 2, 3 are the bit pairs 00 01 10 11, first pixel highest, which is 0x1B.
  want.push_back(0x1B);
  EXPECT_EQ(*stream, want);
}

TEST(DeviceStream, FullScreenSize) {
  // A row of 100 pixels takes 25 bytes, so 32 + 160 x 25 = 4032.
  EXPECT_EQ(deviceStreamSize(100, 160), 4032u);
  GreyPicture g{100, 160, std::vector<std::uint8_t>(16000, 2)};
  const auto stream = encodeDeviceStream(g);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->size(), 4032u);
  EXPECT_EQ((*stream)[6], 160);
  EXPECT_EQ(stream->back(), 0xAA);
}

// Apart from the last two, the pictures with bad dimensions have as many levels as width x height
// asks for where that is possible, so the size check alone must refuse them. 70000 does not fit
// the header's 16-bit width, and level 4 does not fit two bits.
TEST(DeviceStream, RefusesMalformedPictures) {
  EXPECT_FALSE(encodeDeviceStream(GreyPicture{0, 1, {}}));
  EXPECT_FALSE(encodeDeviceStream(GreyPicture{1, 0, {}}));
  EXPECT_FALSE(encodeDeviceStream(GreyPicture{-1, 1, {0}}));
  EXPECT_FALSE(encodeDeviceStream(GreyPicture{70000, 1, std::vector<std::uint8_t>(70000)}));
  EXPECT_FALSE(encodeDeviceStream(GreyPicture{2, 2, {0, 1, 2}}));
  EXPECT_FALSE(encodeDeviceStream(GreyPicture{2, 1, {0, 4}}));
}

TEST(DeviceStreamReader, ReadsBackWhatTheWriterWrote) {
  GreyPicture g{7, 3, {0, 1, 2, 3, 3, 2, 1,  //
                       1, 1, 1, 0, 0, 0, 3,  //
                       3, 0, 3, 0, 3, 0, 2}};
  const auto stream = encodeDeviceStream(g);
  ASSERT_TRUE(stream);
  const auto v = readDeviceStream(*stream);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->width, 7);
  EXPECT_EQ(v->height, 3);
  EXPECT_EQ(v->bytesPerRow, 2);
  EXPECT_EQ(v->bitsPerPixel, 2);
  EXPECT_EQ(v->colourCount, 4);
  EXPECT_FALSE(v->transparent);
  EXPECT_EQ(v->colour(2), 0x00AAAAAAu);
  // The palette has entries 0 to 3, so index 4 is the first one past it and must give 0.
  EXPECT_EQ(v->colour(4), 0u);
  EXPECT_EQ(v->index(3, 0), 3);
  EXPECT_EQ(v->index(6, 2), 2);
  const auto back = decodeDeviceStream(*stream);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->levels, g.levels);
}

// Streams of other depths and palettes, as the built-in image and other tools may hold them.
TEST(DeviceStreamReader, OtherDepthsMapThroughTheirPalette) {
  // 1 bit per pixel, palette white then black, 10 pixels: 1010000001.
  Bytes one = {0x42, 0x4D, 100, 0, 10, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1, 0,
               0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0xA0, 0x40};
  const auto v1 = readDeviceStream(one);
  ASSERT_TRUE(v1);
  EXPECT_TRUE(v1->transparent);
  const auto g1 = decodeDeviceStream(one);
  ASSERT_TRUE(g1);
  // Index 0 is flagged transparent here, yet its pixels still come back as white (3), because
  // decoding uses the palette colour alone.
  EXPECT_EQ(g1->levels, (std::vector<std::uint8_t>{0, 3, 0, 3, 3, 3, 3, 3, 3, 0}));
  // 8 bits per pixel with two palette entries: indices past the palette stand for black.
  Bytes eight = {0x42, 0x4D, 100, 0, 3, 0, 1, 0, 3, 0, 8, 0, 2, 0, 0, 0,
                 0xFF, 0xFF, 0xFF, 0, 0x55, 0x55, 0x55, 0, 1, 0, 200};
  const auto g8 = decodeDeviceStream(eight);
  ASSERT_TRUE(g8);
  EXPECT_EQ(g8->levels, (std::vector<std::uint8_t>{1, 3, 0}));
}

TEST(DeviceStreamReader, RefusesDamagedHeaders) {
  const Bytes good = *encodeDeviceStream(GreyPicture{5, 2, std::vector<std::uint8_t>(10, 1)});
  // The undamaged stream has to pass first; otherwise the refusals below would prove nothing.
  ASSERT_TRUE(readDeviceStream(good));
  struct Damage {
    const char* what;
    std::size_t offset;
    std::uint16_t value;
  };
  // The good stream is 36 bytes long: 32 before the rows, then 2 rows of 2 bytes. A third row
  // would need 38 bytes, and 12 palette entries would reach 16 + 48 = 64. At 3 bits per pixel the
  // 5 pixels still fit into 2 bytes, so only the check of the depth itself can refuse that case.
  const Damage cases[] = {
      {"format id", 0, 0x4D43},     {"zero width", 4, 0},        {"zero height", 6, 0},
      {"rows too narrow", 8, 1},    {"3 bits per pixel", 10, 3}, {"16 bits per pixel", 10, 16},
      {"257 colours", 12, 257},     {"more rows than bytes", 6, 3},
      {"palette past the end", 12, 12},
  };
  for (const Damage& d : cases) {
    Bytes b = good;
    b[d.offset] = static_cast<std::uint8_t>(d.value);
    b[d.offset + 1] = static_cast<std::uint8_t>(d.value >> 8);
    EXPECT_FALSE(readDeviceStream(b)) << d.what;
    EXPECT_FALSE(decodeDeviceStream(b)) << d.what;
  }
  // The cuts leave nothing, one byte less than the 16-byte header, header and palette without
  // rows, and a last row that lacks its final byte.
  for (std::size_t n : {std::size_t{0}, std::size_t{15}, std::size_t{32}, good.size() - 1})
    EXPECT_FALSE(readDeviceStream(std::span(good).first(n))) << n << " bytes";
}

}  // namespace
}  // namespace tw4800::bitmap
