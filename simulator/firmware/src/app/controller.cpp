// The application controller: starts the application layer, chooses the first state and runs
// the mode loop, one coordinator at a time, keeping the pages and modules between the modes.
#include <atomic>

#include "app_internal.h"
#include "firmware/boot.h"
#include "firmware/sys.h"
#include "tw4800/simframe.h"

namespace tw4800::firmware::app {

namespace {

// The global functions of one mode's coordinator. Modes built elsewhere plug in here; a mode
// without functions runs as "not created", which falls back to the use mode.
struct ModeFunctions {
  int (*create)(void* gui, TaskReceiver* receiver, OS_MAILBOX* mailbox);
  int (*destroy)();
  int (*run)(CfAddress module, CfAddress page);
  void (*stop)(int state);
  CfAddress (*getPage)();
  CfAddress (*getModule)();
};

const ModeFunctions kNoMode = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
const ModeFunctions kUse = {UseModeCreate, UseModeDestroy, UseModeRun, UseModeStop, UseModeGetPage, UseModeGetModule};
const ModeFunctions kIdle = {IdleModeCreate, IdleModeDestroy, IdleModeRun, IdleModeStop, nullptr, nullptr};
const ModeFunctions kLearn = {LearnModeCreate, LearnModeDestroy, LearnModeRun, LearnModeStop, LearnModeGetPage,
                              LearnModeGetModule};
const ModeFunctions kRecord = {RecordModeCreate, RecordModeDestroy, RecordModeRun, RecordModeStop, nullptr, nullptr};
const ModeFunctions kLabel = {LabelModeCreate, LabelModeDestroy, LabelModeRun, LabelModeStop, LabelModeGetPage,
                              LabelModeGetModule};
const ModeFunctions kBrand = {BrandModeCreate, BrandModeDestroy, BrandModeRun, BrandModeStop, nullptr, nullptr};
const ModeFunctions kTwoWay = {TwoWayModeCreate, TwoWayModeDestroy, TwoWayModeRun, TwoWayModeStop, TwoWayModeGetPage,
                               TwoWayModeGetModule};
const ModeFunctions kFactory = {FactoryModeCreate, FactoryModeDestroy, FactoryModeRun, FactoryModeStop, nullptr,
                                nullptr};
const ModeFunctions kCalibration = {CalibrationModeCreate, CalibrationModeDestroy, CalibrationModeRun,
                                    CalibrationModeStop, nullptr, nullptr};
const ModeFunctions kMenu = {MenuModeCreate, MenuModeDestroy, MenuModeRun, MenuModeStop, nullptr, nullptr};
const ModeFunctions kSettings = {SettingsModeCreate, SettingsModeDestroy, SettingsModeRun, SettingsModeStop, nullptr,
                                 nullptr};

const ModeFunctions& modeFunctions(int type) {
  switch (type) {
    case kModeUse: return kUse;
    case kModeIdle: return kIdle;
    case kModeMenu: return kMenu;
    case kModeLearn: return kLearn;
    case kModeRecord: return kRecord;
    case kModeLabel: return kLabel;
    case kModeBrand: return kBrand;
    case kModeTwoWay: return kTwoWay;
    case kModeFactory: return kFactory;
    case kModeCalibration: return kCalibration;
    case kModeSettings: return kSettings;
    default: return kNoMode;
  }
}

struct Controller;
struct ControllerTable {
  const char* name;
  int (*Run)(Controller*, int cfFailed, OS_MAILBOX*, OS_MAILBOX*, OS_MAILBOX*, OS_MAILBOX*);
  void (*Stop)(Controller*);
  void (*SetState)(Controller*, int state);
  void (*CreateCoordinator)(Controller*, OS_MAILBOX* action, OS_MAILBOX* ir, OS_MAILBOX* sci);
  int (*RunCoordinator)(Controller*);
  void (*DestroyCoordinator)(Controller*);
};

struct Controller {
  const ControllerTable* vtbl;
  std::atomic<std::int32_t> modeType;
  std::int32_t previousModeType;
  CfAddress usePage, useModule;
  CfAddress twoWayPage, twoWayModule;
  CfAddress lastModule;
  TaskReceiver* receiver;
  std::atomic<bool> coordinatorExists;
};

Controller* gController = nullptr;
SysTouchPoints gCalibration{};  // the four stored calibration values, for the whole run

// The stop of the firmware's shutdown, which runs on another thread: it reaches the APP task
// only as this flag and a stop mail in the APP mailbox, so no other thread touches a mode.
std::atomic<bool> gStopRequested{false};
std::atomic<bool> gStopPosted{false};

void setState(Controller* c, int state) {
  switch (state) {
    case 3: c->modeType = kModeUse; break;
    case 4:
      c->modeType = kModeUse;
      c->useModule = c->lastModule = FirstHomeModule();
      c->usePage = CfNthPage(c->useModule, 1);
      break;
    case 5: c->modeType = kModeMenu; break;
    case 6: c->modeType = kModeLearn; break;
    case 7: c->modeType = kModeSettings; break;
    case 8: c->modeType = kModeBrand; break;
    case 9: c->modeType = kModeTwoWay; break;
    case 10: c->modeType = kModeLabel; break;
    case 11: c->modeType = kModeRecord; break;
    case 12: c->modeType = kModeFactory; break;
    case 13: c->modeType = kModeCalibration; break;
    case 14: c->modeType = kModeType12; break;
    case 15: c->modeType = kModeIdle; break;
    default: break;
  }
}

void createCoordinator(Controller* c, OS_MAILBOX* action, OS_MAILBOX* ir, OS_MAILBOX* sci) {
  const int type = c->modeType;
  const ModeFunctions& f = modeFunctions(type);
  if (f.create == nullptr) return;
  OS_MAILBOX* mailbox = nullptr;
  if (type == kModeUse) mailbox = action;
  else if (type == kModeLearn || type == kModeLabel) mailbox = ir;
  else if (type == kModeFactory) mailbox = sci;
  const bool made = f.create(GuiPage(), c->receiver, mailbox) == kOk;
  c->coordinatorExists = made;
  if (!made && type == kModeMenu) c->modeType = kModeUse;
}

int runCoordinator(Controller* c) {
  const int type = c->modeType;
  const ModeFunctions& f = modeFunctions(type);
  if (type == kModeType12) return 0;
  if (f.run == nullptr || !c->coordinatorExists) return 3;
  switch (type) {
    case kModeTwoWay: return f.run(c->twoWayModule, c->twoWayPage);
    case kModeSettings: return f.run(c->previousModeType == kModeCalibration ? 3 : 1, 0);
    case kModeUse:
    case kModeLearn:
    case kModeBrand:
    case kModeRecord:
    case kModeLabel: return f.run(c->useModule, c->usePage);
    default: return f.run(1, 0);
  }
}

void destroyCoordinator(Controller* c) {
  // A pass whose coordinator was not created leaves nothing behind: the kept pages stay.
  if (!c->coordinatorExists) return;
  const int type = c->modeType;
  const ModeFunctions& f = modeFunctions(type);
  const CfAddress page = f.getPage ? f.getPage() : 0;
  const CfAddress module = f.getModule ? f.getModule() : 0;
  switch (type) {
    case kModeUse:
    case kModeLearn:
      c->usePage = page;
      c->useModule = c->lastModule = module;
      break;
    case kModeTwoWay:
      c->twoWayPage = page;
      c->twoWayModule = c->lastModule = module;
      break;
    case kModeLabel:
      c->usePage = page;
      c->useModule = module;
      break;
    case kModeCalibration: SysTouchGetCalibration(&gCalibration); break;
    default: break;
  }
  c->coordinatorExists = false;
  if (f.destroy) f.destroy();
  c->previousModeType = type;
}

// Wait between two tries at what memory did not allow (the GUI, a coordinator).
constexpr int kRetryWait = 500;

// Waits `ms`, or less when a stop comes meanwhile.
void waitUnlessStopped(int ms) {
  constexpr int kStep = 20;
  for (int waited = 0; waited < ms && !gStopRequested; waited += kStep) OS_Delay(kStep);
}

// A failure the user should hear of: the serial port, and the simulation frame's log.
void report(const char* text) {
  DebugPrint(text);
  SimLog(text);
}

int run(Controller* c, int cfFailed, OS_MAILBOX* app, OS_MAILBOX* action, OS_MAILBOX* ir, OS_MAILBOX* sci) {
  if (ModeEventReceiver_Create(&c->receiver, app) != kOk) return kNoMemory;
  // Every mode needs the GUI: without memory for it, wait and try again until it starts or
  // the firmware stops.
  for (bool reported = false; GuiStart(c->receiver) != kOk;) {
    if (gStopRequested) {
      TaskReceiver_Destroy(&c->receiver);
      return kNoMemory;
    }
    if (!reported) report("No memory for the display: the application waits.");
    reported = true;
    waitUnlessStopped(kRetryWait);
  }
  ActionExecutionTaskCreate();
  IRHandlingTaskCreate();
  SCIHandlingTaskCreate();
  int state = 3;
  if (cfFailed != 0) {
    state = 15;
  } else if (!SysTouchCalibrated()) {
    state = 13;
  } else {
    SysTouchPoints& v = gCalibration;
    if (SysTouchCalibrationValid(v.x0, v.y0, v.x1, v.y1)) SysTouchSetCalibration(v.x0, v.y0, v.x1, v.y1);
    else SysTouchGetSamples(&v);
  }
  static const char kStarted[] = "[Oxa Tavelo started]\n\r";
  SysSerialWrite(reinterpret_cast<const unsigned char*>(kStarted), sizeof kStarted - 1);
  bool reported = false;
  while (state != 1 && !gStopRequested) {
    c->vtbl->SetState(c, state);
    c->vtbl->CreateCoordinator(c, action, ir, sci);
    const bool made = c->coordinatorExists;
    state = c->vtbl->RunCoordinator(c);
    c->vtbl->DestroyCoordinator(c);
    if (made) {
      reported = false;
      continue;
    }
    // No mode ran (no memory for its coordinator, or a type without one): wait before the
    // next pass, which tries again.
    if (!reported && modeFunctions(c->modeType).create != nullptr) {
      report("No memory for the mode: the remote tries again.");
      GuiShowMessage(1, 2);
      reported = true;
    }
    waitUnlessStopped(kRetryWait);
  }
  SCIHandlingTaskStop();
  IRHandlingTaskStop();
  ActionExecutionTaskStop();
  GuiStop();
  TaskReceiver_Destroy(&c->receiver);
  return kOk;
}

// Any thread. The mail ends the receiver loop of the mode that runs (or of the next one);
// the loop then ends on the flag, whatever next state the mode had set.
void stop(Controller*) {
  gStopRequested = true;
  if (gStopPosted) return;
  Message mail;
  Message_Init(&mail, EvReceiverStop, 0, 0, 0);
  // A full mailbox takes the mail at the shutdown's next call.
  if (OS_PutMailCond(AppMailbox(), &mail) == 0) gStopPosted = true;
}

const ControllerTable kControllerTable = {"OxaTaveloAPPController", run, stop, setState, createCoordinator,
                                          runCoordinator, destroyCoordinator};

// The boot's view of the controller.
int opsCreate(void** out, int cfFailed) {
  const int r = ControllerCreate(cfFailed);
  *out = gController;
  return r;
}
int opsRun(void*, int cfFailed, OS_MAILBOX* app, OS_MAILBOX* action, OS_MAILBOX* ir, OS_MAILBOX* sci) {
  return ControllerRun(4, cfFailed, app, action, ir, sci);
}
void opsStop(void*) { ControllerStop(); }
int opsDestroy(void** c) {
  *c = nullptr;
  return ControllerDestroy();
}
const AppControllerOps kOps = {opsCreate, opsRun, opsStop, opsDestroy};

}  // namespace

}  // namespace tw4800::firmware::app

