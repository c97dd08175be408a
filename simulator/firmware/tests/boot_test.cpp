/*
 * Boots the simulated firmware and checks what it shows from outside: serial text, mailboxes,
 * recorded APP events, LCD state, beeps and shutdown codes. Apart from one test on the real clock,
 * time is virtual and moves only when a test advances the kernel, so checks can sit one
 * millisecond either side of a deadline. The fixture has the firmware booting before a test body
 * starts; untilRunning carries it on to a working APP task, and tests of the boot phase leave that
 * call out. Input goes from a poll or postMain through the main mailbox to the Dispatcher, which
 * hands it to the APP, action, IR or SCI side. Controller stubs, the clock mode and static task
 * objects outlive a single test, so tests that change them put them back.
 */
#include "firmware_fixture.h"

#include "firmware/events.h"
#include "firmware/input.h"
#include "firmware/settings.h"
#include "tw4800/gui.h"
#include "tw4800/ui.h"

#include <chrono>
#include <thread>

using namespace tw4800;
using namespace tw4800::firmware;
using fwtest::FirmwareTest;

TEST_F(FirmwareTest, BootPrintsItsLinesInOrder) {
  const std::string expect =
      "\n\r************************\n\rOxa Tavelo is booting...\n\r************************\n\r"
      "[EmbOS]\n\rEmbOS v3.06\n\r[Oxa Tavelo software]\n\rApp. 1.1.3\n\rTW4800A_V1.1.3\n\r"
      "SW Compiled on Jan 17 2002 at 15:03:27\n\r[Boot loader software]\n\rBoot NA\n\r[Flash]\n\r[Hardware]\n\r"
      "[EmWin]\n\rEmWin v1.6\n\r[System layer]\n\rUnused pins set\n\rHeap Initialised\n\rLCD initialised\n\r"
      "Power Management initialised\n\rReal Time Clock initialised\n\rTouchscreen initialised\n\r"
      "Piezo initialised\n\rKeypad initialised\n\rGeneral Purpose driver initialised\n\rSerial PC initialised\n\r"
      "Ir Txd initialised\n\rFlash driver initialised\n\rBattery driver initialised\n\r"
      "Two Way IR driver initialised\n\r[EmbOS started]\n\r\n\r[Application Layer]\n\r\n\r";
  // The whole transcript is compared at once, so an extra, missing or reordered line fails. No
  // time has been advanced yet: all of this is printed before the APP task's first wait ends.
  EXPECT_EQ(hooks::SerialOutput(), expect);
}

TEST_F(FirmwareTest, AppTaskShowsTheSplashBeepsTwiceAndStartsTheController) {
  // The APP task waits 1000 ms before it touches the LCD. Stopping at 999 and then adding 1 pins
  // that moment exactly.
  kernel::Advance(999);
  EXPECT_FALSE(gui::LcdIsOn());
  kernel::Advance(1);
  EXPECT_TRUE(gui::LcdIsOn());
  EXPECT_EQ(gui::PixelAt(4, 4), 1);  // the splash's frame
  const auto beeps = hooks::Beeps();
  ASSERT_EQ(beeps.size(), 1u);
  // This carries the clock to 2600 ms, past the second beep at 1100 and past the start of the
  // controller, which clears the splash.
  kernel::Advance(1600);
  const auto all = hooks::Beeps();
  ASSERT_EQ(all.size(), 2u);
  for (const auto& b : all) {
    EXPECT_EQ(b.frequency, 4000);
    EXPECT_EQ(b.duration, 50);
    EXPECT_EQ(b.volume, 127);
  }
  EXPECT_EQ(all[0].time, 1000);
  EXPECT_EQ(all[1].time, 1100);
  EXPECT_EQ(gui::PixelAt(4, 4), 3);  // cleared when the controller starts
  EXPECT_EQ(CfFailedFlag(), 0);
  EXPECT_EQ(SysAppRunning(), 1);
  EXPECT_EQ(SettingsGetLcdTimeout(), 120);
  EXPECT_EQ(SettingsGetBacklightTimeout(), 10);
  EXPECT_EQ(SettingsGetBeepLevel(), 2);
}

