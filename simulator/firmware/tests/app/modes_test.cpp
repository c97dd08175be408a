// The modes beside the use mode on a translator-made image, in virtual time: the menu and its
// entries, settings, two-way, factory, calibration, learn, record, label and brand.
#include <array>
#include <cstring>

#include "app_fixture.h"
#include "app_internal.h"
#include "draw.h"
#include "firmware/settings.h"
#include "png_writer.h"

namespace fwapp {
namespace {

// Centres of the buttons of the built-in mode and setup pages.
constexpr sample::Place kUse{25, 33}, kMacro{75, 33}, kLearn{25, 59}, kLabel{75, 59}, kSetup{25, 136};
constexpr sample::Place kMinuteUp{88, 137}, kBeepUp{88, 136}, kLcdDown{12, 46}, kRevert{48, 140};

class Modes : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootSample();
    ASSERT_EQ(ControllerGetModeType(), kModeUse);
  }
  void openMenu() {
    keyDown(4);  // "Mode", held for two seconds
    advance(2300);
    keyUp(4);
    advance(200);
    ASSERT_EQ(ControllerGetModeType(), kModeMenu);
  }
  // From the home page through the "Pg 2" jump to the device module's page.
  static void openDevicePage() {
    touch(sample::kJump);
    advance(300);
    touch(sample::kDev2);
    advance(300);
  }
  // Into the mode that the menu's button `entry` starts.
  void openFromMenu(sample::Place entry, int mode) {
    openMenu();
    touch(entry);
    advance(300);
    ASSERT_EQ(ControllerGetModeType(), mode);
  }
  // How many beeps of this sound were given.
  static int sounds(const tw4800::firmware::Sound& s) {
    int n = 0;
    for (const auto& b : beeps()) n += b.frequency == s.frequency && b.duration == s.duration;
    return n;
  }
  static unsigned shownIndex() { return CfPageIndex(GuiGetShownModule(), GuiGetShownPage()); }
  static CfAddress device() { return CfNthDeviceModule(CfUserRoot(), 1); }
  static CfAddress sysModule(unsigned n) { return CfNthSysPageModule(CfSystemRoot(), n); }
  static void key(int k) {
    keyDown(k);
    keyUp(k);
    advance(100);
  }
  static void time(int* h, int* m) {
    int s = 0;
    SysGetTime(h, m, &s);
  }
  void picture(const char* name) {
    if (const char* folder = std::getenv("TW4800_WRITE_DOCS"))
      writeGreyPng(std::string(folder) + "/" + name, frame(), 100, 160, 2);
  }
};

TEST_F(Modes, MenuFromTheHomePageHidesMacroAndLearnAndPagesDoNothing) {
  openMenu();
  EXPECT_EQ(GuiGetShownModule(), sysModule(2));
  EXPECT_EQ(shownIndex(), 2u);  // Macro and Learn inert (gid 1)
  picture("menu-home.png");
  key(3);  // next page: nothing in the menu
  key(2);
  EXPECT_EQ(shownIndex(), 2u);
  EXPECT_EQ(ControllerGetModeType(), kModeMenu);
  touch(kLearn);
  touch(kMacro);
  EXPECT_EQ(ControllerGetModeType(), kModeMenu);
  // Use returns to the use mode on the kept page.
  touch(kUse);
  advance(200);
  EXPECT_EQ(ControllerGetModeType(), kModeUse);
  EXPECT_EQ(GuiGetShownModule(), tw4800::firmware::app::FirstHomeModule());
  EXPECT_EQ(shownIndex(), 1u);
}

TEST_F(Modes, MenuFromADeviceModuleOffersItsModes) {
  openDevicePage();
  ASSERT_NE(GuiGetShownModule(), tw4800::firmware::app::FirstHomeModule());
  const bool extended = CfGetExtendedData(GuiGetShownModule()) != 0;
  openMenu();
  EXPECT_EQ(shownIndex(), extended ? 1u : 3u);
  picture("menu-device.png");
  touch(kLabel);  // room in the append area: the label mode
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeLabel);
}

TEST_F(Modes, SetupOpensTheSettingsAndTheModeKeyReturnsToTheMenu) {
  openMenu();
  touch(kSetup);
  advance(200);
  ASSERT_EQ(ControllerGetModeType(), kModeSettings);
  EXPECT_EQ(GuiGetShownModule(), sysModule(6));
  EXPECT_EQ(shownIndex(), 1u);
  picture("settings-page-1.png");
  key(3);
  EXPECT_EQ(shownIndex(), 2u);
  picture("settings-page-2.png");
  key(3);
  EXPECT_EQ(shownIndex(), 3u);
  picture("settings-page-3.png");
  key(3);
  EXPECT_EQ(shownIndex(), 1u);
  key(4);  // the mode key: at once back to the menu
  advance(200);
  EXPECT_EQ(ControllerGetModeType(), kModeMenu);
}

