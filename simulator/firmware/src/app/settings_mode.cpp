// The settings mode: the three setup pages of the built-in system image (time-outs and beep
// volume, date and time, version information with Revert). Up and down buttons step once at a
// press and repeat while held, first by single steps and then in jumps.
#include "app_internal.h"
#include "firmware/settings.h"
#include "firmware/sys.h"

namespace tw4800::firmware::app {

namespace {

// The wait after a press and the wait between repeats, in OS timer ticks. The first timeout only
// switches the period, so the first repeated step comes 500 + 333 = 833 ticks after the press,
// then one every 333.
constexpr int kFirstPeriod = 500, kRepeatPeriod = 333;

// The base must stay the first member, because the code casts between Coordinator or Observer
// pointers and SettingsMode pointers.
struct SettingsMode {
  Coordinator base;
  Button* held;
  OS_TIMER timer;
  // 1 from the press until the first timeout, then 0. The handler passes it on as the step
  // argument, so a press and its repeats can step differently.
  std::uint8_t firstStep;
  // Set by 0x860 while the revert question is open, cleared by the answers 0x862 and 0x863.
  std::int32_t revertPending;
  Message timeout;
};

SettingsMode* gSettings = nullptr;

void postTimeout() {
  // Timer context: only the prepared message, dropped when the APP mailbox is full.
  if (SettingsMode* s = gSettings) OS_PutMailCond(AppMailbox(), &s->timeout);
}

void refresh(std::uint16_t gid) {
  if (StatusField* f = GuiFindFieldByGid(gid)) {
    f->vtbl->Update(f, 0);
    f->vtbl->Draw(f);
  }
}

void showCurrent(Coordinator* c) {
  GuiShowPage(c->module, c->page);
  GuiShowSystemArea(6, 1);
}

void settingsHandleGid(Coordinator* c, std::uint16_t gid) {
  auto* s = reinterpret_cast<SettingsMode*>(c);
  const int fine = s->firstStep;
  auto restart = [s] { OS_RetriggerTimer(&s->timer); };
  switch (gid) {
    case 0x400: c->vtbl->SetNextState(c, 5); return;  // without the battery check of the base
    case 0x800: SysMinuteUp(fine); Coordinator_RefreshTime(c); restart(); return;
    case 0x801: SysMinuteDown(fine); Coordinator_RefreshTime(c); restart(); return;
    case 0x820: SysDayUp(fine); Coordinator_RefreshDate(c); restart(); return;
    case 0x821: SysDayDown(fine); Coordinator_RefreshDate(c); restart(); return;
    case 0x823: SysMonthUp(); Coordinator_RefreshDate(c); restart(); return;
    case 0x824: SysMonthDown(); Coordinator_RefreshDate(c); restart(); return;
    case 0x826: SysYearUp(); Coordinator_RefreshDate(c); restart(); return;
    case 0x827: SysYearDown(); Coordinator_RefreshDate(c); restart(); return;
    // Beep level changes do not restart the timer, so this path starts no repeat while the button
    // is held.
    case 0x841: SettingsBeepLevelUp(fine); refresh(0x840); return;
    case 0x842: SettingsBeepLevelDown(fine); refresh(0x840); return;
    case 0x844:
    case 0x845:
      if (gid == 0x844) SettingsLcdTimeoutUp(fine);
      else SettingsLcdTimeoutDown(fine);
      refresh(0x843);
      refresh(0x846);  // one time-out can change the other
      restart();
      return;
    case 0x847:
    case 0x848:
      if (gid == 0x847) SettingsBacklightTimeoutUp(fine);
      else SettingsBacklightTimeoutDown(fine);
      refresh(0x846);
      refresh(0x843);
      restart();
      return;
    case 0x860:
      GuiShowMessage(1, 3);
      s->revertPending = 1;
      return;
    case 0x862:
      GuiShowMessage(1, 6);
      while (SysPiezoBusy() != 0) OS_Delay(10);
      // The append log is opened again only when the erase reports success with a nonzero result.
      if (CfEraseAppendArea() != 0) CfOpenAppendLog();
      // The setup page comes back also when the erase failed: the wait page must not stay.
      showCurrent(c);
      s->revertPending = 0;
      return;
    case 0x863:
      s->revertPending = 0;
      showCurrent(c);
      return;
    case 0x509: return;  // Calibrate has no effect in this mode
    default:
      // While the revert question is open, any gid that falls through to here is dropped, except
      // 0x405. The gids listed above still act.
      if (s->revertPending != 0 && gid != 0x405) return;
      // Gids handled by the base must not repeat, so the timer is stopped before they are passed
      // on and no timeout will call them again.
      OS_SetTimerPeriod(&s->timer, kFirstPeriod);
      OS_StopTimer(&s->timer);
      Coordinator_HandleGid(c, gid);
      return;
  }
}

void repeat(SettingsMode* s) {
  // The first timeout makes no step. It only ends the first-step phase and shortens the period.
  // Later timeouts send the held button's gid through the handler again, as if it were pressed.
  if (s->firstStep != 0) {
    s->firstStep = 0;
    OS_SetTimerPeriod(&s->timer, kRepeatPeriod);
  } else {
    auto* b = s->held;
    s->base.vtbl->HandleGid(&s->base, TableOf(b)->GetGid(b));
  }
  OS_RetriggerTimer(&s->timer);
}

void settingsUpdate(Observer* o, Event* e, Subject* subject) {
  auto* c = reinterpret_cast<Coordinator*>(o);
  auto* s = reinterpret_cast<SettingsMode*>(o);
  switch (EventCodeOf(e)) {
    case EvKeyDown: {
      // Must be set before HandleGid runs, because the handler reads it to choose the step.
      s->firstStep = 1;
      auto* b = reinterpret_cast<Button*>(subject);
      if (const std::uint16_t gid = TableOf(b)->GetGid(b); gid != 0) {
        OS_SetTimerPeriod(&s->timer, kFirstPeriod);
        s->held = b;
        c->vtbl->HandleGid(c, gid);
      }
      break;
    }
    case EvKeyUp:
      // A timeout message may already wait in the mailbox when the key goes up. With held cleared
      // it is ignored, so no late step follows the release.
      s->held = nullptr;
      OS_StopTimer(&s->timer);
      break;
    case EvModeTimeout:
      if (s->held) repeat(s);
      break;
    default: Coordinator_Update(o, e, subject); break;
  }
}

// Here the second argument is a page number within system module 6, not a page address, and the
// third is not used. The events attached here are detached in SettingsModeDestroy.
int settingsRun(Coordinator* c, CfAddress firstPage, CfAddress) {
  Coordinator_AttachSystemEvents(c);
  Coordinator_AttachClockEvents(c);
  Coordinator_AttachBatteryEvents(c);
  c->module = CfNthSysPageModule(CfSystemRoot(), 6);
  c->page = CfNthPage(c->module, static_cast<unsigned>(firstPage));
  showCurrent(c);
  return Coordinator_RunLoop(c);
}

constexpr CoordinatorTable kSettingsTable =
    ModeTable("SettingsModeCoordinator", settingsUpdate, settingsHandleGid, settingsRun);

}  // namespace

int SettingsModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*) {
  auto* s = NewMode<SettingsMode>(&kSettingsTable, gui, receiver);
  if (s == nullptr) return kNoMemory;
  CreateModeTimer(&s->timer, &s->timeout, postTimeout, kFirstPeriod);
  GuiRegisterCoordinator(reinterpret_cast<Observer*>(s));
  // Set last, so the timer callback, which tests this pointer, posts nothing before the mode is
  // complete.
  gSettings = s;
  return kOk;
}

int SettingsModeDestroy() {
  SettingsMode* s = gSettings;
  if (s == nullptr) return kNothing;
  Coordinator_DetachClockEvents(&s->base);
  Coordinator_DetachBatteryEvents(&s->base);
  Coordinator_DetachSystemEvents(&s->base);
  // The timer goes before the memory, because both it and its message lie inside the structure.
  DeleteModeTimer(&s->timer);
  return FreeMode(gSettings);
}

int SettingsModeRun(CfAddress first, CfAddress page) { return RunMode(gSettings, first, page); }
void SettingsModeStop(int state) { StopMode(gSettings, state); }

}  // namespace tw4800::firmware::app