TEST_F(FirmwareTest, MissingOrForeignImageBootsWithTheFailedFlag) {
  auto foreign = fwtest::smallImage(30, 10);
  foreign[2] = 0x21;  // another edition
  auto old = fwtest::smallImage(30, 10);
  old[0] = 6;  // version 1.06
  struct {
    const char* what;
    std::vector<unsigned char> image;
    bool file;
  } cases[] = {{"missing", {}, false}, {"foreign edition", foreign, true}, {"old version", old, true},
               {"truncated", {7, 1, 3}, true}};
  // Each round boots afresh, so no state is carried from one bad image to the next. With the file
  // flag false there is no image file at all, and the bytes are ignored.
  for (const auto& c : cases) {
    boot(c.image, c.file);
    untilRunning();
    EXPECT_EQ(CfFailedFlag(), 1) << c.what;
    EXPECT_EQ(hooks::Beeps().size(), 2u) << c.what;
    // A good image gives 10 here; 4 shows that the settings did not come from the rejected image.
    // The firmware still beeps twice and runs.
    EXPECT_EQ(SettingsGetBacklightTimeout(), 4) << c.what;
    EXPECT_EQ(SysAppRunning(), 1) << c.what;
  }
}

// Top nibble 8 goes to the APP side, 9 to the action mailbox, A to IR and B to SCI; 1, 7, C, D and
// E go nowhere. F is the stop nibble and has its own test, since it would end the Dispatcher in
// the middle of this table.
TEST_F(FirmwareTest, DispatcherRoutesByTheTopNibble) {
  untilRunning();
  const auto before = MemStats();
  struct {
    std::uint32_t code;
    OS_MAILBOX* mailbox;  // nullptr: dropped (APP events are recorded instead)
    bool withBlock;
  } cases[] = {{0x8104, nullptr, false},         {0x9A01, ActionMailbox(), false}, {0xA105, IrMailbox(), false},
               {0xBA01, SciMailbox(), false},    {0x1234, nullptr, true},          {0x7FFF, nullptr, true},
               {0xC001, nullptr, true},          {0xD0FF, nullptr, true},          {0xE123, nullptr, true}};
  for (const auto& c : cases) {
    ClearAppEvents();
    // Only the dropped codes carry a block: with no receiver to take it over, the Dispatcher
    // itself has to free it.
    void* block = c.withBlock ? MemAlloc(40) : nullptr;
    postMain(c.code, reinterpret_cast<std::uintptr_t>(block), 11, 22);
    kernel::RunUntilIdle();
    if (c.mailbox) {
      ASSERT_EQ(OS_GetMessageCnt(c.mailbox), 1) << std::hex << c.code;
      Message m{};
      // Taking the mail out also empties the mailbox, so a later case would again count from zero.
      OS_GetMailCond(c.mailbox, &m);
      EXPECT_EQ(m.code, c.code);
      EXPECT_EQ(m.param1, 11u);
      EXPECT_EQ(m.param2, 22u);
    } else if ((c.code >> 12) == 8) {
      const auto ev = appEvents();
      ASSERT_EQ(ev.size(), 1u);
      EXPECT_EQ(ev[0].code, c.code);
    } else {
      EXPECT_TRUE(appEvents().empty());
    }
  }
  const auto after = MemStats();
  // The free counts are compared pool by pool; a single 40-byte block left allocated would leave
  // one pool a block short.
  for (int i = 0; i < kPoolCount; ++i) EXPECT_EQ(after.poolFree[i], before.poolFree[i]) << "data blocks freed";
}

TEST_F(FirmwareTest, TouchAndKeyDownAreDroppedWhileTheAppMailboxHoldsTwo) {
  // A controller that never reads lets the APP mailbox fill.
  static const AppControllerOps stuck = {
      [](void** out, int) {
        *out = reinterpret_cast<void*>(1);
        return 0;
      },
      [](void*, int, OS_MAILBOX*, OS_MAILBOX*, OS_MAILBOX*, OS_MAILBOX*) {
        // The APP task sleeps far longer than the test lasts, so nothing is read from the APP
        // mailbox until the test drains it below.
        OS_Delay(1000000000);
        return 0;
      },
      [](void*) {}, [](void** c) {
        *c = nullptr;
        return 0;
      }};
  SetAppController(&stuck);
  boot(fwtest::smallImage(30, 10));
  SetAppController(&stuck);
  untilRunning();
  // These two mails bring the mailbox to the limit of two. From then on presses are refused, while
  // releases still pass, so a key or touch already reported as down can still be reported as up.
  postMain(EvKeyUp, 0, 3);
  postMain(EvClockMinute);
  postMain(EvScreenTouch, 0, 5, 6);  // dropped
  postMain(EvKeyDown, 0, 4);         // dropped
  postMain(EvScreenRelease);
  postMain(EvKeyUp, 0, 4);
  kernel::RunUntilIdle();
  std::vector<std::uint32_t> codes;
  // The loop ends at the first non-zero return, which means the mailbox is empty; the order of the
  // codes is the order of arrival.
  for (Message m{}; OS_GetMailCond(AppMailbox(), &m) == 0;) codes.push_back(m.code);
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{EvKeyUp, EvClockMinute, EvScreenRelease, EvKeyUp}));
  // The stub is removed again so that it does not stay installed for later tests.
  SetAppController(nullptr);
}

