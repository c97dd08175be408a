/*
 * Boots the simulated firmware, moves its mail between tasks and ends it in order. FirmwareMain
 * sets up the kernel, the display and the drivers, then hands over to the scheduler. The
 * Dispatcher takes mail from the main mailbox, turns it into a Message and puts that into the
 * mailbox of the task it is meant for, while the APP task loads the image and the settings and
 * runs the application controller. ShutdownFirmware works from outside the kernel, so the running
 * counts are atomic and the two sides hand over the controller pointer under a mutex.
 */
#include "firmware/boot.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "firmware/cf_link.h"
#include "firmware/events.h"
#include "firmware/heap.h"
#include "firmware/input.h"
#include "firmware/objects.h"
#include "firmware/settings.h"
#include "firmware/sys.h"
#include "firmware/test_hooks.h"
#include "tw4800/devicefont.h"
#include "tw4800/gui.h"
#include "tw4800/simframe.h"

namespace tw4800::firmware {

namespace {

// Counted in messages, not bytes. The buffers in Boot and the OS_CreateMB calls both take their
// size from these, so a change here keeps them in step.
constexpr int kAppCapacity = 7, kActionCapacity = 3, kIrCapacity = 2, kSciCapacity = 2;
constexpr int kMaxAppEvents = 4096;

struct Boot {
  const char* commandLine = nullptr;
  std::atomic<std::uint8_t> dispatcherRunning{0};
  std::atomic<std::uint8_t> appRunning{0};
  int cfFailed = 1;
  OS_TASK dispatcher;
  OS_TASK app;
  OS_MAILBOX appMb, actionMb, irMb, sciMb;
  unsigned char appBuf[kAppCapacity * sizeof(Message)];
  unsigned char actionBuf[kActionCapacity * sizeof(Message)];
  unsigned char irBuf[kIrCapacity * sizeof(Message)];
  unsigned char sciBuf[kSciCapacity * sizeof(Message)];
  const AppControllerOps* ops = nullptr;
  std::mutex controllerMutex;  // the controller pointer, shared with the shutdown's thread
  void* controller = nullptr;
  bool controllerMade = false;  // from its creation to the end of the APP task's run
  AppEvent events[kMaxAppEvents];
  int eventCount = 0;
};

Boot b;

// ---- stand-in application controller -------------------------------------------------------

struct StandIn {
  TaskReceiver* receiver;
};

int standInCreate(void** out, int) {
  auto* s = static_cast<StandIn*>(MemAlloc(sizeof(StandIn)));
  *out = s;
  if (s == nullptr) return kNoMemory;
  s->receiver = nullptr;
  return kOk;
}

// Records what reaches the APP mailbox until the stop message arrives. Tests read the record
// through AppEvents.
int standInRun(void* c, int, OS_MAILBOX* app, OS_MAILBOX*, OS_MAILBOX*, OS_MAILBOX*) {
  auto* s = static_cast<StandIn*>(c);
  Receiver* r = nullptr;
  if (Receiver_Create(&r) != kOk) return kNoMemory;
  Receiver_SetMailbox(r, app);
  SysSetAppRunning(1);
  for (;;) {
    Message* m = nullptr;
    Receiver_Get(r, &m);
    // No Message could be allocated. The mail is still in the mailbox, so waiting a little and
    // trying again loses nothing.
    if (m == nullptr) {
      OS_Delay(10);
      continue;
    }
    const std::uint32_t code = m->code & 0xFFFF;
    if (code == EvReceiverStop) {
      Message_Destroy(&m);
      break;
    }
    // Once 4096 events are stored, later ones are still taken and destroyed but no longer
    // recorded, so the mailbox keeps draining.
    if (b.eventCount < kMaxAppEvents) b.events[b.eventCount++] = {code, m->data, m->param1, m->param2, OS_GetTime()};
    Message_Destroy(&m);
  }
  SysSetAppRunning(0);
  Receiver_Destroy(&r);
  (void)s;
  return kOk;
}

// Does not block: with the APP mailbox full the stop is dropped, and ShutdownFirmware sends it
// again on its next step.
void standInStop(void*) {
  Message stop;
  Message_Init(&stop, EvReceiverStop, 0, 0, 0);
  OS_PutMailCond(&b.appMb, &stop);
}

int standInDestroy(void** c) {
  if (c == nullptr || *c == nullptr) return kNothing;
  MemClearFree(*c, 0, sizeof(StandIn));
  *c = nullptr;
  return kOk;
}

const AppControllerOps kStandIn = {standInCreate, standInRun, standInStop, standInDestroy};

// Chosen anew at each call, so the controller has to be set before AppTask creates one. A change
// in between would run or destroy an object with another table's functions.
const AppControllerOps& ops() { return b.ops ? *b.ops : kStandIn; }

// ---- splash ---------------------------------------------------------------------------------

const GUI_BITMAP* splash() {
  // The picture is drawn once into static memory, so the returned pointer stays valid. A row of
  // 100 pixels at 2 bits each takes 100 * 2 / 8 = 25 bytes.
  static std::uint8_t rows[25 * 160];
  static const std::uint32_t colours[4] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
  static const GUI_LOGPALETTE palette{4, 0, colours};
  static const GUI_BITMAP bitmap{100, 160, 25, 2, rows, &palette};
  static std::once_flag once;
  std::call_once(once, [] {
    // Every 2-bit pixel becomes 3, which the palette maps to white.
    std::memset(rows, 0xFF, sizeof rows);
    namespace df = tw4800::devicefont;
    const df::Surface s{rows, 100, 160, 25, df::PixelFormat::Grey2};
    for (int x = 4; x < 96; ++x) {
      df::putPixel(s, x, 4, 1);
      df::putPixel(s, x, 155, 1);
    }
    for (int y = 4; y < 156; ++y) {
      df::putPixel(s, 4, y, 1);
      df::putPixel(s, 95, y, 1);
    }
    const df::Font& big = df::font(2);
    const df::Font& small = df::font(0);
    // Centred by its own width: a text 60 pixels wide starts at (100 - 60) / 2 = 20.
    df::drawString(s, big, (100 - df::stringWidth(big, "Oxa")) / 2, 50, "Oxa", 0);
    df::drawString(s, big, (100 - df::stringWidth(big, "Tavelo")) / 2, 70, "Tavelo", 0);
    df::drawString(s, small, (100 - df::stringWidth(small, "TW4800")) / 2, 100, "TW4800", 1);
  });
  return &bitmap;
}

void printVersion(int type) {
  if (const char* text = GetVersionString(type)) DebugPrint(text);
}

}  // namespace

void SetAppController(const AppControllerOps* o) { b.ops = o; }
OS_MAILBOX* AppMailbox() { return &b.appMb; }
OS_MAILBOX* ActionMailbox() { return &b.actionMb; }
OS_MAILBOX* IrMailbox() { return &b.irMb; }
OS_MAILBOX* SciMailbox() { return &b.sciMb; }
OS_TASK* DispatcherTaskHandle() { return &b.dispatcher; }
OS_TASK* AppTaskHandle() { return &b.app; }
int CfFailedFlag() { return b.cfFailed; }

// Hands out the live array, not a copy: the APP task may go on adding to it, and ClearAppEvents
// only sets the count to 0.
const AppEvent* AppEvents(int* count) {
  if (count) *count = b.eventCount;
  return b.events;
}
void ClearAppEvents() { b.eventCount = 0; }

}  // namespace tw4800::firmware

