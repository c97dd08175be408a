/*
 * Tests the kernel's tasks, mailboxes, events, timers, semaphores, suspension, termination and
 * error halt. Most tests use the virtual clock, where time moves only when the test advances it,
 * so the order of log entries and their times can be compared exactly. Two tests run the scheduler
 * on a thread of its own with the real clock, to exercise calls from threads that are no tasks.
 * Tasks append to a log, and the expected log is the schedule.
 */
#include "tw4800/kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tw4800;

namespace {

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel::SetClock(kernel::Clock::Virtual);
    OS_InitKern();
  }
  // Runs before the fixture's members are destroyed, so tasks that captured `this` end while the
  // log and task blocks still exist.
  void TearDown() override { kernel::Stop(); }

  std::vector<std::string> log;
  OS_TASK tasks[4];
};

}  // namespace

// A larger number is more urgent. The tasks are created out of order, so creation order cannot
// produce the expected log.
TEST_F(KernelTest, MoreUrgentTasksRunFirst) {
  const int prios[] = {10, 50, 30, 100};
  for (int i = 0; i < 4; ++i)
    kernel::CreateTask(&tasks[i], "t", prios[i], [this, p = prios[i]] { log.push_back(std::to_string(p)); });
  // On the virtual clock this returns once no task can run, so the log can be checked right after
  // it.
  OS_Start();
  EXPECT_EQ(log, (std::vector<std::string>{"100", "50", "30", "10"}));
}

// Each entry costs one tick. A uses its two ticks, then B; A's last entry ends its task early, and
// B's last follows. The low task runs only when both are done.
TEST_F(KernelTest, EqualPrioritiesShareTwoTickSlices) {
  for (int i = 0; i < 2; ++i) {
    kernel::CreateTask(&tasks[i], i ? "B" : "A", 50, [this, i] {
      for (int n = 0; n < 3; ++n) {
        log.push_back(i ? "B" : "A");
        kernel::Spend(1);
      }
    });
  }
  kernel::CreateTask(&tasks[2], "low", 10, [this] { log.push_back("low"); });
  OS_Start();
  EXPECT_EQ(log, (std::vector<std::string>{"A", "A", "B", "B", "A", "B", "low"}));
}

TEST_F(KernelTest, ConditionalPutOnFullMailboxFails) {
  OS_MAILBOX mb;
  unsigned char buf[2 * 4];
  OS_CreateMB(&mb, 4, 2, buf);
  const int values[] = {1, 2, 3};
  // Conditional calls answer 0 for success and 1 when they would have to wait. The box has two
  // places, so the third put is refused.
  const char expect[] = {0, 0, 1};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(OS_PutMailCond(&mb, &values[i]), expect[i]);
  EXPECT_EQ(OS_GetMessageCnt(&mb), 2);
  int v = 0;
  EXPECT_EQ(OS_GetMailCond(&mb, &v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(OS_GetMailCond(&mb, &v), 0);
  EXPECT_EQ(v, 2);
  // An empty box refuses a conditional get in the same way.
  EXPECT_EQ(OS_GetMailCond(&mb, &v), 1);
}

// The box has two places, so the producer blocks on its third mail. Taking mail 1 lets it store
// mail 3 and log it, then it blocks on mail 4, and only now does the consumer log got1. After the
// delay, taking mail 2 lets put4 in ahead of got2 in the same way.
TEST_F(KernelTest, BlockingPutWaitsForRoomAndKeepsOrder) {
  static OS_MAILBOX mb;
  static unsigned char buf[2 * sizeof(int)];
  OS_CreateMB(&mb, sizeof(int), 2, buf);
  kernel::CreateTask(&tasks[0], "producer", 60, [this] {
    for (int i = 1; i <= 4; ++i) {
      OS_PutMail(&mb, &i);
      log.push_back("put" + std::to_string(i));
    }
  });
  kernel::CreateTask(&tasks[1], "consumer", 40, [this] {
    for (int i = 0; i < 4; ++i) {
      int v = 0;
      OS_GetMail(&mb, &v);
      log.push_back("got" + std::to_string(v));
      OS_Delay(10);
    }
  });
  OS_Start();
  // Taking a mail readies the more urgent producer, which runs before the consumer goes on.
  EXPECT_EQ(log, (std::vector<std::string>{"put1", "put2", "put3", "got1"}));
  kernel::Advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"put1", "put2", "put3", "got1", "put4", "got2", "got3", "got4"}));
  EXPECT_EQ(OS_GetMessageCnt(&mb), 0);
}

