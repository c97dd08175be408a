// The firmware's kernel layer: tasks, delays, mailboxes, task events, resource semaphores,
// critical regions and one-shot software timers.
//
// Every task is a thread, of which exactly one runs at a time: the most urgent ready task (the
// larger priority number), tasks of equal priority taking turns in time slices that are checked
// at the next kernel call. A task never loses the processor between kernel calls. Timer
// callbacks run between tasks, on the kernel's own thread. Any other thread (the simulator's
// window thread, a test) may post, signal and terminate: such calls never block the kernel.
//
// Two clocks: Real, a 1 ms tick following the PC clock, where OS_Start runs the scheduler on
// the calling thread until Stop(); Virtual, for tests, where time stands still until Advance()
// moves it and OS_Start returns at once.
#pragma once

#include <cstdint>
#include <functional>

namespace tw4800::kernel {
struct Task;
struct Timer;
}  // namespace tw4800::kernel

struct OS_TASK {
  tw4800::kernel::Task* impl = nullptr;
};

struct OS_MAILBOX {
  unsigned char* buffer = nullptr;
  unsigned sizeofMsg = 0;
  unsigned capacity = 0;
  unsigned count = 0;
  unsigned first = 0;
  bool created = false;
};

struct OS_RSEMA {
  OS_TASK* owner = nullptr;       // the claiming task, nullptr for another thread
  const void* holder = nullptr;   // the claiming thread (each thread is an owner of its own)
  int useCount = 0;
  bool created = false;
};

struct OS_TIMER {
  tw4800::kernel::Timer* impl = nullptr;
};

using OS_TIMERROUTINE = void (*)();
using OS_TIMERROUTINE_EX = void (*)(void* data);

// Error codes passed to OS_Error.
enum : int {
  OS_ERR_MAILBOX_NOT_CREATED = 135,
  OS_ERR_UNUSE_BEFORE_USE = 150,
  OS_ERR_LEAVEREGION_BEFORE_ENTERREGION = 151,
  OS_ERR_RSEMA_NOT_CREATED = 156,
  OS_ERR_TIMER_NOT_CREATED = 161,
  OS_ERR_TASK_NOT_CREATED = 170,
};

// Kernel set-up.
void OS_InitKern();
void OS_Start();

// Tasks. A larger priority number is the more urgent task; the stack size is not used.
void OS_CreateTask(OS_TASK* task, const char* name, int priority, void (*body)(), unsigned stackSize, int timeSlice);
void OS_Terminate(OS_TASK* task);  // nullptr: the calling task
OS_TASK* OS_GetpCurrentTask();
const char* OS_GetTaskName(const OS_TASK* task);
bool OS_IsTask(const OS_TASK* task);

// Time.
void OS_Delay(int ms);
long long OS_GetTime();

// Critical regions: no task switch while the counter is above 0. Nestable.
void OS_EnterRegion();
void OS_LeaveRegion();

// Task events (8 bits per task). OS_WaitEvent waits for any bit of `mask`, then returns and
// clears the bits of `mask` that arrived.
void OS_SignalEvent(unsigned char events, OS_TASK* task);
unsigned char OS_WaitEvent(unsigned char mask);
unsigned char OS_WaitEventTimed(unsigned char mask, int ms);  // 0 after the time-out
unsigned char OS_ClearEvents(OS_TASK* task);                  // returns the bits cleared
unsigned char OS_GetEventsOccurred(const OS_TASK* task);

// Mailboxes of fixed-size messages, copied in and out. `buffer` holds sizeofMsg x capacity bytes.
void OS_CreateMB(OS_MAILBOX* mb, unsigned sizeofMsg, unsigned capacity, void* buffer);
void OS_PutMail(OS_MAILBOX* mb, const void* msg);       // waits while full
char OS_PutMailCond(OS_MAILBOX* mb, const void* msg);   // 0 put, 1 full
char OS_PutMailTimed(OS_MAILBOX* mb, const void* msg, int ms);  // 0 put, 1 still full
void OS_GetMail(OS_MAILBOX* mb, void* dest);            // waits while empty
char OS_GetMailCond(OS_MAILBOX* mb, void* dest);        // 0 got one, 1 empty
char OS_GetMailTimed(OS_MAILBOX* mb, void* dest, int ms);
int OS_GetMessageCnt(const OS_MAILBOX* mb);
void OS_ClearMB(OS_MAILBOX* mb);

