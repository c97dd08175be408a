#include "tw4800/kernel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <cstring>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tw4800::kernel {

namespace {

// Thrown inside a kernel call of a task that is terminated; caught at the task's entry.
struct TaskUnwind {};

enum class State { Ready, Delayed, Waiting, Dead };

constexpr long long kForever = std::numeric_limits<long long>::max();

}  // namespace

struct Task {
  std::string name;
  const void* holder = nullptr;  // its thread's identity on resource semaphores
  int priority = 0;
  int timeSlice = 2;
  OS_TASK* handle = nullptr;
  std::function<void()> body;
  std::thread thread;
  std::condition_variable cv;
  State state = State::Ready;
  unsigned long long seq = 0;   // ready order among equal priorities
  long long wakeAt = kForever;  // deadline of a delay or timed wait
  const void* waitObject = nullptr;
  unsigned char events = 0;
  unsigned char eventMask = 0;
  int regionCount = 0;
  long long sliceStart = 0;
  bool terminate = false;
  bool timedOut = false;
};

struct Timer {
  OS_TIMER* handle = nullptr;
  OS_TIMERROUTINE callback = nullptr;
  OS_TIMERROUTINE_EX callbackEx = nullptr;
  void* data = nullptr;
  int period = 0;
  long long deadline = 0;
  unsigned long long seq = 0;
  bool active = false;
};

namespace {

struct Kernel {
  std::mutex m;
  std::condition_variable hostCv;  // wakes the scheduler thread
  Clock clock = Clock::Real;
  Clock nextClock = Clock::Real;
  bool initialised = false;
  bool stopping = false;
  bool started = false;
  long long virtualTime = 0;
  std::chrono::steady_clock::time_point realStart;
  std::list<std::unique_ptr<Task>> tasks;
  std::list<std::unique_ptr<Timer>> timers;
  Task* running = nullptr;
  unsigned long long seqCounter = 0;
  int hostRegion = 0;
  int lastError = 0;
  unsigned long long wakeups = 0;
  std::thread::id driverThread;  // thread that runs the scheduler loop
  int callbackDepth = 0;
  std::vector<OS_RSEMA*> semas;  // created since OS_InitKern, released when their owner dies
  bool suspended = false;        // no task and no timer runs (the simulator's "Stop Application")
  bool halted = false;           // a kernel error stopped the firmware until Stop()
};

Kernel& K() {
  // Never destroyed: task threads that the process leaves running at exit keep a valid kernel.
  static Kernel* k = new Kernel;
  return *k;
}

thread_local Task* tCurrent = nullptr;
thread_local bool tInCallback = false;  // this thread runs a timer callback now
// The address of this variable is the thread's identity as the holder of a resource semaphore,
// so that every thread, task or not, is an owner of its own.
thread_local char tHolder = 0;

const void* holderId() { return &tHolder; }

// Tasks, timers and the running task may not run on: held by Suspend() or by a kernel error.
bool frozen(const Kernel& k) { return k.suspended || k.halted; }

long long nowLocked(const Kernel& k) {
  if (k.clock == Clock::Virtual) return k.virtualTime;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - k.realStart).count();
}

bool isReady(const Task& t) { return t.state == State::Ready; }

// The task the scheduler runs next: a task being terminated first (so it unwinds at once),
// then the most urgent, then the longest waiting.
Task* pickLocked(Kernel& k) {
  Task* best = nullptr;
  for (auto& p : k.tasks) {
    Task* t = p.get();
    if (t->state == State::Dead) continue;
    const bool eligible = t->terminate || (isReady(*t) && !frozen(k));
    if (!eligible) continue;
    if (best == nullptr) {
      best = t;
      continue;
    }
    if (t->terminate != best->terminate) {
      if (t->terminate) best = t;
      continue;
    }
    if (t->priority > best->priority || (t->priority == best->priority && t->seq < best->seq)) best = t;
  }
  return best;
}

void makeReady(Kernel& k, Task* t) {
  if (t->state == State::Dead) return;
  t->state = State::Ready;
  t->waitObject = nullptr;
  t->wakeAt = kForever;
  t->seq = ++k.seqCounter;
}