TEST_F(KernelTest, WaitEventReturnsAndClearsOnlyMaskedBits) {
  unsigned char got = 0;
  kernel::CreateTask(&tasks[0], "waiter", 50, [&] { got = OS_WaitEvent(0x0F); });
  OS_Start();
  // Bit 0x10 is outside the waited mask 0x0F, so it is recorded but does not wake the task.
  OS_SignalEvent(0x10, &tasks[0]);
  kernel::RunUntilIdle();
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(OS_IsTask(&tasks[0]));
  OS_SignalEvent(0x03, &tasks[0]);
  kernel::RunUntilIdle();
  EXPECT_EQ(got, 0x03);
  // The wait consumed only 0x03. The unmasked bit stays pending, and clearing returns what was
  // pending before.
  EXPECT_EQ(OS_GetEventsOccurred(&tasks[0]), 0x10);
  EXPECT_EQ(OS_ClearEvents(&tasks[0]), 0x10);
  EXPECT_EQ(OS_GetEventsOccurred(&tasks[0]), 0);
}

TEST_F(KernelTest, TimedEventWaitEndsAtItsDeadline) {
  long long woke = -1;
  // Starts at a value the wait cannot return here, so the 0 checked below must come from the
  // timeout.
  unsigned char got = 0xFF;
  kernel::CreateTask(&tasks[0], "waiter", 50, [&] {
    got = OS_WaitEventTimed(0x01, 300);
    woke = OS_GetTime();
  });
  OS_Start();
  // One tick before the deadline nothing may have happened; the next tick ends the wait.
  kernel::Advance(299);
  EXPECT_EQ(woke, -1);
  kernel::Advance(1);
  EXPECT_EQ(woke, 300);
  EXPECT_EQ(got, 0);
}

namespace {
OS_TIMER gTimer;
int gTicks = 0;
std::vector<long long> gTickTimes;
// A plain function without a context argument, hence the globals. It stops retriggering at the
// fifth run.
void retriggeringCallback() {
  ++gTicks;
  gTickTimes.push_back(OS_GetTime());
  if (gTicks < 5) OS_RetriggerTimer(&gTimer);
}
}  // namespace

TEST_F(KernelTest, TimerRetriggersFromItsOwnCallback) {
  gTicks = 0;
  gTickTimes.clear();
  OS_CreateTimer(&gTimer, retriggeringCallback, 100);
  // Creating a timer does not start it; the retrigger below does.
  EXPECT_EQ(OS_GetTimerStatus(&gTimer), 0);
  OS_RetriggerTimer(&gTimer);
  EXPECT_EQ(OS_GetTimerStatus(&gTimer), 1);
  // Time enough for ten periods, so the count of 5 shows that a timer runs once per trigger. The
  // times show that each new period starts at the callback's own tick.
  kernel::Advance(1000);
  EXPECT_EQ(gTicks, 5);
  EXPECT_EQ(gTickTimes, (std::vector<long long>{100, 200, 300, 400, 500}));
  EXPECT_EQ(OS_GetTimerStatus(&gTimer), 0);
}