TEST_F(FirmwareTest, AnyStopNibbleEndsTheDispatcher) {
  untilRunning();
  // The low twelve bits are arbitrary on purpose: the nibble F alone has to stop the Dispatcher.
  postMain(0xF123);
  postMain(EvClockMinute);
  kernel::RunUntilIdle();
  EXPECT_TRUE(appEvents().empty());
  // The minute mail is still waiting, which proves that nobody reads the main mailbox any more.
  EXPECT_EQ(OS_GetMessageCnt(SysMainMailbox()), 1);
}

TEST_F(FirmwareTest, KeyPressAndTouchReachTheAppTask) {
  untilRunning();
  // The steps build on each other: keys and touch stay as the previous step left them, so their
  // order matters.
  struct Step {
    const char* what;
    void (*act)();
    std::vector<std::vector<std::uintptr_t>> events;  // code, param1, param2
  } steps[] = {
      {"two keys in one poll, in slot order",
       [] {
         // Slot 7 is set first but reported second, because one poll walks the slots upwards. The
         // event carries the key code, not the slot: slot 1 gives 2 and slot 7 gives 12.
         SimSetHardkeyState(7, 1);  // "Up"
         SimSetHardkeyState(1, 1);  // "Page Up"
       },
       {{EvKeyDown, 2, 0}, {EvKeyDown, 12, 0}}},
      {"both let go",
       [] {
         SimSetHardkeyState(1, 0);
         SimSetHardkeyState(7, 0);
       },
       {{EvKeyUp, 2, 0}, {EvKeyUp, 12, 0}}},
      {"touch", [] { SimSetTouchState(40, 60, 1); }, {{EvScreenTouch, 40, 60}}},
      {"moving while down", [] { SimSetTouchState(70, 20, 1); }, {}},
      {"Shift while down", [] { SimSetTouchState(71, 21, 5); }, {{EvScreenTouch, 71, 21}}},
      {"dragged out of the LCD", [] { SimSetTouchState(-1, -1, 0); }, {{EvScreenRelease, 0, 0}}},
      {"the fragment slot", [] { SimSetHardkeyState(17, 1); }, {{EvKeyDown, 0, 0}}},
      {"a slot beyond the table", [] { SimSetHardkeyState(30, 1); }, {}},
  };
  for (const auto& st : steps) {
    ClearAppEvents();
    st.act();
    // With a poll every 100 ms, 200 ms is sure to include one after the change, and leaves room
    // for a wrongly repeated event to show up.
    kernel::Advance(200);
    std::vector<std::vector<std::uintptr_t>> got;
    for (const auto& e : appEvents()) got.push_back({e.code, e.param1, e.param2});
    EXPECT_EQ(got, st.events) << st.what;
  }
}

TEST_F(FirmwareTest, ShortPressWithinOnePollGivesNothing) {
  untilRunning();
  // The 10 ms step moves the press off the poll's own instant. Press and release then lie 40 ms
  // apart between two polls 100 ms apart, so neither poll sees a change.
  kernel::Advance(10);
  SimSetHardkeyState(3, 1);
  SimSetTouchState(10, 10, 1);
  kernel::Advance(40);
  SimSetHardkeyState(3, 0);
  SimSetTouchState(10, 10, 0);
  kernel::Advance(500);
  EXPECT_TRUE(appEvents().empty());
}