TEST_F(Modes, HeldMinuteUpStepsOnceThenJumps) {
  openMenu();
  touch(kSetup);
  advance(200);
  key(3);  // the date and time page
  ASSERT_EQ(shownIndex(), 2u);
  onTask([] { tw4800::firmware::SysSetClock(2026, 12, 21, 10, 44); });
  int h = 0, m = 0;
  SimSetTouchState(kMinuteUp.x, kMinuteUp.y, 1);
  advance(150);  // the touch driver's poll (every 100 ms)
  time(&h, &m);
  EXPECT_EQ(h * 60 + m, 10 * 60 + 45);
  advance(850);  // 833 ms after the press: the first jump
  time(&h, &m);
  EXPECT_EQ(h * 60 + m, 11 * 60);
  advance(333);
  time(&h, &m);
  EXPECT_EQ(h * 60 + m, 11 * 60 + 30);
  SimSetTouchState(-1, -1, 0);
  advance(1500);  // released: no more steps
  time(&h, &m);
  EXPECT_EQ(h * 60 + m, 11 * 60 + 30);
}

TEST_F(Modes, HeldBeepVolumeChangesOnceAndTimeoutsStepWhileHeld) {
  openMenu();
  touch(kSetup);
  advance(200);
  const int level = SettingsGetBeepLevel();
  touch(kBeepUp, 2000);
  EXPECT_EQ(SettingsGetBeepLevel(), std::min(level + 1, 3)) << level;
  const int lcd = SettingsGetLcdTimeout();
  touch(kLcdDown, 200);
  EXPECT_NE(SettingsGetLcdTimeout(), lcd);
}

TEST_F(Modes, RevertAsksFirstCancelKeepsAndOkErasesTheDeviceChanges) {
  openMenu();
  touch(kSetup);
  advance(200);
  key(2);  // previous page wraps to page 3
  ASSERT_EQ(shownIndex(), 3u);
  const CfAddress page3 = GuiGetShownPage();
  touch(kRevert);
  EXPECT_EQ(GuiGetShownModule(), sysModule(1));
  EXPECT_EQ(shownIndex(), 3u);  // the confirmation page
  picture("settings-revert.png");
  key(3);  // page keys do nothing while it is shown
  EXPECT_EQ(GuiGetShownModule(), sysModule(1));
  key(6);  // Cancel
  EXPECT_EQ(GuiGetShownPage(), page3);

  // A change made on the device: a code set stored through the append area.
  const long freeBefore = CfAppendFree();
  const std::uint8_t ext[8] = {13, 0, 99, 0, 0, 0, 0, 0};
  bool stored = false;
  onTask([&] { stored = tw4800::firmware::app::AppendExtData(ext, CfGetExtendedData(device())) == 1; });
  ASSERT_TRUE(stored);
  ASSERT_EQ(CfExtendedDataWord2(device()), 99);
  ASSERT_LT(CfAppendFree(), freeBefore);
  touch(kRevert);
  key(5);  // OK: the wait page while the append area's sectors are erased, then page 3
  EXPECT_EQ(GuiGetShownModule(), sysModule(1));
  advance(5000);
  EXPECT_EQ(GuiGetShownPage(), page3);
  EXPECT_EQ(CfAppendFree(), freeBefore);  // the device's changes are gone
  EXPECT_NE(CfExtendedDataWord2(device()), 99);
  EXPECT_EQ(ControllerGetModeType(), kModeSettings);
}


TEST_F(Modes, TwoWayPagesTakeTheirChannelsValuesAndLeaveByRtnOrTheMenu) {
  ControllerRequestState(9);
  advance(300);
  ASSERT_EQ(ControllerGetModeType(), kModeTwoWay);
  EXPECT_EQ(GuiGetShownModule(), sysModule(13));
  auto report = [](const char* text, unsigned channel) {
    reportTwoWay(text, channel);
    advance(100);
  };
  report("ON", 1);
  const auto* power = GuiFindFieldByGid(0x201);
  ASSERT_NE(power, nullptr);
  EXPECT_STREQ(power->text, "ON");
  report("Dolby", 0x11);  // a channel of the other page: dropped
  picture("two-way-main.png");
  key(6);  // Multi
  EXPECT_EQ(GuiGetShownModule(), sysModule(14));
  key(6);  // Main
  EXPECT_EQ(GuiGetShownModule(), sysModule(13));
  keyDown(4);  // the mode key held two seconds: the menu
  advance(2300);
  keyUp(4);
  ASSERT_EQ(ControllerGetModeType(), kModeMenu);
  EXPECT_EQ(shownIndex(), 2u);
  touch(kUse);  // back to the two-way mode it came from
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeTwoWay);
  key(5);  // RTN: the use mode
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeUse);
}

