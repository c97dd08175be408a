// The GUI facade: the one screen object, the global GUI functions the coordinators call, the
// touch-screen and keypad proxies, and the visitors that make the current coordinator the
// observer of every button on the screen.
#include "app_internal.h"
#include "firmware/settings.h"
#include "firmware/sys.h"
#include "tw4800/gui.h"

namespace tw4800::firmware::app {

namespace {

// Attaching and detaching both loop over this one list, so a code added here is also taken off
// again when the coordinator changes.
constexpr std::uint32_t kButtonCodes[4] = {EvKeyDown, EvKeyUp, EvKeyCombo13, EvKeyCombo12};

// Owns the page, which the two proxies only borrow. The three addresses are 0 until something is
// set, and 0 is also what the getters return when there is no GUI.
struct Gui {
  const char* name;
  Page* page;
  CfAddress deviceModule, shownModule, shownPage;
};

// Passed to the receiver's subject as an Observer through a cast, so vtbl must stay the first
// member. A null hook means that touches go to the page.
struct TouchProxy {
  const ObserverTable* vtbl;
  Page* page;
  TaskReceiver* receiver;
  TouchHook* hook;
};

struct KeyPadProxy {
  const ObserverTable* vtbl;
  Page* page;
  PtrList* held;  // key numbers, in the order they were pressed
  TaskReceiver* receiver;
};

// A null pointer means "not created". Each destroy function tests for it and sets it again, which
// lets GuiStop run on a half-built GUI and run twice.
struct State {
  Gui* gui = nullptr;
  TouchProxy* touch = nullptr;
  KeyPadProxy* keypad = nullptr;
  Visitor* registration = nullptr;
  Visitor* unregistration = nullptr;
};
State g;

// ---- visitors ----
void visitArea(Visitor*, Area*) {}
// With no observer set the visit does nothing, so registering a null coordinator leaves the
// buttons unobserved.
void registerVisit(Visitor* v, Button* b) {
  if (v->observer == nullptr) return;
  for (std::uint32_t code : kButtonCodes) Subject_Attach(&b->subject, v->observer, code);
}
void unregisterVisit(Visitor* v, Button* b) {
  if (v->observer == nullptr) return;
  for (std::uint32_t code : kButtonCodes) Subject_Detach(&b->subject, v->observer, code);
}
void setObserver(Visitor* v, Observer* o) { v->observer = o; }
const VisitorTable kRegistrationTable = {"ObserverRegistrationVisitor", visitArea, registerVisit, setObserver};
const VisitorTable kUnregistrationTable = {"ObserverUnregistrationVisitor", visitArea, unregisterVisit, setObserver};

// *out is written before the check, so after a failure it holds null and destroyVisitor skips it.
int createVisitor(Visitor** out, const VisitorTable* table) {
  auto* v = static_cast<Visitor*>(MemAlloc(sizeof(Visitor)));
  *out = v;
  if (v == nullptr) return kNoMemory;
  v->vtbl = table;
  v->observer = nullptr;
  return kOk;
}
void destroyVisitor(Visitor** v) {
  if (*v == nullptr) return;
  MemClearFree(*v, 0, sizeof(Visitor));
  *v = nullptr;
}

// ---- wake-up on input while the LCD is off ----
void wakeUp() {
  SettingsWakeUp(0);
  SysPostMinuteEvent();
  SysPostDayEvent();
}

// ---- touch proxy ----
void touchUpdate(Observer* o, Event* e, Subject*) {
  auto* t = reinterpret_cast<TouchProxy*>(o);
  Message* m = TaskReceiver_CurrentMessage(t->receiver);
  const std::uint32_t code = EventCodeOf(e);
  if (code == EvScreenTouch) {
    DisplayTimersStop();
    // On a dark display the touch is used up by the wake-up: neither hook nor page sees the press,
    // though the release that follows still takes the branch below.
    if (!SysLcdIsOn()) {
      wakeUp();
      return;
    }
    const unsigned x = m ? static_cast<unsigned>(m->param1) & 0xFF : 0;
    const unsigned y = m ? static_cast<unsigned>(m->param2) & 0xFF : 0;
    // Packs y into the high byte and x into the low one: x = 30, y = 100 gives 100 * 256 + 30 =
    // 25630. Without a current message the position is 0.
    const unsigned position = (y << 8) | x;
    if (t->hook) t->hook->vtbl->Press(t->hook, position);
    else Page_PressAt(t->page, position);
  } else if (code == EvScreenRelease) {
    SettingsWakeUp(1);
    DisplayTimersRestart();
    if (t->hook) {
      t->hook->vtbl->Release(t->hook);
      // The page never sees this release: a press it took before the hook came (the touch
      // that installed it) must not make it refuse the next one.
      Page_ForgetPressed(t->page);
    } else {
      Page_Release(t->page);
    }
  }
}
const ObserverTable kTouchProxyTable = {"TouchScreenProxy", touchUpdate};

// ---- keypad proxy ----
std::uintptr_t heldAt(KeyPadProxy* k, int i) { return reinterpret_cast<std::uintptr_t>(PtrList_At(k->held, i)); }
bool isHeld(KeyPadProxy* k, unsigned key) {
  for (int i = 0; i < PtrList_Count(k->held); ++i)
    if (heldAt(k, i) == key) return true;
  return false;
}
// Keeps up to three different keys in press order. A repeated key is not added twice, and a fourth
// is not recorded, although keypadUpdate still passes it to the page.
void addHeldKey(KeyPadProxy* k, unsigned key) {
  if (PtrList_Count(k->held) < 3 && !isHeld(k, key)) PtrList_Append(&k->held, reinterpret_cast<void*>(std::uintptr_t{key}));
}
void removeHeldKey(KeyPadProxy* k, unsigned key) {
  PtrList_Remove(k->held, reinterpret_cast<void*>(std::uintptr_t{key}));
}

// Turns the held keys into the code for the newest one. Order counts: 1 then 2 gives EvKeyCombo12,
// but 2 then 1 is no combination and gives 0. Three held keys also give 0, and they stay held.
std::uint32_t comboCode(KeyPadProxy* k) {
  const int n = PtrList_Count(k->held);
  if (n == 1) return EvKeyDown;
  if (n == 2) {
    const std::uintptr_t first = heldAt(k, 0), second = heldAt(k, 1);
    if (first == 1 && second == 2) return EvKeyCombo12;
    if (first == 1 && second == 3) return EvKeyCombo13;
    // An unknown pair, such as 4 and 5, is dropped and both keys are reported up to the page. Both
    // numbers were read beforehand, because removing the first one changes the positions in the
    // list.
    removeHeldKey(k, static_cast<unsigned>(first));
    removeHeldKey(k, static_cast<unsigned>(second));
    Page_KeyUp(k->page, static_cast<unsigned>(first));
    Page_KeyUp(k->page, static_cast<unsigned>(second));
  }
  return 0;
}

void keypadUpdate(Observer* o, Event* e, Subject*) {
  auto* k = reinterpret_cast<KeyPadProxy*>(o);
  Message* m = TaskReceiver_CurrentMessage(k->receiver);
  const std::uint32_t code = EventCodeOf(e);
  const unsigned key = m ? static_cast<unsigned>(m->param1) : 0;
  if (code == EvKeyDown) {
    // Recorded before the display check, so a key that only wakes the screen still counts as held
    // when comboCode judges the next key.
    addHeldKey(k, key);
    DisplayTimersStop();
    if (!SysLcdIsOn()) {
      wakeUp();
      // Key 1, and in the use mode the programmable keys, act at once; the factory mode reports
      // every key, the one that wakes the display too.
      const int mode = ControllerGetModeType();
      const bool through =
          key == 1 || (mode == kModeUse && key >= 8 && key <= 18) || mode == kModeFactory;
      // In use mode key 8 goes on to the page while key 7 stops here. The key-up of a stopped key
      // is still delivered.
      if (!through) return;
    }
    // Has to come before Page_KeyDown: for an unknown pair it sends both key-ups, and the new key
    // then goes down with code 0.
    const std::uint32_t combo = comboCode(k);
    Page_KeyDown(k->page, key, combo);
  } else if (code == EvKeyUp) {
    removeHeldKey(k, key);
    SettingsWakeUp(1);
    DisplayTimersRestart();
    Page_KeyUp(k->page, key);
  }
}
const ObserverTable kKeyPadProxyTable = {"KeyPadProxy", keypadUpdate};

// Detaches first, so that the receiver's subject keeps no pointer to the freed proxy.
void destroyKeypad() {
  if (g.keypad == nullptr) return;
  Subject* s = AsSubject(g.keypad->receiver);
  Subject_Detach(s, reinterpret_cast<Observer*>(g.keypad), EvKeyDown);
  Subject_Detach(s, reinterpret_cast<Observer*>(g.keypad), EvKeyUp);
  PtrList_Destroy(&g.keypad->held);
  MemClearFree(g.keypad, 0, sizeof(KeyPadProxy));
  g.keypad = nullptr;
}
void destroyTouch() {
  if (g.touch == nullptr) return;
  Subject* s = AsSubject(g.touch->receiver);
  Subject_Detach(s, reinterpret_cast<Observer*>(g.touch), EvScreenTouch);
  Subject_Detach(s, reinterpret_cast<Observer*>(g.touch), EvScreenRelease);
  MemClearFree(g.touch, 0, sizeof(TouchProxy));
  g.touch = nullptr;
}
void destroyGui() {
  if (g.gui == nullptr) return;
  Page_Destroy(&g.gui->page);
  MemClearFree(g.gui, 0, sizeof(Gui));
  g.gui = nullptr;
}

void refreshSystemArea() {
  if (g.gui) Area_RefreshStatusFields(g.gui->page->system);
}

// Needs an existing GUI and a caller that holds a DisplayGuard; it checks neither. GuiShowPage
// provides both.
void showUserPage(CfAddress module, CfAddress page) {
  g.gui->shownModule = module;
  g.gui->shownPage = page;
  Page_SetUserPage(g.gui->page, module, page);
  Page_Draw(g.gui->page);
}

}  // namespace

// Holds the display lock for the length of a scope. The display timer is restarted after the
// unlock, so each guarded drawing also starts that timer anew.
DisplayGuard::DisplayGuard() { SysDisplayLock(); }
DisplayGuard::~DisplayGuard() {
  SysDisplayUnlock();
  SysRestartDisplayTimer();
}

Page* GuiPage() { return g.gui ? g.gui->page : nullptr; }
Visitor* GuiRegistrationVisitor() { return g.registration; }

// Builds the page first because both proxies store its pointer. A call on a running GUI returns
// kOk and changes nothing, so the receiver of the first call stays in use.
int GuiStart(TaskReceiver* receiver) {
  if (g.gui != nullptr) return kOk;
  // Any failed step undoes the earlier ones through GuiStop, which skips the members that are
  // still null.
  auto fail = [] {
    GuiStop();
    return kNoMemory;
  };
  g.gui = static_cast<Gui*>(MemAlloc(sizeof(Gui)));
  if (g.gui == nullptr) return fail();
  MemFill(g.gui, 0, sizeof(Gui));
  g.gui->name = "GUI";
  if (Page_Create(&g.gui->page) != kOk) return fail();
  g.keypad = static_cast<KeyPadProxy*>(MemAlloc(sizeof(KeyPadProxy)));
  if (g.keypad == nullptr) return fail();
  MemFill(g.keypad, 0, sizeof(KeyPadProxy));
  g.keypad->vtbl = &kKeyPadProxyTable;
  g.keypad->page = g.gui->page;
  g.keypad->receiver = receiver;
  if (PtrList_Create(&g.keypad->held) != kOk) return fail();
  Subject_Attach(AsSubject(receiver), reinterpret_cast<Observer*>(g.keypad), EvKeyDown);
  Subject_Attach(AsSubject(receiver), reinterpret_cast<Observer*>(g.keypad), EvKeyUp);
  g.touch = static_cast<TouchProxy*>(MemAlloc(sizeof(TouchProxy)));
  if (g.touch == nullptr) return fail();
  MemFill(g.touch, 0, sizeof(TouchProxy));
  g.touch->vtbl = &kTouchProxyTable;
  g.touch->page = g.gui->page;
  g.touch->receiver = receiver;
  Subject_Attach(AsSubject(receiver), reinterpret_cast<Observer*>(g.touch), EvScreenTouch);
  Subject_Attach(AsSubject(receiver), reinterpret_cast<Observer*>(g.touch), EvScreenRelease);
  if (createVisitor(&g.registration, &kRegistrationTable) != kOk) return fail();
  if (createVisitor(&g.unregistration, &kUnregistrationTable) != kOk) return fail();
  return kOk;
}

int GuiStop() {
  destroyKeypad();
  destroyGui();
  destroyTouch();
  destroyVisitor(&g.registration);
  destroyVisitor(&g.unregistration);
  return kOk;
}

// Moves all buttons of both areas from the previous coordinator to the new one. After A, a call
// with B detaches A, stores B in both visitors and attaches B.
void GuiRegisterCoordinator(Observer* coordinator) {
  if (g.gui == nullptr || g.registration == nullptr || g.unregistration == nullptr) return;
  Page* p = g.gui->page;
  // Drops a press taken under the previous coordinator, so it is not carried over to the new one.
  p->pressed = nullptr;
  // These passes still use the observer stored by the previous call. Setting the new one first
  // would leave the old coordinator attached. On the first call the observer is null and nothing
  // is detached.
  Area_Accept(p->system, g.unregistration);
  Area_Accept(p->user, g.unregistration);
  // Stored for the next call, which must know whom to detach.
  g.unregistration->vtbl->SetObserver(g.unregistration, coordinator);
  g.registration->vtbl->SetObserver(g.registration, coordinator);
  Area_Accept(p->system, g.registration);
  Area_Accept(p->user, g.registration);
}

// Null hands touches back to the page. The hook stays the caller's: destroyTouch does not free it,
// and without a touch proxy the call is ignored.
void GuiSetTouchHook(TouchHook* hook) {
  if (g.touch) g.touch->hook = hook;
}

}  // namespace tw4800::firmware::app