TEST_F(FirmwareTest, DisplayCountdownSwitchesTheLcdOffAndWakeUpOn) {
  kernel::Advance(1000);  // the settings are loaded at 1000 ms
  ASSERT_TRUE(gui::LcdIsOn());
  // The timeout is 120 s: after 119999 ms the LCD must still be on, and the next millisecond
  // reaches 120000 and switches it off.
  kernel::Advance(119999);
  EXPECT_TRUE(gui::LcdIsOn());
  EXPECT_TRUE(SysLcdIsOn());
  kernel::Advance(1);
  EXPECT_FALSE(gui::LcdIsOn());
  // Waking up starts the countdown in full, so the same two steps must give the same result again.
  SettingsWakeUp(1);
  EXPECT_TRUE(gui::LcdIsOn());
  kernel::Advance(119999);
  EXPECT_TRUE(gui::LcdIsOn());
  kernel::Advance(1);
  EXPECT_FALSE(gui::LcdIsOn());
}

TEST_F(FirmwareTest, DisplayLockHoldsTheDisplayOn) {
  kernel::Advance(1000);
  SysDisplayLock();
  // 130 s is longer than the 120 s timeout, so only the lock can be keeping the display on.
  kernel::Advance(130000);
  EXPECT_TRUE(gui::LcdIsOn());
  SysDisplayUnlock();  // the countdown starts again in full
  kernel::Advance(119999);
  EXPECT_TRUE(gui::LcdIsOn());
  kernel::Advance(1);
  EXPECT_FALSE(gui::LcdIsOn());
}

TEST_F(FirmwareTest, BacklightCountdownSwitchesTheBacklightOff) {
  untilRunning();
  SysBacklightOn();
  BacklightTimerRestart();  // 10 s from the image
  kernel::Advance(9999);
  EXPECT_TRUE(SysBacklightIsOn());
  kernel::Advance(1);
  EXPECT_FALSE(SysBacklightIsOn());
}

TEST_F(FirmwareTest, KeypadPollSurvivesUnexpectedEventBits) {
  untilRunning();
  // The timer's tick and another bit arrive together: the poll must go on for good.
  OS_StopTimer(KeypadTimer());
  // With the timer stopped, polling can continue only if handling this signal starts the timer
  // again. 0x03 sets bits 0 and 1 together; a handler that compared the whole value with the poll
  // bit would miss it, and the key below would never be reported.
  OS_SignalEvent(0x03, KeypadTask());
  kernel::Advance(10);
  SimSetHardkeyState(0, 1);
  kernel::Advance(300);
  const auto ev = appEvents();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].code, EvKeyDown);
  EXPECT_EQ(ev[0].param1, 1u);
  // 0x0D is bits 0, 2 and 3, so the poll bit is bit 1, the one it lacks.
  OS_SignalEvent(0x0D, KeypadTask());  // bits without the poll bit are ignored
  SimSetHardkeyState(0, 0);
  kernel::Advance(300);
  EXPECT_EQ(appEvents().size(), 2u);
}

TEST_F(FirmwareTest, ClockRollsOverAtMidnightAndSignalsTheDay) {
  untilRunning();
  // 2024 is a leap year, so one minute after 23:59 on 29 February is 00:00 on 1 March. This checks
  // the minute, hour, day and month carries in one step.
  SysSetClock(2024, 2, 29, 23, 59);
  SysEnableDayEvents();
  SysEnableMinuteEvents();
  // The firmware's clock moves on when it sees the PC's minute change, not by counting virtual
  // time; 15 s is enough for it to notice.
  fwtest::gPcMinute = 1;
  kernel::Advance(15000);
  int h, m, s, y, mo, d, wd;
  SysGetTime(&h, &m, &s);
  SysGetDate(&y, &mo, &d, &wd);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(y, 2024);
  EXPECT_EQ(mo, 3);
  EXPECT_EQ(d, 1);
  std::vector<std::uint32_t> codes;
  for (const auto& e : appEvents()) codes.push_back(e.code);
  // The order counts: the minute event comes first, then the day event.
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{EvClockMinute, EvClockDay}));
  kernel::Advance(15000);  // the PC minute did not change
  EXPECT_EQ(appEvents().size(), 2u);
}

TEST_F(FirmwareTest, SerialLinesArriveAtTheSciMailbox) {
  untilRunning();
  ASSERT_TRUE(hooks::PostSerialLine("GAPV"));
  kernel::RunUntilIdle();
  Message m{};
  ASSERT_EQ(OS_GetMailCond(SciMailbox(), &m), 0);
  EXPECT_EQ(m.code, EvSerial1);
  EXPECT_STREQ(reinterpret_cast<const char*>(m.param1), "GAPV\r");
  // The line travels in a memory block whose address is in param1. Whoever takes the mail has to
  // free it, here the test; the bridge's carriage return has been put back at the end of the text.
  MemFree(reinterpret_cast<void*>(m.param1));
}

