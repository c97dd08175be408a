// The keypad and touch-screen drivers: two tasks that poll the simulation frame's key and
// touch states every 100 ms and post key and touch events into the main mailbox.
#pragma once

#include <cstdint>

#include "tw4800/kernel.h"

void KeypadInit();
void TouchInit();
void KeypadHandlerTask();
void TouchscreenHandlerTask();
void KeypadPoll();

namespace tw4800::firmware {

inline constexpr int kHardKeySlots = 23;
// Key code of each simulated hard-key slot; 0 marks a slot that is no key.
inline constexpr std::uint8_t kHardKeyCodeTable[kHardKeySlots] = {1,  2, 3,  4,  5,  6, 7,  12, 8,  10, 14, 15,
                                                                  0, 16, 9, 11, 13, 0, 17, 21, 19, 20, 0};
inline constexpr unsigned char kKeypadPollEvent = 0x02;

OS_TASK* KeypadTask();
OS_TASK* TouchTask();
OS_TIMER* KeypadTimer();

}  // namespace tw4800::firmware