using namespace tw4800::firmware::app;

CfAddress GuiShowPage(CfAddress module, CfAddress page) {
  if (g.gui == nullptr) return 0;
  DisplayGuard guard;
  showUserPage(module, page);
  refreshSystemArea();
  return page;
}

// Area module 0, or one that is not found, passes module 0 and page 0 on to the page and returns
// 0.
CfAddress GuiShowSystemArea(unsigned areaModule, unsigned pageIndex) {
  if (g.gui == nullptr) return 0;
  DisplayGuard guard;
  const CfAddress module = areaModule != 0 ? CfNthSysAreaModule(CfSystemRoot(), areaModule) : 0;
  const CfAddress page = module != 0 ? CfNthPage(module, pageIndex) : 0;
  Page_SetSystemArea(g.gui->page, module, page);
  return page;
}

CfAddress GuiShowSystemPage(unsigned pageModule, unsigned pageIndex) {
  if (g.gui == nullptr) return 0;
  const CfAddress module = CfNthSysPageModule(CfSystemRoot(), pageModule);
  const CfAddress page = module != 0 ? CfNthPage(module, pageIndex) : 0;
  // Unlike GuiShowSystemArea, a missing module or page leaves the screen and the shown addresses
  // as they were.
  if (module == 0 || page == 0) return 0;
  return GuiShowPage(module, page);
}