// The production test, driven over the serial command interface as a test station does.
TEST_F(Modes, FactoryTestFollowsTheSerialCommands) {
  namespace hooks = tw4800::firmware::hooks;
  auto command = [](const char* line, long long ms = 200) {
    hooks::ClearSerialOutput();
    EXPECT_TRUE(hooks::PostSerialLine(line));
    advance(ms);
    return hooks::SerialOutput();
  };
  EXPECT_EQ(command("STDM"), "ACK\n\r");
  ASSERT_EQ(ControllerGetModeType(), kModeFactory);
  EXPECT_EQ(GuiGetShownModule(), sysModule(9));
  picture("factory.png");
  hooks::ClearSerialOutput();
  key(8);  // key reports are off
  EXPECT_EQ(hooks::SerialOutput(), "");
  EXPECT_EQ(command("SKPD ON"), "ACK\n\r");
  hooks::ClearSerialOutput();
  key(8);
  EXPECT_EQ(hooks::SerialOutput(), "KeyDown 8 \n\rKeyUp 8 \n\r");
  EXPECT_EQ(command("GPOW"), "ACK\n\rPowerValue 4 \n\r");
  EXPECT_EQ(command("CBPR"), "ACK\n\rOK\n\r");
  EXPECT_EQ(command("COLE"), "ACK\n\rCOLE Not Yet implemented\n\r");
  EXPECT_EQ(command("SCON 9"), "ACK\n\r");
  EXPECT_EQ(command("GCON"), "ACK\n\rContrastLevel 9 \n\r");
  EXPECT_EQ(command("STPN 7"), "ACK\n\r");
  const auto f = frame();
  const auto at = [&](int x, int y) { return f[static_cast<std::size_t>(y) * tw4800::gui::kWidth + x]; };
  EXPECT_NE(at(0, 0), at(10, 0));  // a checkerboard: black square, white square
  EXPECT_EQ(at(0, 0), at(10, 10));
  picture("factory-pattern-7.png");
  EXPECT_EQ(command("STPN 9"), "ACK\n\r");
  EXPECT_EQ(frame(), f);
  // The key that wakes the display after SLEE is reported as well, whichever it is: a hard
  // key, a firm key, the backlight key.
  for (int k : {8, 5, 1}) {
    EXPECT_EQ(command("SLEE", 2300), "ACK\n\r");
    EXPECT_FALSE(SysLcdIsOn());
    hooks::ClearSerialOutput();
    key(k);
    EXPECT_TRUE(SysLcdIsOn()) << k;
    const std::string n = std::to_string(k);
    EXPECT_EQ(hooks::SerialOutput(), "KeyDown " + n + " \n\rKeyUp " + n + " \n\r");
  }
  hooks::ClearSerialOutput();
  key(8);
  EXPECT_EQ(hooks::SerialOutput(), "KeyDown 8 \n\rKeyUp 8 \n\r");
  EXPECT_EQ(command("STRT", 300), "ACK\n\r");
  EXPECT_EQ(ControllerGetModeType(), kModeUse);
  EXPECT_EQ(SysDisplayLockCount(), 0);
}

// A configuration button may carry the factory function: nothing on the remote leaves the mode
// it enters (touches, keys, the mode key held), only the test station's STRT does.
TEST_F(Modes, AButtonWithTheFactoryFunctionLeadsIntoAModeOnlyTheTestStationLeaves) {
  const sample::Place test{50, 60};
  boot(translate(config(label(1, "Home") + label(2, "Test") +
                            button(1, {10, 40, 80, 40, 2, 0, 0x507}) + page(1, 1, {1}) +
                            module(1, "8004", 1, 1, {}),
                        ref("homemodule", 1))));
  ASSERT_EQ(ControllerGetModeType(), kModeUse);
  touch(test);
  advance(300);
  ASSERT_EQ(ControllerGetModeType(), kModeFactory);
  touch(test);
  for (int k : {1, 2, 3, 5, 6, 7, 8}) key(k);
  keyDown(4);
  advance(2300);
  keyUp(4);
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeFactory);
  EXPECT_TRUE(tw4800::firmware::hooks::PostSerialLine("STRT"));
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeUse);
}

// The simulated touch driver is always calibrated and never samples: the tests enter the mode
// through the controller and post the driver's two sample events themselves.
TEST_F(Modes, CalibrationTargetsAFailedCheckAndCancel) {
  auto sample = [](std::uint32_t code) {
    const tw4800::firmware::MainMail mail{code, 0, 0, 0};
    ASSERT_EQ(OS_PutMailCond(SysMainMailbox(), &mail), 0);
    advance(100);
  };
  ControllerRequestState(13);
  advance(300);
  ASSERT_EQ(ControllerGetModeType(), kModeCalibration);
  EXPECT_EQ(GuiGetShownModule(), sysModule(12));
  auto f = frame();
  const auto at = [&](int x, int y) { return f[static_cast<std::size_t>(y) * tw4800::gui::kWidth + x]; };
  EXPECT_NE(at(0, 0), at(10, 10));  // the first target's frame and its white square
  picture("calibration-first.png");
  sample(tw4800::firmware::EvCalibrationPoint1);
  f = frame();
  EXPECT_NE(at(75, 135), at(85, 145));  // the second target's top left corner at (75, 135)
  EXPECT_NE(at(74, 134), at(75, 135));
  sample(tw4800::firmware::EvCalibrationPoint2);  // no samples: the check fails
  EXPECT_EQ(shownIndex(), 4u);
  EXPECT_EQ(SysDisplayLockCount(), 1);
  advance(3100);  // a calibration exists: back to the settings on their page 3
  EXPECT_EQ(ControllerGetModeType(), kModeSettings);
  EXPECT_EQ(shownIndex(), 3u);
  EXPECT_EQ(SysDisplayLockCount(), 0);

  ControllerRequestState(13);
  advance(300);
  ASSERT_EQ(ControllerGetModeType(), kModeCalibration);
  key(5);  // Cancel with a calibration: the settings again
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeSettings);
  EXPECT_FALSE(SysTouchSampling());
}