using namespace tw4800::firmware;

void DebugPrint(const char* text) {
  if (text == nullptr) return;
  SysSerialWrite(reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
  SysSerialWrite(reinterpret_cast<const unsigned char*>("\n\r"), 2);
}

void FirmwareMain(const char* commandLine) {
  // Clears what an earlier run left in the static Boot object. cfFailed starts as 1, so the image
  // counts as failed until AppTask has loaded it.
  b.commandLine = commandLine;
  b.dispatcherRunning = 0;
  b.appRunning = 0;
  b.cfFailed = 1;
  b.controller = nullptr;
  b.controllerMade = false;
  b.eventCount = 0;
  DebugPrint("");
  DebugPrint("************************");
  DebugPrint("Oxa Tavelo is booting...");
  DebugPrint("************************");
  DebugPrint("[EmbOS]");
  OS_InitKern();
  printVersion(3);
  DebugPrint("[Oxa Tavelo software]");
  printVersion(1);
  printVersion(2);
  printVersion(5);
  DebugPrint("[Boot loader software]");
  printVersion(7);
  DebugPrint("[Flash]");
  printVersion(8);
  printVersion(9);
  DebugPrint("[Hardware]");
  printVersion(6);
  DebugPrint("[EmWin]");
  GUI_Init();
  printVersion(4);
  DebugPrint("[System layer]");
  SystemLayerInit();
  DebugPrint("[EmbOS started]");
  DebugPrint("");
  OS_Start();
}

void SystemLayerInit() {
  DebugPrint("Unused pins set");
  // Comes before the drivers and tasks, since MemAlloc gives nothing until the heap exists. A
  // failure is only reported and the boot goes on.
  if (!MemInit()) DebugPrint("MALLOC FAILED!!");
  DebugPrint("Heap Initialised");
  DebugPrint("LCD initialised");
  PowerInit();
  DebugPrint("Power Management initialised");
  RtcInit();
  DebugPrint("Real Time Clock initialised");
  TouchInit();
  DebugPrint("Touchscreen initialised");
  PiezoInit();
  DebugPrint("Piezo initialised");
  KeypadInit();
  DebugPrint("Keypad initialised");
  GeneralPurposeInit();
  DebugPrint("General Purpose driver initialised");
  DebugPrint("Serial PC initialised");
  IrTxdInit();
  DebugPrint("Ir Txd initialised");
  FwFlashInit();
  FwRegisterSystemImage();
  DebugPrint("Flash driver initialised");
  BatteryInit();
  DebugPrint("Battery driver initialised");
  TwoWayInit();
  DebugPrint("Two Way IR driver initialised");
}

void StartApplicationLayer() {
  DebugPrint("[Application Layer]");
  CreateAppTasks();
  DebugPrint("");
}

int CreateAppTasks() {
  // The mailboxes are made before the tasks, because a new task may run at once and both of these
  // use them.
  OS_CreateMB(&b.actionMb, sizeof(Message), kActionCapacity, b.actionBuf);
  OS_CreateMB(&b.appMb, sizeof(Message), kAppCapacity, b.appBuf);
  OS_CreateMB(&b.irMb, sizeof(Message), kIrCapacity, b.irBuf);
  OS_CreateMB(&b.sciMb, sizeof(Message), kSciCapacity, b.sciBuf);
  OS_CreateTask(&b.dispatcher, "Dispatcher task", 50, DispatcherTask, 250, 2);
  OS_CreateTask(&b.app, "APP task", 50, AppTask, 1400, 2);
  return 0;
}

// Routes mail by the destination that DestinationOf finds for its code. Only the low 16 bits
// choose the route; the Message carries the full code on.
void DispatcherTask() {
  ++b.dispatcherRunning;
  for (;;) {
    MainMail mail{};
    OS_GetMail(SysMainMailbox(), &mail);
    const std::uint32_t code = mail.code & 0xFFFF;
    const unsigned dest = DestinationOf(code);
    if (dest == 0xF) break;  // also with the heap exhausted, so that the shutdown is never lost
    Message* m = nullptr;
    if (Message_Create(&m, mail.code, mail.data, mail.param1, mail.param2) != kOk) {
      MemFree(reinterpret_cast<void*>(mail.data));  // dropped: its data block goes with it
      continue;
    }
    switch (dest) {
      case 0x8:
        // With two or more messages waiting, new touches and key presses are dropped, so that a
        // busy APP task does not find its 7 slots filled with stale input. Releases are still
        // delivered.
        if ((code == EvScreenTouch || code == EvKeyDown) && OS_GetMessageCnt(&b.appMb) > 1) break;
        OS_PutMail(&b.appMb, m);
        break;
      case 0x9: OS_PutMail(&b.actionMb, m); break;
      case 0xA: OS_PutMail(&b.irMb, m); break;
      case 0xB: OS_PutMail(&b.sciMb, m); break;
      default: MemFree(reinterpret_cast<void*>(mail.data)); break;
    }
    // The mailbox holds its own copy of the message, so this one is freed whether it was delivered
    // or dropped.
    Message_Destroy(&m);
  }
  --b.dispatcherRunning;
  // A task function must not return. The task sleeps here until ShutdownFirmware terminates it.
  for (;;) OS_Delay(100);
}

// Shows the splash, loads the image and the settings, then runs the controller until it is
// stopped. The load result, 0 for success, is passed on to the settings and the controller, so a
// missing image does not end the boot.
void AppTask() {
  ++b.appRunning;
  GUI_SetBkColor(0xFFFFFF);
  OS_Delay(1000);
  if (SysBatteryLevel() == 0) {
    SysDisplayOffNow();
    OS_Delay(10);
  }
  GUI_DrawBitmap(splash(), 0, 0);
  SysLcdOn();
  b.cfFailed = FwCfLoad(b.commandLine);
  SettingsLoad(b.cfFailed);
  void* controller = nullptr;
  const int created = ops().create(&controller, b.cfFailed);
  {
    // From here on ShutdownFirmware can stop the controller. It calls stop() while it holds this
    // mutex.
    std::lock_guard lock(b.controllerMutex);
    b.controller = created == kOk ? controller : nullptr;
    b.controllerMade = created == kOk;
  }
  SysBeep(4000, 50, 127);
  OS_Delay(100);
  SysBeep(4000, 50, 127);
  OS_Delay(1500);
  GUI_Clear();
  if (created == kOk) ops().run(controller, b.cfFailed, &b.appMb, &b.actionMb, &b.irMb, &b.sciMb);
  {
    // The pointer is withdrawn before the controller is destroyed, so that a late stop cannot
    // reach freed memory. controllerMade stays true, which makes the shutdown wait for the
    // clean-up below as well.
    std::lock_guard lock(b.controllerMutex);
    b.controller = nullptr;
  }
  if (created == kOk) ops().destroy(&controller);
  SettingsStopTimers();
  FwCfUnload();
  --b.appRunning;
  for (;;) OS_Delay(100);
}

// Returns 0 when both tasks ended by themselves or the kernel was not running, and 2 when it was
// called from a task, the kernel was halted or the time ran out.
int ShutdownFirmware() {
  // Stopping the kernel from one of its own tasks would pull the ground from under the caller.
  if (OS_GetpCurrentTask() != nullptr) return 2;  // only from outside the kernel
  const auto stopController = [] {
    std::lock_guard lock(b.controllerMutex);
    if (b.controller) ops().stop(b.controller);
  };
  int result = 0;
  if (tw4800::kernel::Halted()) {
    result = 2;  // nothing answers any more: Stop() below unwinds every task
  } else if (tw4800::kernel::Running()) {
    tw4800::kernel::Resume();  // a suspended firmware ends in order too
    stopController();
    const MainMail stop{EvShutdown, 0, 0, 0};
    // A Dispatcher that waits on a full task mailbox never empties the main mailbox: put with
    // a deadline instead of for ever.
    bool stopPosted = OS_PutMailTimed(SysMainMailbox(), &stop, kShutdownPutWait) == 0;
    // Each step waits 100 ticks, so the loop ends after kShutdownSteps * 100 ticks at the latest.
    int steps = 0;
    // The APP task is waited for only while it runs a controller that can be stopped; while it
    // still boots (splash, image, beeps) it is terminated at once.
    const auto appBusy = [] {
      std::lock_guard lock(b.controllerMutex);
      return b.appRunning != 0 && b.controllerMade;
    };
    while ((b.dispatcherRunning != 0 || appBusy()) && steps < kShutdownSteps) {
      OS_Delay(100);
      ++steps;
      if (b.appRunning != 0) stopController();  // a stop lost on a full APP mailbox is sent again
      if (!stopPosted) stopPosted = OS_PutMailCond(SysMainMailbox(), &stop) == 0;
    }
    // Taken before the tasks are terminated, as it tells whether they ended by themselves. An APP
    // task cut off while booting still has appRunning at 1 and gives 2.
    result = (b.dispatcherRunning == 0 && b.appRunning == 0) ? 0 : 2;
    OS_Terminate(&b.app);
    OS_Terminate(&b.dispatcher);
  }
  // Nothing of the firmware may run once the shell frees the flash and the heap.
  tw4800::kernel::Stop();
  {
    std::lock_guard lock(b.controllerMutex);
    b.controller = nullptr;
  }
  return result;
}

void OS_Error(int code) {
  hooks::RecordKernelError(code);
  // The firmware does not go on after a kernel error: nothing is dispatched again.
  if (tw4800::kernel::Halt(code)) {
    // Large enough: the fixed text has 40 characters and an int adds at most 11.
    char text[80];
    std::snprintf(text, sizeof text, "Kernel error %d: the firmware has stopped.", code);
    SimReportError(text);
  }
  tw4800::kernel::HoldForever();
}
