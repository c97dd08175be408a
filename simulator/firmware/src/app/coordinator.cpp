// The mode coordinator base: the state every mode needs, the gids every mode shares, the
// system, clock and battery events and the refresh of their fields. Also the idle mode, the
// only mode of a firmware whose configuration image failed.
#include "app_internal.h"
#include "firmware/sys.h"

namespace tw4800::firmware::app {

namespace {

Subject* receiverSubject(Coordinator* c) { return AsSubject(c->receiver); }
// The cast needs a coordinator to begin with the layout of an Observer; the update functions cast
// back the same way.
Observer* asObserver(Coordinator* c) { return reinterpret_cast<Observer*>(c); }

void attach(Coordinator* c, std::uint32_t code) { Subject_Attach(receiverSubject(c), asObserver(c), code); }
void detach(Coordinator* c, std::uint32_t code) { Subject_Detach(receiverSubject(c), asObserver(c), code); }

void refreshField(std::uint16_t gid) {
  // A refresh on the clock's or the battery's events keeps the display-off countdown running.
  if (StatusField* f = GuiFindFieldByGid(gid)) {
    f->vtbl->Update(f, 0);
    f->vtbl->Draw(f);
  }
}

void showPageOf(Coordinator* c, CfAddress page) {
  // Address 0 means that there is no such page. c->page follows only when the GUI did show the
  // page, so the next page turn starts from the one on the screen.
  if (page == 0) return;
  if (GuiShowPage(c->module, page) != 0) c->page = page;
}

}  // namespace

CfAddress FirstHomeModule() { return CfNthHomeModule(CfUserRoot(), 1); }

void Coordinator_Init(Coordinator* c, const CoordinatorTable* table, void* gui, TaskReceiver* receiver) {
  // Clears the base part only; the fields a mode adds behind it are not touched here. The fill
  // must come first, and the table must be set before SetGui is called through it.
  MemFill(c, 0, sizeof(Coordinator));
  c->vtbl = table;
  c->vtbl->SetGui(c, gui);
  c->nextState = 0;
  c->receiver = receiver;
}

void Coordinator_SetGui(Coordinator* c, void* gui) { c->gui = gui; }

// Requests a mode change: the state is stored before the receiver is stopped, so
// Coordinator_RunLoop finds it when the loop returns. The mode itself is not destroyed here; the
// controller does that after the run has returned.
void Coordinator_SetNextState(Coordinator* c, int state) {
  if (c == nullptr) return;
  c->nextState = state;
  TaskReceiver_Stop(c->receiver);
}

int Coordinator_GetNextState(const Coordinator* c) { return c ? c->nextState : 0; }
CfAddress Coordinator_GetPage(const Coordinator* c) { return c ? c->page : 0; }
CfAddress Coordinator_GetModule(const Coordinator* c) { return c ? c->module : 0; }
void Coordinator_SetPage(Coordinator* c, CfAddress p) { c->page = p; }
void Coordinator_SetModule(Coordinator* c, CfAddress m) { c->module = m; }

void Coordinator_AttachSystemEvents(Coordinator* c) {
  attach(c, EvBatteryEmpty);
  attach(c, EvModeTimeout);
}
// The receiver outlives the single mode, so every code attached must be detached again before the
// mode's memory is freed.
void Coordinator_DetachSystemEvents(Coordinator* c) {
  detach(c, EvBatteryEmpty);
  detach(c, EvModeTimeout);
}
void Coordinator_AttachClockEvents(Coordinator* c) {
  attach(c, EvClockMinute);
  attach(c, EvClockDay);
  // Enabled after both observers are attached, so that the first event already finds this
  // coordinator; detaching goes the other way round.
  SysEnableMinuteEvents();
  SysEnableDayEvents();
}
void Coordinator_DetachClockEvents(Coordinator* c) {
  SysDisableMinuteEvents();
  SysDisableDayEvents();
  detach(c, EvClockMinute);
  detach(c, EvClockDay);
}
void Coordinator_AttachBatteryEvents(Coordinator* c) { attach(c, EvBatteryLevel); }
void Coordinator_DetachBatteryEvents(Coordinator* c) { detach(c, EvBatteryLevel); }

void Coordinator_RefreshTime(Coordinator*) {
  refreshField(0x100);
  refreshField(0x803);
}
void Coordinator_RefreshDate(Coordinator*) {
  for (std::uint16_t gid : {0x101, 0x822, 0x825, 0x828}) refreshField(gid);
}
void Coordinator_RefreshBattery(Coordinator*) { refreshField(0x102); }
void Coordinator_BatteryEmpty(Coordinator* c) {
  Coordinator_RefreshBattery(c);
  GuiShowMessage(1, 1);
}

// Carries out the gids shared by the modes. A mode's own handler takes what it treats differently
// and passes the rest here, as idleHandleGid does. Unknown gids have no effect.
void Coordinator_HandleGid(Coordinator* c, std::uint16_t gid) {
  switch (gid) {
    case 0x400:
      // At battery level 0 the menu (state 5) is refused and the battery message is shown instead.
      if (SysBatteryLevel() != 0) c->vtbl->SetNextState(c, 5);
      else Coordinator_BatteryEmpty(c);
      break;
    case 0x401: {
      const CfAddress module = FirstHomeModule();
      const CfAddress page = CfNthPage(module, 1);
      GuiShowPage(module, page);
      // The mode keeps running; module and page are updated so that a later 0x403 or 0x404 turns
      // pages from the home page.
      c->module = module;
      c->page = page;
      break;
    }
    case 0x403: showPageOf(c, CfPrevPage(c->module, c->page)); break;
    case 0x404: showPageOf(c, CfNextPage(c->module, c->page)); break;
    case 0x405: SysBacklightOn(); break;
    case 0x407: c->vtbl->SetNextState(c, 3); break;
    case 0x507: c->vtbl->SetNextState(c, 12); break;
    case 0x849: SysContrastUp(); break;
    case 0x84A: SysContrastDown(); break;
    default: break;
  }
}

// Turns key events into gids and sends them through the table, so a mode's own handler sees them
// first. Key combination 12, for example, becomes gid 0x849, which raises the contrast if it
// reaches the base handler. A button with gid 0 is ignored.
void Coordinator_UpdateKeys(Observer* o, Event* e, Subject* subject) {
  auto* c = reinterpret_cast<Coordinator*>(o);
  switch (EventCodeOf(e)) {
    case EvKeyDown: {
      auto* b = reinterpret_cast<Button*>(subject);
      if (const std::uint16_t gid = TableOf(b)->GetGid(b); gid != 0) c->vtbl->HandleGid(c, gid);
      break;
    }
    case EvKeyCombo12: c->vtbl->HandleGid(c, 0x849); break;
    case EvKeyCombo13: c->vtbl->HandleGid(c, 0x84A); break;
    default: break;
  }
}

// The fallback for a mode's own update function: status events refresh their fields, and whatever
// is left goes on to the key handling.
void Coordinator_Update(Observer* o, Event* e, Subject* subject) {
  auto* c = reinterpret_cast<Coordinator*>(o);
  switch (EventCodeOf(e)) {
    case EvClockMinute: Coordinator_RefreshTime(c); break;
    case EvClockDay: Coordinator_RefreshDate(c); break;
    case EvBatteryEmpty: Coordinator_BatteryEmpty(c); break;
    case EvBatteryLevel: Coordinator_RefreshBattery(c); break;
    default: Coordinator_UpdateKeys(o, e, subject); break;
  }
}

// Blocks until the receiver is stopped, normally by SetNextState, and then hands the requested
// state back towards the controller, which chooses the next mode from it.
int Coordinator_RunLoop(Coordinator* c) {
  TaskReceiver_Run(c->receiver);
  return c->vtbl->GetNextState(c);
}

// ---- idle mode -------------------------------------------------------------------------------

namespace {

Coordinator* gIdle = nullptr;

void idleHandleGid(Coordinator* c, std::uint16_t gid) {
  // Page turning would replace the message page. The other shared gids still work, so 0x407 can
  // request the use mode.
  if (gid == 0x403 || gid == 0x404) return;
  Coordinator_HandleGid(c, gid);
}

int idleRun(Coordinator* c, CfAddress, CfAddress) {
  Coordinator_AttachSystemEvents(c);
  c->module = CfNthSysPageModule(CfSystemRoot(), 1);
  // The message's own page is kept as the current page.
  c->page = GuiShowMessage(1, 5);
  return Coordinator_RunLoop(c);
}

// Uses the key handling directly as its update function, so this mode refreshes no clock or
// battery fields.
constexpr CoordinatorTable kIdleTable =
    ModeTable("IdleModeCoordinator", Coordinator_UpdateKeys, idleHandleGid, idleRun);

}  // namespace

int IdleModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*) {
  Coordinator* c = NewMode<Coordinator>(&kIdleTable, gui, receiver);
  if (c == nullptr) return kNoMemory;
  GuiRegisterCoordinator(reinterpret_cast<Observer*>(c));
  gIdle = c;
  return kOk;
}

int IdleModeDestroy() {
  if (gIdle == nullptr) return kNothing;
  // Its events are dropped with the receiver, which ends right after it.
  Coordinator_DetachSystemEvents(gIdle);
  return FreeMode(gIdle);
}

int IdleModeRun(CfAddress module, CfAddress page) { return RunMode(gIdle, module, page); }
void IdleModeStop(int state) { StopMode(gIdle, state); }

}  // namespace tw4800::firmware::app
