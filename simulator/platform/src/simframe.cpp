#include "tw4800/simframe.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "tw4800/ui.h"

namespace {

std::atomic<std::uint8_t> gKeys[SIM_HARDKEY_SLOTS];
// x, y and state packed into one word so that a poll never sees half an update.
std::atomic<std::uint64_t> gTouch{0};

std::uint64_t pack(int x, int y, std::uint8_t state) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x) & 0xFFFFFF) << 32) |
         (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y) & 0xFFFFFF) << 8) | state;
}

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

struct Init {
  Init() { SimResetInput(); }
} gInit;

}  // namespace

std::uint8_t SimGetHardkeyState(int slot) {
  return slot >= 0 && slot < SIM_HARDKEY_SLOTS ? gKeys[slot].load() : 0;
}

void SimSetHardkeyState(int slot, std::uint8_t state) {
  if (slot >= 0 && slot < SIM_HARDKEY_SLOTS) gKeys[slot] = state;
}

void SimGetTouchState(SIM_TOUCH_STATE* out) {
  if (out == nullptr) return;
  const std::uint64_t v = gTouch.load();
  out->x = unpackSigned(v >> 32);
  out->y = unpackSigned(v >> 8);
  out->state = static_cast<std::uint8_t>(v & 0xFF);
}

void SimSetTouchState(int x, int y, std::uint8_t state) { gTouch = pack(x, y, state); }

void SimResetInput() {
  for (auto& k : gKeys) k = 0;
  SimSetTouchState(-1, -1, 0);
}

void SimLog(const char* text) {
  Log& l = L();
  std::lock_guard lock(l.m);
  l.lines.emplace_back(text ? text : "");
  while (l.lines.size() > static_cast<size_t>(SIM_LOG_LINES)) l.lines.pop_front();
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
