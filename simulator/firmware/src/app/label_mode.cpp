// The label mode: the user browses the pages of the use module, chooses a button or firm key
// with a label, types a new label on the 6 x 6 on-screen keyboard and confirms; the label is
// written to the append area. One state at a time drives it; while a button is being chosen,
// a touch hook takes every touch instead of the page.
#include <cstring>

#include "app_internal.h"
#include "draw.h"
#include "firmware/settings.h"
#include "tw4800/gui.h"

namespace tw4800::firmware::app {

namespace {

// Values 1 to 6 are states. kLeave and kStay are answers of the handlers: setState ends the mode
// on the first and does nothing on the second.
enum : std::uint8_t {
  kLeave = 0,
  kIdle = 1,         // "Idle_LabelState"
  kInfo = 2,         // "DisplayInfoMsg_LabelState"
  kSelect = 3,       // "SelectButton_LabelState"
  kEdit = 4,         // "Edit_LabelState"
  kMemFail = 5,      // "MemFail_LabelState"
  kBatLow = 6,       // "BatLow_LabelState"
  kStay = 7,
};

// Characters without the terminating zero, so the text buffer holds 25 bytes.
constexpr int kMaxLabel = 24;
constexpr int kMessageMs = 3000;

// Characters of the keyboard cells (row by row) on keyboard pages 2 to 7; 0: no character.
constexpr std::uint8_t kKeyboard[6][36] = {
    {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r',
     's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'},
    {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R',
     'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '.', ',', ';', ':', '!', '?', '/', '\\', '(', ')'},
    {0x85, 0x86, 0x87, 0x89, 0xB3, 0xA0, 0x99, 0x9B, 0xAB, 0xA9, 0x8B, 0xF7, 0xAE, 0xB6, 0xB3, 0xA0, 0xA2, 0xBE,
     0xB1, 0xB7, 0x7F, 0x81, 0x83, 0x8D, 0x8E, 0x9E, 0xAD, 0xD7, 0xAF, 0xB0, 0x8F, 0xAC, 0x95, 0x97, 0xA7, 0xA5},
    {0xA4, 0x96, 0xA6, 0xA3, 0xB2, 0xF0, 0xB9, 0xBB, 0xBC, 0xBD, 0xC8, 0x9D, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5,
     0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xE3, 0xF1, 0xFE, 0xE5, 0xE6, 0xEC, 0xED, 0xF5, 0xF8},
    {0xFD, 0xFF, 0xE0, 0xE1, 0x2B, 0x2D, 0x40, 0x23, 0x24, 0x25, 0x5E, 0x26, 0x2A, 0x5F, 0x5B, 0x5D, 0x7B, 0x7D,
     0xE2, 0xE4, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEE, 0xEF, 0xF2, 0xF3, 0xF4, 0xF6, 0xF9, 0xFA, 0xFB, 0xFC, 0xDF},
    {0, 0, 0, 0, 0x2B, 0x2D, 0x40, 0x23, 0x24, 0x25, 0x5E, 0x26, 0x2A, 0x5F, 0x5B, 0x5D, 0x7B, 0x7D,
     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

struct LabelMode;
// The hook must stay the first member, because hookPress casts the TouchHook pointer back to a
// LabelHook to reach the mode.
struct LabelHook {
  TouchHook hook;
  LabelMode* mode;
};

// The base must stay the first member: the coordinator and observer callbacks cast their pointer
// straight to LabelMode.
struct LabelMode {
  Coordinator base;
  std::uint8_t state;
  CfAddress selected;
  std::uint16_t selectedSize;  // width | height << 8
  CfAddress browseModule, browsePage;
  OS_TIMER timer;
  Message timeout;
  // Choosing a button.
  LabelHook hook;
  TouchHook* hookBase;
  // 1 when the choice came from a key event, 0 when it came from the touch hook; select plays the
  // keypress sound itself only for 0.
  std::uint8_t byKey;
  // Editing.
  StatusField* message;
  StatusField* pageField;
  char text[kMaxLabel + 1];
  std::uint8_t length;
  // Number of the system page shown from module 5, 2 to 7. Minus 2 it is the row of kKeyboard, so
  // it must not leave that range.
  std::uint8_t keyboardPage;
  // 1: the arrows go round pages 2, 3 and 7. 0: they go round pages 2 to 6.
  std::uint8_t threePages;
};

LabelMode* gLabel = nullptr;

// Timer callback: it posts a message instead of changing the state, so the change happens in
// labelUpdate. The conditional put does not wait for room in the mailbox.
void postTimeout() {
  if (LabelMode* l = gLabel) OS_PutMailCond(AppMailbox(), &l->timeout);
}

// The selected font is shared GUI state, so it is changed and measured under the lock and put back
// before the lock is given up.
int textWidth(const char* text, unsigned fontIndex) {
  GUI_Lock();
  const GUI_FONT* old = GUI_SetFont(GUI_DeviceFont(static_cast<int>(fontIndex & 3)));
  const int w = GUI_GetStringDistX(text);
  GUI_SetFont(old);
  GUI_Unlock();
  return w;
}

// The low byte of the size is the width: a button 60 pixels wide takes a text of up to 58.
bool fitsSelected(const LabelMode* l) {
  return textWidth(l->text, CfGetFont(l->selected)) <= static_cast<int>(l->selectedSize & 0xFF) - 2;
}
bool fitsField(const LabelMode* l, const StatusField* f) {
  return textWidth(l->text, CfGetFont(f->record)) <= static_cast<int>(CfGetSize(f->record) & 0xFF) - 2;
}

// A text too wide for the message field in the field's own font is drawn in font 0 instead.
void showText(LabelMode* l) {
  StatusField* f = l->message;
  if (f == nullptr) return;
  f->vtbl->SetFont(f, fitsField(l, f) ? static_cast<int>(CfGetFont(f->record) & 3) : 0);
  f->vtbl->SetText(f, l->text);
  f->vtbl->Update(f, static_cast<std::uintptr_t>(l->length) + 1);
  f->vtbl->Draw(f);
}

// Translates the keyboard page to a position in its cycle: page 4 is 3 of 5 in the long cycle,
// page 7 is 3 of 3 in the short one. The field keeps the fixed values until exitState clears the
// flag.
void showPageNumber(LabelMode* l) {
  StatusField* f = l->pageField;
  if (f == nullptr) return;
  unsigned index = l->keyboardPage - 1u;
  if (l->threePages) index = l->keyboardPage == 2 ? 1 : l->keyboardPage == 3 ? 2 : 3;
  f->fixed = 1;
  f->fixedIndex = static_cast<std::uint8_t>(index);
  f->fixedCount = l->threePages ? 3 : 5;
  f->vtbl->Update(f, 0);
  f->vtbl->Draw(f);
}

// The character is appended first and the whole text measured, as its width depends on the font of
// the chosen button; a text that got too wide loses the character again.
void addChar(LabelMode* l, std::uint8_t ch) {
  if (l->length >= kMaxLabel) {
    SettingsFailureSound();
    return;
  }
  l->text[l->length++] = static_cast<char>(ch);
  l->text[l->length] = 0;
  if (!fitsSelected(l)) {
    // Never wider than the button minus 2 pixels.
    l->text[--l->length] = 0;
    SettingsFailureSound();
    return;
  }
  showText(l);
}

void deleteChar(LabelMode* l) {
  if (l->length == 0) {
    SettingsFailureSound();
    return;
  }
  l->text[--l->length] = 0;
  showText(l);
}

// The shown screen object of a record, system area first, or nullptr.
void* shownObject(CfAddress record, bool* isField) {
  Page* p = GuiPage();
  if (p == nullptr) return nullptr;
  if (void* o = Area_FindByRecord(p->system, record, isField)) return o;
  return Area_FindByRecord(p->user, record, isField);
}

// Checks whether the record can be labelled and returns the next state without entering it. Room
// in the append area comes first, so the user does not type a label that cannot be written.
std::uint8_t select(LabelMode* l, CfAddress record) {
  if (!CfAppendSpaceAvailable()) return kMemFail;
  if (!CfItemHasLabel(record)) {
    SettingsFailureSound();
    return kStay;
  }
  bool isField = false;
  void* object = shownObject(record, &isField);
  // Without a screen object there is no size to limit the text by, so the mode ends.
  if (object == nullptr) return kLeave;
  l->selected = record;
  // The screen object knows the size: a firm key's is that of its label in the bottom strip.
  const auto* button = static_cast<const Button*>(object);
  // For a field the button pointer is not used, since the object is then no Button; its size comes
  // from the record.
  l->selectedSize = isField ? CfGetSize(record) : TableOf(button)->GetSize(button);
  if (!l->byKey) SettingsKeypressSound();
  return kEdit;
}

// Room is checked again at the time of writing. The new label goes in place of the one the chosen
// record refers to, and the user returns to the same page to choose another button.
std::uint8_t store(LabelMode* l) {
  if (!CfAppendSpaceAvailable()) return kMemFail;
  CfStoreLabel(CfGetLabel(l->selected), l->text);
  // A device-overview button on the home module renames the module it jumps to as well.
  if (l->browseModule == FirstHomeModule()) {
    Action* a = nullptr;
    // Just the first action of the button is looked at. Its module is read before the action is
    // destroyed, and a module of 0 leaves it at the button's own label.
    ActionFromRecord(&a, CfGetAction(l->selected, 1));
    const CfAddress module = Jump_Module(a);
    Action_Destroy(&a);
    if (module != 0) CfStoreLabel(CfGetLabel(module), l->text);
  }
  SettingsSuccessSound();
  return kSelect;
}

void setState(LabelMode* l, std::uint8_t n);

// Touches outside any record are ignored, as are those arriving in another state. The setState
// call may destroy this hook while its own press is still running, so nothing after it uses h.
void hookPress(TouchHook* h, unsigned position) {
  LabelMode* l = reinterpret_cast<LabelHook*>(h)->mode;
  if (l == nullptr || l->state != kSelect) return;
  const CfAddress record = GuiRecordAt(position);
  if (record == 0) return;
  l->byKey = 0;
  setState(l, select(l, record));
}
void hookRelease(TouchHook*) {}
// The hook is a member of LabelMode, so there is no memory to free here.
int hookDestroy(TouchHook**) { return kOk; }
const TouchHookTable kLabelHookTable = {"TouchScreenHook_LabelMode", hookDestroy, hookPress, hookRelease};

// Sets up the screen and resources of a state. False means it could not start; setState has stored
// the state already, so exitState can undo what was done up to then.
bool enter(LabelMode* l, std::uint8_t s) {
  switch (s) {
    case kIdle: return true;
    case kInfo:
      GuiSetDeviceModule(l->browseModule);
      GuiShowSystemArea(5, 1);
      GuiShowSystemPage(5, 1);
      return true;
    case kSelect:
      l->hook = {{&kLabelHookTable}, l};
      if (TouchScreenHook_Create(&l->hookBase, &l->hook.hook) != kOk) return false;
      GuiShowSystemArea(5, 2);
      GuiShowPage(l->browseModule, l->browsePage);
      return true;
    case kEdit: {
      // The keyboard page goes up before the two fields are looked up, because they are searched
      // by gid on the screen.
      GuiShowSystemArea(5, 3);
      GuiShowSystemPage(5, 2);
      l->pageField = GuiFindFieldByGid(0x103);
      l->message = GuiFindFieldByGid(0x900);
      if (l->pageField == nullptr || l->message == nullptr) return false;
      // The condition as a whole chooses 0 or 1. Font 2 on a device module gives 0, the five-page
      // cycle; font 0, or any font on the home module, gives 1.
      l->threePages = (CfGetFont(l->selected) & 3) != 0 && l->browseModule != FirstHomeModule() ? 0 : 1;
      l->keyboardPage = 2;
      showPageNumber(l);
      char label[256] = {};
      LabelText(CfGetLabel(l->selected), label);
      // The buffer is zero-filled, so copying 24 bytes of a shorter label copies zeros behind it.
      // A label of 30 characters is cut to its first 24.
      std::memcpy(l->text, label, kMaxLabel);
      l->text[kMaxLabel] = 0;
      l->length = static_cast<std::uint8_t>(std::strlen(l->text));
      // The old label is not measured against the button. If it is too wide it can be shortened,
      // but addChar refuses new characters until the result fits.
      showText(l);
      return true;
    }
    case kMemFail:
    case kBatLow:
      GuiShowMessage(1, s == kMemFail ? 2 : 1);
      // The message closes by itself: after 3000 ms the timeout reaches labelUpdate, which leaves
      // the mode.
      OS_RetriggerTimer(&l->timer);
      SettingsFailureSound();
      return true;
    default: return false;
  }
}

// Undoes what enter did for the current state and falls back to kIdle, so a second call finds
// nothing to undo. LabelModeDestroy relies on this when the mode ends in the middle of a state.
void exitState(LabelMode* l) {
  switch (l->state) {
    case kSelect: TouchScreenHook_Destroy(&l->hookBase); break;
    case kEdit:
      if (l->pageField) l->pageField->fixed = 0;
      l->pageField = l->message = nullptr;
      break;
    case kMemFail:
    case kBatLow: OS_StopTimer(&l->timer); break;
    default: break;
  }
  l->state = kIdle;
}

// The single way to change state: the old one is left completely before the new one is entered.
void setState(LabelMode* l, std::uint8_t n) {
  if (n == kStay || n > kStay) return;
  exitState(l);
  if (n == kLeave) {
    l->base.vtbl->SetNextState(&l->base, 3);
    return;
  }
  l->state = n;
  if (!enter(l, n)) {
    exitState(l);
    l->base.vtbl->SetNextState(&l->base, 3);  // a state that cannot start ends the mode
  }
}

// Answers a press on something without a gid. While choosing, type 0x34 selects its record and
// other types get the failure sound; while editing or under the memory message such a press ends
// the mode.
std::uint8_t onButton(LabelMode* l, CfAddress record, std::uint8_t type) {
  switch (l->state) {
    case kSelect:
      if (type == 0x34) {
        l->byKey = 1;
        return select(l, record);
      }
      SettingsFailureSound();
      return kStay;
    case kEdit:
    case kMemFail: return kLeave;
    default: return kStay;
  }
}

std::uint8_t onGid(LabelMode* l, std::uint16_t gid, Button* pressed) {
  Coordinator* c = &l->base;
  // This gid goes to the common coordinator in every state and leaves the label state as it is.
  if (gid == 0x405) {
    Coordinator_HandleGid(c, gid);
    return kStay;
  }
  switch (l->state) {
    case kInfo:
      if (gid == 0x905) return kSelect;
      if (gid == 0x902) return kLeave;
      return kStay;
    case kSelect: {
      const std::uint8_t type = TableOf(pressed)->objectType;
      if (type != 0x34 && type != 0x38) return kStay;
      if (gid == 0x403 || gid == 0x404) {
        const CfAddress next = gid == 0x403 ? CfPrevPage(l->browseModule, l->browsePage)
                                            : CfNextPage(l->browseModule, l->browsePage);
        // At either end of the module there is no further page and the shown one stays. browsePage
        // also brings the user back to the same page after editing.
        if (next != 0) {
          l->browsePage = next;
          GuiShowPage(l->browseModule, next);
        }
        return kStay;
      }
      if (gid == 0x906) return kLeave;
      // A button with a gid not handled above is chosen like one without.
      if (type == 0x34) return onButton(l, TableOf(pressed)->GetRecord(pressed), type);
      return kStay;
    }
    case kEdit:
      switch (gid) {
        case 0x403:
        case 0x404: {
          static constexpr std::uint8_t kThree[] = {2, 3, 7};
          if (l->threePages) {
            int i = l->keyboardPage == 2 ? 0 : l->keyboardPage == 3 ? 1 : 2;
            // Adding 2 modulo 3 is one step back: from page 2, index 0, it gives index 2, which is
            // page 7.
            i = (i + (gid == 0x404 ? 1 : 2)) % 3;
            l->keyboardPage = kThree[i];
          } else {
            // Adding 4 modulo 5 is one step back: page 2 gives (0 + 4) % 5 = 4, so page 6. Forward
            // from page 6 gives (4 + 1) % 5 = 0, so page 2.
            const int i = (l->keyboardPage - 2 + (gid == 0x404 ? 1 : 4)) % 5;
            l->keyboardPage = static_cast<std::uint8_t>(2 + i);
          }
          showPageNumber(l);
          GuiShowSystemPage(5, l->keyboardPage);
          showText(l);
          return kStay;
        }
        case 0x904: {
          auto* grid = static_cast<Button*>(GuiFindByGid(0x904));
          if (grid == nullptr) return kLeave;
          // A cell number of 36 or more would read past the row, so it counts as an empty cell and
          // gets the failure sound.
          const std::uint8_t ch = grid->cell < 36 ? kKeyboard[l->keyboardPage - 2][grid->cell] : 0;
          if (ch != 0) addChar(l, ch);
          else SettingsFailureSound();
          return kStay;
        }
        case 0x907: addChar(l, ' '); return kStay;
        case 0x901: deleteChar(l); return kStay;
        // Drops the typed text; the next edit loads its text from the record again.
        case 0x902: return kSelect;
        case 0x903: return store(l);
        default: return kStay;
      }
    case kMemFail: return gid == 0x408 ? kLeave : kStay;
    case kBatLow: return gid == 0x407 ? kLeave : kStay;
    default: return kStay;
  }
}

void labelHandleGid(Coordinator* c, std::uint16_t gid) {
  if (gid == 0x408) c->vtbl->SetNextState(c, 3);
  else Coordinator_HandleGid(c, gid);
}

void labelUpdate(Observer* o, Event* e, Subject* subject) {
  auto* l = reinterpret_cast<LabelMode*>(o);
  Coordinator* c = &l->base;
  switch (EventCodeOf(e)) {
    case EvBatteryEmpty:
      // The battery message does not replace the memory message, and a repeated event does not
      // start its own time again.
      if (l->state == kInfo || l->state == kSelect || l->state == kEdit) setState(l, kBatLow);
      break;
    case EvBatteryLevel: Coordinator_RefreshBattery(c); break;
    case EvKeyDown: {
      auto* b = reinterpret_cast<Button*>(subject);
      const std::uint16_t gid = TableOf(b)->GetGid(b);
      setState(l, gid != 0 ? onGid(l, gid, b) : onButton(l, TableOf(b)->GetRecord(b), TableOf(b)->objectType));
      break;
    }
    case EvModeTimeout:
      // The state is checked because a timeout may still be in the mailbox after its message state
      // was left.
      if (l->state == kMemFail || l->state == kBatLow) setState(l, kLeave);
      break;
    default: Coordinator_UpdateKeys(o, e, subject); break;
  }
}

// The module and page are set before the first state is entered, since kInfo already shows the
// device module from them.
int labelRun(Coordinator* c, CfAddress module, CfAddress page) {
  auto* l = reinterpret_cast<LabelMode*>(c);
  Coordinator_AttachSystemEvents(c);
  Coordinator_AttachBatteryEvents(c);
  c->module = l->browseModule = module;
  c->page = l->browsePage = page;
  setState(l, kInfo);
  return Coordinator_RunLoop(c);
}

constexpr CoordinatorTable kLabelTable =
    ModeTable("LabelModeCoordinator", labelUpdate, labelHandleGid, labelRun);

}  // namespace

int LabelModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*) {
  auto* l = NewMode<LabelMode>(&kLabelTable, gui, receiver);
  if (l == nullptr) return kNoMemory;
  l->state = kIdle;
  CreateModeTimer(&l->timer, &l->timeout, postTimeout, kMessageMs);
  GuiRegisterCoordinator(reinterpret_cast<Observer*>(l));
  gLabel = l;
  return kOk;
}

int LabelModeDestroy() {
  LabelMode* l = gLabel;
  if (l == nullptr) return kNothing;
  Coordinator_DetachSystemEvents(&l->base);
  Coordinator_DetachBatteryEvents(&l->base);
  // The mode can be stopped in any state, so the hook or the running timer is given up here before
  // the timer is deleted and the memory freed.
  exitState(l);
  DeleteModeTimer(&l->timer);
  return FreeMode(gLabel);
}

int LabelModeRun(CfAddress module, CfAddress page) { return RunMode(gLabel, module, page); }
void LabelModeStop(int state) { StopMode(gLabel, state); }
// Where the mode ended: the page the user browsed to.
CfAddress LabelModeGetPage() { return gLabel != nullptr ? gLabel->browsePage : 0; }
CfAddress LabelModeGetModule() { return gLabel != nullptr ? gLabel->browseModule : 0; }

}  // namespace tw4800::firmware::app
