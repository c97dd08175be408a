// The simulation frame's input state: what the simulator's window (or a test) sets and the
// firmware's keypad and touch drivers poll. Single bytes and one packed word, so no lock.
#pragma once

#include <cstdint>

struct SIM_TOUCH_STATE {
  int x;  // LCD pixels, -1 when the mouse is outside the LCD
  int y;
  std::uint8_t state;  // mouse-key flags: left 1, right 2, Shift 4, Control 8, middle 16; 0 none
};

inline constexpr int SIM_HARDKEY_SLOTS = 128;

std::uint8_t SimGetHardkeyState(int slot);  // 0 up; 0 for a slot outside the table
void SimSetHardkeyState(int slot, std::uint8_t state);
void SimGetTouchState(SIM_TOUCH_STATE* out);
void SimSetTouchState(int x, int y, std::uint8_t state);
void SimResetInput();  // all keys up, mouse outside the LCD
