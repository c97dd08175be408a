// The record mode ("Macro"): the user chooses a button with an action list, then presses the
// buttons and keys whose actions the macro repeats; one alias action is appended per press,
// and OK replaces the chosen button's list with the recorded aliases.
#include "app_internal.h"
#include "firmware/settings.h"
#include "tw4800/flash.h"

namespace tw4800::firmware::app {

namespace {

// Usual path: kInfo1, kSelect, kInfo2, kNavigate, then kRecording or kExtra, and kConfirm. kNotRec
// is a brief detour from kRecording, and kRecording and kExtra can go back to kNavigate to pick
// another device. Nothing on that way back resets the count, so one macro can span several
// devices.
enum RecordState : std::uint8_t {
  kInfo1,      // "RecordInfo1"
  kSelect,     // "RecordSelect"
  kInfo2,      // "RecordInfo2"
  kNavigate,   // "RecordNavigate"
  kRecording,  // "RecordRecording"
  kExtra,      // "RecordExtra"
  kNotRec,     // "RecordNotRec"
  kConfirm,    // "RecordConfirm"
  kNone,       // stay
};

// The list header's count is read as one byte: 250 keeps every macro well inside it.
constexpr int kMaxActions = 250;

// The event handlers cast between Observer, Coordinator and RecordMode pointers, so base must stay
// the first member.
struct RecordMode {
  Coordinator base;
  std::uint8_t state;
  CfAddress target;
  OS_TIMER timer;
  Message timeout;
  int count;
  // Addresses of alias records already appended at press time. No button refers to them until
  // commit links them, so leaving without OK keeps the old list.
  CfAddress actions[kMaxActions];
};

RecordMode* gRecord = nullptr;

// Runs as a timer callback, which must not block, hence the conditional put. The callback gets no
// argument, so it finds the mode through gRecord and does nothing while that is null.
void postTimeout() {
  if (RecordMode* r = gRecord) OS_PutMailCond(AppMailbox(), &r->timeout);
}

// Stores the low byte first, whatever the alignment of p: 0x12345678 becomes 78 56 34 12.
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Appends one alias action for the pressed button or key. Grid buttons have no alias of their
// own (an action of kind 0 would end the macro there): they are refused.
bool recordAction(RecordMode* r, Button* b) {
  if (r->count >= kMaxActions) return false;
  const std::uint8_t type = TableOf(b)->objectType;
  // Bytes 0-3 hold the module shown at the press, bytes 4-7 the button's record address or the
  // key's id.
  std::uint8_t block[8];
  std::uint8_t kind = 0;
  put32(block, GuiGetShownModule());
  if (type == 0x30) {
    kind = 5;
    put32(block + 4, TableOf(b)->GetRecord(b));
  } else if (type == 0x34 || type == 0x38) {
    kind = 6;
    put32(block + 4, static_cast<std::uint32_t>(static_cast<std::int32_t>(TableOf(b)->GetKeyId(b))));
  } else {
    SettingsFailureSound();
    return false;
  }
  // The data block goes first because the six-byte action stores its address: kind, 0x0C, then
  // four address bytes.
  const CfAddress data = CfAppendRecord(0, block, sizeof block);
  if (data == 0) return false;
  std::uint8_t action[6] = {kind, 0x0C};
  put32(action + 2, data);
  const CfAddress a = CfAppendRecord(0, action, sizeof action);
  if (a == 0) return false;
  // The count rises only after both appends succeed, so the entries below it are never 0.
  r->actions[r->count++] = a;
  return true;
}

// Writes the address array first and the header last, so a failure in an earlier step returns
// before the button's list is touched. With 3 aliases the array takes 12 bytes and the header
// starts 03 00, followed by the array's address.
bool commit(RecordMode* r) {
  const CfAddress header = CfGetActionList(r->target);
  if (header == 0 || r->count == 0) return false;
  const CfAddress array = CfAllocAppend(0, static_cast<std::size_t>(r->count) * 4);
  if (array == 0) return false;
  for (int i = 0; i < r->count; ++i) {
    std::uint8_t p[4];
    put32(p, r->actions[i]);
    if (FlashWrite(array + 4 * static_cast<std::uint32_t>(i), p, 4) != 0) return false;
  }
  std::uint8_t h[6] = {static_cast<std::uint8_t>(r->count), static_cast<std::uint8_t>(r->count >> 8)};
  put32(h + 2, array);
  return CfAppendRecord(header, h, sizeof h) != 0;
}

void area(unsigned n) { GuiShowSystemArea(7, n); }
void info(unsigned n) { GuiShowPage(CfNthSysPageModule(CfSystemRoot(), 7), CfNthPage(CfNthSysPageModule(CfSystemRoot(), 7), n)); }

std::uint8_t enter(RecordMode* r, std::uint8_t s) {
  switch (s) {
    case kInfo1: area(1); info(1); break;
    case kSelect: area(2); GuiShowPage(ControllerGetUseModule(), ControllerGetUsePage()); break;
    case kInfo2: area(3); info(2); break;
    case kNavigate: {
      area(4);
      const CfAddress home = FirstHomeModule();
      GuiShowPage(home, CfNthPage(home, 1));
      break;
    }
    case kRecording: area(5); break;
    case kExtra: {
      area(6);
      const CfAddress extra = CfNthSysPageModule(CfSystemRoot(), 10);
      GuiShowPage(extra, CfNthPage(extra, 1));
      break;
    }
    // Starts the one-second timer whose message leads back to kRecording. Button presses meanwhile
    // do not re-enter this state, so they do not prolong it.
    case kNotRec:
      area(8);
      SettingsFailureSound();
      OS_RetriggerTimer(&r->timer);
      break;
    // With nothing recorded there is nothing to confirm, so the mode is asked to end at once.
    case kConfirm:
      if (r->count == 0) {
        r->base.vtbl->SetNextState(&r->base, 5);
        break;
      }
      area(7);
      info(4);
      break;
    default: break;
  }
  return kNone;
}

// The state is stored before enter runs, so code called on entry already sees the new one.
void setState(RecordMode* r, std::uint8_t next) {
  while (next != kNone) {
    r->state = next;
    next = enter(r, next);
  }
}

// Swallows gids that have no meaning in the current state before they reach the general handler.
// 0x401 passes only in kRecording, kExtra and kNotRec, where onGid turns it into kNavigate.
bool ignored(std::uint8_t state, std::uint16_t gid) {
  switch (gid) {
    case 1:
    case 0x400:
    case 0x507: return true;
    case 0x401: return state == kInfo1 || state == kInfo2 || state == kSelect || state == kNavigate || state == kConfirm;
    case 0x403:
    case 0x404: return state == kInfo1 || state == kInfo2 || state == kConfirm;
    default: return false;
  }
}

std::uint8_t onGid(RecordMode* r, std::uint16_t gid) {
  if (ignored(r->state, gid)) return kNone;
  switch (r->state) {
    case kInfo1:
      if (gid == 0xB00) return kSelect;
      break;
    case kInfo2:
      if (gid == 0xB00) return kNavigate;
      break;
    case kNavigate:
      if (gid == 0xB03) return kExtra;
      if (gid == 0xB04) return kConfirm;
      break;
    case kRecording:
    case kExtra:
    case kNotRec:
      if (gid == 0x401) return kNavigate;
      if (gid == 0xB04) return kConfirm;
      break;
    case kConfirm:
      if (gid == 0xB02) {
        if (commit(r)) {
          SettingsSuccessSound();
          r->base.vtbl->SetNextState(&r->base, 5);
        } else {
          // No room for the macro: the memory message, whose OK leads to the menu.
          SettingsFailureSound();
          GuiShowMessage(1, 2);
        }
        return kNone;
      }
      if (gid == 0x408) {
        r->base.vtbl->SetNextState(&r->base, 5);
        return kNone;
      }
      break;
    default: break;
  }
  // Gids the state did not consume go through the table to recordHandleGid, which turns pages,
  // leaves the mode or passes them to the base coordinator.
  r->base.vtbl->HandleGid(&r->base, gid);
  return kNone;
}

std::uint8_t onButton(RecordMode* r, Button* b) {
  const CfAddress record = TableOf(b)->GetRecord(b);
  switch (r->state) {
    case kSelect:
      if (CfGetActionList(record) != 0) {
        r->target = record;
        return kInfo2;
      }
      SettingsFailureSound();
      return kNone;
    // Follows the button's first action that names both a module and a page. A button without one
    // changes nothing.
    case kNavigate: {
      const unsigned n = CfActionCount(record);
      for (unsigned i = 1; i <= n; ++i) {
        Action* a = nullptr;
        ActionFromRecord(&a, CfGetAction(record, i));
        const CfAddress module = Jump_Module(a), page = Jump_Page(a);
        Action_Destroy(&a);
        if (module != 0 && page != 0) {
          GuiShowPage(module, page);
          return kRecording;
        }
      }
      return kNone;
    }
    // The target itself is refused here, as its macro would otherwise contain itself.
    case kRecording:
      if (record == r->target) return kNotRec;
      [[fallthrough]];
    case kExtra:
      recordAction(r, b);
      // The 250th alias fills the array, so the mode moves to kConfirm without waiting for the
      // user.
      return r->count >= kMaxActions ? kConfirm : kNone;
    default: return kNone;  // presses while "not recordable" is shown are not recorded
  }
}

void recordHandleGid(Coordinator* c, std::uint16_t gid) {
  switch (gid) {
    case 0x403:
    case 0x404: {
      const CfAddress m = GuiGetShownModule(), p = GuiGetShownPage();
      const CfAddress next = gid == 0x403 ? CfPrevPage(m, p) : CfNextPage(m, p);
      if (next != 0) GuiShowPage(m, next);
      break;
    }
    case 0xB01: c->vtbl->SetNextState(c, 5); break;
    default: Coordinator_HandleGid(c, gid); break;
  }
}

void recordUpdate(Observer* o, Event* e, Subject* subject) {
  auto* c = reinterpret_cast<Coordinator*>(o);
  auto* r = reinterpret_cast<RecordMode*>(o);
  switch (EventCodeOf(e)) {
    case EvKeyDown: {
      auto* b = reinterpret_cast<Button*>(subject);
      const std::uint16_t gid = TableOf(b)->GetGid(b);
      // A nonzero gid marks a system function; gid 0 means a button judged by its own record.
      setState(r, gid != 0 ? onGid(r, gid) : onButton(r, b));
      break;
    }
    case EvModeTimeout:
      // A timeout may arrive after the user has already left kNotRec; the check keeps it from
      // pulling the mode back to kRecording.
      if (r->state == kNotRec) setState(r, kRecording);
      break;
    case EvBatteryEmpty: Coordinator_BatteryEmpty(c); break;
    default: Coordinator_UpdateKeys(o, e, subject); break;
  }
}

int recordRun(Coordinator* c, CfAddress, CfAddress) {
  Coordinator_AttachSystemEvents(c);
  setState(reinterpret_cast<RecordMode*>(c), kInfo1);
  return Coordinator_RunLoop(c);
}

constexpr CoordinatorTable kRecordTable =
    ModeTable("RecordModeCoordinator", recordUpdate, recordHandleGid, recordRun);

}  // namespace

// gRecord is set last, so the timer callback cannot reach a half-prepared mode.
int RecordModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*) {
  auto* r = NewMode<RecordMode>(&kRecordTable, gui, receiver);
  if (r == nullptr) return kNoMemory;
  CreateModeTimer(&r->timer, &r->timeout, postTimeout, 1000);
  GuiRegisterCoordinator(reinterpret_cast<Observer*>(r));
  gRecord = r;
  return kOk;
}

// The timer is deleted before the memory is freed because it lies inside the object. A second call
// finds no mode only if gRecord is null.
int RecordModeDestroy() {
  RecordMode* r = gRecord;
  if (r == nullptr) return kNothing;
  Coordinator_DetachSystemEvents(&r->base);
  DeleteModeTimer(&r->timer);
  return FreeMode(gRecord);
}

int RecordModeRun(CfAddress module, CfAddress page) { return RunMode(gRecord, module, page); }
void RecordModeStop(int state) { StopMode(gRecord, state); }

}  // namespace tw4800::firmware::app
