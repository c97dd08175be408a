// The learn mode: the user presses a button of the shown page, the IR task learns a code from
// another remote, and the code becomes the button's action list, stored in the append area.
// A small state machine of learn states drives it.
#include <cstring>

#include "app_internal.h"
#include "firmware/settings.h"
#include "firmware/sys.h"

namespace tw4800::firmware::app {

namespace {

enum LearnState : std::uint8_t {
  kLearnIdle,        // "LearnIdle"
  kLearnIRCode,      // "LearnIRCode"
  kLearnStore,       // "LearnStore"
  kLearnFailed,      // "LearnFailed"
  kLearnInvalidIR,   // "LearnInvalidIR"
  kLearnInvalidKey,  // "LearnInvalidKey"
  kLearnBatteryLow,  // "LearnBatteryLow"
  kStay,
};

constexpr int kLearnTimerMs = 1000;

struct LearnMode {
  Coordinator base;
  std::uint8_t state;
  Button* selected;
  Forwarder* toIr;  // the learn proxy's way to the IR task
  OS_TIMER timer;
  Message timeout;
  std::int32_t accept;  // 1: presses are handled even while a button is selected
  bool locked;          // the current state holds the display lock
  bool memoryMessage;   // the memory message covers the learn page
  Action* code;         // "LearnStore": the code being stored
};

LearnMode* gLearn = nullptr;

constexpr std::uint32_t kIrCodes[] = {EvIrLearned, EvIrLearnFailed, EvIrLearn3};

void postTimeout() {
  if (LearnMode* l = gLearn) OS_PutMailCond(AppMailbox(), &l->timeout);
}

void lock(LearnMode* l) {
  if (l->locked) return;
  SysDisplayLock();
  l->locked = true;
}
void unlock(LearnMode* l) {
  if (!l->locked) return;
  SysDisplayUnlock();
  l->locked = false;
}

void showSelected(LearnMode* l, int s) {
  Button* b = l->selected;
  if (b == nullptr || std::strcmp(ClassName(b), "SoftButton") != 0) return;
  b->state = static_cast<std::uint8_t>(s);
  DisplayGuard guard;
  TableOf(b)->Draw(b);
}

void restartTimer(LearnMode* l) { OS_RetriggerTimer(&l->timer); }
void stopTimer(LearnMode* l) { OS_StopTimer(&l->timer); }

// The memory message; presses are taken again, and its OK (gid 0x408) shows the learn page.
void showMemoryMessage(LearnMode* l) {
  l->accept = 1;
  l->memoryMessage = true;
  GuiShowMessage(1, 2);
}

// Stores the learned code on the selected button: a kind-48 action record and a one-entry
// pointer array in the append area, and a new list header in place of the button's list.
void store(LearnMode* l) {
  Button* b = l->selected;
  const CfAddress list = b ? TableOf(b)->GetActionList(b) : 0;
  const Action* code = l->code;
  // The reservation is the code's length plus the record and block heads, never wrapped.
  const std::size_t size = static_cast<std::size_t>(code->codeLength) + 10;
  CfAddress record = 0, array = 0;
  if (list != 0 && code->codeLength != 0 && size <= 0xFFFF) record = CfAllocAppend(0, size);
  if (record != 0 && WriteLearnedCodeRecord(code, record) == 1) {
    std::uint8_t pointer[4];
    for (int i = 0; i < 4; ++i) pointer[i] = static_cast<std::uint8_t>(record >> (8 * i));
    array = CfAppendRecord(0, pointer, sizeof pointer);
  }
  bool ok = false;
  if (array != 0) {
    std::uint8_t head[6] = {1, 0};
    for (int i = 0; i < 4; ++i) head[2 + i] = static_cast<std::uint8_t>(array >> (8 * i));
    ok = CfAppendRecord(list, head, sizeof head) != 0;
  }
  l->selected = nullptr;
  if (!ok) {
    // No room for the code: nothing changed; presses are taken again.
    SettingsFailureSound();
    showMemoryMessage(l);
    return;
  }
  SettingsSuccessSound();
  if (CfAppendSpaceAvailable()) {
    restartTimer(l);
    lock(l);
    return;
  }
  lock(l);
  OS_Delay(3000);
  showMemoryMessage(l);
}

void enter(LearnMode* l, std::uint8_t s) {
  switch (s) {
    case kLearnIdle:
      GuiShowSystemArea(3, 1);
      l->selected = nullptr;
      break;
    case kLearnIRCode:
      PostTo(IrMailbox(), EvAppLearn, 0, 0, 0);
      showSelected(l, 1);
      OS_Delay(50);
      GuiShowSystemArea(3, 2);
      lock(l);
      break;
    case kLearnStore:
      GuiShowSystemArea(3, 3);
      store(l);
      break;
    case kLearnFailed:
    case kLearnInvalidIR:
    case kLearnInvalidKey:
      SettingsFailureSound();
      GuiShowSystemArea(3, 4);
      l->selected = nullptr;
      restartTimer(l);
      lock(l);
      break;
    case kLearnBatteryLow: l->selected = nullptr; break;
    default: break;
  }
}

void leave(LearnMode* l) {
  if (l->state == kLearnIRCode) showSelected(l, 0);
  unlock(l);
}

void setLearnState(LearnMode* l, std::uint8_t next) {
  if (next == kStay) return;
  leave(l);
  l->state = next;
  l->memoryMessage = false;
  enter(l, next);
}

// The answers of the current state to each event.
std::uint8_t onTimeout(const LearnMode* l) {
  switch (l->state) {
    case kLearnIRCode: return kLearnFailed;
    case kLearnStore:
    case kLearnFailed:
    case kLearnInvalidIR:
    case kLearnInvalidKey: return kLearnIdle;
    default: return kStay;
  }
}
std::uint8_t onPressWithoutList(LearnMode* l) {
  switch (l->state) {
    case kLearnIdle:
    case kLearnStore: return kLearnInvalidKey;
    case kLearnInvalidKey: stopTimer(l); return kLearnInvalidKey;
    default: return kStay;
  }
}
std::uint8_t onPressWithList(LearnMode* l) {
  switch (l->state) {
    case kLearnIdle: return kLearnIRCode;
    case kLearnStore:
    case kLearnFailed:
    case kLearnInvalidIR:
    case kLearnInvalidKey: stopTimer(l); return kLearnIRCode;
    default: return kStay;
  }
}

void learnHandleGid(Coordinator* c, std::uint16_t gid) {
  auto* l = reinterpret_cast<LearnMode*>(c);
  switch (gid) {
    case 0x700:
      leave(l);
      c->vtbl->SetNextState(c, 3);
      break;
    case 0x701: setLearnState(l, kLearnIdle); break;
    case 0x408:
      // OK of the memory message: the page of choosing a button again, in the same state.
      if (!l->memoryMessage) break;
      l->memoryMessage = false;
      GuiShowSystemArea(3, 1);
      GuiShowPage(c->module, c->page);
      break;
    default: Coordinator_HandleGid(c, gid); break;
  }
}

void learnUpdate(Observer* o, Event* e, Subject* subject) {
  auto* c = reinterpret_cast<Coordinator*>(o);
  auto* l = reinterpret_cast<LearnMode*>(o);
  switch (EventCodeOf(e)) {
    case EvBatteryEmpty:
      setLearnState(l, kLearnBatteryLow);
      l->accept = 1;
      Coordinator_BatteryEmpty(c);
      break;
    case EvKeyDown: {
      if (l->selected != nullptr && l->accept != 1) break;
      auto* b = reinterpret_cast<Button*>(subject);
      if (const std::uint16_t gid = TableOf(b)->GetGid(b); gid != 0) {
        c->vtbl->HandleGid(c, gid);
      } else if (CfGetActionList(TableOf(b)->GetRecord(b)) != 0) {
        const std::uint8_t next = onPressWithList(l);
        if (next != kStay) l->selected = b;
        setLearnState(l, next);
      } else {
        setLearnState(l, onPressWithoutList(l));
      }
      break;
    }
    case EvKeyUp: showSelected(l, 1); break;
    case EvModeTimeout:
    case EvIrLearn3: setLearnState(l, onTimeout(l)); break;
    case EvIrLearnFailed:
      if (l->state == kLearnIRCode) setLearnState(l, kLearnInvalidIR);
      break;
    case EvIrLearned: {
      Message* m = TaskReceiver_CurrentMessage(c->receiver);
      auto* code = m ? reinterpret_cast<Action*>(m->data) : nullptr;
      if (code && l->state == kLearnIRCode) {
        l->code = code;
        setLearnState(l, kLearnStore);
        l->code = nullptr;
      }
      LearnedCode_Destroy(&code);  // this mode's own copy, also when it was ignored
      break;
    }
    default: Coordinator_UpdateKeys(o, e, subject); break;
  }
}

int learnRun(Coordinator* c, CfAddress module, CfAddress page) {
  Coordinator_AttachSystemEvents(c);
  c->module = module;
  c->page = page;
  GuiSetDeviceModule(module);
  GuiShowSystemArea(3, 1);
  GuiShowPage(module, page);
  return Coordinator_RunLoop(c);
}

constexpr CoordinatorTable kLearnTable =
    ModeTable("LearnModeCoordinator", learnUpdate, learnHandleGid, learnRun);

}  // namespace

int LearnModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX* ir) {
  if (ir == nullptr) return kNoMemory;
  auto* l = NewMode<LearnMode>(&kLearnTable, gui, receiver);
  if (l == nullptr) return kNoMemory;
  for (std::uint32_t code : kIrCodes) Subject_Attach(AsSubject(receiver), reinterpret_cast<Observer*>(l), code);
  GuiRegisterCoordinator(reinterpret_cast<Observer*>(l));
  CreateModeTimer(&l->timer, &l->timeout, postTimeout, kLearnTimerMs);
  gLearn = l;
  l->state = kLearnIdle;
  l->selected = nullptr;
  return kOk;
}

int LearnModeDestroy() {
  LearnMode* l = gLearn;
  if (l == nullptr) return kNothing;
  Coordinator_DetachSystemEvents(&l->base);
  for (std::uint32_t code : kIrCodes)
    Subject_Detach(AsSubject(l->base.receiver), reinterpret_cast<Observer*>(l), code);
  DeleteModeTimer(&l->timer);
  // A state left by another way than "Done" (the mode key) gives its display lock back too.
  unlock(l);
  return FreeMode(gLearn);
}

int LearnModeRun(CfAddress module, CfAddress page) { return RunMode(gLearn, module, page); }
void LearnModeStop(int state) { StopMode(gLearn, state); }
CfAddress LearnModeGetPage() { return Coordinator_GetPage(BaseOf(gLearn)); }
CfAddress LearnModeGetModule() { return Coordinator_GetModule(BaseOf(gLearn)); }
bool LearnModeIsActive() { return gLearn != nullptr; }

}  // namespace tw4800::firmware::app