TEST_F(Modes, AFullAppendAreaRefusesTheWritingModesWithTheMemoryMessage) {
  openDevicePage();
  onTask([] {
    for (int i = 0; i < 64 && CfAppendSpaceAvailable(); ++i) CfAllocAppend(0, 60000);
  });
  ASSERT_FALSE(CfAppendSpaceAvailable());
  openMenu();
  const CfAddress menuPage = GuiGetShownPage();
  for (sample::Place entry : {kLabel, kLearn, kMacro}) {
    touch(entry);
    EXPECT_EQ(ControllerGetModeType(), kModeMenu);
    EXPECT_EQ(GuiGetShownModule(), sysModule(1));
    EXPECT_EQ(shownIndex(), 2u);  // the memory message
    key(5);                       // its OK shows the menu again
    EXPECT_EQ(GuiGetShownPage(), menuPage);
  }
  touch(kSetup);  // the settings need no room
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeSettings);
}

class Learn : public Modes {
 protected:
  // From the device module's page through the menu into the learn mode.
  void openLearn() {
    openDevicePage();
    device_ = GuiGetShownModule();
    openFromMenu(kLearn, kModeLearn);
    ASSERT_EQ(GuiGetShownModule(), device_);
  }
  CfAddress device_ = 0;
};

TEST_F(Learn, ALearnedCodeBecomesTheButtonsListAndIsSentInUseMode) {
  openLearn();
  picture("learn-choose.png");
  tw4800::firmware::hooks::Reset();
  press(sample::kDevicePower);
  picture("learn-learning.png");
  lift();
  EXPECT_EQ(tw4800::firmware::hooks::IrLearns(), 1);
  EXPECT_EQ(SysDisplayLockCount(), 1);  // the screen stays on while learning
  touch(sample::kDevicePower);           // a second press while learning does nothing
  EXPECT_EQ(tw4800::firmware::hooks::IrLearns(), 1);
  advance(5200);  // the simulated learner answers after 5 s
  EXPECT_EQ(sounds(tw4800::firmware::SettingsSuccessValues()), 1);
  picture("learn-stored.png");
  key(4);  // "Done"
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeUse);
  EXPECT_EQ(SysDisplayLockCount(), 0);
  EXPECT_EQ(GuiGetShownModule(), device_);

  tw4800::firmware::hooks::Reset();
  press(sample::kDevicePower);
  const auto sends = irSends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_FALSE(sends[0].database);
  EXPECT_EQ(sends[0].code, (std::vector<std::uint8_t>{0x00, 0x00, 0x0F, 0x44}));
  EXPECT_EQ(sends[0].repeat, 0u);  // duration word 0: sent until release
  lift();
  advance(500);
  EXPECT_GE(tw4800::firmware::hooks::IrStops(), 1);
}

TEST_F(Learn, AnInvalidCodeFailsAndLeavesTheListAlone) {
  openLearn();
  tw4800::firmware::hooks::Reset();
  touch(sample::kDevicePower);
  // The learner reports an invalid code (queued behind its own 5 s answer, which then finds
  // the mode no longer learning).
  const tw4800::firmware::MainMail fail{tw4800::firmware::EvLearnFail, 0, 0, 0};
  ASSERT_EQ(OS_PutMailCond(SysMainMailbox(), &fail), 0);
  advance(5150);
  EXPECT_EQ(sounds(tw4800::firmware::SettingsFailureValues()), 1);
  picture("learn-failed.png");
  EXPECT_EQ(SysDisplayLockCount(), 1);
  advance(1200);  // back to choosing a button 1 s later
  EXPECT_EQ(SysDisplayLockCount(), 0);
  key(4);
  advance(300);
  ASSERT_EQ(ControllerGetModeType(), kModeUse);
  tw4800::firmware::hooks::Reset();
  touch(sample::kDevicePower);
  advance(500);
  ASSERT_FALSE(irSends().empty());
  EXPECT_TRUE(irSends()[0].code != (std::vector<std::uint8_t>{0x00, 0x00, 0x0F, 0x44}));
}

TEST_F(Learn, ALongLearnedCodeGetsItsWholeReservation) {
  openLearn();
  touch(sample::kDevicePower);
  // A learned block of 250 bytes (repeat byte and 249 code bytes): length + 10 exceeds 8 bits.
  auto* block = static_cast<std::uint8_t*>(MemAlloc(250));
  ASSERT_NE(block, nullptr);
  std::vector<std::uint8_t> code(249);
  for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<std::uint8_t>(i * 7 + 1);
  block[0] = 0x70;
  std::memcpy(block + 1, code.data(), code.size());
  const tw4800::firmware::MainMail mail{tw4800::firmware::EvLearnCode, reinterpret_cast<std::uintptr_t>(block), 250, 0};
  ASSERT_EQ(OS_PutMailCond(SysMainMailbox(), &mail), 0);
  advance(5200);  // taken once the learner's own 5 s are over
  key(4);         // "Done"
  advance(300);
  ASSERT_EQ(ControllerGetModeType(), kModeUse);
  tw4800::firmware::hooks::Reset();
  press(sample::kDevicePower);
  ASSERT_EQ(irSends().size(), 1u);
  EXPECT_EQ(irSends()[0].code, code);
  lift();
}

