// The use mode: the pages of the downloaded configuration, action lists played on the action
// task, the jumps that the player reports, and the page history for back and forward.
#include "app_internal.h"
#include "firmware/sys.h"
#include "tw4800/gui.h"

namespace tw4800::firmware {

// ---- page history: one ring for the whole run of the firmware --------------------------------

namespace {
struct HistoryEntry {
  CfAddress module, page;
};
// A slot with both addresses 0 counts as empty, which HistoryBack relies on.
HistoryEntry gRing[kHistorySize];
// gCurrent is the entry being shown, gNewest the last one that forward can reach. Both are -1
// while the history is empty.
std::int16_t gCurrent = -1, gNewest = -1;
}  // namespace

// Adds an entry after the current one and makes it the newest, which cuts off the forward entries.
// After A, B, C and two steps back to A, pushing D overwrites B, and forward has nowhere to go.
// Pushing the page already current changes nothing.
void HistoryPush(CfAddress page, CfAddress module) {
  if (gCurrent >= 0 && gRing[gCurrent].module == module && gRing[gCurrent].page == page) return;
  const int index = (gCurrent + 1) % kHistorySize;
  gRing[index] = {module, page};
  gCurrent = gNewest = static_cast<std::int16_t>(index);
}

int HistoryBack(CfAddress* page, CfAddress* module) {
  if (gCurrent < 0) return 0;
  // Slot 0 needs its own case, as stepping down from it must wrap to the last slot.
  const int index = gCurrent == 0 ? kHistorySize - 1 : gCurrent - 1;
  // Going back ends at an empty slot, or at the newest entry once the ring is full and the walk
  // has gone all the way round. The position and the caller's values then stay unchanged.
  if (index == gNewest || (gRing[index].module == 0 && gRing[index].page == 0)) return 0;
  gCurrent = static_cast<std::int16_t>(index);
  *page = gRing[index].page;
  *module = gRing[index].module;
  return 1;
}

int HistoryForward(CfAddress* page, CfAddress* module) {
  // Nothing lies ahead when the current entry is the newest.
  if (gCurrent < 0 || gCurrent == gNewest) return 0;
  gCurrent = static_cast<std::int16_t>((gCurrent + 1) % kHistorySize);
  *page = gRing[gCurrent].page;
  *module = gRing[gCurrent].module;
  return 1;
}

void HistoryClear() {
  // The slots must be zeroed too. With only the indexes reset, HistoryBack would take old entries
  // for valid ones.
  for (auto& e : gRing) e = {0, 0};
  gCurrent = gNewest = -1;
}

}  // namespace tw4800::firmware