// Wakes every task waiting on `obj`; they check their condition again when they run.
void wakeWaiters(Kernel& k, const void* obj) {
  for (auto& p : k.tasks)
    if (p->state == State::Waiting && p->waitObject == obj) makeReady(k, p.get());
}

long long nextDeadlineLocked(const Kernel& k) {
  long long d = kForever;
  for (auto& t : k.timers)
    if (t->active) d = std::min(d, t->deadline);
  for (auto& p : k.tasks)
    if ((p->state == State::Delayed || p->state == State::Waiting) && !p->terminate) d = std::min(d, p->wakeAt);
  return d;
}

// Wakes due delays and runs due timer callbacks, in deadline order. Runs with the lock held,
// releasing it around each callback; only while no task runs.
void processDueLocked(Kernel& k, std::unique_lock<std::mutex>& lock) {
  if (frozen(k)) return;
  const long long now = nowLocked(k);
  for (;;) {
    Task* dueTask = nullptr;
    Timer* dueTimer = nullptr;
    long long best = kForever;
    for (auto& p : k.tasks) {
      if ((p->state == State::Delayed || p->state == State::Waiting) && p->wakeAt <= now && p->wakeAt < best) {
        best = p->wakeAt;
        dueTask = p.get();
      }
    }
    for (auto& t : k.timers) {
      if (t->active && t->deadline <= now &&
          (t->deadline < best || (dueTimer != nullptr && t->deadline == best && t->seq < dueTimer->seq))) {
        best = t->deadline;
        dueTimer = t.get();
      }
    }
    if (dueTimer != nullptr && (dueTask == nullptr || dueTimer->deadline <= best)) {
      dueTimer->active = false;
      OS_TIMERROUTINE cb = dueTimer->callback;
      OS_TIMERROUTINE_EX cbEx = dueTimer->callbackEx;
      void* data = dueTimer->data;
      ++k.callbackDepth;
      lock.unlock();
      tInCallback = true;
      if (cbEx != nullptr) {
        cbEx(data);
      } else if (cb != nullptr) {
        cb();
      }
      tInCallback = false;
      lock.lock();
      --k.callbackDepth;
      k.hostCv.notify_all();
      continue;
    }
    if (dueTask != nullptr) {
      dueTask->timedOut = dueTask->state == State::Waiting;
      makeReady(k, dueTask);
      continue;
    }
    break;
  }
}

// Hands the processor to `t` and returns at once (the caller is not a task).
void dispatchLocked(Kernel& k, Task* t) {
  k.running = t;
  t->sliceStart = nowLocked(k);
  t->cv.notify_all();
}

// Called by a task inside a kernel call once it gave up the processor: waits until it is
// dispatched again. Throws TaskUnwind when the task is being terminated.
// True when the task must unwind now: it is being terminated and is not unwinding already (a
// destructor that calls the kernel while the task unwinds gets plain answers instead).
bool mustUnwind(const Task* self) { return self->terminate && std::uncaught_exceptions() == 0; }

// Before a task waits: unwinds a task being terminated, or (while it unwinds already) tells
// the caller to answer at once instead of waiting.
bool refuseToWait(const Task* self) {
  if (mustUnwind(self)) throw TaskUnwind{};
  return self->terminate;
}

void waitForTurnLocked(Kernel& k, std::unique_lock<std::mutex>& lock, Task* self) {
  k.hostCv.notify_all();
  self->cv.wait(lock, [&] { return k.running == self; });
  if (mustUnwind(self)) throw TaskUnwind{};
}

// The calling task gives up the processor in state `st`.
void blockLocked(Kernel& k, std::unique_lock<std::mutex>& lock, Task* self, State st) {
  self->state = st;
  if (st == State::Ready) self->seq = ++k.seqCounter;
  k.running = nullptr;
  waitForTurnLocked(k, lock, self);
}

