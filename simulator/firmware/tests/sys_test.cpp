/*
 * Checks the system layer's version texts, touch calibration window, clock and date adjusters,
 * contrast limits and two-way channel list, mostly from tables of inputs and wanted results. The
 * clock tests share one pattern: SysSetClock puts the clock at a known point, one adjuster runs,
 * and the time or date is read back, so no row depends on the one before it. Only the channel list
 * test starts a kernel, and it stops it again itself.
 */
#include <gtest/gtest.h>

#include "firmware/sys.h"
#include "tw4800/edition.h"
#include "tw4800/kernel.h"

using namespace tw4800;
using namespace tw4800::firmware;

TEST(SysVersions, TextsByType) {
  struct {
    int type;
    const char* text;
  } cases[] = {{1, "App. 1.1.3"}, {2, "TW4800A_V1.1.3"}, {3, "EmbOS v3.06"}, {4, "EmWin v1.6"},
               {5, "SW Compiled on Jan 17 2002 at 15:03:27"}, {7, "Boot NA"}, {10, "System NA"}, {11, "Serial NA"},
               {0, nullptr}, {6, nullptr}, {8, nullptr}, {9, nullptr}, {12, nullptr}, {-1, nullptr}};
  for (const auto& c : cases) {
    // A null pointer is the answer for a type without a text, including the gaps 6, 8 and 9
    // between valid types; it is compared as a pointer, since there is no string to compare.
    if (c.text == nullptr) {
      EXPECT_EQ(GetVersionString(c.type), nullptr) << c.type;
    } else {
      EXPECT_STREQ(SysVersionString(c.type), c.text) << c.type;
    }
  }
  EXPECT_EQ(GetOemId(), kEditionTW4800);
  EXPECT_STREQ(SysSlaveVersion(), "NA");
  EXPECT_EQ(CfConfigMemoryTop(), 0x81234u);
}

// The two points must span enough of the panel but not too much. A width of 526 with a height of
// 644 passes, while a width of 525 or a height of 643 fails, as do 645 and 763 at the upper end.
// Swapped x values give a width of -600 and fail too, so the order of the points matters.
TEST(SysTouch, CalibrationWindow) {
  struct {
    int x0, y0, x1, y1;
    bool valid;
  } cases[] = {{0, 0, 600, 700, true},  {0, 0, 645, 700, false}, {0, 0, 526, 644, true}, {0, 0, 525, 700, false},
               {0, 0, 600, 763, false}, {0, 0, 600, 643, false}, {600, 0, 0, 700, false}, {10, 20, 610, 720, true}};
  for (const auto& c : cases) EXPECT_EQ(SysTouchCalibrationValid(c.x0, c.y0, c.x1, c.y1), c.valid) << c.x1 << "," << c.y1;
  // These points span only 2 by 2, far below the window above, yet they are stored and count as a
  // calibration: the window is a separate check from the setter.
  SysTouchSetCalibration(1, 2, 3, 4);
  SysTouchPoints p{};
  SysTouchGetCalibration(&p);
  EXPECT_EQ(p.x0, 1);
  EXPECT_EQ(p.y1, 4);
  EXPECT_TRUE(SysTouchCalibrated());
}

// A coarse step goes to the next or previous half hour, carrying into the hour: 10:45 up gives
// 11:00, 10:31 down gives 10:30, and 0:00 down wraps to 23:30.
TEST(SysClock, MinuteAdjusters) {
  struct {
    int h, m;
    void (*op)(int);
    int fine;
    int wantH, wantM;
  } cases[] = {{10, 45, SysMinuteUp, 0, 11, 0},  {10, 45, SysMinuteUp, 1, 10, 46}, {10, 10, SysMinuteUp, 0, 10, 30},
               {23, 59, SysMinuteUp, 1, 0, 0},   {10, 0, SysMinuteDown, 0, 9, 30}, {10, 0, SysMinuteDown, 1, 9, 59},
               {10, 30, SysMinuteDown, 0, 10, 0}, {10, 31, SysMinuteDown, 0, 10, 30}, {0, 0, SysMinuteDown, 0, 23, 30}};
  for (const auto& c : cases) {
    SysSetClock(2001, 5, 5, c.h, c.m);
    c.op(c.fine);
    int h, m, s;
    SysGetTime(&h, &m, &s);
    EXPECT_EQ(h, c.wantH) << c.h << ":" << c.m;
    EXPECT_EQ(m, c.wantM) << c.h << ":" << c.m;
    int y, mo, d, wd;
    SysGetDate(&y, &mo, &d, &wd);
    EXPECT_EQ(d, 5);  // the date never changes
  }
}

