/*
 * Turns the simulated keys and touchscreen into mail for the main mailbox. Two tasks poll their
 * device, compare it with the state they saw last and post only changes. The keypad is paced by a
 * timer that wakes its task through an event, the touchscreen by a plain delay.
 */
#include "firmware/input.h"

#include "firmware/events.h"
#include "firmware/objects.h"
#include "firmware/sys.h"
#include "tw4800/simframe.h"

namespace tw4800::firmware {

namespace {

struct Input {
  OS_TASK keypadTask;
  OS_TASK touchTask;
  OS_TIMER pollTimer;
  std::uint8_t lastKeys[kHardKeySlots] = {};
  std::uint8_t lastTouch = 0;
};

Input in;

// Only wakes the task: a timer callback must not block, and posting to a full mailbox would.
void pollTimerCallback() { OS_SignalEvent(kKeypadPollEvent, &in.keypadTask); }

// Waits while the main mailbox is full, so a change is delayed and not lost.
void post(std::uint32_t code, std::uintptr_t p1, std::uintptr_t p2) {
  const MainMail mail{code, 0, p1, p2};
  OS_PutMail(SysMainMailbox(), &mail);
}

}  // namespace

OS_TASK* KeypadTask() { return &in.keypadTask; }
OS_TASK* TouchTask() { return &in.touchTask; }
OS_TIMER* KeypadTimer() { return &in.pollTimer; }

}  // namespace tw4800::firmware

using namespace tw4800::firmware;

void KeypadInit() {
  for (auto& k : in.lastKeys) k = 0;
  OS_CreateTask(&in.keypadTask, "Keypad Handler", 100, KeypadHandlerTask, 330, 2);
  OS_ClearEvents(&in.keypadTask);
  OS_CreateTimer(&in.pollTimer, pollTimerCallback, 100);
  OS_RetriggerTimer(&in.pollTimer);
}

void KeypadHandlerTask() {
  for (;;) {
    const unsigned char events = OS_WaitEvent(0x0F);
    // The poll runs whenever its bit arrived, also together with other bits, so that an
    // unexpected event never stops the polling for good.
    if (events & kKeypadPollEvent) KeypadPoll();
  }
}

// A held key gives one EvKeyDown and nothing more until its EvKeyUp. A press and release between
// two polls goes unseen.
void KeypadPoll() {
  for (int i = 0; i < kHardKeySlots; ++i) {
    const std::uint8_t s = SimGetHardkeyState(i);
    if (s == in.lastKeys[i]) continue;
    post(s ? EvKeyDown : EvKeyUp, kHardKeyCodeTable[i], 0);
    in.lastKeys[i] = s;
  }
  // The timer runs once per start, so each poll has to start the next one.
  OS_RetriggerTimer(&in.pollTimer);
}

void TouchInit() {
  in.lastTouch = 0;
  OS_CreateTask(&in.touchTask, "Touchscreen Handler", 100, TouchscreenHandlerTask, 250, 2);
  OS_ClearEvents(&in.touchTask);
  SysTouchCalibrationStop();
}

void TouchscreenHandlerTask() {
  for (;;) {
    OS_Delay(100);
    SIM_TOUCH_STATE t{};
    SimGetTouchState(&t);
    // Only a change of state counts, so a finger that moves while the state stays the same posts
    // nothing.
    if (t.state != in.lastTouch) {
      if (t.state != 0) {
        // Going through 32 bits keeps a negative coordinate from filling a 64-bit parameter: -1
        // arrives as 0xFFFFFFFF.
        post(EvScreenTouch, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(t.x)),
             static_cast<std::uintptr_t>(static_cast<std::uint32_t>(t.y)));
      } else {
        post(EvScreenRelease, 0, 0);
      }
    }
    in.lastTouch = t.state;
  }
}
