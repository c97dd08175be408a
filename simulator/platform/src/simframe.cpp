#include "tw4800/simframe.h"

#include <atomic>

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
