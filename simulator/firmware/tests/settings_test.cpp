/*
 * Drives the time-out and beep settings through their adjusters and checks the values they settle
 * on, the time-out that reaches the display code, and the countdown that follows from it. The
 * fixture boots a fresh kernel on the virtual clock for each test, so time moves on only when a
 * test calls Advance. The LCD and backlight time-outs are coupled: moving one can drag the other
 * along, which is why the table checks both after each step.
 */
#include <gtest/gtest.h>

#include "firmware/settings.h"
#include "firmware/sys.h"
#include "firmware/test_hooks.h"
#include "tw4800/kernel.h"

using namespace tw4800;
using namespace tw4800::firmware;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // OS_InitKern takes up the clock chosen before it, so this call has to come first; Advance
    // works on the virtual clock only.
    kernel::SetClock(kernel::Clock::Virtual);
    OS_InitKern();
    hooks::Reset();
    PowerInit();
    SettingsLoad(1);
  }
  void TearDown() override {
    // Stop drops every timer of the kernel, so the settings' timers are stopped while they still
    // exist.
    SettingsStopTimers();
    kernel::Stop();
  }
  // Sets both time-outs through the adjusters' own fine steps from the defaults.
  static void set(int lcd, int backlight) {
    while (SettingsGetLcdTimeout() > lcd) SettingsLcdTimeoutDown(1);
    while (SettingsGetLcdTimeout() < lcd) SettingsLcdTimeoutUp(1);
    while (SettingsGetBacklightTimeout() > backlight) SettingsBacklightTimeoutDown(1);
    while (SettingsGetBacklightTimeout() < backlight) SettingsBacklightTimeoutUp(1);
  }
};

}  // namespace

TEST_F(SettingsTest, DefaultsWithoutAnImage) {
  EXPECT_EQ(SettingsGetLcdTimeout(), 120);
  EXPECT_EQ(SettingsGetBacklightTimeout(), 4);
  EXPECT_EQ(SettingsGetBeepLevel(), 2);
  EXPECT_EQ(SysGetDisplayTimeout(), 120);
  const Sound k = SettingsKeypressValues(), s = SettingsSuccessValues(), f = SettingsFailureValues();
  EXPECT_EQ(k.duration, 20);
  EXPECT_EQ(k.frequency, 4000);
  EXPECT_EQ(s.duration, 244);
  EXPECT_EQ(s.frequency, 3200);
  EXPECT_EQ(f.frequency, 50);
  EXPECT_EQ(f.volume, 64);
  SettingsFailureSound();
  // ASSERT rather than EXPECT, because the next line would index an empty list if no beep was
  // recorded.
  ASSERT_EQ(hooks::Beeps().size(), 1u);
  EXPECT_EQ(hooks::Beeps()[0].frequency, 50);
}