// A scheduling point inside a kernel call of a running task that does not block.
void checkPreemptLocked(Kernel& k, std::unique_lock<std::mutex>& lock, Task* self) {
  if (mustUnwind(self)) throw TaskUnwind{};
  if (self->terminate) return;
  if (frozen(k)) {  // stops at this kernel call until resumed, also inside a region
    self->state = State::Ready;
    k.running = nullptr;
    waitForTurnLocked(k, lock, self);
    return;
  }
  if (self->regionCount > 0) return;
  const long long now = nowLocked(k);
  bool yield = nextDeadlineLocked(k) <= now;
  bool sliceOver = false;
  for (auto& p : k.tasks) {
    Task* t = p.get();
    if (t == self || t->state == State::Dead) continue;
    if (t->terminate) yield = true;
    if (!isReady(*t)) continue;
    if (t->priority > self->priority) yield = true;
    if (t->priority == self->priority && now - self->sliceStart >= self->timeSlice) sliceOver = true;
  }
  if (sliceOver) {
    blockLocked(k, lock, self, State::Ready);  // to the end of its priority's turn
  } else if (yield) {
    // Keep its place among equal priorities.
    self->state = State::Ready;
    k.running = nullptr;
    waitForTurnLocked(k, lock, self);
  }
}

void taskEntry(Task* t) {
  Kernel& k = K();
  tCurrent = t;
  {
    std::unique_lock lock(k.m);
    t->holder = holderId();
    t->cv.wait(lock, [&] { return k.running == t; });
    if (t->terminate) {
      t->state = State::Dead;
      k.running = nullptr;
      k.hostCv.notify_all();
      return;
    }
  }
  try {
    t->body();
  } catch (const TaskUnwind&) {
  }
  std::unique_lock lock(k.m);
  t->state = State::Dead;
  // A task that ends gives back the semaphores it still holds, so nobody waits on it for ever.
  for (OS_RSEMA* s : k.semas) {
    if (s->holder == t->holder && s->useCount > 0) {
      s->owner = nullptr;
      s->holder = nullptr;
      s->useCount = 0;
      wakeWaiters(k, s);
    }
  }
  if (k.running == t) k.running = nullptr;
  k.hostCv.notify_all();
}

// Runs the scheduler on the calling (non-task) thread until every task waits (virtual clock)
// or until nothing is due now (real clock).
void runReadyLocked(Kernel& k, std::unique_lock<std::mutex>& lock) {
  for (;;) {
    // A task or another thread's timer callback runs: wait for the processor to be free.
    if (k.running != nullptr || k.callbackDepth > 0) {
      k.hostCv.wait(lock, [&] { return k.running == nullptr && k.callbackDepth == 0; });
      continue;
    }
    processDueLocked(k, lock);
    if (k.running != nullptr) continue;
    Task* t = pickLocked(k);
    if (t == nullptr) return;
    dispatchLocked(k, t);
  }
}

Task* taskOf(const OS_TASK* h) { return h ? h->impl : nullptr; }

// Blocking from a thread that is no task: wait in small steps of real time, or move the
// virtual clock on when the caller drives it.
void foreignPause(Kernel& k, std::unique_lock<std::mutex>& lock, int ms) {
  if (k.clock == Clock::Virtual) {
    if (tInCallback) return;
    lock.unlock();
    Advance(ms);
    lock.lock();
  } else {
    k.hostCv.notify_all();
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    lock.lock();
  }
}

void putLocked(OS_MAILBOX* mb, const void* msg) {
  const unsigned slot = (mb->first + mb->count) % mb->capacity;
  std::memcpy(mb->buffer + static_cast<size_t>(slot) * mb->sizeofMsg, msg, mb->sizeofMsg);
  ++mb->count;
}

void getLocked(OS_MAILBOX* mb, void* dest) {
  std::memcpy(dest, mb->buffer + static_cast<size_t>(mb->first) * mb->sizeofMsg, mb->sizeofMsg);
  mb->first = (mb->first + 1) % mb->capacity;
  --mb->count;
}

void errorLocked(std::unique_lock<std::mutex>& lock, int code) {
  lock.unlock();
  OS_Error(code);
  lock.lock();
}

}  // namespace

void SetClock(Clock clock) {
  std::lock_guard lock(K().m);
  K().nextClock = clock;
}