// Resource semaphores, claimed recursively by one thread: a task, or any other thread, each of
// them an owner of its own. A task that ends or is terminated gives back what it holds. A semaphore object must live until Stop() or the next OS_InitKern.
void OS_CreateRSema(OS_RSEMA* sema);
int OS_Use(OS_RSEMA* sema);      // returns the use count
char OS_Request(OS_RSEMA* sema); // 1 claimed, 0 held by another thread
void OS_Unuse(OS_RSEMA* sema);
int OS_GetSemaValue(const OS_RSEMA* sema);

// One-shot software timers, created stopped. OS_RetriggerTimer runs the full period again from
// now; OS_SetTimerPeriod sets the period that the next start uses.
void OS_CreateTimer(OS_TIMER* timer, OS_TIMERROUTINE callback, int period);
void OS_CreateTimerEx(OS_TIMER* timer, OS_TIMERROUTINE_EX callback, int period, void* data);
void OS_StartTimer(OS_TIMER* timer);
void OS_RetriggerTimer(OS_TIMER* timer);
void OS_StopTimer(OS_TIMER* timer);
void OS_SetTimerPeriod(OS_TIMER* timer, int period);
int OS_GetTimerPeriod(const OS_TIMER* timer);
int OS_GetTimerValue(const OS_TIMER* timer);   // ms left while running
int OS_GetTimerStatus(const OS_TIMER* timer);  // 1 running, 0 stopped
void OS_DeleteTimer(OS_TIMER* timer);

// The error hook, supplied by the firmware. The weak default stops the firmware for good
// (Halt) and holds the calling task (HoldForever).
void OS_Error(int code);

namespace tw4800::kernel {

enum class Clock { Real, Virtual };

// Chooses the clock for the next OS_InitKern (Real by default).
void SetClock(Clock clock);
Clock GetClock();   // the clock of the running kernel
Clock NextClock();  // the clock that the next OS_InitKern takes

// Creates a task running `body` (tests and tools; OS_CreateTask uses it).
void CreateTask(OS_TASK* task, const char* name, int priority, std::function<void()> body, int timeSlice = 2);

// Virtual clock only, from the thread that drives the tests: run the ready tasks and due
// timers until every task waits; move time on by `ms`, running everything that falls due.
void RunUntilIdle();
void Advance(long long ms);

// Virtual clock, from a task: the task computes for `ms` without giving up the processor
// otherwise (time slices and due timers are checked after each tick).
void Spend(long long ms);

// Ends the kernel: every task is unwound at the kernel call where it waits and its thread is
// joined, every timer is dropped, and OS_Start returns. Safe from any thread that is not a
// task; returns when nothing of the kernel runs any more. A later OS_InitKern starts afresh.
void Stop();

// Holds the firmware still (the simulator's suspend): no task is dispatched and no timer runs;
// the running task stops at its next kernel call. Timers due meanwhile run after Resume().
void Suspend();
void Resume();
bool Suspended();

// Stops the firmware after a kernel error: from now on no task is dispatched and no timer
// runs until Stop(), which still unwinds every task. A running task stops at its next kernel
// call; other threads' posts that find no room, and their claims of a held semaphore, fail at
// once. Any thread; returns at once: true when this call halted the kernel, false when it was
// halted already (the first code is kept, LastError) or is not running.
bool Halt(int code);
bool Halted();

// On a task: waits without the processor until Stop() unwinds it (never returns normally).
// Returns at once on a thread that is no task, and on a task that is unwinding already, so
// that an error met by a destructor during the unwinding lets the unwinding go on.
void HoldForever();

// True between OS_InitKern and Stop().
bool Running();

// The code of the kernel error that halted the kernel, 0 when none.
int LastError();

// Number of times the scheduler thread woke up (real clock): a measure of idle cost.
unsigned long long SchedulerWakeups();

}  // namespace tw4800::kernel