// A coarse step (fine 0) goes to the next multiple of ten, so backlight 118 becomes 120 and 25
// becomes 20. Near the bottom it jumps to the minimum instead: LCD 12 goes to 3, backlight 10 to
// 1. The backlight may not outlast the LCD, so LCD 60 to 50 cuts a backlight of 55 to 50, and
// raising the backlight from 100 lifts an LCD of 100 to 110. The exception is backlight 121,
// reached from 120 while the LCD stays at its maximum of 120.
TEST_F(SettingsTest, TimeoutAdjusters) {
  struct {
    const char* what;
    int lcd, backlight;
    void (*op)(int);
    int fine;
    int wantLcd, wantBacklight;
  } cases[] = {
      {"backlight 118 up coarse", 120, 118, SettingsBacklightTimeoutUp, 0, 120, 120},
      {"backlight 120 up coarse", 120, 120, SettingsBacklightTimeoutUp, 0, 120, 121},
      {"backlight up past the lcd", 100, 95, SettingsBacklightTimeoutUp, 0, 100, 100},
      {"backlight 100 up pulls the lcd", 100, 100, SettingsBacklightTimeoutUp, 0, 110, 110},
      {"lcd 15 down coarse", 15, 4, SettingsLcdTimeoutDown, 0, 10, 4},
      {"lcd 12 down coarse", 12, 4, SettingsLcdTimeoutDown, 0, 3, 3},
      {"lcd 20 down coarse", 20, 4, SettingsLcdTimeoutDown, 0, 10, 4},
      {"lcd down pulls the backlight", 60, 55, SettingsLcdTimeoutDown, 0, 50, 50},
      {"lcd 3 down fine", 3, 3, SettingsLcdTimeoutDown, 1, 3, 3},
      {"lcd 118 up coarse", 118, 4, SettingsLcdTimeoutUp, 0, 120, 4},
      {"lcd 120 up fine", 120, 4, SettingsLcdTimeoutUp, 1, 120, 4},
      {"backlight 10 down coarse", 120, 10, SettingsBacklightTimeoutDown, 0, 120, 1},
      {"backlight 25 down coarse", 120, 25, SettingsBacklightTimeoutDown, 0, 120, 20},
      {"backlight 1 down fine", 120, 1, SettingsBacklightTimeoutDown, 1, 120, 1},
  };
  for (const auto& c : cases) {
    set(120, 4);
    set(c.lcd, c.backlight);
    // If the start values were not reached, the results below would mean nothing, so the test ends
    // here.
    ASSERT_EQ(SettingsGetLcdTimeout(), c.lcd) << c.what;
    ASSERT_EQ(SettingsGetBacklightTimeout(), c.backlight) << c.what;
    c.op(c.fine);
    EXPECT_EQ(SettingsGetLcdTimeout(), c.wantLcd) << c.what;
    EXPECT_EQ(SettingsGetBacklightTimeout(), c.wantBacklight) << c.what;
    EXPECT_EQ(SysGetDisplayTimeout(), c.wantLcd) << c.what;
  }
}

// The rows build on each other, starting from the default level 2. Levels 0 to 3 give volumes 0,
// 32, 64 and 127; a step beyond either end changes nothing, nor does a step down with fine 0.
TEST_F(SettingsTest, BeepLevelSetsAllVolumes) {
  struct {
    void (*op)(int);
    int fine, level, volume;
  } cases[] = {{SettingsBeepLevelUp, 1, 3, 127}, {SettingsBeepLevelUp, 1, 3, 127}, {SettingsBeepLevelDown, 0, 3, 127},
               {SettingsBeepLevelDown, 1, 2, 64}, {SettingsBeepLevelDown, 1, 1, 32}, {SettingsBeepLevelDown, 1, 0, 0},
               {SettingsBeepLevelDown, 1, 0, 0}};
  for (const auto& c : cases) {
    c.op(c.fine);
    EXPECT_EQ(SettingsGetBeepLevel(), c.level);
    EXPECT_EQ(SettingsKeypressValues().volume, c.volume);
    EXPECT_EQ(SettingsSuccessValues().volume, c.volume);
    EXPECT_EQ(SettingsFailureValues().volume, c.volume);
  }
}

TEST_F(SettingsTest, CountdownOfTwentyFiveSecondsRunsTensThenOnes) {
  set(25, 4);
  SysLcdOn();
  // The display-off event goes to the GeneralStuff task; here its signal is all we can see:
  // the timer's period changes to 1 s after two tens.
  kernel::Advance(10000);
  EXPECT_EQ(OS_GetTimerPeriod(SysDisplayTimer()), 10000);
  kernel::Advance(10000);
  EXPECT_EQ(OS_GetTimerPeriod(SysDisplayTimer()), 1000);
  // After 20 of the 25 seconds, five periods of 1 s are left. At 24.999 s the fifth is still
  // running, and the last millisecond ends it.
  kernel::Advance(4999);
  EXPECT_EQ(OS_GetTimerStatus(SysDisplayTimer()), 1);
  kernel::Advance(1);
  EXPECT_EQ(OS_GetTimerStatus(SysDisplayTimer()), 0);  // fired, not started again
}

TEST_F(SettingsTest, BacklightAlwaysOnComesWithTheWakeUp) {
  set(120, 121);
  // 121 lies one above the largest LCD time-out and means that the backlight does not time out.
  EXPECT_TRUE(SettingsBacklightAlwaysOn());
  SysBacklightOff();
  SettingsWakeUp(1);
  EXPECT_TRUE(SysBacklightIsOn());
  EXPECT_TRUE(SysLcdIsOn());
}