CfAddress GuiShowMessage(unsigned pageModule, unsigned pageIndex) {
  if (g.gui == nullptr) return 0;
  {
    // The inner scope gives up this guard before the calls below take guards of their own.
    DisplayGuard guard;
    GUI_Lock();
    GUI_SetBkColor(0xFFFFFF);
    GUI_ClearRect(0, 0, 100, 160);
    GUI_Unlock();
  }
  GuiShowSystemArea(9, 1);
  // The clearing and the system area change have already happened by now, so they remain even if
  // this page is not found and the result is 0.
  return GuiShowSystemPage(pageModule, pageIndex);
}

// Only the status fields draw again (the area's buttons were drawn with its page): the
// battery field covers the player's notice, and the firm-key labels that the user area drew
// over the blank fields of the bottom strip stay.
void GuiRedrawSystemArea() {
  if (g.gui == nullptr) return;
  DisplayGuard guard;
  Area_Draw(g.gui->page->system);
}

// The system area is searched first and wins if both areas hold the gid. The result may be a
// button or a status field, and the caller is not told which.
void* GuiFindByGid(std::uint16_t gid) {
  if (g.gui == nullptr) return nullptr;
  bool field = false;
  if (void* o = Area_FindByGid(g.gui->page->system, gid, &field)) return o;
  return Area_FindByGid(g.gui->page->user, gid, &field);
}