Clock GetClock() {
  std::lock_guard lock(K().m);
  return K().clock;
}

Clock NextClock() {
  std::lock_guard lock(K().m);
  return K().nextClock;
}

void CreateTask(OS_TASK* handle, const char* name, int priority, std::function<void()> body, int timeSlice) {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  if (!k.initialised || k.stopping || handle == nullptr) return;
  auto t = std::make_unique<Task>();
  t->name = name ? name : "";
  t->priority = priority;
  t->timeSlice = timeSlice > 0 ? timeSlice : 2;
  t->handle = handle;
  t->body = std::move(body);
  t->seq = ++k.seqCounter;
  Task* raw = t.get();
  handle->impl = raw;
  k.tasks.push_back(std::move(t));
  raw->thread = std::thread(taskEntry, raw);
  k.hostCv.notify_all();
  if (tCurrent != nullptr && k.running == tCurrent) checkPreemptLocked(k, lock, tCurrent);
}

void RunUntilIdle() {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  if (!k.initialised || k.clock != Clock::Virtual || tCurrent != nullptr || tInCallback) return;
  runReadyLocked(k, lock);
}

void Advance(long long ms) {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  if (!k.initialised || k.clock != Clock::Virtual || tCurrent != nullptr || tInCallback) return;
  const long long target = k.virtualTime + std::max(0LL, ms);
  for (;;) {
    runReadyLocked(k, lock);
    if (frozen(k)) break;  // time passes, nothing runs
    const long long next = nextDeadlineLocked(k);
    if (next > target) break;
    k.virtualTime = std::max(k.virtualTime, next);
  }
  k.virtualTime = std::max(k.virtualTime, target);
  runReadyLocked(k, lock);
}

void Spend(long long ms) {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  Task* self = tCurrent;
  if (self == nullptr || k.clock != Clock::Virtual) return;
  for (long long i = 0; i < ms; ++i) {
    ++k.virtualTime;
    checkPreemptLocked(k, lock, self);
  }
}

void Stop() {
  Kernel& k = K();
  if (tCurrent != nullptr || tInCallback) return;  // nothing can end the kernel it runs on
  static std::mutex stopping;  // one Stop at a time
  std::lock_guard one(stopping);
  std::unique_lock lock(k.m);
  if (!k.initialised) return;
  k.stopping = true;
  for (auto& t : k.timers) t->active = false;
  for (auto& p : k.tasks)
    if (p->state != State::Dead) p->terminate = true;
  k.hostCv.notify_all();
  // Let each task unwind in turn, one at a time.
  for (;;) {
    if (k.running != nullptr || k.callbackDepth > 0) {
      k.hostCv.wait_for(lock, std::chrono::milliseconds(50),
                        [&] { return k.running == nullptr && k.callbackDepth == 0; });
      continue;
    }
    Task* t = pickLocked(k);
    if (t == nullptr) break;
    dispatchLocked(k, t);
    k.hostCv.wait(lock, [&] { return k.running == nullptr; });
  }
  std::list<std::unique_ptr<Task>> tasks;
  tasks.swap(k.tasks);
  lock.unlock();
  for (auto& t : tasks)
    if (t->thread.joinable()) t->thread.join();
  lock.lock();
  // Wait for a real-clock scheduler loop to leave.
  k.hostCv.notify_all();
  k.hostCv.wait(lock, [&] { return !k.started; });
  for (auto& t : tasks) {
    if (t->handle && t->handle->impl == t.get()) t->handle->impl = nullptr;
  }
  for (auto& t : k.timers)
    if (t->handle && t->handle->impl == t.get()) t->handle->impl = nullptr;
  k.timers.clear();
  k.semas.clear();
  k.suspended = false;
  k.halted = false;
  k.initialised = false;
  k.stopping = false;
  k.running = nullptr;
}

void Suspend() {
  std::lock_guard lock(K().m);
  if (K().initialised) K().suspended = true;
}

void Resume() {
  std::lock_guard lock(K().m);
  K().suspended = false;
  K().hostCv.notify_all();
}

bool Suspended() {
  std::lock_guard lock(K().m);
  return K().suspended;
}