// The learn mode and the serial interface both wait for the same learned code: each frees only
// its own copy, so the heap holds as many free blocks afterwards as before.
TEST_F(Learn, ACodeLearnedForBothReceiversIsFreedOnceByEach) {
  openLearn();
  key(4);  // "Done": the use mode on the device page
  advance(300);
  const auto before = tw4800::firmware::MemStats();
  ASSERT_NO_FATAL_FAILURE(openFromMenu(kLearn, kModeLearn));
  tw4800::firmware::hooks::ClearSerialOutput();
  touch(sample::kDevicePower);
  ASSERT_TRUE(tw4800::firmware::hooks::PostSerialLine("LEAR"));
  advance(10500);  // the two learns, one after the other
  EXPECT_NE(tw4800::firmware::hooks::SerialOutput().find("SUCCESS 4\n\r"), std::string::npos);
  EXPECT_EQ(sounds(tw4800::firmware::SettingsSuccessValues()), 1);
  ASSERT_TRUE(tw4800::firmware::hooks::PostSerialLine("NO"));  // no ACK: the interface lets go
  advance(100);
  key(4);
  advance(300);
  ASSERT_EQ(ControllerGetModeType(), kModeUse);
  const auto after = tw4800::firmware::MemStats();
  for (int i = 0; i < tw4800::firmware::kPoolCount; ++i) EXPECT_EQ(after.poolFree[i], before.poolFree[i]) << i;
  EXPECT_EQ(after.failures, before.failures);
}

// A store that leaves the append area without room, and one that finds none, end on the memory
// message; its OK shows the learn page again, where presses are taken and "Done" leaves.
TEST_F(Learn, TheMemoryMessageAfterAStoreLeadsBackToTheLearnPage) {
  struct Case {
    const char* name;
    bool roomForTheCode;
  };
  for (const Case& c : {Case{"stored, then no room", true}, Case{"no room for the code", false}}) {
    SCOPED_TRACE(c.name);
    bootSample();
    openLearn();
    const CfAddress page = GuiGetShownPage();
    const CfAddress power = GuiRecordAt(static_cast<unsigned>(sample::kDevicePower.x) |
                                        static_cast<unsigned>(sample::kDevicePower.y) << 8);
    ASSERT_NE(power, 0u);
    const unsigned kindBefore = CfObjectKind(CfGetAction(power, 1));
    ASSERT_NE(kindBefore, 48u);
    onTask([&] {
      for (int i = 0; i < 64 && CfAppendSpaceAvailable(); ++i) CfAllocAppend(0, 60000);
      if (!c.roomForTheCode)
        for (std::size_t size : {60000u, 6000u, 600u, 60u, 8u})
          while (CfAllocAppend(0, size) != 0) {}
    });
    ASSERT_FALSE(CfAppendSpaceAvailable());
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      tw4800::firmware::hooks::Reset();
      touch(sample::kDevicePower);
      EXPECT_EQ(tw4800::firmware::hooks::IrLearns(), 1);  // the press is taken
      advance(5200);                                      // the simulated learner answers
      advance(3100);                                      // the message follows a store after 3 s
      EXPECT_EQ(sounds(tw4800::firmware::SettingsSuccessValues()), c.roomForTheCode ? 1 : 0);
      EXPECT_EQ(sounds(tw4800::firmware::SettingsFailureValues()), c.roomForTheCode ? 0 : 1);
      EXPECT_EQ(GuiGetShownModule(), sysModule(1));
      EXPECT_EQ(shownIndex(), 2u);  // the memory message
      EXPECT_EQ(CfObjectKind(CfGetAction(power, 1)), c.roomForTheCode ? 48u : kindBefore);
      key(5);  // its OK
      EXPECT_EQ(ControllerGetModeType(), kModeLearn);
      EXPECT_EQ(GuiGetShownModule(), device_);
      EXPECT_EQ(GuiGetShownPage(), page);
      EXPECT_NE(GuiFindByGid(0x700), nullptr);  // "Done" is offered again
    }
    key(4);  // "Done"
    advance(300);
    EXPECT_EQ(ControllerGetModeType(), kModeUse);
    EXPECT_EQ(SysDisplayLockCount(), 0);
    EXPECT_EQ(CfObjectKind(CfGetAction(power, 1)), c.roomForTheCode ? 48u : kindBefore);
  }
}

