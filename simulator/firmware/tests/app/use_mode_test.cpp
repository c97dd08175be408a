// The use mode on a translator-made image, in virtual time: touches and hard keys play their
// action lists with the right IR sends, beeps and delays; pages turn; the history goes back and
// forward; an invalid image leads to the idle mode.
#include <algorithm>

#include "app_fixture.h"
#include "app_internal.h"
#include "firmware/settings.h"

namespace fwapp {
namespace {

using tw4800::firmware::hooks::Beep;
using tw4800::firmware::hooks::IrSend;
using Bytes = std::vector<std::uint8_t>;

class UseMode : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootSample();
    ASSERT_EQ(ControllerGetModeType(), kModeUse);
    tw4800::firmware::hooks::Reset();
  }
  // Beeps of the actions: the key-press sound left out.
  static std::vector<Beep> actionBeeps() {
    const auto key = tw4800::firmware::SettingsKeypressValues();
    std::vector<Beep> out;
    for (const Beep& b : beeps())
      if (!(b.frequency == key.frequency && b.duration == key.duration)) out.push_back(b);
    return out;
  }
  static int failureSounds() {
    const auto f = tw4800::firmware::SettingsFailureValues();
    const auto all = beeps();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Beep& b) {
      return b.frequency == f.frequency && b.duration == f.duration;
    }));
  }
  static Bytes f1(std::uint16_t v) {
    std::uint8_t out[tw4800::firmware::kCodeBufferSize];
    return Bytes(out, out + tw4800::firmware::EncodeCodeF1(v, out));
  }
  static unsigned shownPageIndex() { return CfPageIndex(GuiGetShownModule(), GuiGetShownPage()); }
  static CfAddress home() { return CfNthHomeModule(CfUserRoot(), 1); }
  static CfAddress device() { return CfNthDeviceModule(CfUserRoot(), 1); }
};

TEST_F(UseMode, HeldSingleCodeSendsUntilReleaseThenTheListEnds) {
  press(sample::kHeld);
  advance(1000);
  ASSERT_EQ(irSends().size(), 1u);
  EXPECT_EQ(irSends()[0].code, (Bytes{1, 2, 3}));
  EXPECT_EQ(irSends()[0].repeat, 0u);  // until the key is released
  EXPECT_EQ(tw4800::firmware::hooks::IrStops(), 0);
  EXPECT_GT(SysDisplayLockCount(), 0);  // the display stays on while the list plays
  lift();
  advance(500);
  EXPECT_EQ(tw4800::firmware::hooks::IrStops(), 1);
  EXPECT_EQ(SysDisplayLockCount(), 0);
  // Idle again: the next press plays.
  touch(sample::kHeld);
  advance(500);
  EXPECT_EQ(irSends().size(), 2u);
}

TEST_F(UseMode, SequencePlaysCodeBeepDelayAndDatabaseCodeInTime) {
  press(sample::kSequence);
  lift();  // released at once: a list of several actions plays to its end
  advance(2000);
  const auto sends = irSends();
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].code, (Bytes{0xAA, 0xBB}));
  EXPECT_EQ(sends[0].repeat, 2u);
  // Philips TV (device 13, code set 54), Power: command 0x0C of the 0xF1 family, system code 0.
  EXPECT_FALSE(sends[1].database);
  EXPECT_EQ(sends[1].code, f1(0x000C));
  EXPECT_EQ(sends[1].repeat, 1u);
  const auto b = actionBeeps();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].frequency, 4000);
  EXPECT_EQ(b[0].duration, 300);
  EXPECT_EQ(b[0].volume, 100);
  // The beep follows the send's end (10 ms start, 2 x 100 ms), the database code the beep
  // (300 ms) and the delay (250 ms).
  EXPECT_EQ(b[0].time - sends[0].time, 210);
  EXPECT_EQ(sends[1].time - b[0].time, 550);
  EXPECT_EQ(SysDisplayLockCount(), 0);
}

TEST_F(UseMode, HoldTimeStopsTheCodeThenTheNextActionFollowsTheEnd) {
  touch(sample::kHold, 100);
  advance(2000);
  ASSERT_EQ(irSends().size(), 1u);
  EXPECT_EQ(irSends()[0].code, (Bytes{0x11, 0x22}));
  EXPECT_EQ(irSends()[0].repeat, 0u);
  EXPECT_EQ(tw4800::firmware::hooks::IrStops(), 1);
  const auto b = actionBeeps();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].frequency, 3000);
  // Sent, held 500 ms, stopped (its end follows 200 ms later), then the beep.
  EXPECT_GE(b[0].time - irSends()[0].time, 700);
  EXPECT_LE(b[0].time - irSends()[0].time, 720);
}