bool Halt(int code) {
  Kernel& k = K();
  std::lock_guard lock(k.m);
  if (!k.initialised || k.halted) return false;
  k.halted = true;
  k.lastError = code;
  k.hostCv.notify_all();
  return true;
}

bool Halted() {
  std::lock_guard lock(K().m);
  return K().halted;
}

void HoldForever() {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  Task* self = tCurrent;
  if (self == nullptr || k.running != self) return;
  // Waits on nothing that is ever signalled: only Stop() dispatches it again, to unwind. A task
  // that unwinds already returns at once, so that its unwinding goes on.
  while (!refuseToWait(self)) {
    self->waitObject = &k;
    self->wakeAt = kForever;
    blockLocked(k, lock, self, State::Waiting);
  }
}

bool Running() {
  std::lock_guard lock(K().m);
  return K().initialised && !K().stopping;
}

int LastError() {
  std::lock_guard lock(K().m);
  return K().lastError;
}

unsigned long long SchedulerWakeups() {
  std::lock_guard lock(K().m);
  return K().wakeups;
}

}  // namespace tw4800::kernel

using namespace tw4800::kernel;

void OS_InitKern() {
  Stop();
  Kernel& k = K();
  std::lock_guard lock(k.m);
  k.clock = k.nextClock;
  k.initialised = true;
  k.stopping = false;
  k.started = false;
  k.virtualTime = 0;
  k.realStart = std::chrono::steady_clock::now();
  k.running = nullptr;
  k.hostRegion = 0;
  k.lastError = 0;
  k.wakeups = 0;
  k.semas.clear();
  k.suspended = false;
  k.halted = false;
}

void OS_Start() {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  if (!k.initialised || tCurrent != nullptr) return;
  if (k.clock == Clock::Virtual) {
    lock.unlock();
    RunUntilIdle();
    return;
  }
  k.started = true;
  k.driverThread = std::this_thread::get_id();
  while (!k.stopping) {
    if (k.running == nullptr) {
      processDueLocked(k, lock);
      if (k.stopping) break;
      if (k.running == nullptr) {
        if (Task* t = pickLocked(k)) {
          dispatchLocked(k, t);
          continue;
        }
      }
    }
    const long long next = nextDeadlineLocked(k);
    ++k.wakeups;
    if (k.running != nullptr || next == kForever || k.suspended) {
      k.hostCv.wait(lock);
    } else {
      const long long wait = next - nowLocked(k);
      if (wait > 0) k.hostCv.wait_for(lock, std::chrono::milliseconds(wait));
    }
  }
  k.started = false;
  k.hostCv.notify_all();
}

void OS_CreateTask(OS_TASK* task, const char* name, int priority, void (*body)(), unsigned, int timeSlice) {
  CreateTask(task, name, priority, [body] { if (body) body(); }, timeSlice);
}

void OS_Terminate(OS_TASK* handle) {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  Task* t = handle ? taskOf(handle) : tCurrent;
  if (t == nullptr || t->state == State::Dead) return;
  t->terminate = true;
  if (t == tCurrent) throw TaskUnwind{};
  k.hostCv.notify_all();
  if (tCurrent != nullptr && k.running == tCurrent) checkPreemptLocked(k, lock, tCurrent);
}

OS_TASK* OS_GetpCurrentTask() { return tCurrent ? tCurrent->handle : nullptr; }

const char* OS_GetTaskName(const OS_TASK* task) {
  std::lock_guard lock(K().m);  // the handle's task is set and cleared under the lock
  const Task* t = task ? task->impl : tCurrent;
  return t ? t->name.c_str() : "";
}

bool OS_IsTask(const OS_TASK* task) {
  std::lock_guard lock(K().m);
  return task && task->impl && task->impl->state != State::Dead;
}

void OS_Delay(int ms) {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  Task* self = tCurrent;
  if (self == nullptr) {
    if (k.initialised && ms > 0) foreignPause(k, lock, ms);
    return;
  }
  if (ms <= 0) {
    checkPreemptLocked(k, lock, self);
    return;
  }
  if (refuseToWait(self)) return;
  self->wakeAt = nowLocked(k) + ms;
  blockLocked(k, lock, self, State::Delayed);
}

