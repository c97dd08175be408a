// The time-out countdown shared by the display-off and the backlight timers: T seconds run as
// tens ticks of 10 s and then ones ticks of 1 s.
#pragma once

#include <cstdint>

#include "tw4800/kernel.h"

namespace tw4800::firmware {

struct Countdown {
  OS_TIMER timer;
  std::uint8_t tens = 0;
  std::uint8_t ones = 0;
  std::uint8_t remaining = 0;
};

// Counts from `seconds` and starts the timer; a time-out of 0 leaves it stopped.
inline void CountdownStart(Countdown& c, int seconds) {
  if (seconds <= 0) {
    OS_StopTimer(&c.timer);
    c.remaining = 0;
    return;
  }
  c.tens = static_cast<std::uint8_t>(seconds / 10);
  c.ones = static_cast<std::uint8_t>(seconds % 10);
  c.remaining = static_cast<std::uint8_t>(c.tens + c.ones);
  OS_SetTimerPeriod(&c.timer, c.tens > 0 ? 10000 : 1000);
  OS_RetriggerTimer(&c.timer);
}

// One tick; true when the countdown has run out (the timer is then not started again).
inline bool CountdownTick(Countdown& c) {
  if (c.remaining == 0) return false;
  if (--c.remaining == 0) return true;
  if (c.remaining == c.ones) OS_SetTimerPeriod(&c.timer, 1000);
  OS_RetriggerTimer(&c.timer);
  return false;
}

}  // namespace tw4800::firmware