TEST_F(KernelTest, TimerStopPeriodAndDelete) {
  gTicks = 0;
  gTickTimes.clear();
  OS_CreateTimer(&gTimer, [] { ++gTicks; }, 100);
  OS_RetriggerTimer(&gTimer);
  kernel::Advance(50);
  EXPECT_EQ(OS_GetTimerValue(&gTimer), 50);
  // Triggered at tick 50, the timer is now due at 150 instead of 100: nothing by 149, one run at
  // 150.
  OS_RetriggerTimer(&gTimer);  // full period again from now
  kernel::Advance(99);
  EXPECT_EQ(gTicks, 0);
  kernel::Advance(1);
  EXPECT_EQ(gTicks, 1);
  OS_SetTimerPeriod(&gTimer, 30);
  // Setting a period does not start a timer that has run out.
  EXPECT_EQ(OS_GetTimerStatus(&gTimer), 0);
  OS_RetriggerTimer(&gTimer);
  // Stopping cancels the trigger just made; the 100 ticks that follow must pass without a run.
  OS_StopTimer(&gTimer);
  kernel::Advance(100);
  EXPECT_EQ(gTicks, 1);
  OS_RetriggerTimer(&gTimer);
  kernel::Advance(30);
  EXPECT_EQ(gTicks, 2);
  OS_RetriggerTimer(&gTimer);
  OS_DeleteTimer(&gTimer);
  kernel::Advance(100);
  EXPECT_EQ(gTicks, 2);
}

TEST_F(KernelTest, TerminatingAWaitingTaskUnwindsIt) {
  // Writes to the log when its scope ends, which shows that termination runs the destructors on a
  // task's stack. The line after each wait must not appear.
  struct Guard {
    std::vector<std::string>* log;
    const char* what;
    ~Guard() { log->push_back(what); }
  };
  static OS_MAILBOX mb;
  static unsigned char buf[4];
  OS_CreateMB(&mb, 4, 1, buf);
  kernel::CreateTask(&tasks[0], "mail", 50, [this] {
    Guard g{&log, "mail unwound"};
    int v;
    OS_GetMail(&mb, &v);
    log.push_back("mail got");
  });
  kernel::CreateTask(&tasks[1], "delay", 50, [this] {
    Guard g{&log, "delay unwound"};
    OS_Delay(1000000);
    log.push_back("delay woke");
  });
  kernel::CreateTask(&tasks[2], "killer", 40, [this] {
    OS_Delay(10);
    // The victim is more urgent than the killer, so it unwinds before the killer reaches its next
    // line.
    OS_Terminate(&tasks[1]);
    log.push_back("killer on");
  });
  OS_Start();
  kernel::Advance(10);
  EXPECT_EQ(log, (std::vector<std::string>{"delay unwound", "killer on"}));
  OS_Terminate(&tasks[0]);  // from a thread that is no task
  kernel::RunUntilIdle();
  EXPECT_EQ(log.back(), "mail unwound");
  EXPECT_FALSE(OS_IsTask(&tasks[0]));
  EXPECT_FALSE(OS_IsTask(&tasks[1]));
  int v = 7;
  EXPECT_EQ(OS_PutMailCond(&mb, &v), 0);  // nobody takes it any more
  kernel::RunUntilIdle();
  // The mail stays in the box: the terminated reader must no longer be listed as waiting for it.
  EXPECT_EQ(OS_GetMessageCnt(&mb), 1);
}

// Destructors may call the kernel while a task is being terminated. Time is not advanced here, so
// a delay that really waited would keep the task from finishing.
TEST_F(KernelTest, KernelCallsWhileUnwindingDoNotWait) {
  struct Cleanup {
    std::vector<std::string>* log;
    ~Cleanup() {
      OS_Delay(50);  // answers at once while the task unwinds
      static OS_RSEMA s;
      OS_CreateRSema(&s);
      OS_Use(&s);
      OS_Unuse(&s);
      log->push_back("cleaned up");
    }
  };
  kernel::CreateTask(&tasks[0], "t", 50, [this] {
    Cleanup c{&log};
    OS_WaitEvent(0x01);
  });
  // Lets the task reach its wait first, so that the guard exists when the task is terminated.
  kernel::RunUntilIdle();
  OS_Terminate(&tasks[0]);
  kernel::RunUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"cleaned up"}));
  EXPECT_FALSE(OS_IsTask(&tasks[0]));
}