class Record : public Modes {
 protected:
  static constexpr sample::Place kMacroNext{75, 137};
  // Device page → menu → Macro; the device's Power button becomes the target; recording
  // starts on the home module's second page (through the "Pg 2" jump).
  void startRecording() {
    openDevicePage();
    recordFromMenu();
  }
  // From the use mode on the device page: the same target, recording on the home module's
  // second page.
  void recordFromMenu() {
    openFromMenu(kMacro, kModeRecord);
    picture("record-info.png");
    touch(kMacroNext);
    target_ = GuiRecordAt(static_cast<unsigned>(sample::kDevicePower.x) | static_cast<unsigned>(sample::kDevicePower.y) << 8);
    ASSERT_NE(target_, 0u);
    touch(sample::kDevicePower);
    touch(kMacroNext);  // Start
    ASSERT_EQ(GuiGetShownModule(), tw4800::firmware::app::FirstHomeModule());
    touch(sample::kJump);  // followed, not recorded
    ASSERT_EQ(shownIndex(), 2u);
    recorded_ = GuiRecordAt(static_cast<unsigned>(sample::kCodeBack2.x) | static_cast<unsigned>(sample::kCodeBack2.y) << 8);
    ASSERT_NE(recorded_, 0u);
  }
  static void tap(sample::Place p) {
    press(p);
    lift();
  }
  CfAddress target_ = 0, recorded_ = 0;
};

TEST_F(Record, OkReplacesTheTargetsListWithTheRecordedAliases) {
  startRecording();
  tap(sample::kCodeBack2);
  tap(sample::kCodeBack2);
  picture("record-recording.png");
  key(4);  // Stop
  picture("record-confirm.png");
  key(5);  // OK
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeMenu);
  ASSERT_EQ(CfActionCount(target_), 2u);
  for (unsigned i = 1; i <= 2; ++i) EXPECT_EQ(CfGetAliasButton(CfGetAction(target_, i)), recorded_) << i;
}

// Every change of the same list in one run replaces the latest one: a second macro with fewer
// aliases, then a learned code.
TEST_F(Record, ASecondMacroAndThenALearnedCodeReplaceTheListAgain) {
  startRecording();
  tap(sample::kCodeBack2);
  tap(sample::kCodeBack2);
  key(4);  // Stop
  key(5);  // OK
  advance(300);
  ASSERT_EQ(CfActionCount(target_), 2u);

  touch(kUse);  // the use mode on the device page
  advance(300);
  ASSERT_EQ(ControllerGetModeType(), kModeUse);
  recordFromMenu();
  tap(sample::kCodeBack2);
  key(4);
  key(5);
  advance(300);
  ASSERT_EQ(ControllerGetModeType(), kModeMenu);
  EXPECT_EQ(CfActionCount(target_), 1u);
  EXPECT_EQ(CfGetAliasButton(CfGetAction(target_, 1)), recorded_);

  touch(kUse);
  advance(300);
  openFromMenu(kLearn, kModeLearn);
  touch(sample::kDevicePower);
  advance(5200);  // the simulated learner answers after 5 s
  key(4);         // "Done"
  advance(300);
  ASSERT_EQ(ControllerGetModeType(), kModeUse);
  ASSERT_EQ(CfActionCount(target_), 1u);
  EXPECT_EQ(CfObjectKind(CfGetAction(target_, 1)), 48u) << "the learned code, not an alias";
}

TEST_F(Record, CancelAndAnEmptyStopLeaveTheListAlone) {
  startRecording();
  const unsigned count = CfActionCount(target_);
  tap(sample::kCodeBack2);
  key(4);
  key(6);  // Cancel
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeMenu);
  EXPECT_EQ(CfActionCount(target_), count);
}

TEST_F(Record, TheTwoHundredFiftiethActionEndsTheRecording) {
  startRecording();
  for (int i = 0; i < 249; ++i) tap(sample::kCodeBack2);
  EXPECT_EQ(shownIndex(), 2u);  // still recording on the home page
  tap(sample::kCodeBack2);
  EXPECT_EQ(GuiGetShownModule(), sysModule(7));  // the confirmation page
  tap(sample::kCodeBack2);                        // nothing more is recorded
  key(5);
  advance(300);
  EXPECT_EQ(CfActionCount(target_), 250u);
}

// A macro that finds no room is no success: the failure sound and the memory message, whose OK
// leads to the menu; the target keeps its list.
TEST_F(Record, OkWithoutRoomGivesTheMemoryMessage) {
  startRecording();
  const unsigned count = CfActionCount(target_);
  tap(sample::kCodeBack2);
  tap(sample::kCodeBack2);
  key(4);  // Stop
  onTask([] {
    for (std::size_t size : {60000u, 6000u, 600u, 60u, 8u})
      while (CfAllocAppend(0, size) != 0) {}
  });
  tw4800::firmware::hooks::Reset();
  key(5);  // OK
  advance(300);
  EXPECT_EQ(sounds(tw4800::firmware::SettingsFailureValues()), 1);
  EXPECT_EQ(sounds(tw4800::firmware::SettingsSuccessValues()), 0);
  EXPECT_EQ(ControllerGetModeType(), kModeRecord);
  EXPECT_EQ(GuiGetShownModule(), sysModule(1));
  EXPECT_EQ(shownIndex(), 2u);  // the memory message
  EXPECT_EQ(CfActionCount(target_), count);
  key(5);  // its OK
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeMenu);
  EXPECT_EQ(CfActionCount(target_), count);
}