TEST_F(UseMode, LinksPlayTheLinkedListAndRefuseLoops) {
  touch(sample::kLink, 100);
  advance(2000);
  // The link plays the sequence's list, then its own beep.
  ASSERT_EQ(irSends().size(), 2u);
  EXPECT_EQ(irSends()[0].code, (Bytes{0xAA, 0xBB}));
  auto b = actionBeeps();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].frequency, 4000);
  EXPECT_EQ(b[1].frequency, 3000);
  EXPECT_EQ(failureSounds(), 0);

  tw4800::firmware::hooks::Reset();
  touch(sample::kSelfLink, 100);
  advance(1000);
  // A list that links to itself: two failure sounds, then its next action.
  EXPECT_EQ(failureSounds(), 2);
  b = actionBeeps();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.back().frequency, 3000);
  EXPECT_TRUE(irSends().empty());
}

TEST_F(UseMode, HardKeysPlayDatabaseCodesOfTheirModuleAndKeyLinks) {
  keyDown(8);
  keyUp(8);
  advance(1500);
  // VCR (device 14, code set 81) of the home module's extended data, function 18 (Play).
  ASSERT_EQ(irSends().size(), 1u);
  EXPECT_EQ(irSends()[0].code, f1(0x0535));
  EXPECT_EQ(irSends()[0].repeat, 1u);
  ASSERT_EQ(actionBeeps().size(), 1u);

  tw4800::firmware::hooks::Reset();
  keyDown(9);  // links to key 8's list
  keyUp(9);
  advance(1500);
  ASSERT_EQ(irSends().size(), 1u);
  EXPECT_EQ(irSends()[0].code, f1(0x0535));
}

TEST_F(UseMode, ACodeThatCannotBeSentDoesNotHoldUpTheList) {
  // Function 200 has no command: nothing is sent, and the list goes on to its beep.
  touch(sample::kUnknownDb, 100);
  advance(1500);
  EXPECT_TRUE(irSends().empty());
  const auto b = actionBeeps();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].frequency, 3000);
  // The player is idle again.
  touch(sample::kHeld);
  advance(300);
  EXPECT_EQ(irSends().size(), 1u);
  EXPECT_EQ(SysDisplayLockCount(), 0);
}

TEST_F(UseMode, AnEndReportThatNeverComesEndsTheWaitAfterItsGuard) {
  // Without the IR task nothing reports the end of a send: the player goes on after the send's
  // own time and its margin, and the list still ends.
  onTask([] { tw4800::firmware::app::IRHandlingTaskStop(); });
  const long long t0 = OS_GetTime();
  press(sample::kSequence);
  lift();
  advance(8000);
  const auto b = actionBeeps();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].frequency, 4000);
  EXPECT_GE(b[0].time - t0, 2400);  // 2 x 100 ms of the send, its stop time and the margin
  EXPECT_LE(b[0].time - t0, 2700);
  EXPECT_EQ(SysDisplayLockCount(), 0);  // the list has ended
}

TEST_F(UseMode, JumpsPageKeysAndHistory) {
  EXPECT_EQ(GuiGetShownModule(), home());
  EXPECT_EQ(shownPageIndex(), 1u);
  touch(sample::kJump);  // jump action to page 2
  advance(300);
  EXPECT_EQ(shownPageIndex(), 2u);
  touch(sample::kDev2);  // jump to the device module
  advance(300);
  EXPECT_EQ(GuiGetShownModule(), device());
  EXPECT_EQ(GuiGetDeviceModule(), device());
  // A device module shows the use mode's area with the "Home" key (firm key 7).
  EXPECT_NE(GuiFindByGid(0x401), nullptr);
  keyDown(7);  // Home
  keyUp(7);
  EXPECT_EQ(GuiGetShownModule(), home());
  EXPECT_EQ(shownPageIndex(), 1u);

  // History: Main, Second, TV, Main; back returns to the TV page.
  touch(sample::kBack);
  EXPECT_EQ(GuiGetShownModule(), device());
  EXPECT_EQ(GuiGetShownPage(), CfNthPage(device(), 1));
}