TEST_F(FirmwareTest, IrSendAndLearnPostTheirEvents) {
  untilRunning();
  static OS_TASK irTask;
  // Static storage lets the lambda below use the array without a capture, which it needs to
  // convert to a plain task function.
  static const unsigned char code[] = {1, 2, 3};
  kernel::CreateTask(&irTask, "IRHandlingTask", 50, [] {
    SysIrSendCode(code, 3, 3);
    SysIrLearn();
  });
  kernel::Advance(10);
  Message m{};
  ASSERT_EQ(OS_GetMailCond(IrMailbox(), &m), 0);
  EXPECT_EQ(m.code, EvIrSendStart);
  // Three repeats take 3 x 100 ms: after 299 ms there is no end event, and 1 ms later there is.
  kernel::Advance(299);
  EXPECT_EQ(OS_GetMessageCnt(IrMailbox()), 0);
  kernel::Advance(1);
  ASSERT_EQ(OS_GetMailCond(IrMailbox(), &m), 0);
  EXPECT_EQ(m.code, EvIrSendEnd);
  kernel::Advance(5000);
  ASSERT_EQ(OS_GetMailCond(IrMailbox(), &m), 0);
  EXPECT_EQ(m.code, EvLearnCode);
  // The learned code's length is in param1 and its bytes are in a block at data, which the
  // receiver frees.
  EXPECT_EQ(m.param1, 5u);
  const auto* bytes = reinterpret_cast<const unsigned char*>(m.data);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 5), (std::vector<unsigned char>{0x70, 0x00, 0x00, 0x0F, 0x44}));
  MemFree(reinterpret_cast<void*>(m.data));
  const auto sends = hooks::IrSends();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].code, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(sends[0].repeat, 3u);
  EXPECT_EQ(hooks::IrLearns(), 1);
}

TEST_F(FirmwareTest, ShutdownEndsBothTasksAndTheKernel) {
  untilRunning();
  EXPECT_EQ(ShutdownFirmware(), 0);
  EXPECT_FALSE(kernel::Running());
  EXPECT_FALSE(OS_IsTask(AppTaskHandle()));
  EXPECT_EQ(ShutdownFirmware(), 0);  // twice is harmless
}

TEST_F(FirmwareTest, ShutdownEndsEvenWithFullMailboxesAndALostStop) {
  static const AppControllerOps deaf = {
      [](void** out, int) {
        *out = reinterpret_cast<void*>(1);
        return 0;
      },
      [](void*, int, OS_MAILBOX*, OS_MAILBOX*, OS_MAILBOX*, OS_MAILBOX*) {
        // This controller neither reads its mailboxes nor returns, so the APP task cannot end by
        // itself.
        for (;;) OS_Delay(1000);
        return 0;
      },
      [](void*) {},  // the stop is lost
      [](void** c) {
        *c = nullptr;
        return 0;
      }};
  SetAppController(&deaf);
  boot(fwtest::smallImage(30, 10));
  SetAppController(&deaf);
  untilRunning();
  for (int i = 0; i < 30; ++i) {
    const MainMail mail{EvKeyUp, 0, 1, 0};
    // The conditional put returns at once when the mailbox is full, so the surplus of the 30 mails
    // is simply refused and the test does not block.
    OS_PutMailCond(SysMainMailbox(), &mail);
    kernel::RunUntilIdle();
  }
  EXPECT_EQ(OS_GetMessageCnt(SysMainMailbox()), 15);  // the Dispatcher is stuck on the APP mailbox
  const long long t0 = OS_GetTime();
  // The result is 2, where an orderly shutdown gives 0: the tasks did not end by themselves, yet
  // the kernel still has to stop.
  EXPECT_EQ(ShutdownFirmware(), 2);
  EXPECT_FALSE(kernel::Running());
  SetAppController(nullptr);
  (void)t0;
}

TEST_F(FirmwareTest, ShutdownWhileTheAppTaskStillBoots) {
  kernel::Advance(500);  // in the APP task's first wait
  // The boot is not waited for: the result is 2, as with a controller that does not answer.
  EXPECT_EQ(ShutdownFirmware(), 2);
  EXPECT_FALSE(kernel::Running());
}