class Label : public Modes {
 protected:
  static constexpr sample::Place kNextButton{75, 137};
  // The centre of keyboard cell `i` (6 x 6 cells on 100 x 100 pixels from y 50).
  static sample::Place cell(int i) { return {(i % 6) * 100 / 6 + 8, 50 + (i / 6) * 100 / 6 + 8}; }
  void openLabel() {
    openDevicePage();
    device_ = GuiGetShownModule();
    openFromMenu(kLabel, kModeLabel);
    picture("label-info.png");
    touch(sample::kDevicePower);  // touches on the information page press nothing
    touch(kNextButton);
    ASSERT_EQ(GuiGetShownModule(), device_);
    power_ = GuiRecordAt(static_cast<unsigned>(sample::kDevicePower.x) | static_cast<unsigned>(sample::kDevicePower.y) << 8);
    ASSERT_NE(power_, 0u);
  }
  // The same on an image whose device page also holds firm key 5 "Vol".
  void openLabelWithFirmKey() {
    boot(translate(sampleConfig(true)));
    ASSERT_EQ(ControllerGetModeType(), kModeUse);
    openLabel();
    firm_ = CfFindKey(device_, 5);
    ASSERT_NE(firm_, 0u);
    ASSERT_EQ(labelOf(firm_), "Vol");
  }
  static std::string labelOf(CfAddress record) {
    char text[256] = {};
    tw4800::firmware::app::LabelText(CfGetLabel(record), text);
    return text;
  }
  static int failures() { return sounds(tw4800::firmware::SettingsFailureValues()); }
  CfAddress device_ = 0, power_ = 0, firm_ = 0;
};

TEST_F(Label, ANewLabelIsTypedStoredAndShown) {
  openLabel();
  touch(sample::kDevicePower);
  EXPECT_EQ(GuiGetShownModule(), sysModule(5));  // the keyboard
  picture("label-edit.png");
  tw4800::firmware::hooks::Reset();
  for (int i = 0; i < 5; ++i) key(7);  // Del: "Power" is gone
  EXPECT_EQ(failures(), 0);
  key(7);  // Del on an empty text
  EXPECT_EQ(failures(), 1);
  touch(cell(19));  // t
  touch(cell(21));  // v
  key(4);           // Space
  key(3);           // the capitals
  touch(cell(0));   // A
  picture("label-keyboard-2.png");
  key(5);  // OK: stored, choose the next button
  EXPECT_EQ(labelOf(power_), "tv A");
  EXPECT_EQ(GuiGetShownModule(), device_);
  picture("label-choose.png");
  key(4);  // Done
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeUse);
  EXPECT_EQ(labelOf(power_), "tv A");
}

// Each rename starts from the label stored last and replaces it.
TEST_F(Label, RenamingTheSameButtonAgainReplacesTheLatestLabel) {
  struct Step {
    int deletes;
    int cell;  // -1: none
    const char* expected;
  };
  const Step steps[] = {{0, 0, "Powera"}, {2, -1, "Powe"}, {1, -1, "Pow"}};
  openLabel();
  for (const Step& s : steps) {
    touch(sample::kDevicePower);
    ASSERT_EQ(GuiGetShownModule(), sysModule(5));
    for (int i = 0; i < s.deletes; ++i) key(7);  // Del
    if (s.cell >= 0) touch(cell(s.cell));
    key(5);  // OK
    EXPECT_EQ(labelOf(power_), s.expected);
  }
  key(4);  // Done
  advance(300);
  ASSERT_EQ(ControllerGetModeType(), kModeUse);
  EXPECT_EQ(labelOf(power_), "Pow");
}

// A firm key's label may be as wide as its rectangle in the bottom strip, minus 2 pixels.
TEST_F(Label, AFirmKeyChosenByItsKeyTakesCharactersUpToItsStripWidth) {
  openLabelWithFirmKey();
  key(5);  // the firm key "Vol"
  ASSERT_EQ(GuiGetShownModule(), sysModule(5));
  tw4800::firmware::hooks::Reset();
  key(4);  // Space
  EXPECT_EQ(failures(), 0);
  for (int i = 0; i < 12; ++i) key(4);
  EXPECT_GE(failures(), 1) << "the strip is full";
  key(5);  // OK
  const std::string stored = labelOf(firm_);
  EXPECT_EQ(stored.substr(0, 4), "Vol ");
  EXPECT_LT(stored.size(), 16u);
}

// The touch on Next that starts the choosing is released to the touch hook: the page must not
// keep it as pressed, or the first keyboard touch after choosing by key is lost.
TEST_F(Label, TheFirstKeyboardTouchAfterChoosingAFirmKeyTypes) {
  openLabelWithFirmKey();
  key(5);
  ASSERT_EQ(GuiGetShownModule(), sysModule(5));
  for (int i = 0; i < 3; ++i) key(7);  // Del: the text is empty
  touch(cell(0));                      // a
  key(5);                              // OK
  EXPECT_EQ(labelOf(firm_), "a");
}