namespace tw4800::firmware::app {

namespace {

struct HistoryManager {
  const char* name;
};

// The sending side towards the action task: the forwarder posts into its mailbox. The reports do
// not pass through here, since createPlayerProxy attaches the coordinator itself to them, and so
// the proxy's own update is empty.
struct PlayerProxy {
  const ObserverTable* vtbl;
  Coordinator* coordinator;
  TaskReceiver* receiver;
  Forwarder* forwarder;
};

struct UseMode {
  Coordinator base;
  Button* lastPressed;
  std::int32_t busy;  // 0 idle, 1 playing and held, 2 released while playing, 3 ended while held
  PlayerProxy* player;
  OS_TIMER modeKeyTimer;
  // Tells freeUse whether there is a timer to delete, as it also clears up a mode whose creation
  // stopped halfway.
  bool timerCreated;
  Message* timeoutMessage;
  HistoryManager* history;
};

UseMode* gUse = nullptr;

// Attach and detach both run over this list, so a report added here is covered on both sides.
constexpr std::uint32_t kPlayerReports[5] = {EvActionListDone, EvJumpAlias, EvJump17, EvJump18, EvPlayerNotify};

// ---- player proxy ----
void playerUpdate(Observer*, Event*, Subject*) {}
const ObserverTable kPlayerProxyTable = {"ActionListPlayerProxy", playerUpdate};

void postToPlayer(PlayerProxy* p, std::uint32_t code, std::uintptr_t data, std::uintptr_t p1, std::uintptr_t p2) {
  Message* m = nullptr;
  // If no message can be made, the request is dropped and the caller is not told.
  if (Message_Create(&m, code, data, p1, p2) != kOk) return;
  Forwarder_Post(p->forwarder, m);
  Message_Destroy(&m);
}

int createPlayerProxy(PlayerProxy** out, Coordinator* c, TaskReceiver* receiver, OS_MAILBOX* actionMailbox) {
  auto* p = static_cast<PlayerProxy*>(MemAlloc(sizeof(PlayerProxy)));
  *out = p;
  if (p == nullptr) return kNoMemory;
  p->vtbl = &kPlayerProxyTable;
  p->coordinator = c;
  p->receiver = receiver;
  // The events are attached only after the forwarder exists, so this failure has just the memory
  // to give back.
  if (Forwarder_Create(&p->forwarder) != kOk) {
    MemClearFree(p, 0, sizeof(PlayerProxy));
    *out = nullptr;
    return kNoMemory;
  }
  Forwarder_SetMailbox(p->forwarder, actionMailbox);
  for (std::uint32_t code : kPlayerReports)
    Subject_Attach(AsSubject(receiver), reinterpret_cast<Observer*>(c), code);
  return kOk;
}

void destroyPlayerProxy(PlayerProxy** pp) {
  PlayerProxy* p = *pp;
  if (p == nullptr) return;
  // Detaches with the same receiver and coordinator that were stored when attaching.
  for (std::uint32_t code : kPlayerReports)
    Subject_Detach(AsSubject(p->receiver), reinterpret_cast<Observer*>(p->coordinator), code);
  Forwarder_Destroy(&p->forwarder);
  MemClearFree(p, 0, sizeof(PlayerProxy));
  *pp = nullptr;
}

// ---- use mode ----

// Takes the display lock while a list plays, so that the display stays on; every way back to
// idle gives it back.
void setBusy(UseMode* u, int state) {
  // Only the change from or to 0 touches the display lock. Moving from 1 to 2 or 3 keeps the one
  // lock taken at the start, so taking and giving back stay paired.
  const bool wasIdle = u->busy == 0;
  if (wasIdle && state != 0) SysDisplayLock();
  u->busy = state;
  if (!wasIdle && state == 0) {
    SysDisplayUnlock();
    SysRestartDisplayTimer();
  }
}

// Must run while c->module still holds the old module, since the comparison decides whether the
// system area changes. Variant 2 belongs to the first home module and variant 1 to the others.
// Moving between two other modules redraws nothing.
void setModule(Coordinator* c, CfAddress module) {
  const CfAddress home = FirstHomeModule();
  if (c->module == home) {
    if (module != home) GuiShowSystemArea(1, 1);
    else GuiShowSystemArea(1, 2);
  } else if (module == home) {
    GuiShowSystemArea(1, 2);
  }
  c->module = module;
}

// Shows an entry without pushing it, because a push would cut off the entries ahead. The history
// functions have already moved the position.
void showFromHistory(UseMode* u, CfAddress page, CfAddress module) {
  Coordinator* c = &u->base;
  GuiSetDeviceModule(module);
  GuiSetShown(module, page);
  c->page = page;
  c->vtbl->SetModule(c, module);
  GuiShowPage(module, page);
  setBusy(u, 0);
}

void useHandleGid(Coordinator* c, std::uint16_t gid) {
  auto* u = reinterpret_cast<UseMode*>(c);
  switch (gid) {
    case 0x401: {
      const CfAddress module = FirstHomeModule();
      const CfAddress page = CfNthPage(module, 1);
      GuiShowPage(module, page);
      c->page = page;
      c->vtbl->SetModule(c, module);
      HistoryPush(page, module);
      break;
    }
    case 0x403:
    case 0x404: {
      const CfAddress page = gid == 0x403 ? CfPrevPage(c->module, c->page) : CfNextPage(c->module, c->page);
      // Page 0 means there is no neighbour in that direction. Page and history change only when
      // the new page could really be shown.
      if (page != 0 && GuiShowPage(c->module, page) != 0) {
        c->page = page;
        HistoryPush(page, c->module);
      }
      break;
    }
    case 0x409:
    case 0x410: {
      CfAddress page = 0, module = 0;
      if ((gid == 0x409 ? HistoryBack(&page, &module) : HistoryForward(&page, &module)) != 0)
        showFromHistory(u, page, module);
      break;
    }
    case 0xC01: c->vtbl->SetNextState(c, 9); break;
    default: Coordinator_HandleGid(c, gid); break;
  }
}

// Player notice icons, 22 x 10 pixels of two bits, drawn over the battery field.
void drawNotice(unsigned kind) {
  // Kinds count from 1. The caller passes 0 when there is no message, and then nothing is drawn.
  if (kind < 1 || kind > 4) return;
  // One row is 22 pixels of 2 bits, 44 bits, rounded up to 6 bytes.
  static std::uint8_t rows[4][10 * 6];
  static bool made = false;
  // The icons are built at the first call and kept. Pixels are put in with OR, which relies on the
  // static array starting at zero.
  if (!made) {
    for (int k = 0; k < 4; ++k) {
      for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 22; ++x) {
          bool ink = false;
          switch (k) {
            case 0: ink = (x < 4 && y > 2 && y < 7) || ((x == 7 || x == 12 || x == 17) && y > 0 && y < 9); break;
            case 1: ink = (x >= 3 && x <= 5 && y >= 6 && y <= 8) || (x == 6 && y <= 7) || (x == 7 && y <= 1) ||
                          ((x == 11 || x == 15) && y > 1 && y < 8); break;
            case 2: ink = y == 0 || y == 9 || (y > 0 && y < 9 && x >= 6 + (y < 5 ? y : 9 - y) &&
                                                x <= 15 - (y < 5 ? y : 9 - y) && x >= 6 && x <= 15); break;
            default: ink = (x >= 1 && x <= 6 && y >= 1 + (x - 1) / 2 && y <= 8 - (x - 1) / 2) ||
                           ((x - 12) * (x - 12) + (y - 5) * (y - 5) <= 9) || ((x - 18) * (x - 18) + (y - 5) * (y - 5) <= 9);
          }
          // Four pixels share a byte, the leftmost in the top bits: x = 5 goes to byte 1 with a
          // shift of 4. Level 0 is ink and 3 is background.
          const int shift = 6 - 2 * (x % 4);
          const std::uint8_t level = ink ? 0 : 3;
          rows[k][y * 6 + x / 4] = static_cast<std::uint8_t>(rows[k][y * 6 + x / 4] | (level << shift));
        }
        // Fills the two padding pixels at the end of each row with background as well; they are
        // the low four bits of byte 5.
        for (int x = 22; x < 24; ++x) rows[k][y * 6 + x / 4] = static_cast<std::uint8_t>(rows[k][y * 6 + x / 4] | (3 << (6 - 2 * (x % 4))));
      }
    }
    made = true;
  }
  // Runs from black to white, so level 0 draws the ink black and level 3 the background white.
  static const std::uint32_t colours[4] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
  static const GUI_LOGPALETTE palette{4, 0, colours};
  const GUI_BITMAP bitmap{22, 10, 6, 2, rows[kind - 1], &palette};
  GUI_Lock();
  GUI_DrawBitmap(&bitmap, 77, 11);
  GUI_Unlock();
}