TEST_F(FirmwareTest, KernelErrorStopsTheFirmwareAndIsReported) {
  untilRunning();
  // Earlier log lines and message boxes are cleared so that the counts of exactly one below belong
  // to this error.
  tw4800::sim::ClearLog();
  tw4800::ui::clearShown();
  static OS_TASK bad;
  static bool after = false;
  // A static keeps its value if the test is repeated in one process, so it is reset before each
  // run.
  after = false;
  kernel::CreateTask(&bad, "bad", 50, [] {
    OS_LeaveRegion();  // never entered
    after = true;
  });
  kernel::Advance(100);
  EXPECT_EQ(hooks::LastKernelError(), OS_ERR_LEAVEREGION_BEFORE_ENTERREGION);
  // The faulty task must not run on past the call that raised the error.
  EXPECT_FALSE(after);
  SimSetHardkeyState(4, 1);  // no driver task runs any more
  kernel::Advance(500);
  EXPECT_TRUE(appEvents().empty());
  const auto lines = tw4800::sim::LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Kernel error 151"), std::string::npos) << lines[0];
  const auto boxes = tw4800::ui::shownMessages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, lines[0]);
  EXPECT_EQ(boxes[0].icon, tw4800::ui::Icon::Error);
  EXPECT_EQ(ShutdownFirmware(), 2);  // at once: nothing answers any more
  EXPECT_FALSE(kernel::Running());
  EXPECT_FALSE(OS_IsTask(&bad));
}