long long OS_GetTime() {
  std::lock_guard lock(K().m);
  return nowLocked(K());
}

void OS_EnterRegion() {
  Kernel& k = K();
  std::lock_guard lock(k.m);
  if (tCurrent) {
    ++tCurrent->regionCount;
  } else {
    ++k.hostRegion;
  }
}

void OS_LeaveRegion() {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  int& count = tCurrent ? tCurrent->regionCount : k.hostRegion;
  if (count <= 0) {
    errorLocked(lock, OS_ERR_LEAVEREGION_BEFORE_ENTERREGION);
    return;
  }
  --count;
  if (count == 0 && tCurrent && k.running == tCurrent) checkPreemptLocked(k, lock, tCurrent);
}

void OS_SignalEvent(unsigned char events, OS_TASK* handle) {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  Task* t = taskOf(handle);
  if (t == nullptr || t->state == State::Dead) return;
  t->events |= events;
  if (t->state == State::Waiting && t->waitObject == t && (t->events & t->eventMask)) makeReady(k, t);
  k.hostCv.notify_all();
  if (tCurrent && k.running == tCurrent) checkPreemptLocked(k, lock, tCurrent);
}

static unsigned char waitEvent(unsigned char mask, int ms) {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  Task* self = tCurrent;
  if (self == nullptr) return 0;
  const long long deadline = ms >= 0 ? nowLocked(k) + ms : kForever;
  for (;;) {
    const unsigned char got = self->events & mask;
    if (got) {
      self->events &= static_cast<unsigned char>(~got);
      checkPreemptLocked(k, lock, self);
      return got;
    }
    if (nowLocked(k) >= deadline || refuseToWait(self)) return 0;
    self->eventMask = mask;
    self->waitObject = self;
    self->wakeAt = deadline;
    self->timedOut = false;
    blockLocked(k, lock, self, State::Waiting);
  }
}

unsigned char OS_WaitEvent(unsigned char mask) { return waitEvent(mask, -1); }
unsigned char OS_WaitEventTimed(unsigned char mask, int ms) { return waitEvent(mask, ms < 0 ? 0 : ms); }

unsigned char OS_ClearEvents(OS_TASK* handle) {
  std::lock_guard lock(K().m);
  Task* t = handle ? taskOf(handle) : tCurrent;
  if (t == nullptr) return 0;
  const unsigned char old = t->events;
  t->events = 0;
  return old;
}

unsigned char OS_GetEventsOccurred(const OS_TASK* handle) {
  std::lock_guard lock(K().m);
  const Task* t = handle ? handle->impl : tCurrent;
  return t ? t->events : 0;
}

void OS_CreateMB(OS_MAILBOX* mb, unsigned sizeofMsg, unsigned capacity, void* buffer) {
  std::lock_guard lock(K().m);
  if (mb == nullptr) return;
  mb->buffer = static_cast<unsigned char*>(buffer);
  mb->sizeofMsg = sizeofMsg;
  mb->capacity = capacity;
  mb->count = 0;
  mb->first = 0;
  mb->created = buffer != nullptr && capacity > 0 && sizeofMsg > 0;
}

// Moves one message in or out of a mailbox with a deadline (kForever: wait as long as it
// takes): `ready` says whether the move can be done now, `move` does it. 0 moved, 1 not.
template <typename Ready, typename Move>
static char transferMail(OS_MAILBOX* mb, long long ms, Ready ready, Move move) {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  if (mb == nullptr || !mb->created) {
    errorLocked(lock, OS_ERR_MAILBOX_NOT_CREATED);
    return 1;
  }
  Task* self = tCurrent;
  const long long deadline = ms == kForever ? kForever : nowLocked(k) + ms;
  for (;;) {
    if (ready()) {
      move();
      wakeWaiters(k, mb);
      k.hostCv.notify_all();
      if (self && k.running == self) checkPreemptLocked(k, lock, self);
      return 0;
    }
    if (nowLocked(k) >= deadline || !k.initialised || k.stopping) return 1;
    if (self == nullptr) {
      if (tInCallback || k.halted) return 1;  // a timer callback never waits; a halted kernel never moves
      foreignPause(k, lock, 1);
      continue;
    }
    if (refuseToWait(self)) return 1;
    self->waitObject = mb;
    self->wakeAt = deadline;
    blockLocked(k, lock, self, State::Waiting);
  }
}