void useUpdate(Observer* o, Event* e, Subject* subject) {
  auto* u = reinterpret_cast<UseMode*>(o);
  Coordinator* c = &u->base;
  Message* m = TaskReceiver_CurrentMessage(c->receiver);
  switch (EventCodeOf(e)) {
    case EvKeyDown: {
      auto* b = reinterpret_cast<Button*>(subject);
      c->item = b->record;
      u->lastPressed = b;
      const std::uint16_t gid = TableOf(b)->GetGid(b);
      // A button without a gid plays its action list. A new list starts only when idle, so a press
      // during another list is ignored.
      if (gid == 0) {
        if (u->busy == 0) {
          postToPlayer(u->player, EvPlayList, b->record, TableOf(b)->GetActionList(b), c->module);
          setBusy(u, 1);
        }
      } else if (u->busy == 0) {
        if (gid == 0x400) OS_RetriggerTimer(&u->modeKeyTimer);
        else c->vtbl->HandleGid(c, gid);
      } else if (gid == 0x405) {
        c->vtbl->HandleGid(c, gid);
      }
      break;
    }
    case EvKeyUp:
      if (OS_GetTimerStatus(&u->modeKeyTimer)) OS_StopTimer(&u->modeKeyTimer);
      // A release asks the player to stop but does not return to idle yet: state 2 waits for
      // EvActionListDone. If the list had already ended while the key was held (state 3), the
      // release itself ends the busy time.
      if (u->busy == 1) {
        postToPlayer(u->player, EvStopList, 0, 0, 0);
        setBusy(u, 2);
      } else if (u->busy == 3) {
        setBusy(u, 0);
      }
      break;
    case EvModeTimeout: c->vtbl->HandleGid(c, 0x400); break;
    case EvActionListDone:
      // Player notices are drawn over the battery field, so the system area is restored once the
      // list is done.
      GuiRedrawSystemArea();
      // Idle needs both the end of the list and the release of the key. Here the list has ended:
      // with the key still down the state goes to 3, after a release it goes to 0.
      if (u->busy == 1) setBusy(u, 3);
      else if (u->busy == 2) setBusy(u, 0);
      break;
    case EvJumpAlias: {
      const CfAddress module = m ? static_cast<CfAddress>(m->param1) : 0;
      const CfAddress page = m ? static_cast<CfAddress>(m->param2) : 0;
      GuiSetDeviceModule(module);
      GuiSetShown(module, page);
      c->page = page;
      // c->module must still be the old one here, because setModule compares the two and then
      // stores the new one.
      c->vtbl->SetModule(c, module);
      HistoryPush(page, module);
      GuiShowPage(module, page);
      // Returns to idle even if the key is still down. The later release then finds state 0 and
      // posts no stop.
      setBusy(u, 0);
      break;
    }
    // These jumps step one page within the current module and, unlike EvJumpAlias, make no history
    // entry.
    case EvJump17:
    case EvJump18: {
      const CfAddress page =
          EventCodeOf(e) == EvJump17 ? CfNextPage(c->module, c->page) : CfPrevPage(c->module, c->page);
      GuiShowPage(c->module, page);
      c->page = page;
      setBusy(u, 0);
      break;
    }
    case EvPlayerNotify: drawNotice(m ? static_cast<unsigned>(m->param1) : 0); break;
    case EvBatteryEmpty:
    case EvBatteryLevel:
      // During a list the battery field may be showing a player notice, which a refresh would
      // overwrite.
      if (u->busy == 0) Coordinator_RefreshBattery(c);
      break;
    case EvSciSTDM: c->vtbl->HandleGid(c, 0x507); break;
    default: Coordinator_Update(o, e, subject); break;
  }
}