// Without a region the signal switches to the urgent task at once, before low1. With the region
// entered twice, the first leave changes nothing and the switch comes at the second, between low2
// and low3.
TEST_F(KernelTest, CriticalRegionHoldsOffTheSwitch) {
  for (bool region : {false, true}) {
    log.clear();
    kernel::CreateTask(&tasks[0], "high", 80, [this] {
      OS_WaitEvent(0x01);
      log.push_back("high");
    });
    kernel::CreateTask(&tasks[1], "low", 20, [this, region] {
      if (region) OS_EnterRegion();
      if (region) OS_EnterRegion();
      OS_SignalEvent(0x01, &tasks[0]);
      log.push_back("low1");
      if (region) OS_LeaveRegion();
      log.push_back("low2");
      if (region) OS_LeaveRegion();
      log.push_back("low3");
    });
    kernel::RunUntilIdle();
    if (region) {
      EXPECT_EQ(log, (std::vector<std::string>{"low1", "low2", "high", "low3"}));
    } else {
      EXPECT_EQ(log, (std::vector<std::string>{"high", "low1", "low2", "low3"}));
    }
  }
}

// The owner takes the semaphore twice, so it must give it back twice. The other task asks at tick
// 10 and blocks; the first release at tick 50 leaves it waiting, and the second switches to it
// before the owner can log that it is free.
TEST_F(KernelTest, ResourceSemaphoreIsRecursiveAndBlocksOthers) {
  static OS_RSEMA sema;
  OS_CreateRSema(&sema);
  kernel::CreateTask(&tasks[0], "owner", 20, [this] {
    OS_Use(&sema);
    EXPECT_EQ(OS_Use(&sema), 2);
    OS_Delay(50);
    OS_Unuse(&sema);
    log.push_back("owner once");
    OS_Unuse(&sema);
    log.push_back("owner free");
  });
  kernel::CreateTask(&tasks[1], "other", 80, [this] {
    OS_Delay(10);
    log.push_back("other asks");
    // A request does not wait: 0 means that another holds the semaphore.
    EXPECT_EQ(OS_Request(&sema), 0);
    OS_Use(&sema);
    log.push_back("other has it");
    OS_Unuse(&sema);
  });
  OS_Start();
  kernel::Advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"other asks", "owner once", "other has it", "owner free"}));
  // The value counts claims of the current holder, so 0 means free.
  EXPECT_EQ(OS_GetSemaValue(&sema), 0);
}

// The owner never releases its two claims itself; ending the task must drop both. The waiter has
// been blocked since tick 10 and gets the semaphore at tick 20, the time of the termination, since
// no further tick passes.
TEST_F(KernelTest, TerminatedOwnerGivesItsSemaphoreBack) {
  static OS_RSEMA sema;
  OS_CreateRSema(&sema);
  kernel::CreateTask(&tasks[0], "owner", 50, [] {
    OS_Use(&sema);
    OS_Use(&sema);
    OS_Delay(1000000);
  });
  kernel::CreateTask(&tasks[1], "waiter", 40, [this] {
    OS_Delay(10);
    OS_Use(&sema);
    log.push_back("got it at " + std::to_string(OS_GetTime()));
    OS_Unuse(&sema);
  });
  kernel::Advance(20);
  EXPECT_TRUE(log.empty());
  OS_Terminate(&tasks[0]);
  kernel::RunUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"got it at 20"}));
}

