/*
 * Tests the drawing layer by drawing through the GUI calls and reading back grey levels from 0
 * (black) to 3 (white) on a 100 by 160 screen. Most tests use a fixture that starts a fresh kernel
 * on the virtual clock and then the GUI, and stops the kernel afterwards. Two views of the picture
 * matter: PixelAt sees drawing at once, while CopyFrame returns the last published frame and its
 * generation. Helpers count pixels of a level, find the box around them and build bitmap streams
 * in memory.
 */
#include "tw4800/gui.h"

#include <gtest/gtest.h>

#include <vector>

#include "tw4800/kernel.h"

using namespace tw4800;

namespace {

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel::SetClock(kernel::Clock::Virtual);
    OS_InitKern();
    GUI_Init();
  }
  void TearDown() override { kernel::Stop(); }

  // Corners are inclusive, so the defaults cover all 16000 pixels. Each matching comparison adds
  // 1.
  static int count(int level, int x0 = 0, int y0 = 0, int x1 = 99, int y1 = 159) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += gui::PixelAt(x, y) == level;
    return n;
  }
  struct Box {
    int x0 = 1000, y0 = 1000, x1 = -1, y1 = -1;
  };
  // With no pixel of the level the box stays inverted (x0 1000, x1 -1), which callers detect by
  // comparing x0 with x1.
  static Box inkBox(int level) {
    Box b;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 100; ++x)
        if (gui::PixelAt(x, y) == level) {
          b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        }
    return b;
  }
};

// Builds a 16-byte header, four 4-byte palette entries and the rows, each padded to whole bytes: 6
// pixels need (6 + 3) / 4 = 2 bytes. Pixel values must be 0 to 3, since they are not masked.
std::vector<std::uint8_t> stream2bpp(int w, int h, const std::vector<int>& pixels) {
  const int bpl = (w + 3) / 4;
  std::vector<std::uint8_t> s = {0x42, 0x4D, 100, 0, std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h),
                                 std::uint8_t(h >> 8), std::uint8_t(bpl), 0, 2, 0, 4, 0, 0, 0};
  for (std::uint32_t c : {0x000000u, 0x555555u, 0xAAAAAAu, 0xFFFFFFu})
    for (int i = 0; i < 4; ++i) s.push_back(std::uint8_t(c >> (8 * i)));
  for (int y = 0; y < h; ++y)
    for (int b = 0; b < bpl; ++b) {
      std::uint8_t v = 0;
      for (int k = 0; k < 4; ++k) {
        const int x = b * 4 + k;
        // The leftmost pixel takes the top two bits: 0, 1, 2, 3 pack to 0x1B. Positions past the
        // width stay 0.
        if (x < w) v |= std::uint8_t(pixels[static_cast<size_t>(y * w + x)] << (6 - 2 * k));
      }
      s.push_back(v);
    }
  return s;
}

}  // namespace

// 0x2A is 42 away from 0x00 and 43 from 0x55, so it becomes level 0; 0x2B is the other way round.
// The last case shows that the top byte does not count as colour.
TEST(GuiColours, NearestGreyTiesToTheDarker) {
  struct {
    std::uint32_t rgb;
    int level;
  } cases[] = {{0x000000, 0}, {0x555555, 1}, {0xAAAAAA, 2}, {0xFFFFFF, 3}, {0x808080, 2},
               {0x0000FF, 1}, {0x2A2A2A, 0}, {0x2B2B2B, 1}, {0xFF000000, 0}};
  for (const auto& c : cases) EXPECT_EQ(gui::LevelOf(c.rgb), c.level) << std::hex << c.rgb;
}