int useRun(Coordinator* c, CfAddress module, CfAddress page) {
  Coordinator_AttachSystemEvents(c);
  Coordinator_AttachClockEvents(c);
  Coordinator_AttachBatteryEvents(c);
  GuiSetDeviceModule(module);
  GuiSetShown(module, page);
  c->module = module;
  c->page = page;
  GuiShowSystemArea(1, module == FirstHomeModule() ? 2 : 1);
  // Coming back to the page that is already current in the history adds no second entry.
  HistoryPush(page, module);
  GuiShowPage(module, page);
  return Coordinator_RunLoop(c);
}

void postTimeout() {
  if (gUse && gUse->timeoutMessage) OS_PutMailCond(gUse->base.receiver->receiver->mailbox, gUse->timeoutMessage);
}

constexpr CoordinatorTable kUseTable =
    ModeTable("UseModeCoordinator", useUpdate, useHandleGid, useRun, setModule);

// Also serves UseModeCreate when it fails halfway, so the history, timer and player may each be
// missing here.
void freeUse(UseMode* u) {
  Coordinator* c = &u->base;
  Coordinator_DetachClockEvents(c);
  Coordinator_DetachBatteryEvents(c);
  Coordinator_DetachSystemEvents(c);
  if (u->history) MemClearFree(u->history, 0, sizeof(HistoryManager));
  if (u->timerCreated) {
    // The timer lies inside the structure, so it has to be stopped and deleted before the memory
    // is released at the end.
    OS_StopTimer(&u->modeKeyTimer);
    OS_DeleteTimer(&u->modeKeyTimer);
  }
  Subject_Detach(AsSubject(c->receiver), reinterpret_cast<Observer*>(c), EvSciSTDM);
  destroyPlayerProxy(&u->player);
  Message_Destroy(&u->timeoutMessage);
  // A mode that ends while a list plays gives the display lock back.
  if (u->busy != 0) {
    SysDisplayUnlock();
    SysRestartDisplayTimer();
  }
  GuiRegisterCoordinator(nullptr);
  MemClearFree(u, 0, sizeof(UseMode));
}

}  // namespace

int UseModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX* actionMailbox) {
  // Only one use mode can exist. A second one, or a missing action mailbox, gives the same result
  // as a lack of memory.
  if (actionMailbox == nullptr || gUse != nullptr) return kNoMemory;
  auto* u = NewMode<UseMode>(&kUseTable, gui, receiver);
  if (u == nullptr) return kNoMemory;
  u->history = static_cast<HistoryManager*>(MemAlloc(sizeof(HistoryManager)));
  // The tests run from left to right and stop at the first failure, so the message is not created
  // without a proxy. Whatever was made by then is released by freeUse.
  if (createPlayerProxy(&u->player, &u->base, receiver, actionMailbox) != kOk ||
      Message_Create(&u->timeoutMessage, EvModeTimeout, 0, 0, 0) != kOk || u->history == nullptr) {
    freeUse(u);
    return kNoMemory;
  }
  u->history->name = "HistoryManager";
  Subject_Attach(AsSubject(receiver), reinterpret_cast<Observer*>(u), EvSciSTDM);
  Coordinator_AttachSystemEvents(&u->base);
  GuiRegisterCoordinator(reinterpret_cast<Observer*>(u));
  // Creates the mode key timer with 2000 ticks. The press of 0x400 retriggers it, and a release
  // before the end stops it.
  OS_CreateTimer(&u->modeKeyTimer, postTimeout, 2000);
  u->timerCreated = true;
  // Published last, so the timer callback and the run functions never see a half-built mode.
  gUse = u;
  return kOk;
}

int UseModeDestroy() {
  if (gUse == nullptr) return kNothing;
  UseMode* u = gUse;
  // Cleared before the parts are freed: a timeout during the teardown then finds no mode and posts
  // nothing.
  gUse = nullptr;
  freeUse(u);
  return kOk;
}

int UseModeRun(CfAddress module, CfAddress page) { return RunMode(gUse, module, page); }
void UseModeStop(int state) { StopMode(gUse, state); }
CfAddress UseModeGetPage() { return Coordinator_GetPage(BaseOf(gUse)); }
CfAddress UseModeGetModule() { return Coordinator_GetModule(BaseOf(gUse)); }

}  // namespace tw4800::firmware::app