// One script of tasks, mailboxes, events, timers and computing time, run twice.
TEST(KernelDeterminism, SameScriptSameTrace) {
  const auto run = [] {
    kernel::SetClock(kernel::Clock::Virtual);
    OS_InitKern();
    // The task and timer lambdas do not capture, so what they share is static. Each run must clear
    // the trace and create the kernel objects anew, or the second would inherit from the first.
    static std::vector<std::string> trace;
    trace.clear();
    static OS_MAILBOX mb;
    static unsigned char buf[3 * 4];
    OS_CreateMB(&mb, 4, 3, buf);
    static OS_TASK t[5];
    static OS_TIMER timer;
    OS_CreateTimer(&timer, [] {
      OS_SignalEvent(0x04, &t[0]);
      trace.push_back("tick@" + std::to_string(OS_GetTime()));
      // Keeps the timer going every 7 ticks until the kernel stops.
      OS_RetriggerTimer(&timer);
    }, 7);
    OS_RetriggerTimer(&timer);
    kernel::CreateTask(&t[0], "ev", 90, [] {
      for (int i = 0; i < 6; ++i) trace.push_back("ev" + std::to_string(OS_WaitEvent(0x0F)));
    });
    for (int p = 1; p <= 3; ++p)
      kernel::CreateTask(&t[p], "prod", 50, [p] {
        for (int i = 0; i < 5; ++i) {
          int v = p * 10 + i;
          OS_PutMail(&mb, &v);
          // Different computing times make the producers, of equal priority, reach the small
          // mailbox at varying points of their time slices.
          kernel::Spend(1 + (i % 3));
          trace.push_back("put" + std::to_string(v) + "@" + std::to_string(OS_GetTime()));
        }
      });
    kernel::CreateTask(&t[4], "cons", 30, [] {
      for (int i = 0; i < 15; ++i) {
        int v;
        OS_GetMail(&mb, &v);
        trace.push_back("get" + std::to_string(v));
        OS_Delay(3);
      }
    });
    kernel::Advance(100);
    kernel::Stop();
    // Returns a copy, since the next run clears the static trace.
    return trace;
  };
  const auto first = run();
  const auto second = run();
  // Two empty traces would also be equal, so the script must have got somewhere. A full run has 15
  // puts, 15 gets, 6 events and up to 14 timer ticks.
  EXPECT_GT(first.size(), 40u);
  EXPECT_EQ(first, second);
}

// The clock moves on during suspension while tasks and timers stand still. Suspended at 50, the
// worker is due at 80 and the timer at 100. After 200 more ticks both are overdue, so on resuming
// each runs once, at 250, without making up for missed periods.
TEST_F(KernelTest, SuspendHoldsTasksAndTimersUntilResumed) {
  gTicks = 0;
  OS_CreateTimer(&gTimer, [] { ++gTicks; }, 100);
  OS_RetriggerTimer(&gTimer);
  kernel::CreateTask(&tasks[0], "worker", 50, [this] {
    for (;;) {
      log.push_back(std::to_string(OS_GetTime()));
      OS_Delay(40);
    }
  });
  kernel::Advance(50);
  EXPECT_EQ(log, (std::vector<std::string>{"0", "40"}));
  kernel::Suspend();
  EXPECT_TRUE(kernel::Suspended());
  kernel::Advance(200);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(gTicks, 0);
  kernel::Resume();
  kernel::RunUntilIdle();
  EXPECT_EQ(gTicks, 1);
  EXPECT_EQ(log.back(), "250");
  kernel::Suspend();  // Stop also ends a suspended kernel
}

// Tasks 1 and 3 share the deadline 10 and wake in the order in which they began to wait.
TEST_F(KernelTest, DelaysWakeInDeadlineOrder) {
  const int delays[] = {30, 10, 20, 10};
  for (int i = 0; i < 4; ++i)
    kernel::CreateTask(&tasks[i], "d", 50, [this, i, d = delays[i]] {
      OS_Delay(d);
      log.push_back(std::to_string(i) + "@" + std::to_string(OS_GetTime()));
    });
  kernel::Advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"1@10", "3@10", "2@20", "0@30"}));
}

