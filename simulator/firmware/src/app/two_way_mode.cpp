// The two-way mode: the status pages of a device that answers over the two-way IR link. Its
// status fields are polled as channels; the values that arrive are written into them.
#include "app_internal.h"
#include "firmware/sys.h"

namespace tw4800::firmware::app {

namespace {

// The base must come first, because the handlers cast the Coordinator or Observer pointer to this
// type.
struct TwoWayMode {
  Coordinator base;
  OS_TIMER modeKeyTimer;
  Message timeout;
};

TwoWayMode* gTwoWay = nullptr;

// Runs in timer context, so it uses the conditional post, which does not wait: with a full mailbox
// the timeout is lost.
void postTimeout() {
  if (TwoWayMode* t = gTwoWay) OS_PutMailCond(AppMailbox(), &t->timeout);
}

CfAddress sysModule(unsigned n) { return CfNthSysPageModule(CfSystemRoot(), n); }

// Records the zone's module and page in the coordinator as well as showing them, so that later
// page steps start from there.
void showZone(Coordinator* c, unsigned module, unsigned area, unsigned page) {
  c->module = sysModule(module);
  c->page = CfNthPage(c->module, page);
  GuiShowSystemArea(area, 1);
  GuiShowSystemPage(module, page);
}

void twoWayHandleGid(Coordinator* c, std::uint16_t gid) {
  switch (gid) {
    case 0x402: c->vtbl->SetNextState(c, 4); break;
    case 0x403:
    case 0x404:
      // Two-way fields add and remove their channels as they are created and destroyed. Polling
      // therefore pauses while the page changes and starts again with the new set.
      SysTwoWayStop();
      Coordinator_HandleGid(c, gid);
      SysTwoWayStart();
      break;
    case 0x500: c->vtbl->SetNextState(c, 3); break;
    case 0xC00:
    case 0xC01:
      SysTwoWayStop();
      if (gid == 0xC00) showZone(c, 14, 13, 1);
      else showZone(c, 13, 12, 1);
      SysTwoWayStart();
      break;
    default: Coordinator_HandleGid(c, gid); break;
  }
}

void twoWayUpdate(Observer* o, Event* e, Subject* subject) {
  auto* c = reinterpret_cast<Coordinator*>(o);
  auto* t = reinterpret_cast<TwoWayMode*>(o);
  switch (EventCodeOf(e)) {
    case EvKeyDown: {
      auto* b = reinterpret_cast<Button*>(subject);
      const std::uint16_t gid = TableOf(b)->GetGid(b);
      // The mode key does nothing at the press itself. Only if it is still down when the timer
      // ends does EvModeTimeout send 0x400 to the handler.
      if (gid == 0x400) OS_RetriggerTimer(&t->modeKeyTimer);  // held for two seconds
      else if (gid != 0) c->vtbl->HandleGid(c, gid);
      break;
    }
    case EvKeyUp:
      // A release before the time is up cancels the mode change.
      if (OS_GetTimerStatus(&t->modeKeyTimer) != 0) OS_StopTimer(&t->modeKeyTimer);
      break;
    case EvModeTimeout: c->vtbl->HandleGid(c, 0x400); break;
    case EvTwoWayData: {
      Message* m = TaskReceiver_CurrentMessage(c->receiver);
      if (m == nullptr) break;
      // Only a status field takes the block; a button with the same gid is left alone.
      StatusField* f = GuiFindFieldByGid(static_cast<std::uint16_t>(0x200 + (m->param1 & 0xFF)));
      // The low byte of param1 is the channel: 5 finds the field 0x205. A two-way field keeps the
      // block as its text and frees it at the next value or when destroyed, so it must not be
      // freed here.
      if (f != nullptr && m->data != 0) {
        f->vtbl->Update(f, m->data);
        f->vtbl->Draw(f);
      } else {
        // Nobody took the block, for example because the page with that field is gone, so it is
        // released here.
        MemFree(reinterpret_cast<void*>(m->data));
      }
      break;
    }
    default: Coordinator_Update(o, e, subject); break;
  }
}

int twoWayRun(Coordinator* c, CfAddress module, CfAddress page) {
  Coordinator_AttachSystemEvents(c);
  Coordinator_AttachClockEvents(c);
  Coordinator_AttachBatteryEvents(c);
  Subject_Attach(AsSubject(c->receiver), reinterpret_cast<Observer*>(c), EvTwoWayData);
  if (module == sysModule(13)) {
    GuiShowSystemArea(12, 1);
    // In module 13 page 2 is kept, while any other page index opens page 1.
    GuiShowSystemPage(13, CfPageIndex(module, page) == 2 ? 2 : 1);
  } else if (module == sysModule(14)) {
    GuiShowSystemArea(13, 1);
    GuiShowSystemPage(14, 1);
  }
  c->page = page;
  c->module = module;
  // Polling starts after the page is up and lasts only as long as the loop. The stop below comes
  // on every return from it, whatever the next state.
  SysTwoWayStart();
  const int next = Coordinator_RunLoop(c);
  SysTwoWayStop();
  return next;
}

constexpr CoordinatorTable kTwoWayTable =
    ModeTable("TwoWayModeCoordinator", twoWayUpdate, twoWayHandleGid, twoWayRun);

}  // namespace

int TwoWayModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*) {
  auto* t = NewMode<TwoWayMode>(&kTwoWayTable, gui, receiver);
  if (t == nullptr) return kNoMemory;
  CreateModeTimer(&t->modeKeyTimer, &t->timeout, postTimeout, 2000);
  GuiRegisterCoordinator(reinterpret_cast<Observer*>(t));
  // Set after the timer and the registration, so the timer callback finds either no mode or a
  // finished one.
  gTwoWay = t;
  return kOk;
}

int TwoWayModeDestroy() {
  TwoWayMode* t = gTwoWay;
  if (t == nullptr) return kNothing;
  Coordinator_DetachSystemEvents(&t->base);
  Coordinator_DetachClockEvents(&t->base);
  Coordinator_DetachBatteryEvents(&t->base);
  Subject_Detach(AsSubject(t->base.receiver), reinterpret_cast<Observer*>(t), EvTwoWayData);
  // The timer and its message are part of the structure, so the timer must be gone before the
  // memory is freed.
  DeleteModeTimer(&t->modeKeyTimer);
  return FreeMode(gTwoWay);
}

int TwoWayModeRun(CfAddress module, CfAddress page) { return RunMode(gTwoWay, module, page); }
void TwoWayModeStop(int state) { StopMode(gTwoWay, state); }
CfAddress TwoWayModeGetPage() { return Coordinator_GetPage(BaseOf(gTwoWay)); }
CfAddress TwoWayModeGetModule() { return Coordinator_GetModule(BaseOf(gTwoWay)); }

}  // namespace tw4800::firmware::app
