// The calibration mode: a target in the top left corner, then one in the bottom right corner;
// the touch driver samples both touches, the samples are checked and stored, and after a short
// message the mode returns to the use mode (first calibration) or to the settings mode.
#include "app_internal.h"
#include "firmware/settings.h"
#include "firmware/sys.h"
#include "tw4800/gui.h"

namespace tw4800::firmware::app {

namespace {

// The flow is kIdle, kLT, kRB, then kStore or kFailure. kIdle is passed through at once, and the
// two touch events drive the steps after kLT. kNone is never stored by setState: it means "no
// change" and ends its loop.
enum : std::uint8_t { kNone = 0, kIdle = 1, kLT = 2, kRB = 3, kStore = 4, kFailure = 5 };
constexpr int kTarget = 25;

struct CalibrationMode {
  // Must stay the first member: the handlers cast between Coordinator, Observer and
  // CalibrationMode pointers without any offset.
  Coordinator base;
  std::uint8_t state;
  std::uint8_t first;  // the driver had no calibration when the mode started
  OS_TIMER timer;      // the result states' 3 s
  Message timeout;
  // True while this mode holds a display lock, so that exitState gives back exactly the lock that
  // a result state took.
  bool locked;
};

CalibrationMode* gCalibration = nullptr;

// The timer's callback only posts a mail, so the reaction to the time-out runs in the receiver
// loop and not in the timer's context.
void postTimeout() {
  if (CalibrationMode* c = gCalibration) OS_PutMailCond(AppMailbox(), &c->timeout);
}

// A black frame four pixels wide around a white square, four arrowheads pointing at a centre dot.
void drawTarget(int x, int y) {
  // For the target at (0, 0), the white square covers 4 to 20 and the centre c is 12. The top
  // arrowhead starts at y = 5 with x from 9 to 15 and narrows to the single pixel x = 12 at y = 8.
  // The dot covers 11 to 13 in both directions.
  GUI_Lock();
  GUI_SetColor(0x000000);
  GUI_FillRect(x, y, x + kTarget - 1, y + kTarget - 1);
  GUI_SetColor(0xFFFFFF);
  GUI_FillRect(x + 4, y + 4, x + kTarget - 5, y + kTarget - 5);
  GUI_SetColor(0x000000);
  const int c = kTarget / 2;
  for (int i = 0; i < 4; ++i) {
    GUI_DrawHLine(y + 5 + i, x + c - (3 - i), x + c + (3 - i));                     // from the top
    GUI_DrawHLine(y + kTarget - 6 - i, x + c - (3 - i), x + c + (3 - i));           // from the bottom
    GUI_DrawVLine(x + 5 + i, y + c - (3 - i), y + c + (3 - i));                     // from the left
    GUI_DrawVLine(x + kTarget - 6 - i, y + c - (3 - i), y + c + (3 - i));           // from the right
  }
  GUI_FillRect(x + c - 1, y + c - 1, x + c + 1, y + c + 1);
  GUI_SetColor(0x000000);
  GUI_SetBkColor(0xFFFFFF);
  GUI_Unlock();
}

// Undoes what entering the current state set up, so it must run while m->state still holds the old
// state. The touch states have only the key sound to give, which confirms the touch just made.
void exitState(CalibrationMode* m) {
  switch (m->state) {
    case kLT:
    case kRB: SettingsKeypressSound(); break;
    case kStore:
    case kFailure:
      OS_StopTimer(&m->timer);
      if (m->locked) SysDisplayUnlock();
      m->locked = false;
      break;
    default: break;
  }
}

// Loops instead of calling itself: a state that names a follower in `next` is left at once through
// exitState. Started with kIdle, the first pass sets next to kLT and the second draws the first
// target. With kNone nothing happens at all.
void setState(CalibrationMode* m, std::uint8_t n) {
  while (n != kNone) {
    exitState(m);
    m->state = n;
    std::uint8_t next = kNone;
    switch (n) {
      case kIdle: next = kLT; break;
      case kLT:
        SysTouchCalibrationStart();
        GuiShowMessage(12, 1);
        drawTarget(0, 0);
        break;
      case kRB:
        GuiShowMessage(12, 2);
        drawTarget(gui::kWidth - kTarget, gui::kHeight - kTarget);
        break;
      case kStore:
      case kFailure: {
        if (n == kStore) {
          // The samples are read again here because checkSamples only returns its verdict and
          // keeps no copy.
          SysTouchPoints p{};
          SysTouchGetSamples(&p);
          SysTouchSetCalibration(p.x0, p.y0, p.x1, p.y1);
        }
        GuiShowMessage(12, n == kStore ? 3 : 4);
        if (n == kStore) SettingsSuccessSound();
        else SettingsFailureSound();
        SysDisplayLock();
        m->locked = true;
        OS_RetriggerTimer(&m->timer);
        break;
      }
      default: break;
    }
    n = next;
  }
}

// Outside kRB the answer is kNone, which setState ignores, so a second-point event in a result
// state neither stores again nor restarts the timer.
std::uint8_t checkSamples(const CalibrationMode* m) {
  if (m->state != kRB) return kNone;
  SysTouchPoints p{};
  SysTouchGetSamples(&p);
  return SysTouchCalibrationValid(p.x0, p.y0, p.x1, p.y1) ? kStore : kFailure;
}

void calibrationHandleGid(Coordinator* c, std::uint16_t gid) {
  auto* m = reinterpret_cast<CalibrationMode*>(c);
  switch (gid) {
    case 0x403:
    // Page turning, which the base would carry out for these gids, is swallowed so the target
    // stays on the screen.
    case 0x404: break;
    case 0x408:
      GuiShowPage(c->module, c->page);
      GuiShowSystemArea(2, 1);
      break;
    case 0x500: c->vtbl->SetNextState(c, 3); break;
    case 0x502: c->vtbl->SetNextState(c, 7); break;
    case 0xD00:
      // The driver samples only in the two touch states; in a result state there is nothing to
      // stop.
      if (m->state == kLT || m->state == kRB) SysTouchCalibrationStop();
      if (SysTouchCalibrated()) {
        GUI_Clear();
        c->vtbl->SetNextState(c, m->first ? 3 : 7);
      } else {
        // Without any calibration the user can't leave: state 13 makes the controller start this
        // mode anew.
        c->vtbl->SetNextState(c, 13);
      }
      break;
    case 0x509: c->vtbl->SetNextState(c, 13); break;
    default: Coordinator_HandleGid(c, gid); break;
  }
}

void calibrationUpdate(Observer* o, Event* e, Subject* subject) {
  auto* c = reinterpret_cast<Coordinator*>(o);
  auto* m = reinterpret_cast<CalibrationMode*>(o);
  switch (EventCodeOf(e)) {
    case EvCalibrationPoint1: setState(m, kRB); break;
    case EvCalibrationPoint2: setState(m, checkSamples(m)); break;
    case EvModeTimeout:
      // After a failure, an earlier calibration is enough to leave. With none, gid 0x509 requests
      // state 13, so the calibration is repeated until one is stored.
      if (!SysTouchCalibrated()) {
        c->vtbl->HandleGid(c, 0x509);
      } else {
        GUI_Clear();
        c->vtbl->HandleGid(c, m->first ? 0x500 : 0x502);
      }
      break;
    default: Coordinator_Update(o, e, subject); break;
  }
}

int calibrationRun(Coordinator* c, CfAddress, CfAddress) {
  auto* m = reinterpret_cast<CalibrationMode*>(c);
  // Read before the loop, because kStore sets a calibration inside it; afterwards a first
  // calibration could not be told from a repeated one.
  m->first = SysTouchCalibrated() ? 0 : 1;
  Coordinator_AttachSystemEvents(c);
  Coordinator_AttachClockEvents(c);
  Coordinator_AttachBatteryEvents(c);
  Subject_Attach(AsSubject(c->receiver), reinterpret_cast<Observer*>(c), EvCalibrationPoint1);
  Subject_Attach(AsSubject(c->receiver), reinterpret_cast<Observer*>(c), EvCalibrationPoint2);
  c->module = CfNthSysPageModule(CfSystemRoot(), 12);
  return Coordinator_RunLoop(c);
}

constexpr CoordinatorTable kCalibrationTable = ModeTable(
    "CalibrationModeCoordinator", calibrationUpdate, calibrationHandleGid, calibrationRun);

}  // namespace

int CalibrationModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*) {
  auto* m = NewMode<CalibrationMode>(&kCalibrationTable, gui, receiver);
  if (m == nullptr) return kNoMemory;
  CreateModeTimer(&m->timer, &m->timeout, postTimeout, 3000);
  GuiRegisterCoordinator(reinterpret_cast<Observer*>(m));
  gCalibration = m;
  setState(m, kIdle);  // the state machine starts at creation
  return kOk;
}

int CalibrationModeDestroy() {
  CalibrationMode* m = gCalibration;
  if (m == nullptr) return kNothing;
  Coordinator_DetachSystemEvents(&m->base);
  Coordinator_DetachClockEvents(&m->base);
  Coordinator_DetachBatteryEvents(&m->base);
  Subject_Detach(AsSubject(m->base.receiver), reinterpret_cast<Observer*>(m), EvCalibrationPoint1);
  Subject_Detach(AsSubject(m->base.receiver), reinterpret_cast<Observer*>(m), EvCalibrationPoint2);
  // A touch state still has the driver sampling, a result state still has the timer running and
  // the display locked. Either must end before the memory is freed, since the timer lies inside
  // the mode object.
  if (m->state == kLT || m->state == kRB) SysTouchCalibrationStop();
  else exitState(m);
  DeleteModeTimer(&m->timer);
  return FreeMode(gCalibration);
}

int CalibrationModeRun(CfAddress module, CfAddress page) {
  return RunMode(gCalibration, module, page);
}
void CalibrationModeStop(int state) { StopMode(gCalibration, state); }

}  // namespace tw4800::firmware::app