const tw4800::firmware::AppControllerOps* tw4800::firmware::ApplicationController() { return &app::kOps; }

using namespace tw4800::firmware;
using namespace tw4800::firmware::app;

int ControllerCreate(int cfFailed) {
  if (gController != nullptr) return kOk;
  auto* c = static_cast<Controller*>(MemAlloc(sizeof(Controller)));
  if (c == nullptr) return kNoMemory;
  MemFill(c, 0, sizeof(Controller));
  c->vtbl = &kControllerTable;
  c->modeType = kModeIdle;
  c->previousModeType = kModeIdle;
  if (cfFailed == 0) {
    c->useModule = c->lastModule = FirstHomeModule();
    c->usePage = CfNthPage(c->useModule, 1);
    c->twoWayModule = CfNthSysPageModule(CfSystemRoot(), 13);
    c->twoWayPage = CfNthPage(c->twoWayModule, 1);
  }
  gCalibration = {};
  gStopRequested = false;
  gStopPosted = false;
  gController = c;
  return kOk;
}

int ControllerDestroy() {
  if (gController == nullptr) return 1;
  Controller* c = gController;
  gController = nullptr;
  MemClearFree(c, 0, sizeof(Controller));
  return kOk;
}

int ControllerRun(int, int cfFailed, OS_MAILBOX* app, OS_MAILBOX* action, OS_MAILBOX* ir, OS_MAILBOX* sci) {
  return gController ? gController->vtbl->Run(gController, cfFailed, app, action, ir, sci) : kNothing;
}

void ControllerRequestState(int state) {
  Controller* c = gController;
  if (c == nullptr || !c->coordinatorExists) return;
  const ModeFunctions& f = modeFunctions(c->modeType);
  if (f.stop) f.stop(state);
}

void ControllerStop() {
  if (gController) gController->vtbl->Stop(gController);
}

CfAddress ControllerGetUsePage() { return gController ? gController->usePage : 0; }
CfAddress ControllerGetUseModule() { return gController ? gController->useModule : 0; }
CfAddress ControllerGetLastModule() { return gController ? gController->lastModule : 0; }
int ControllerGetModeType() { return gController ? gController->modeType.load() : 0; }
int ControllerGetPreviousModeType() { return gController ? gController->previousModeType : 0; }