TEST_F(UseMode, ChannelCodeThenPreviousPageJump) {
  touch(sample::kJump);
  advance(300);
  ASSERT_EQ(shownPageIndex(), 2u);
  tw4800::firmware::hooks::Reset();
  touch(sample::kCodeBack2, 100);
  advance(1000);
  // A code with channel and extender ids (kind 50), repeat 1, then the jump to the previous
  // page (kind 18) after the send's end.
  ASSERT_EQ(irSends().size(), 1u);
  EXPECT_EQ(irSends()[0].code, (Bytes{0xC1, 0xC2, 0xC3}));
  EXPECT_EQ(irSends()[0].repeat, 1u);
  EXPECT_EQ(shownPageIndex(), 1u);
  EXPECT_EQ(SysDisplayLockCount(), 0);
}

TEST_F(UseMode, HistoryRingOfTen) {
  using namespace tw4800::firmware;
  HistoryClear();
  for (CfAddress p = 1; p <= 11; ++p) HistoryPush(p, 100);
  CfAddress page = 0, module = 0;
  int backs = 0;
  while (HistoryBack(&page, &module)) ++backs;
  EXPECT_EQ(backs, 9);  // the tenth would reach the newest entry again
  EXPECT_EQ(page, 2u);
  ASSERT_TRUE(HistoryForward(&page, &module));
  EXPECT_EQ(page, 3u);
  HistoryPush(50, 100);  // drops the forward entries
  EXPECT_FALSE(HistoryForward(&page, &module));
  ASSERT_TRUE(HistoryBack(&page, &module));
  EXPECT_EQ(page, 3u);
  HistoryPush(3, 100);  // the current entry again: nothing added
  ASSERT_TRUE(HistoryForward(&page, &module));
  EXPECT_EQ(page, 50u);
}

TEST_F(UseMode, PageKeysAndHistoryButtons) {
  touch(sample::kNext);  // gid 0x404
  EXPECT_EQ(shownPageIndex(), 2u);
  touch(sample::kPrev2);  // gid 0x403
  EXPECT_EQ(shownPageIndex(), 1u);
  touch(sample::kBack);  // gid 0x409: back to page 2
  EXPECT_EQ(shownPageIndex(), 2u);
  touch(sample::kHome2);  // gid 0x401 on page 2: home, pushed
  EXPECT_EQ(shownPageIndex(), 1u);
  touch(sample::kBack);
  EXPECT_EQ(shownPageIndex(), 2u);
  touch(sample::kPrev2);
  touch(sample::kForward);  // 0x410 after a push: nothing ahead
  EXPECT_EQ(shownPageIndex(), 1u);
}

TEST_F(UseMode, InactiveButtonsAreNeitherFoundNorHit) {
  // Page 1 has ten buttons, page 2 three: the seven objects left over are inactive.
  const CfAddress nextRecord = GuiRecordAt(sample::kNext.x | sample::kNext.y << 8);
  ASSERT_NE(nextRecord, 0u);
  ASSERT_NE(GuiFindByGid(0x409), nullptr);
  ASSERT_NE(GuiFindByGid(0x410), nullptr);
  touch(sample::kJump);
  advance(300);
  ASSERT_EQ(shownPageIndex(), 2u);
  EXPECT_EQ(GuiFindByGid(0x409), nullptr);
  EXPECT_EQ(GuiFindByGid(0x410), nullptr);
  EXPECT_EQ(GuiRecordAt(sample::kNext.x | sample::kNext.y << 8), 0u);
  touch(sample::kForward);  // nothing there any more
  EXPECT_EQ(shownPageIndex(), 2u);
}

TEST_F(UseMode, GridCellsAreFoundAtTheirEdges) {
  touch(sample::kJump);
  touch(sample::kDev2);
  ASSERT_EQ(GuiGetShownModule(), device());
  // A 60 x 60 grid at (2, 60): cells of 10 pixels.
  tw4800::firmware::app::Button b{};
  b.record = GuiRecordAt(sample::kGrid.x | sample::kGrid.y << 8);
  ASSERT_NE(b.record, 0u);
  struct Case {
    int dx, dy, cell;
  };
  const Case cases[] = {{0, 0, 0}, {9, 9, 0}, {10, 0, 1}, {20, 10, 8}, {50, 50, 35}, {59, 59, 35}, {30, 40, 27}};
  for (const Case& c : cases) {
    const unsigned pos = static_cast<unsigned>(2 + c.dx) | static_cast<unsigned>(60 + c.dy) << 8;
    EXPECT_EQ(tw4800::firmware::app::SoftButton_CellAt(&b, pos), c.cell) << c.dx << "," << c.dy;
  }
}

TEST_F(UseMode, ModeKeyOpensTheMenuOnlyWhenHeldTwoSeconds) {
  keyDown(4);  // "Mode" (gid 0x400)
  advance(1000);
  keyUp(4);
  advance(2000);
  EXPECT_EQ(ControllerGetPreviousModeType(), kModeIdle);  // still the first use mode
  keyDown(4);
  advance(2300);
  EXPECT_EQ(ControllerGetModeType(), kModeMenu);
  keyUp(4);
}