// A status field with this gid among the shown elements, or none (a button is not one).
StatusField* GuiFindFieldByGid(std::uint16_t gid) {
  if (g.gui == nullptr) return nullptr;
  bool field = false;
  void* o = Area_FindByGid(g.gui->page->system, gid, &field);
  // The user area is searched only if the system area has no element at all with this gid. A
  // button found there ends the search, and the result is null.
  if (o == nullptr) o = Area_FindByGid(g.gui->page->user, gid, &field);
  return field ? static_cast<StatusField*>(o) : nullptr;
}

CfAddress GuiRecordAt(unsigned position) { return g.gui ? Area_RecordAt(g.gui->page->user, position) : 0; }
void GuiSetDeviceModule(CfAddress module) {
  if (g.gui) g.gui->deviceModule = module;
}
CfAddress GuiGetDeviceModule() { return g.gui ? g.gui->deviceModule : 0; }
CfAddress GuiGetShownModule() { return g.gui ? g.gui->shownModule : 0; }
CfAddress GuiGetShownPage() { return g.gui ? g.gui->shownPage : 0; }
// Changes only the recorded addresses; nothing is drawn.
void GuiSetShown(CfAddress module, CfAddress page) {
  if (g.gui == nullptr) return;
  g.gui->shownModule = module;
  g.gui->shownPage = page;
}
