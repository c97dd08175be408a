// The firmware's boot and task layer: the entry on the simulator's firmware thread, the system
// layer start, the Dispatcher that routes every driver event to its task, the APP task that
// loads the image and runs the application controller, and the shutdown.
#pragma once

#include <cstdint>

#include "tw4800/kernel.h"

// Entry of the firmware (the simulator's firmware thread). With the real clock it returns only
// once the firmware was shut down; with the virtual clock it returns after the boot, leaving
// the tasks to the test's clock.
void FirmwareMain(const char* commandLine);
void SystemLayerInit();
void DebugPrint(const char* text);
void StartApplicationLayer();
int CreateAppTasks();
void DispatcherTask();
void AppTask();
// Ends the application tasks and then the whole kernel, so that nothing of the firmware runs
// when it returns and the shell may free the flash and the heap. 0 when both application
// tasks ended in time, 2 when they had to be terminated. Safe from any thread that is no task.
int ShutdownFirmware();

namespace tw4800::firmware {

// The application controller as the APP task drives it. Until the controller is built, a
// stand-in runs: it takes every Message of the APP mailbox and records it (AppEvents).
struct AppControllerOps {
  int (*create)(void** out, int cfFailed);  // 0 or 1 (no memory)
  int (*run)(void* controller, int cfFailed, OS_MAILBOX* app, OS_MAILBOX* action, OS_MAILBOX* ir, OS_MAILBOX* sci);
  void (*stop)(void* controller);  // posts the stop without waiting; any thread
  int (*destroy)(void** controller);
};
void SetAppController(const AppControllerOps* ops);  // nullptr: the stand-in

OS_MAILBOX* AppMailbox();
OS_MAILBOX* ActionMailbox();
OS_MAILBOX* IrMailbox();
OS_MAILBOX* SciMailbox();
OS_TASK* DispatcherTaskHandle();
OS_TASK* AppTaskHandle();
int CfFailedFlag();

// What the stand-in controller received on the APP task, in order.
struct AppEvent {
  std::uint32_t code;
  std::uintptr_t data;
  std::uintptr_t param1;
  std::uintptr_t param2;
  long long time;
};
const AppEvent* AppEvents(int* count);
void ClearAppEvents();

// Limits of the shutdown (real or virtual milliseconds), so that the simulator ends within a
// second of the user's answer also when a task does not answer.
inline constexpr int kShutdownPutWait = 200;  // putting the stop mail into the main mailbox
inline constexpr int kShutdownSteps = 7;      // 100 ms steps waiting for the tasks to end

}  // namespace tw4800::firmware