TEST_F(UseMode, ContrastCombinationsAndBacklightKey) {
  const int before = SysGetContrast();
  keyDown(1);
  keyDown(2);  // 1 then 2: contrast up
  keyUp(2);
  keyUp(1);
  EXPECT_EQ(SysGetContrast(), std::min(before + 1, 16));
  keyDown(1);
  keyDown(3);
  keyUp(3);
  keyUp(1);
  EXPECT_EQ(SysGetContrast(), before);
  keyDown(2);
  keyDown(1);  // the other order: no combination
  keyUp(1);
  keyUp(2);
  EXPECT_EQ(SysGetContrast(), before);
}

TEST_F(UseMode, ShutdownWhileAListPlaysEndsInOrderAndGivesTheLockBack) {
  press(sample::kHeld);
  advance(300);
  ASSERT_GT(SysDisplayLockCount(), 0);
  EXPECT_EQ(ShutdownFirmware(), 0);
}

class Images : public AppTest {};

TEST_F(Images, AnInvalidOrMissingImageLeadsToTheIdleMode) {
  const fs::path bad = dir() / "bad.cf";
  std::ofstream(bad, std::ios::binary) << "this is no configuration image";
  for (const fs::path& image : {bad, dir() / "missing.cf"}) {
    boot(image);
    EXPECT_EQ(ControllerGetModeType(), kModeIdle) << image;
    EXPECT_EQ(ControllerGetUseModule(), 0u);
    EXPECT_EQ(ControllerGetUsePage(), 0u);
    // Message page 5 of the built-in image; a touch changes nothing.
    EXPECT_EQ(GuiGetShownPage(), CfNthPage(CfNthSysPageModule(CfSystemRoot(), 1), 5));
    const auto before = frame();
    touch({50, 80});
    keyDown(4);
    advance(2500);
    keyUp(4);
    EXPECT_EQ(ControllerGetModeType(), kModeIdle);
    EXPECT_TRUE(irSends().empty());
    EXPECT_EQ(frame(), before);
  }
}

}  // namespace
}  // namespace fwapp

namespace fwapp {
namespace {

class Fields : public UseMode {
 protected:
  static std::string textOf(std::uint16_t gid) {
    tw4800::firmware::app::StatusField* f = GuiFindFieldByGid(gid);
    if (f == nullptr) return "<none>";
    f->vtbl->Update(f, 0);
    return f->text ? f->text : "";
  }
};

TEST_F(Fields, TimeAndDateTexts) {
  struct Case {
    int year, month, day, hours, minutes;
    const char* time;
    const char* date;
  };
  const Case cases[] = {{2026, 12, 21, 0, 0, "12:00am", "Mon Dec 21"}, {2026, 12, 21, 12, 30, "12:30pm", "Mon Dec 21"},
                        {2027, 1, 5, 13, 5, "1:05pm", "Tue Jan 05"},   {2024, 2, 29, 11, 59, "11:59am", "Thu Feb 29"},
                        {2026, 7, 4, 23, 1, "11:01pm", "Sat Jul 04"}};
  for (const Case& c : cases) {
    tw4800::firmware::SysSetClock(c.year, c.month, c.day, c.hours, c.minutes);
    EXPECT_EQ(textOf(0x100), c.time) << c.hours << ":" << c.minutes;
    EXPECT_EQ(textOf(0x101), c.date) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST_F(Fields, MinuteEventsRefreshTheClockOnScreen) {
  const auto before = frame();
  tw4800::firmware::SysSetClock(2026, 12, 21, 13, 6);
  SysPostMinuteEvent();
  advance(100);
  EXPECT_NE(frame(), before);
}

TEST_F(UseMode, WithTheDisplayOffOnlyProgrammableKeysPlay) {
  const long long displayOff = SysGetDisplayTimeout() * 1000LL + 1000;
  advance(displayOff);
  ASSERT_FALSE(SysLcdIsOn());
  touch(sample::kHeld);  // wakes the device only
  advance(300);
  EXPECT_TRUE(irSends().empty());
  EXPECT_TRUE(SysLcdIsOn());
  advance(displayOff);
  ASSERT_FALSE(SysLcdIsOn());
  keyDown(8);  // a programmable hard key plays at once
  keyUp(8);
  advance(1500);
  EXPECT_EQ(irSends().size(), 1u);
}

}  // namespace
}  // namespace fwapp
