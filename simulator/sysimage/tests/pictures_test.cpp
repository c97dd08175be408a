// The pictures: keyboard cells under the label mode's characters, streams that read back.
#include <gtest/gtest.h>

#include "pictures.h"
#include "stream.h"
#include "tw4800/cf_format.h"
#include "tw4800/devicefont.h"

namespace tw4800::sysimage {
namespace {

using S = cf::DeviceBitmapStream;

// Reads a 2-bit four-grey stream back into a canvas; false when the stream is not one.
bool decodeStream(const std::uint8_t* d, std::size_t size, Canvas& out) {
    // The header fields lie below kGreyPixelOffset, so this length check has to precede the reads.
    if (size < S::kGreyPixelOffset) return false;
    if (cf::readU16(d, S::kFormatId) != S::kFormatIdValue || cf::readU16(d, S::kBitsPerPixel) != S::kGreyBitsPerPixel ||
        cf::readU16(d, S::kColourCount) != S::kGreyColourCount)
        return false;
    const std::size_t w = cf::readU16(d, S::kWidth), h = cf::readU16(d, S::kHeight);
    const std::size_t row = cf::readU16(d, S::kBytesPerRow);
    // The pixel loop indexes with `row` and `h` taken from the stream itself; this check keeps it
    // inside the data. Extra bytes after the pixels are accepted.
    if (row != S::greyBytesPerRow(w) || S::greyStreamSize(w, h) > size) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (cf::readU32(d, S::kPalette + 4 * i) != cf::kDeviceGreys[i]) return false;
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    // Four pixels share a byte, the leftmost in the top two bits. Pixel x = 5 is in byte 1 of its
    // row and is shifted down by 6 - 2 * 1 = 4.
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            c.set(static_cast<int>(x), static_cast<int>(y), d[S::kGreyPixelOffset + y * row + x / 4] >> (6 - 2 * (x % 4)) & 3);
    // `out` changes only on success; the failing returns above leave the caller's canvas as it
    // was.
    out = std::move(c);
    return true;
}

// The label mode's keyboard pages, cells 0 to 35 row by row (0: no character).
struct KeyboardPage {
    int page;
    std::string cells;
};
// Builds the string from numbers so that it can hold zero bytes and values above 0x7F.
std::string bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}
// Shared by pages 6 and 7, where it fills cells 4 to 17: 4 + 14 + 18 = 36 cells on both. It must
// stay above kPages, which copies it during initialisation in order of definition.
const std::string kPunctuation = bytes({0x2B, 0x2D, 0x40, 0x23, 0x24, 0x25, 0x5E, 0x26, 0x2A, 0x5F, 0x5B, 0x5D, 0x7B, 0x7D});
const KeyboardPage kPages[] = {
    {2, "abcdefghijklmnopqrstuvwxyz1234567890"},
    {3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,;:!?/\\()"},
    {4, bytes({0x85, 0x86, 0x87, 0x89, 0xB3, 0xA0, 0x99, 0x9B, 0xAB, 0xA9, 0x8B, 0xF7, 0xAE, 0xB6, 0xB3, 0xA0, 0xA2, 0xBE,
               0xB1, 0xB7, 0x7F, 0x81, 0x83, 0x8D, 0x8E, 0x9E, 0xAD, 0xD7, 0xAF, 0xB0, 0x8F, 0xAC, 0x95, 0x97, 0xA7, 0xA5})},
    {5, bytes({0xA4, 0x96, 0xA6, 0xA3, 0xB2, 0xF0, 0xB9, 0xBB, 0xBC, 0xBD, 0xC8, 0x9D, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5,
               0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xE3, 0xF1, 0xFE, 0xE5, 0xE6, 0xEC, 0xED, 0xF5, 0xF8})},
    {6, bytes({0xFD, 0xFF, 0xE0, 0xE1}) + kPunctuation +
            bytes({0xE2, 0xE4, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEE, 0xEF, 0xF2, 0xF3, 0xF4, 0xF6, 0xF9, 0xFA, 0xFB, 0xFC, 0xDF})},
    {7, std::string(4, '\0') + kPunctuation + std::string(18, '\0')},
};

// True when the black pixels inside the box are exactly the glyph of `c` at some place.
bool boxShowsGlyph(const Canvas& pic, const CellBox& b, unsigned char c) {
    const devicefont::Font& f = devicefont::font(0);
    const int gw = devicefont::charWidth(f, c);
    // Tries each offset at which the glyph could touch the box, including those where it sticks
    // out at an edge. glyphPixel is therefore asked about coordinates outside the glyph as well
    // and has to report no ink there.
    for (int oy = b.y0 - f.height; oy <= b.y1; ++oy)
        for (int ox = b.x0 - gw; ox <= b.x1; ++ox) {
            // Compares both ways: a missing glyph pixel and a stray black pixel each rule the
            // offset out. Greys other than black count as background. This looks at pixels inside
            // the box only, so a glyph cut off by the edge needs the second check.
            bool same = true;
            for (int y = b.y0; y <= b.y1 && same; ++y)
                for (int x = b.x0; x <= b.x1 && same; ++x)
                    same = (pic.at(x, y) == kBlack) == devicefont::glyphPixel(f, c, x - ox, y - oy);
            // The whole glyph must lie inside the box.
            for (int y = 0; y < f.height && same; ++y)
                for (int x = 0; x < gw && same; ++x)
                    if (devicefont::glyphPixel(f, c, x, y) && (ox + x < b.x0 || ox + x > b.x1 || oy + y < b.y0 || oy + y > b.y1))
                        same = false;
            if (same) return true;
        }
    return false;
}

TEST(SysImageKeyboard, CellsHoldTheLabelModesCharacters) {
    for (const KeyboardPage& kp : kPages) {
        SCOPED_TRACE("keyboard page " + std::to_string(kp.page));
        // An ASSERT, because the loop below indexes 36 cells.
        ASSERT_EQ(kp.cells.size(), 36u);
        EXPECT_EQ(keyboardCells(kp.page), kp.cells);
        const Canvas pic = drawPicture(Picture{Art::Keyboard, {}, kp.page}, 100, 100);
        for (int cell = 0; cell < 36; ++cell) {
            SCOPED_TRACE("cell " + std::to_string(cell));
            // Without the cast, codes from 0x80 up would be negative where char is signed.
            const unsigned char c = static_cast<unsigned char>(kp.cells[static_cast<std::size_t>(cell)]);
            const CellBox b = keyboardCellBox(cell);
            if (c == 0) {
                // A cell without a character may be shaded, but must hold no black.
                for (int y = b.y0; y <= b.y1; ++y)
                    for (int x = b.x0; x <= b.x1; ++x) ASSERT_NE(pic.at(x, y), kBlack);
            } else {
                EXPECT_TRUE(boxShowsGlyph(pic, b, c));
            }
        }
    }
}

TEST(SysImageKeyboard, CellBoxesAreTheAreasTheFirmwareInverts) {
    // A 100-pixel grid inverts from x + 16 * column + 3 to x + 16 * (column + 1).
    struct Case {
        // Cells run along rows of six and the box corners are inclusive. Cell 35 is row 5, column
        // 5: x from 16 * 5 + 3 = 83 to 96, y from 16 * 5 + 2 = 82 to 96.
        int cell, x0, y0, x1, y1;
    } cases[] = {{0, 3, 2, 16, 16}, {5, 83, 2, 96, 16}, {6, 3, 18, 16, 32}, {35, 83, 82, 96, 96}};
    for (const Case& c : cases) {
        const CellBox b = keyboardCellBox(c.cell);
        EXPECT_EQ(b.x0, c.x0);
        EXPECT_EQ(b.y0, c.y0);
        EXPECT_EQ(b.x1, c.x1);
        EXPECT_EQ(b.y1, c.y1);
    }
}

TEST(SysImagePictures, EveryKindDrawsAtItsSizeAndReadsBackFromItsStream) {
    const Picture pictures[] = {{Art::Button, {}, 0},      {Art::Button, {}, 1},  {Art::Arrow, {}, 5},
                                {Art::Battery, {}, 4},     {Art::Volume, {}, 0},  {Art::Title, "LEARN", 0},
                                {Art::Icon, {}, 3},        {Art::Panel, "a\nb", 1}, {Art::Keyboard, {}, 2},
                                {Art::ChannelGrid, {}, 0}, {Art::Calibration, {}, 4}, {Art::Logo, "TW4800", 0},
                                {Art::Symbol, {}, 18},     {Art::MessageFrame, {}, 1}};
    for (const Picture& p : pictures) {
        // None of the widths is a multiple of four, so each row ends in a partly filled byte, and
        // the height of 3 leaves the drawing code hardly any room.
        for (auto [w, h] : {std::pair{23, 10}, std::pair{41, 33}, std::pair{101, 3}}) {
            const Canvas c = drawPicture(p, w, h);
            const std::vector<std::uint8_t> s = encodeStream(c);
            EXPECT_EQ(s.size(), cf::DeviceBitmapStream::greyStreamSize(static_cast<std::size_t>(w), static_cast<std::size_t>(h)));
            Canvas back(1, 1);
            ASSERT_TRUE(decodeStream(s.data(), s.size(), back));
            EXPECT_EQ(back.width(), w);
            EXPECT_EQ(back.height(), h);
            EXPECT_EQ(back.pixels(), c.pixels());
        }
    }
}

TEST(SysImagePictures, StreamPacksTheFirstPixelIntoTheTopBits) {
    // Pixel 3 is not set below and keeps the white fill. Five pixels need two bytes, which after
    // the 32 header bytes makes 34.
    Canvas c(5, 1, kWhite);
    c.set(0, 0, kBlack);
    c.set(1, 0, kDark);
    c.set(2, 0, kLight);
    c.set(4, 0, kBlack);
    const auto s = encodeStream(c);
    ASSERT_EQ(s.size(), 34u);
    EXPECT_EQ(s[8], 2);          // bytes per row
    EXPECT_EQ(s[32], 0b00011011);  // black, dark, light, white
    EXPECT_EQ(s[33], 0b00000000);  // black, then zero bits past the row's end
}

TEST(SysImagePictures, BatteryAndVolumeLevelsDiffer) {
    for (auto [art, n, w, h] : {std::tuple{Art::Battery, 5, 23, 10}, std::tuple{Art::Volume, 4, 27, 21}}) {
        // Compares each pair of levels once: 10 pairs for the battery, 6 for the volume.
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b)
                EXPECT_NE(drawPicture(Picture{art, {}, a}, w, h).pixels(), drawPicture(Picture{art, {}, b}, w, h).pixels());
    }
}

TEST(SysImagePictures, RefuseWhatCannotBeDrawn) {
    EXPECT_THROW(drawPicture(Picture{Art::Keyboard, {}, 8}, 100, 100), std::invalid_argument);
    EXPECT_THROW(drawPicture(Picture{Art::Button, {}, 0}, 0, 10), std::invalid_argument);
    // Forty bytes are more than the header needs, so the rejection has to come from the field
    // checks and not from the length.
    const std::vector<std::uint8_t> junk(40, 0xAB);
    Canvas out(1, 1);
    EXPECT_FALSE(decodeStream(junk.data(), junk.size(), out));
    auto s = encodeStream(Canvas(8, 8));
    // One byte short: the header is intact, but the pixels it announces no longer fit.
    EXPECT_FALSE(decodeStream(s.data(), s.size() - 1, out));
}

// The calibration screens underline their title: the rule lies below the title's ink, never
// through it, whatever the number of lines below the title.
TEST(Pictures, CalibrationRuleUnderlinesTheTitle) {
    for (int step : {1, 3, 4}) {
        const Canvas c = drawPicture(Picture{Art::Calibration, {}, step}, 100, 65);
        // -1 means not found yet. The rule is the first row that is light grey all the way from
        // column 20 to column 79, leaving the margins out of the test.
        int rule = -1, titleTop = -1, titleBottom = -1;
        for (int y = 0; y < c.height() && rule < 0; ++y) {
            bool full = true;
            for (int x = 20; x <= c.width() - 21; ++x) full = full && c.at(x, y) == kLight;
            if (full) rule = y;
        }
        for (int y = 0; y < c.height(); ++y) {
            if (y == rule) continue;  // a rule drawn through the title hides its ink there
            bool ink = false;
            for (int x = 0; x < c.width(); ++x) ink = ink || c.at(x, y) == kBlack;
            if (ink && titleTop < 0) titleTop = y;
            if (ink && titleTop >= 0) titleBottom = y;
            // The first row without ink after the title ends the search, so text lines further
            // down do not move titleBottom.
            if (!ink && titleTop >= 0) break;
        }
        ASSERT_GE(rule, 0) << step;
        ASSERT_GE(titleTop, 0) << step;
        EXPECT_GT(rule, titleBottom) << "step " << step << ": title rows " << titleTop << "-" << titleBottom;
        // The rule also has to stay close, at most three rows below the last title row; a line
        // elsewhere on the screen does not pass.
        EXPECT_LE(rule, titleBottom + 3) << step;
    }
}

}  // namespace
}  // namespace tw4800::sysimage