// Corners are inclusive and may lie off the screen: -5 to 4 leaves 5 by 5 = 25 pixels, and 95,150
// to 200,300 leaves 5 by 10 = 50. A rectangle with x1 below x0 draws nothing.
TEST_F(GuiTest, RectanglesAreClippedToTheScreen) {
  struct {
    int x0, y0, x1, y1, pixels;
  } cases[] = {
      {0, 0, 99, 159, 16000}, {0, 0, 100, 160, 16000}, {-5, -5, 4, 4, 25}, {95, 150, 200, 300, 50},
      {10, 10, 9, 20, 0},     {100, 0, 120, 10, 0},    {5, 5, 5, 5, 1},    {-20, -20, -1, -1, 0},
  };
  for (const auto& c : cases) {
    GUI_SetBkColor(0xFFFFFF);
    GUI_Clear();
    GUI_SetColor(0x000000);
    GUI_FillRect(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(count(0), c.pixels) << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1;
    // Clearing paints with the background colour and must clip exactly as filling does.
    GUI_SetBkColor(0x555555);
    GUI_ClearRect(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(count(1), c.pixels);
  }
}

TEST_F(GuiTest, InvertTwiceRestoresAndMapsLevels) {
  GUI_SetColor(0xAAAAAA);
  GUI_FillRect(0, 0, 49, 159);
  // The rectangle straddles the edge at x = 50, so one call meets both levels: 2 becomes 1 and 3
  // becomes 0.
  GUI_InvertRect(40, 10, 59, 19);
  EXPECT_EQ(gui::PixelAt(45, 15), 1);
  EXPECT_EQ(gui::PixelAt(55, 15), 0);
  GUI_InvertRect(40, 10, 59, 19);
  EXPECT_EQ(count(2), 50 * 160);
  EXPECT_EQ(count(3), 50 * 160);
}

TEST_F(GuiTest, VerticalLineFollowsThePenSize) {
  GUI_SetColor(0);
  GUI_DrawVLine(10, 20, 29);
  EXPECT_EQ(count(0), 10);
  // Setting the pen size returns the previous one.
  EXPECT_EQ(GUI_SetPenSize(3), 1);
  GUI_DrawVLine(50, 150, 170);
  // Rows 150 to 159 remain after clipping, 10 by 3 = 30 pixels. The counted window starts at x =
  // 50, so the pen must widen to the right.
  EXPECT_EQ(count(0, 50, 0, 52, 159), 30);
}

TEST_F(GuiTest, StreamedBitmapDrawsItsPixels) {
  std::vector<int> px(6 * 3);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<int>(i % 4);
  const auto s = stream2bpp(6, 3, px);
  ASSERT_TRUE(GUI_DrawStreamedBitmapEx(s.data(), s.size(), 97, 10));  // clipped at the right edge
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(gui::PixelAt(97 + x, 10 + y), px[static_cast<size_t>(y * 6 + x)]);
  GUI_Clear();
  GUI_DrawStreamedBitmap(s.data(), -2, -1);
  // Drawn at -2,-1, the screen corner shows column 2 of row 1: index 8, value 0, which differs
  // from the cleared white.
  EXPECT_EQ(gui::PixelAt(0, 0), px[1 * 6 + 2]);
}

// Each case spoils one thing in a valid 48-byte stream. The bytes changed are high or low halves
// of little-endian fields: 0x7F at offset 7 makes the height 0x7F08 = 32520, and 2 at offset 13
// makes the colour count 0x0204 = 516. A refused stream must leave the screen white, without the
// rows that could still be read.
TEST_F(GuiTest, DamagedStreamsDrawNothing) {
  const auto good = stream2bpp(8, 8, std::vector<int>(64, 0));
  struct {
    const char* what;
    size_t offset;  // byte to change, or the length to cut to with value -1
    int value;
  } cases[] = {{"cut header", 10, -1}, {"cut rows", good.size() - 1, -1}, {"bad id", 0, 0x41},
               {"bad depth", 10, 3},   {"row too narrow", 8, 1},            {"huge height", 7, 0x7F},
               {"too many colours", 13, 2}};
  for (const auto& c : cases) {
    auto s = good;
    if (c.value < 0) {
      s.resize(c.offset);
    } else {
      s[c.offset] = static_cast<std::uint8_t>(c.value);
    }
    GUI_Clear();
    EXPECT_FALSE(GUI_DrawStreamedBitmapEx(s.data(), s.size(), 0, 0)) << c.what;
    EXPECT_EQ(count(3), 16000) << c.what;
  }
  EXPECT_FALSE(GUI_DrawStreamedBitmapEx(nullptr, 100, 0, 0));
}

TEST_F(GuiTest, PaletteBitmapWithOneBitPerPixel) {
  static const std::uint8_t rows[] = {0xA0, 0x50};  // 10, 01 in the first four pixels
  static const std::uint32_t colours[] = {0xFFFFFF, 0x555555};
  static const GUI_LOGPALETTE pal{2, 0, colours};
  const GUI_BITMAP bm{4, 2, 1, 1, rows, &pal};
  GUI_DrawBitmap(&bm, 0, 0);
  // A set bit picks the second colour, level 1, and a clear bit the first, level 3. The leftmost
  // pixel is the top bit, so 0xA0 gives 1, 3, 1, 3.
  const int expect[2][4] = {{1, 3, 1, 3}, {3, 1, 3, 1}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(gui::PixelAt(x, y), expect[y][x]);
}

TEST_F(GuiTest, TextCentredInARectangle) {
  GUI_SetFont(&GUI_FontDevice16);
  GUI_SetColor(0x000000);
  GUI_SetTextMode(GUI_TM_TRANS);
  const GUI_RECT r{10, 30, 89, 79};
  const int w = GUI_GetStringDistX("Menu");
  GUI_DispStringInRect("Menu", &r, GUI_TA_HCENTER | GUI_TA_VCENTER);
  const Box b = inkBox(0);
  // Stops here if no ink was drawn; the limits below would mean nothing for an inverted box.
  ASSERT_LE(b.x0, b.x1);
  const int left = 10 + (80 - w) / 2;
  EXPECT_GE(b.x0, left);
  EXPECT_LE(b.x1, left + w - 1);
  // The 16-row line is centred in 50 rows: 30 + 17 = 47 to 62. Glyphs need not fill their cell, so
  // these are limits, not exact positions.
  EXPECT_GE(b.y0, 30 + (50 - 16) / 2);
  EXPECT_LE(b.y1, 30 + (50 - 16) / 2 + 15);
  EXPECT_EQ(count(3) + count(0), 16000);  // transparent: nothing else changed
}

TEST_F(GuiTest, TextIsClippedToItsRectangleAndNormalModeFillsTheBackground) {
  GUI_SetFont(&GUI_FontDevice20);
  GUI_SetColor(0x000000);
  GUI_SetBkColor(0xAAAAAA);
  GUI_SetTextMode(GUI_TM_NORMAL);
  const GUI_RECT r{20, 20, 39, 29};
  GUI_DispStringInRect("WWWWWWWW", &r, 0);
  const Box b = inkBox(0);
  EXPECT_GE(b.x0, 20);
  EXPECT_LE(b.x1, 39);
  EXPECT_GE(b.y0, 20);
  EXPECT_LE(b.y1, 29);
  EXPECT_EQ(count(3, 20, 20, 39, 29), 0);
  // The rectangle holds 20 by 10 = 200 pixels. Everything outside it must still be white, and the
  // check above wants no white left inside.
  EXPECT_EQ(count(3), 16000 - 200);
  EXPECT_EQ(GUI_GetFontDistY(), 20);
  EXPECT_EQ(GUI_GetCharDistX('W') * 3, GUI_GetStringDistX("WWW"));
}

TEST_F(GuiTest, LockedDrawingIsShownWhenTheSectionEnds) {
  std::vector<std::uint8_t> frame(16000);
  GUI_SetColor(0);
  GUI_Lock();
  GUI_FillRect(0, 0, 9, 9);
  // The sections nest: the inner unlock must not publish, only the one that matches the first
  // lock.
  GUI_Lock();
  GUI_FillRect(20, 0, 29, 9);
  GUI_Unlock();
  const unsigned long g0 = gui::CopyFrame(frame.data());
  EXPECT_EQ(frame[5], 3);  // half a drawing is never shown
  // PixelAt already sees the drawing that the copied frame does not show yet.
  EXPECT_EQ(gui::PixelAt(5, 5), 0);
  GUI_Unlock();
  const unsigned long g1 = gui::CopyFrame(frame.data());
  EXPECT_GT(g1, g0);
  EXPECT_EQ(frame[5], 0);
  EXPECT_EQ(frame[25], 0);
  GUI_Unlock();  // one too many: ignored
  // Shows that the surplus unlock did not upset the count: an unlocked drawing is still published.
  GUI_FillRect(50, 50, 50, 50);
  gui::CopyFrame(frame.data());
  EXPECT_EQ(frame[50 * 100 + 50], 0);
}

TEST(GuiFonts, ByItemFontIndex) {
  const int heights[] = {11, 16, 20, 20};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GUI_DeviceFont(i)->font->height, heights[i]);
}

int gListenerCalls = 0;

TEST_F(GuiTest, LcdSwitchAndFrameCopy) {
  // Every switch is told to the frame listener: the window shows the display going dark.
  gListenerCalls = 0;
  // The counter is global because this lambda captures nothing.
  gui::SetFrameListener([] { ++gListenerCalls; });
  EXPECT_FALSE(gui::LcdIsOn());
  LCD_On();
  // Switching to the state the display already has must neither call the listener nor count as a
  // switch.
  LCD_On();
  EXPECT_TRUE(gui::LcdIsOn());
  EXPECT_EQ(gListenerCalls, 1);
  LCD_Off();
  LCD_Off();
  EXPECT_EQ(gListenerCalls, 2);
  // Removed so that later tests do not keep calling it.
  gui::SetFrameListener(nullptr);
  EXPECT_EQ(gui::LcdSwitchCount(), 2);
  std::vector<std::uint8_t> frame(16000);
  const unsigned long g0 = gui::CopyFrame(frame.data());
  GUI_SetColor(0);
  GUI_DrawPixel(3, 4);
  const unsigned long g1 = gui::CopyFrame(frame.data());
  EXPECT_GT(g1, g0);
  // Frames are stored row by row, 100 bytes each: pixel 3,4 is at index 403.
  EXPECT_EQ(frame[4 * 100 + 3], 0);
}

// The window thread never sees a text's background cleared without its glyphs.
TEST_F(GuiTest, OpaqueTextIsOnePicture) {
  std::vector<std::uint8_t> frame(16000);
  GUI_SetColor(0);
  GUI_SetBkColor(0xAAAAAA);
  GUI_SetTextMode(GUI_TM_NORMAL);
  const unsigned long g0 = gui::FrameGeneration();
  GUI_DispStringAt("Menu", 10, 10);
  // Exactly one step: background and glyphs must be published together, not as two frames.
  EXPECT_EQ(gui::FrameGeneration(), g0 + 1);
  gui::CopyFrame(frame.data());
  int background = 0, ink = 0;
  for (std::uint8_t v : frame) {
    background += v == 2;
    ink += v == 0;
  }
  EXPECT_GT(background, 0);
  EXPECT_GT(ink, 0);
}