TEST(KernelRealClock, ForeignThreadPostsAndStops) {
  kernel::SetClock(kernel::Clock::Real);
  OS_InitKern();
  static OS_MAILBOX mb;
  static unsigned char buf[4 * 4];
  OS_CreateMB(&mb, 4, 4, buf);
  static OS_TASK task, ticker;
  std::promise<int> got;
  kernel::CreateTask(&task, "reader", 50, [&] {
    int v = 0;
    OS_GetMail(&mb, &v);
    got.set_value(v);
    OS_Delay(1000000);
  });
  std::atomic<int> ticks{0};
  kernel::CreateTask(&ticker, "ticker", 40, [&] {
    for (;;) {
      OS_Delay(5);
      ++ticks;
    }
  });
  // With the real clock OS_Start keeps its thread until the kernel stops, so it gets one of its
  // own.
  std::thread scheduler([] { OS_Start(); });
  const int v = 42;
  EXPECT_EQ(OS_PutMailCond(&mb, &v), 0);
  auto f = got.get_future();
  // Bounds the wait, so a mail that is never delivered fails the test.
  ASSERT_EQ(f.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(f.get(), 42);
  while (ticks < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kernel::Suspend();
  // Leaves time for a step already under way when the suspension came, before the count is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const int held = ticks;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(ticks, held);  // nothing runs while suspended
  kernel::Resume();
  while (ticks <= held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kernel::Stop();
  // The tasks hold references to locals of this test, so the scheduler must have ended before they
  // go out of scope.
  scheduler.join();
  EXPECT_FALSE(OS_IsTask(&task));
  kernel::SetClock(kernel::Clock::Virtual);
}

// A foreign thread that puts into a full mailbox while a timer callback runs on the scheduler
// thread waits for room like at any other moment; it is no timer callback itself.
TEST(KernelRealClock, ForeignPutWaitsWhileACallbackRuns) {
  kernel::SetClock(kernel::Clock::Real);
  OS_InitKern();
  static OS_MAILBOX mb;
  static unsigned char buf[4];
  OS_CreateMB(&mb, 4, 1, buf);
  const int first = 1;
  // Fills the only place, so the put further down has to wait.
  ASSERT_EQ(OS_PutMailCond(&mb, &first), 0);
  // Static because the callback captures nothing, and assigned anew because a promise can be
  // fulfilled only once, should the test run again in this process.
  static std::promise<void> entered, release;
  entered = {};
  release = {};
  static OS_TIMER timer;
  OS_CreateTimerEx(&timer, [](void*) {
    entered.set_value();
    // Holds the scheduler thread inside the callback until the test has made its put.
    release.get_future().wait();
  }, 1, nullptr);
  static OS_TASK reader;
  static std::vector<int> got;
  static std::atomic<int> taken{0};
  got.clear();
  taken = 0;
  kernel::CreateTask(&reader, "reader", 50, [] {
    OS_Delay(5);  // after the callback
    for (int i = 0; i < 2; ++i) {
      int v = 0;
      OS_GetMail(&mb, &v);
      got.push_back(v);
      ++taken;
    }
    OS_Delay(1000000);
  });
  OS_StartTimer(&timer);
  std::thread scheduler([] { OS_Start(); });
  entered.get_future().wait();
  auto put = std::async(std::launch::async, [] {
    const int second = 2;
    return OS_PutMailTimed(&mb, &second, 100000);
  });
  // Gives the put time to meet the full box while the callback is still held. If it were refused,
  // its result would show that below.
  put.wait_for(std::chrono::milliseconds(50));
  release.set_value();
  EXPECT_EQ(put.get(), 0);
  while (taken < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kernel::Stop();
  scheduler.join();
  // Read only after the scheduler has ended, so no task can still be appending.
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  kernel::SetClock(kernel::Clock::Virtual);
}

// The faulty task raises its error at tick 25. By then the worker has logged 0, 10 and 20 and the
// timer has run at 10 and 20; nothing may follow in the other 75 ticks.
TEST_F(KernelTest, KernelErrorHaltsEveryTaskAndTimer) {
  gTicks = 0;
  OS_CreateTimer(&gTimer, [] {
    ++gTicks;
    OS_RetriggerTimer(&gTimer);
  }, 10);
  OS_RetriggerTimer(&gTimer);
  kernel::CreateTask(&tasks[0], "worker", 40, [this] {
    for (;;) {
      log.push_back(std::to_string(OS_GetTime()));
      OS_Delay(10);
    }
  });
  // Shows whether the task got past its faulty call: the error must not return to it.
  static bool after;
  after = false;
  kernel::CreateTask(&tasks[1], "faulty", 60, [] {
    OS_Delay(25);
    OS_LeaveRegion();  // never entered
    after = true;
  });
  kernel::Advance(100);
  EXPECT_TRUE(kernel::Halted());
  EXPECT_EQ(kernel::LastError(), OS_ERR_LEAVEREGION_BEFORE_ENTERREGION);
  EXPECT_FALSE(after);
  EXPECT_EQ(log, (std::vector<std::string>{"0", "10", "20"}));
  EXPECT_EQ(gTicks, 2);
  // Another thread's blocking post finds nobody to make room: it gives up instead of waiting.
  static OS_MAILBOX mb;
  static int buf[1];
  OS_CreateMB(&mb, sizeof(int), 1, buf);
  const int v = 7;
  EXPECT_EQ(OS_PutMailCond(&mb, &v), 0);
  OS_PutMail(&mb, &v);
  // Still the first mail alone; the second was dropped, not stored.
  EXPECT_EQ(OS_GetMessageCnt(&mb), 1);
}

// Stop unwinds the delayed task, whose guard then raises a kernel error in its destructor. An
// error normally halts the task that made it, but here the unwinding has to finish, or Stop would
// wait for it without end.
TEST_F(KernelTest, StopEndsATaskWhoseUnwindingMeetsAKernelError) {
  struct LeavesTwice {
    ~LeavesTwice() { OS_LeaveRegion(); }  // a region it never entered
  };
  kernel::CreateTask(&tasks[0], "t", 50, [] {
    LeavesTwice guard;
    OS_Delay(1000000);
  });
  kernel::Advance(10);
  // Runs on another thread so that the wait can be limited to 30 seconds.
  auto stopped = std::async(std::launch::async, [] { kernel::Stop(); });
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "Stop() hangs";
  EXPECT_FALSE(OS_IsTask(&tasks[0]));
}

TEST_F(KernelTest, EveryThreadOwnsResourceSemaphoresOnItsOwn) {
  static OS_RSEMA sema;
  OS_CreateRSema(&sema);
  // The test's thread is no task, yet it owns claims and counts them like one.
  ASSERT_EQ(OS_Use(&sema), 1);  // this thread
  EXPECT_EQ(OS_Use(&sema), 2);
  char requested = -1;
  // A thread started by the holder does not share its claim.
  std::thread([&] { requested = OS_Request(&sema); }).join();
  EXPECT_EQ(requested, 0);
  kernel::CreateTask(&tasks[0], "task", 50, [this] {
    OS_Use(&sema);
    log.push_back("task has it");
    OS_Unuse(&sema);
  });
  kernel::RunUntilIdle();
  EXPECT_TRUE(log.empty());
  // Two claims need two releases before the task can have the semaphore.
  OS_Unuse(&sema);
  OS_Unuse(&sema);
  kernel::RunUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"task has it"}));

  // A second thread waits for the first one's claim to end.
  std::vector<std::string> order;
  // Guards the order list, which the waiter and this thread both write.
  std::mutex orderMutex;
  const auto note = [&](const char* what) {
    std::lock_guard lock(orderMutex);
    order.push_back(what);
  };
  OS_Use(&sema);
  std::thread waiter([&] {
    OS_Use(&sema);
    note("waiter has it");
    OS_Unuse(&sema);
  });
  // Gives the waiter time to reach its claim. If it did not have to wait, its note would come
  // first.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Noted before the release, because afterwards the waiter could write its note first.
  note("first gives it back");
  OS_Unuse(&sema);
  waiter.join();
  EXPECT_EQ(order, (std::vector<std::string>{"first gives it back", "waiter has it"}));

  // Only the holder gives it back.
  OS_Use(&sema);
  std::thread([] { OS_Unuse(&sema); }).join();
  EXPECT_EQ(kernel::LastError(), OS_ERR_UNUSE_BEFORE_USE);
  // The foreign release only records an error; this thread's claim still stands.
  EXPECT_EQ(OS_GetSemaValue(&sema), 1);
}