// 0 put, 1 full.
static char putMail(OS_MAILBOX* mb, const void* msg, long long ms) {
  return transferMail(mb, ms, [mb] { return mb->count < mb->capacity; }, [mb, msg] { putLocked(mb, msg); });
}

void OS_PutMail(OS_MAILBOX* mb, const void* msg) { putMail(mb, msg, kForever); }
char OS_PutMailCond(OS_MAILBOX* mb, const void* msg) { return putMail(mb, msg, 0); }
char OS_PutMailTimed(OS_MAILBOX* mb, const void* msg, int ms) { return putMail(mb, msg, ms < 0 ? 0 : ms); }

// 0 got, 1 empty.
static char getMail(OS_MAILBOX* mb, void* dest, long long ms) {
  return transferMail(mb, ms, [mb] { return mb->count > 0; }, [mb, dest] { getLocked(mb, dest); });
}

void OS_GetMail(OS_MAILBOX* mb, void* dest) { getMail(mb, dest, kForever); }
char OS_GetMailCond(OS_MAILBOX* mb, void* dest) { return getMail(mb, dest, 0); }
char OS_GetMailTimed(OS_MAILBOX* mb, void* dest, int ms) { return getMail(mb, dest, ms < 0 ? 0 : ms); }

int OS_GetMessageCnt(const OS_MAILBOX* mb) {
  std::lock_guard lock(K().m);
  return mb ? static_cast<int>(mb->count) : 0;
}

void OS_ClearMB(OS_MAILBOX* mb) {
  Kernel& k = K();
  std::lock_guard lock(k.m);
  if (mb == nullptr) return;
  mb->count = 0;
  mb->first = 0;
  wakeWaiters(k, mb);
  k.hostCv.notify_all();
}

void OS_CreateRSema(OS_RSEMA* sema) {
  std::lock_guard lock(K().m);
  if (sema == nullptr) return;
  if (std::find(K().semas.begin(), K().semas.end(), sema) == K().semas.end()) K().semas.push_back(sema);
  sema->owner = nullptr;
  sema->holder = nullptr;
  sema->useCount = 0;
  sema->created = true;
}

int OS_Use(OS_RSEMA* sema) {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  if (sema == nullptr || !sema->created) {
    errorLocked(lock, OS_ERR_RSEMA_NOT_CREATED);
    return 0;
  }
  Task* self = tCurrent;
  for (;;) {
    if (sema->useCount == 0 || sema->holder == holderId()) {
      sema->owner = self ? self->handle : nullptr;
      sema->holder = holderId();
      return ++sema->useCount;
    }
    if (self == nullptr) {
      if (!k.initialised || k.halted) return 0;
      const bool heldByTask = sema->owner != nullptr;
      if (tInCallback) {
        // No task runs during a callback, so a task's claim would never end; another thread's
        // does, and it never waits inside.
        if (heldByTask) return 0;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
        continue;
      }
      foreignPause(k, lock, 1);
      continue;
    }
    if (refuseToWait(self)) return 0;
    self->waitObject = sema;
    self->wakeAt = kForever;
    blockLocked(k, lock, self, State::Waiting);
  }
}

char OS_Request(OS_RSEMA* sema) {
  std::lock_guard lock(K().m);
  if (sema == nullptr || !sema->created) return 0;
  if (sema->useCount == 0 || sema->holder == holderId()) {
    sema->owner = tCurrent ? tCurrent->handle : nullptr;
    sema->holder = holderId();
    ++sema->useCount;
    return 1;
  }
  return 0;
}