// The use mode goes on on the page that the label mode ended on, not the one it started on.
TEST_F(Label, TheUseModeShowsThePageTheLabelModeBrowsedTo) {
  openFromMenu(kLabel, kModeLabel);  // from page 1 of the home module
  touch(kNextButton);
  const CfAddress home = tw4800::firmware::app::FirstHomeModule();
  ASSERT_EQ(GuiGetShownModule(), home);
  ASSERT_EQ(shownIndex(), 1u);
  key(3);  // the next page
  ASSERT_EQ(shownIndex(), 2u);
  key(4);  // Done
  advance(300);
  ASSERT_EQ(ControllerGetModeType(), kModeUse);
  EXPECT_EQ(GuiGetShownModule(), home);
  EXPECT_EQ(shownIndex(), 2u);
  EXPECT_EQ(ControllerGetUsePage(), CfNthPage(home, 2));
}

TEST_F(Label, CancelKeepsTheLabelAndTooWideTextsAreRefused) {
  openLabel();
  touch(sample::kDevicePower);
  tw4800::firmware::hooks::Reset();
  key(3);
  for (int i = 0; i < 30; ++i) touch(cell(22));  // W until the button is full
  EXPECT_GE(failures(), 1);
  key(6);  // Cancel: nothing stored
  EXPECT_EQ(labelOf(power_), "Power");
  EXPECT_EQ(GuiGetShownModule(), device_);
  touch({50, 145});  // an empty spot does nothing
  EXPECT_EQ(GuiGetShownModule(), device_);
}

class Brand : public Modes {
 protected:
  static sample::Place digit(int d) {
    if (d == 0) return {17, 136};
    return {17 + ((d - 1) % 3) * 33, 58 + ((d - 1) / 3) * 26};
  }
  // No button of the built-in menu leads here: the tests ask the controller directly.
  void openBrand() {
    openDevicePage();
    device_ = GuiGetShownModule();
    ControllerRequestState(8);
    advance(300);
    ASSERT_EQ(ControllerGetModeType(), kModeBrand);
  }
  static std::string field(std::uint16_t gid) {
    const auto* f = GuiFindFieldByGid(gid);
    return f && f->text ? f->text : "";
  }
  CfAddress device_ = 0;
};

TEST_F(Brand, TheKeypadShowsTheCodeAndStoresAKnownOne) {
  openBrand();
  EXPECT_EQ(field(0xA10), "TV");
  picture("brand-info.png");
  touch({75, 137});  // Next
  EXPECT_EQ(field(0xA0B), "0087");  // the module's code set 60, + 27
  for (int d : {1, 2, 3, 4, 5}) touch(digit(d));
  EXPECT_EQ(field(0xA0B), "5...");  // a fifth digit starts a new code
  picture("brand-keypad.png");
  key(5);  // OK with one digit: nothing
  EXPECT_EQ(ControllerGetModeType(), kModeBrand);
  touch({75, 136});  // Del
  EXPECT_EQ(field(0xA0B), "....");
  for (int d : {9, 9, 9, 9}) touch(digit(d));
  key(5);  // not a TV code set: the message, its OK back to the keypad
  EXPECT_EQ(GuiGetShownModule(), sysModule(1));
  key(5);
  EXPECT_EQ(field(0xA0B), "0087");
  key(5);  // the module's own set 60 is not in the built-in database either
  EXPECT_EQ(GuiGetShownModule(), sysModule(1));
  key(5);
  for (int d : {0, 0, 8, 1}) touch(digit(d));  // TV code set 54
  const long before = CfAppendFree();
  key(5);  // known: stored, back to the menu
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeMenu);
  EXPECT_LT(CfAppendFree(), before);
  EXPECT_EQ(CfExtendedDataWord2(device_), 54);
}

// A code that cannot be stored is no success: the failure sound and the memory message, whose
// OK leads to the menu.
TEST_F(Brand, AKnownCodeThatFindsNoRoomGivesTheMemoryMessage) {
  openBrand();
  touch({75, 137});                            // Next
  for (int d : {0, 0, 8, 1}) touch(digit(d));  // TV code set 54
  onTask([] {
    for (std::size_t size : {60000u, 6000u, 600u, 60u, 8u})
      while (CfAllocAppend(0, size) != 0) {}
  });
  tw4800::firmware::hooks::Reset();
  key(5);  // OK
  EXPECT_EQ(sounds(tw4800::firmware::SettingsFailureValues()), 1);
  EXPECT_EQ(sounds(tw4800::firmware::SettingsSuccessValues()), 0);
  EXPECT_EQ(ControllerGetModeType(), kModeBrand);
  EXPECT_EQ(GuiGetShownModule(), sysModule(1));
  EXPECT_EQ(shownIndex(), 2u);  // the memory message
  EXPECT_EQ(CfExtendedDataWord2(device_), 60);
  key(5);  // its OK
  advance(300);
  EXPECT_EQ(ControllerGetModeType(), kModeMenu);
}

}  // namespace
}  // namespace fwapp