// A coarse step goes to a multiple of five and stays within the month. From 30 January, up reaches
// 35, which wraps to 35 - 31 = 4; from the 3rd, down reaches 0, which becomes the last day, 31.
// February wraps at 29 in 2000 and at 28 in 2001.
TEST(SysClock, DateAdjusters) {
  struct {
    int y, mo, d;
    void (*op)(int);
    int fine;
    int wantY, wantMo, wantD;
  } cases[] = {
      {2001, 1, 30, SysDayUp, 0, 2001, 1, 4},    {2001, 1, 31, SysDayUp, 1, 2001, 1, 1},
      {2001, 1, 12, SysDayUp, 0, 2001, 1, 15},   {2001, 1, 15, SysDayDown, 0, 2001, 1, 10},
      {2001, 1, 13, SysDayDown, 0, 2001, 1, 10}, {2001, 1, 1, SysDayDown, 1, 2001, 1, 31},
      {2001, 1, 3, SysDayDown, 0, 2001, 1, 31},  {2001, 2, 5, SysDayDown, 0, 2001, 2, 28},
      {2000, 2, 28, SysDayUp, 1, 2000, 2, 29},   {2001, 2, 28, SysDayUp, 1, 2001, 2, 1},
  };
  for (const auto& c : cases) {
    SysSetClock(c.y, c.mo, c.d, 12, 0);
    c.op(c.fine);
    int y, mo, d, wd;
    SysGetDate(&y, &mo, &d, &wd);
    EXPECT_EQ(y, c.wantY) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(mo, c.wantMo) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(d, c.wantD) << c.y << "-" << c.mo << "-" << c.d;
  }
}

// Years wrap between 2000 and 2099, and months wrap without touching the year. A day that the new
// month lacks is cut to its last day: 29 February 2000 becomes the 28th in 2001, and 31 January
// 2000 becomes 29 February.
TEST(SysClock, MonthAndYearAdjusters) {
  struct {
    int y, mo, d;
    void (*op)();
    int wantY, wantMo, wantD;
  } cases[] = {{2000, 2, 29, SysYearUp, 2001, 2, 28}, {2000, 2, 29, SysYearDown, 2099, 2, 28},
               {2099, 6, 1, SysYearUp, 2000, 6, 1},   {2000, 1, 31, SysMonthUp, 2000, 2, 29},
               {2001, 12, 9, SysMonthUp, 2001, 1, 9}, {2001, 1, 9, SysMonthDown, 2001, 12, 9},
               {2001, 3, 31, SysMonthDown, 2001, 2, 28}};
  for (const auto& c : cases) {
    SysSetClock(c.y, c.mo, c.d, 12, 0);
    c.op();
    int y, mo, d, wd;
    SysGetDate(&y, &mo, &d, &wd);
    EXPECT_EQ(y, c.wantY);
    EXPECT_EQ(mo, c.wantMo);
    EXPECT_EQ(d, c.wantD) << c.y << "-" << c.mo << "-" << c.d;
  }
}

// Day 1 is 1 January 2000, and weekdays count from Sunday as 1, so that Saturday is 7. 1 March
// 2000 is 31 + 29 + 1 = 61; 1 January 2001 is 367 because 2000 has 366 days.
TEST(SysClock, DayNumbersAndWeekdays) {
  struct {
    int y, mo, d, number, weekday;
  } cases[] = {{2000, 1, 1, 1, 7}, {2000, 1, 2, 2, 1}, {2000, 3, 1, 61, 4}, {2001, 1, 1, 367, 2}, {2024, 3, 14, 8840, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(SysDayNumber(c.y, c.mo, c.d), c.number);
    SysSetClock(c.y, c.mo, c.d, 0, 0);
    int y, mo, d, wd;
    SysGetDate(&y, &mo, &d, &wd);
    EXPECT_EQ(wd, c.weekday) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(d, c.d);
  }
}

TEST(SysDisplay, ContrastLimits) {
  SysSetContrast(40);
  EXPECT_EQ(SysGetContrast(), 31);
  SysContrastUp();
  EXPECT_EQ(SysGetContrast(), 31);
  SysSetContrast(15);
  SysContrastUp();
  SysContrastUp();
  // Two steps up from 15 gain only one: stepping stops at 16, although the setter accepts values
  // up to 31 and a step up leaves 31 as it is.
  EXPECT_EQ(SysGetContrast(), 16);
  SysSetContrast(0);
  SysContrastDown();
  EXPECT_EQ(SysGetContrast(), 0);
}

TEST(SysTwoWay, ChannelList) {
  kernel::SetClock(kernel::Clock::Virtual);
  OS_InitKern();
  TwoWayInit();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(SysTwoWayAddChannel(i + 1), 1);
  // The list holds 16 channels, so the 17th is refused with 0. Removing 5 a second time also gives
  // 0 and leaves the count at 15.
  EXPECT_EQ(SysTwoWayAddChannel(17), 0);
  EXPECT_EQ(SysTwoWayRemoveChannel(5), 1);
  EXPECT_EQ(SysTwoWayRemoveChannel(5), 0);
  EXPECT_EQ(SysTwoWayChannelCount(), 15);
  // The checks above use EXPECT, so a failed one still gets here and no kernel is left running for
  // a later test.
  kernel::Stop();
}