void OS_Unuse(OS_RSEMA* sema) {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  if (sema == nullptr || !sema->created || sema->useCount == 0 || sema->holder != holderId()) {
    errorLocked(lock, OS_ERR_UNUSE_BEFORE_USE);
    return;
  }
  if (--sema->useCount == 0) {
    sema->owner = nullptr;
    sema->holder = nullptr;
    wakeWaiters(k, sema);
    k.hostCv.notify_all();
    if (tCurrent && k.running == tCurrent) checkPreemptLocked(k, lock, tCurrent);
  }
}

int OS_GetSemaValue(const OS_RSEMA* sema) {
  std::lock_guard lock(K().m);
  return sema ? sema->useCount : 0;
}

static void createTimer(OS_TIMER* timer, OS_TIMERROUTINE cb, OS_TIMERROUTINE_EX cbEx, int period, void* data) {
  Kernel& k = K();
  std::lock_guard lock(k.m);
  if (timer == nullptr || !k.initialised) return;
  auto t = std::make_unique<Timer>();
  t->handle = timer;
  t->callback = cb;
  t->callbackEx = cbEx;
  t->data = data;
  t->period = period;
  timer->impl = t.get();
  k.timers.push_back(std::move(t));
}

void OS_CreateTimer(OS_TIMER* timer, OS_TIMERROUTINE callback, int period) {
  createTimer(timer, callback, nullptr, period, nullptr);
}

void OS_CreateTimerEx(OS_TIMER* timer, OS_TIMERROUTINE_EX callback, int period, void* data) {
  createTimer(timer, nullptr, callback, period, data);
}

static Timer* timerOf(Kernel& k, const OS_TIMER* h) {
  if (h == nullptr || h->impl == nullptr) return nullptr;
  for (auto& t : k.timers)
    if (t.get() == h->impl) return t.get();
  return nullptr;
}

static void startTimer(OS_TIMER* timer, bool retrigger) {
  Kernel& k = K();
  std::unique_lock lock(k.m);
  Timer* t = timerOf(k, timer);
  if (t == nullptr) {
    if (k.initialised && !k.stopping) errorLocked(lock, OS_ERR_TIMER_NOT_CREATED);
    return;
  }
  if (k.stopping) return;
  if (retrigger || !t->active) t->deadline = nowLocked(k) + std::max(1, t->period);
  if (!t->active || retrigger) t->seq = ++k.seqCounter;
  t->active = true;
  k.hostCv.notify_all();
}

void OS_StartTimer(OS_TIMER* timer) { startTimer(timer, false); }
void OS_RetriggerTimer(OS_TIMER* timer) { startTimer(timer, true); }

void OS_StopTimer(OS_TIMER* timer) {
  Kernel& k = K();
  std::lock_guard lock(k.m);
  if (Timer* t = timerOf(k, timer)) t->active = false;
}

void OS_SetTimerPeriod(OS_TIMER* timer, int period) {
  Kernel& k = K();
  std::lock_guard lock(k.m);
  if (Timer* t = timerOf(k, timer)) t->period = period;
}

int OS_GetTimerPeriod(const OS_TIMER* timer) {
  Kernel& k = K();
  std::lock_guard lock(k.m);
  Timer* t = timerOf(k, timer);
  return t ? t->period : 0;
}

int OS_GetTimerValue(const OS_TIMER* timer) {
  Kernel& k = K();
  std::lock_guard lock(k.m);
  Timer* t = timerOf(k, timer);
  if (t == nullptr || !t->active) return 0;
  return static_cast<int>(std::max(0LL, t->deadline - nowLocked(k)));
}

int OS_GetTimerStatus(const OS_TIMER* timer) {
  Kernel& k = K();
  std::lock_guard lock(k.m);
  Timer* t = timerOf(k, timer);
  return t && t->active ? 1 : 0;
}

void OS_DeleteTimer(OS_TIMER* timer) {
  Kernel& k = K();
  std::lock_guard lock(k.m);
  if (timer == nullptr) return;
  k.timers.remove_if([&](const std::unique_ptr<Timer>& t) { return t.get() == timer->impl; });
  timer->impl = nullptr;
}

__attribute__((weak)) void OS_Error(int code) {
  Halt(code);
  HoldForever();
}
