/*
 * Holds the simulated input hardware, a bounded text log and the thread that runs the firmware
 * entry. Setters store key and touch values in atomics and the firmware side polls them, with a
 * counter for each kind of poll. Log lines sit behind one mutex, with a generation number that
 * tells a viewer when to fetch them again. Starting the firmware first closes the previous run; on
 * the virtual clock the entry runs on the caller's thread, otherwise on a new one. The reported
 * state combines a started flag kept here with what the kernel says.
 */
#include "tw4800/simframe.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <deque>
#include <mutex>
#include <thread>

#include "tw4800/kernel.h"

#include "tw4800/ui.h"

namespace {

std::atomic<std::uint8_t> gKeys[SIM_HARDKEY_SLOTS];
// x, y and state packed into one word so that a poll never sees half an update.
std::atomic<std::uint64_t> gTouch{0};
// Counted before the load: a count taken after a store, once passed, means a read saw that store.
std::atomic<unsigned long> gKeyReads{0};
std::atomic<unsigned long> gTouchReads{0};

// Bits 32-55 hold x, bits 8-31 hold y and bits 0-7 the state. A coordinate of -1 is stored as
// 0xFFFFFF.
std::uint64_t pack(int x, int y, std::uint8_t state) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x) & 0xFFFFFF) << 32) |
         (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y) & 0xFFFFFF) << 8) | state;
}

// Moves bit 23 into the sign bit, then shifts back with sign extension: 0xFFFFFF becomes
// 0xFFFFFF00, then -1. The mask drops neighbouring fields, so callers only shift.
int unpackSigned(std::uint64_t v) {
  const auto u = static_cast<std::int32_t>(static_cast<std::uint32_t>(v & 0xFFFFFF) << 8);
  return u >> 8;
}

struct Log {
  std::mutex m;
  std::deque<std::string> lines;
  unsigned long generation = 0;
};

Log& L() {
  static Log* log = new Log;  // task threads left at exit may still write
  return *log;
}

// Without this, the zeroed touch word would read as a position of 0,0 instead of -1,-1.
struct Init {
  Init() { SimResetInput(); }
} gInit;

}  // namespace

// A poll of a slot out of range answers 0 but still counts as a read.
std::uint8_t SimGetHardkeyState(int slot) {
  ++gKeyReads;
  return slot >= 0 && slot < SIM_HARDKEY_SLOTS ? gKeys[slot].load() : 0;
}

void SimSetHardkeyState(int slot, std::uint8_t state) {
  if (slot >= 0 && slot < SIM_HARDKEY_SLOTS) gKeys[slot] = state;
}

void SimGetTouchState(SIM_TOUCH_STATE* out) {
  if (out == nullptr) return;
  ++gTouchReads;
  const std::uint64_t v = gTouch.load();
  out->x = unpackSigned(v >> 32);
  out->y = unpackSigned(v >> 8);
  out->state = static_cast<std::uint8_t>(v & 0xFF);
}

void SimSetTouchState(int x, int y, std::uint8_t state) { gTouch = pack(x, y, state); }

unsigned long SimHardkeyReads() { return gKeyReads.load(); }
unsigned long SimTouchReads() { return gTouchReads.load(); }

void SimResetInput() {
  for (auto& k : gKeys) k = 0;
  SimSetTouchState(-1, -1, 0);
}

void SimLog(const char* text) {
  Log& l = L();
  std::lock_guard lock(l.m);
  l.lines.emplace_back(text ? text : "");
  while (l.lines.size() > static_cast<size_t>(SIM_LOG_LINES)) l.lines.pop_front();
  // The generation moves even when the line count stays at its limit, so a viewer must compare
  // generations, not sizes.
  ++l.generation;
}

void SimReportError(const char* text) {
  SimLog(text);
  tw4800::ui::messageBox(text ? text : "", "TW4800 emulator", tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Error);
}

namespace tw4800::sim {

std::vector<std::string> LogLines() {
  Log& l = L();
  std::lock_guard lock(l.m);
  return {l.lines.begin(), l.lines.end()};
}

unsigned long LogGeneration() {
  Log& l = L();
  std::lock_guard lock(l.m);
  return l.generation;
}

void ClearLog() {
  Log& l = L();
  std::lock_guard lock(l.m);
  l.lines.clear();
  ++l.generation;
}

}  // namespace tw4800::sim

namespace {

struct MainThread {
  std::mutex m;
  SimMainEntry entry = nullptr;
  std::string commandLine;
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> ended;  // the entry of `thread` returned
  bool started = false;
};

MainThread& T() {
  static MainThread t;
  return t;
}

}  // namespace

void SimSetMainEntry(SimMainEntry entry) {
  std::lock_guard lock(T().m);
  T().entry = entry;
}

void SimStartMainThread(const char* commandLine) {
  // Called before the lock is taken: it locks the same mutex, which is not recursive.
  SimCloseMainThread();
  MainThread& t = T();
  std::unique_lock lock(t.m);
  if (t.entry == nullptr) return;
  t.commandLine = commandLine ? commandLine : "";
  t.started = true;
  const SimMainEntry entry = t.entry;
  // Points into the shared state. It stays valid because the next start closes this run before it
  // assigns a new command line.
  const char* cmd = t.commandLine.c_str();
  if (tw4800::kernel::NextClock() == tw4800::kernel::Clock::Virtual) {
    // The entry may ask for the thread state, which needs this mutex.
    lock.unlock();
    entry(cmd);  // the boot, then the test's clock drives the tasks
    return;
  }
  auto ended = std::make_shared<std::atomic<bool>>(false);
  t.ended = ended;
  t.thread = std::thread([entry, cmd, ended] {
    entry(cmd);
    *ended = true;
  });
}

void SimSuspendMainThread() { tw4800::kernel::Suspend(); }
void SimContinueMainThread() { tw4800::kernel::Resume(); }

// Takes the thread and its flag out under the lock, then stops and joins without it, so state
// queries are not held up. The entry's own thread must not call this: it would wait for itself.
void SimCloseMainThread() {
  MainThread& t = T();
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> ended;
  {
    std::lock_guard lock(t.m);
    thread.swap(t.thread);
    ended.swap(t.ended);
    t.started = false;
  }
  tw4800::kernel::Stop();
  if (!thread.joinable()) return;
  // A firmware thread that had not yet started its kernel starts it after the Stop above: stop
  // again until its entry returns.
  while (!*ended) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    tw4800::kernel::Stop();
  }
  thread.join();
}

SimThreadState SimMainThreadState() {
  {
    std::lock_guard lock(T().m);
    if (!T().started) return SimThreadState::Terminated;
  }
  // A started entry still counts as terminated until its kernel runs.
  if (!tw4800::kernel::Running()) return SimThreadState::Terminated;
  return tw4800::kernel::Suspended() ? SimThreadState::Suspended : SimThreadState::Executing;
}

std::string SimTitle(const std::string& title) {
  switch (SimMainThreadState()) {
    case SimThreadState::Executing: return title + " (Executing)";
    case SimThreadState::Suspended: return title + " (Suspended)";
    case SimThreadState::Terminated: break;
  }
  return title + " (Terminated)";
}
