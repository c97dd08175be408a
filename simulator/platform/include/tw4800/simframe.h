// The simulation frame's input state: what the simulator's window (or a test) sets and the
// firmware's keypad and touch drivers poll. Single bytes and one packed word, so no lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// How often the states were read so far: a window holds a press until a read after it, so that
// a click quicker than the drivers' poll is not lost.
unsigned long SimHardkeyReads();
unsigned long SimTouchReads();

// The simulation frame's log, which its "Log" window shows: lines of text, the newest last; at
// most SIM_LOG_LINES are kept, older ones are dropped. Any thread.
inline constexpr int SIM_LOG_LINES = 1000;
void SimLog(const char* text);

// A failure of the firmware that the user must see: a line in the log and an error box through
// the message-box layer (tw4800/ui.h), which waits for the answer.
void SimReportError(const char* text);

// The firmware thread. The entry (the firmware's FirmwareMain) runs on a thread of its own with
// the real clock, and returns once the kernel was stopped; with the virtual clock it runs on the
// caller's thread and returns after the boot.
using SimMainEntry = void (*)(const char* commandLine);
void SimSetMainEntry(SimMainEntry entry);
// Starts the firmware with `commandLine` (copied), ending a running one first.
void SimStartMainThread(const char* commandLine);
void SimSuspendMainThread();   // holds every task and timer (the kernel's Suspend)
void SimContinueMainThread();
// Ends the kernel and waits for the firmware thread. Safe when none runs.
void SimCloseMainThread();

enum class SimThreadState { Executing, Suspended, Terminated };
SimThreadState SimMainThreadState();
// `title` with " (Executing)", " (Suspended)" or " (Terminated)" appended (SimUpdateTitle).
std::string SimTitle(const std::string& title);

namespace tw4800::sim {

// The kept lines, oldest first, and a counter that grows with every line added.
std::vector<std::string> LogLines();
unsigned long LogGeneration();
void ClearLog();

}  // namespace tw4800::sim