TEST(FirmwareRealClock, BootsAndShutsDownFromAnotherThread) {
  kernel::SetClock(kernel::Clock::Real);
  hooks::Reset();
  // FirmwareMain keeps its thread until shutdown, so the test drives the firmware from outside, as
  // a host program would.
  std::thread firmware([] { FirmwareMain(""); });
  while (hooks::SerialOutput().find("[Application Layer]") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  SimSetHardkeyState(2, 1);
  ShutdownFirmware();  // must end promptly, whatever the tasks are doing
  // The join has to come before the memory is released, because the firmware thread may use it
  // until it ends.
  firmware.join();
  EXPECT_FALSE(kernel::Running());
  MemRelease();
  SimResetInput();
  // The clock mode is shared by the process, and the other tests rely on advancing time by hand.
  kernel::SetClock(kernel::Clock::Virtual);
}

TEST_F(FirmwareTest, TwoWayPollingRepeatsTheFirstChannelAndStops) {
  untilRunning();
  SysTwoWayStart();  // no channel listed: nothing to poll
  kernel::Advance(1000);
  EXPECT_EQ(SysTwoWayState(), 0);
  EXPECT_EQ(OS_GetMessageCnt(IrMailbox()), 0);
  SysTwoWayAddChannel(3);
  SysTwoWayAddChannel(9);
  SysTwoWayStart();
  std::vector<std::uintptr_t> channels;
  // Four rounds of 160 ms make 640 ms; draining the mailbox in each round keeps it from filling
  // up.
  for (int i = 0; i < 4; ++i) {
    kernel::Advance(160);
    for (Message m{}; OS_GetMailCond(IrMailbox(), &m) == 0;) {
      EXPECT_EQ(m.code, EvTwoWayRx);
      channels.push_back(m.param1);
    }
  }
  EXPECT_GE(channels.size(), 4u);
  for (auto c : channels) EXPECT_EQ(c, 3u);  // no answer ever comes: the first channel again
  SysTwoWayStop();
  kernel::Advance(1000);
  EXPECT_EQ(OS_GetMessageCnt(IrMailbox()), 0);
  EXPECT_EQ(SysTwoWayState(), 0);
}

TEST_F(FirmwareTest, MailDroppedForWantOfMemoryFreesItsBlock) {
  untilRunning();
  // Twice the largest pool block size is too big for any pool. The block is taken now because
  // nothing will be left to allocate later.
  void* block = MemAlloc(kPoolBlockSize[3] * 2);
  ASSERT_NE(block, nullptr);
  std::vector<void*> taken;
  // Sizes run from large to small, each until allocation fails, so that smaller requests use up
  // whatever the larger ones could not fit into.
  for (std::size_t size : {kPoolBlockSize[3] * 2, kPoolBlockSize[3] + 1, kPoolBlockSize[3], kPoolBlockSize[2],
                           kPoolBlockSize[1], kPoolBlockSize[0]})
    for (void* p; (p = MemAlloc(size)) != nullptr;) taken.push_back(p);
  postMain(EvClockMinute, reinterpret_cast<std::uintptr_t>(block));
  kernel::RunUntilIdle();
  EXPECT_TRUE(appEvents().empty());
  // With everything else still taken, this request can succeed only if the dropped mail's block
  // was freed, hence the same address.
  void* again = MemAlloc(kPoolBlockSize[3] * 2);
  EXPECT_EQ(again, block);  // the dropped mail's block came back
  MemFree(again);
  for (void* p : taken) MemFree(p);
}

TEST_F(FirmwareTest, StopMailEndsTheDispatcherEvenWithTheHeapExhausted) {
  untilRunning();
  std::vector<void*> taken;
  for (std::size_t size : {kPoolBlockSize[3] * 2, kPoolBlockSize[3] + 1, kPoolBlockSize[3], kPoolBlockSize[2],
                           kPoolBlockSize[1], kPoolBlockSize[0]})
    for (void* p; (p = MemAlloc(size)) != nullptr;) taken.push_back(p);
  // The stop has to work without allocating anything, since not even the smallest block is left.
  postMain(EvShutdown);
  kernel::RunUntilIdle();
  postMain(EvClockMinute);  // a Dispatcher still running would drop it for want of memory
  kernel::RunUntilIdle();
  EXPECT_EQ(OS_GetMessageCnt(SysMainMailbox()), 1);
  for (void* p : taken) MemFree(p);
}

// Keys and touches are looked at every 100 ms: a change reaches the APP task at the first poll
// after it, never earlier and never a poll later.
TEST_F(FirmwareTest, InputChangesArriveAtTheNextPoll) {
  untilRunning();  // polls ran at every multiple of 100 ms up to now
  struct Case {
    const char* what;
    void (*press)();
    void (*release)();
  } cases[] = {
      {"key", [] { SimSetHardkeyState(13, 1); }, [] { SimSetHardkeyState(13, 0); }},
      {"touch", [] { SimSetTouchState(5, 6, 1); }, [] { SimSetTouchState(5, 6, 0); }},
  };
  for (const Case& c : cases) {
    // Each round ends 600 ms after the press, a multiple of 100, so the offsets add up: starting
    // on a poll, the presses come 1, 51, 50 and 50 ms after one.
    for (int offset : {1, 50, 99, 100}) {
      ClearAppEvents();
      kernel::Advance(offset);
      const long long pressed = OS_GetTime();
      c.press();
      kernel::Advance(300);
      c.release();
      kernel::Advance(300);
      const auto ev = appEvents();
      ASSERT_EQ(ev.size(), 2u) << c.what << " " << offset;
      // A press at 2750 gives (27 + 1) x 100 = 2800. A press at exactly 2800 gives 2900, because
      // the poll at 2800 has already run.
      const long long nextPoll = (pressed / 100 + 1) * 100;
      EXPECT_EQ(ev[0].time, nextPoll) << c.what << " " << offset;
      EXPECT_EQ(ev[1].time, nextPoll + 300) << c.what << " " << offset;
    }
  }
}

TEST_F(FirmwareTest, ShutdownOfASuspendedFirmwareEndsInOrder) {
  untilRunning();
  kernel::Suspend();
  // The result 0 means the tasks were let run again to finish in order; a firmware left suspended
  // could not answer the stop.
  EXPECT_EQ(ShutdownFirmware(), 0);
  EXPECT_FALSE(kernel::Running());
  EXPECT_FALSE(kernel::Suspended());
}

TEST_F(FirmwareTest, TasksCarryTheirNames) {
  const struct {
    OS_TASK* task;
    const char* name;
  } tasks[] = {
      {GeneralStuffTask(), "GeneralStuff Handler"}, {KeypadTask(), "Keypad Handler"},
      {TouchTask(), "Touchscreen Handler"},         {DispatcherTaskHandle(), "Dispatcher task"},
      {AppTaskHandle(), "APP task"},
  };
  for (const auto& t : tasks) {
    // The task is checked to be alive before its name is read.
    EXPECT_TRUE(OS_IsTask(t.task)) << t.name;
    EXPECT_STREQ(OS_GetTaskName(t.task), t.name);
  }
}
