// The action list player on the "ActionExecutionTask": walks an action list one action after
// the other, hands IR work to the IR task and waits for its end, posts page jumps to the
// application, follows links into other lists up to two levels deep, and reports the end.
#include <atomic>

#include "app_internal.h"
#include "firmware/settings.h"
#include "firmware/sys.h"

namespace tw4800::firmware::app {

namespace {

// kRunning walks the list, kWaitSendEnd pauses it until the IR task reports the end. kHeldSend is
// a send that lasts until the stop request, and kStopping waits for the end after that request.
enum PlayState : std::uint8_t { kIdle = 0, kRunning = 1, kWaitSendEnd = 2, kStopping = 3, kHeldSend = 4 };
// The started list plus two levels of links.
constexpr int kStackSize = 3;

struct Player;

struct ProxyTable {
  ObserverTable observer;
};
// Both proxies of the player: an observer at the action task's receiver and a forwarder.
struct Proxy {
  // Must stay the first member, because the proxy is attached to the receiver as an Observer.
  const ObserverTable* vtbl;
  Player* player;
  TaskReceiver* receiver;
  Forwarder* forwarder;
};

// The position counts from 1 and names the action fetched last; 0 means none yet. Module and item
// tell where the list was reached from, which kind 49 codes need to find their device and
// function.
struct StackEntry {
  CfAddress list;
  std::uint8_t position;
  CfAddress module;
  CfAddress item;
};

struct PlayerTable {
  const char* name;
};

struct Player {
  const PlayerTable* vtbl;
  StackEntry stack[kStackSize];
  Action* current;
  // Index of the top stack entry, -1 for an empty stack.
  std::int8_t depth;
  std::uint8_t state;
  Proxy* ir;
  Proxy* app;
  // Origin of the requested list, filled in by appProxyUpdate just before playList copies it to
  // the stack.
  CfAddress nextModule, nextItem;
  // The end guard: an end report that never comes (a request or a report lost for want of
  // memory) ends the wait after the send's own time and a margin, reported as the second IR
  // outcome with the number of the wait it belongs to.
  OS_TIMER endGuard;
  bool guardCreated;
  // Number of the current guarded wait. It wraps from 255 to 0, which is enough to tell a late
  // report from the current one.
  std::uint8_t wait;
};

constexpr int kEndMargin = 2000;  // ms beyond a send's own time (driver start, IR task guard)
Player* gPlayer = nullptr;

// Timer callback: it sends the report to the action task's own mailbox, so the player's state is
// changed by that task and not from the timer.
void endGuardExpired() {
  if (gPlayer == nullptr) return;
  Message m;
  Message_Init(&m, EvIrSent2, 0, gPlayer->wait, 0);
  OS_PutMailCond(ActionMailbox(), &m);
}

// Starts the end guard for a send of `repeat` x 100 ms held for `holdMs` (or for a stop).
void armEndGuard(Player* p, int repeat, int holdMs) {
  if (!p->guardCreated) return;
  // The new number comes before the timer starts, so an expiry message still queued from an
  // earlier wait no longer matches.
  ++p->wait;
  // Three repeats without a hold give 10 + 300 + 0 + 200 + 2000 = 2510 ms; a stop, with 0 and 0,
  // gives 2210 ms.
  OS_SetTimerPeriod(&p->endGuard, 10 + repeat * 100 + holdMs + 200 + kEndMargin);
  OS_RetriggerTimer(&p->endGuard);
}

const PlayerTable kPlayerTable = {"ActionListPlayer"};

void runList(Player* p);

// Without memory for the message nothing is posted and the caller is not told. After an IR request
// that armed the guard, the guard then ends the wait.
void post(Proxy* proxy, std::uint32_t code, std::uintptr_t p1, std::uintptr_t p2) {
  Message* m = nullptr;
  if (Message_Create(&m, code, 0, p1, p2) != kOk) return;  // dropped
  Forwarder_Post(proxy->forwarder, m);
  Message_Destroy(&m);
}

// Going idle through here is what reports the end of the list to the application. Code that writes
// the state directly does so for the other states, where no report is due.
void setPlayState(Player* p, int s) {
  p->state = static_cast<std::uint8_t>(s);
  if (s == kIdle) post(p->app, EvActionListDone, 0, 0);
}

void notifyKind(Player* p, unsigned kind) { post(p->app, EvPlayerNotify, kind & 0xFF, 0); }

// False when there was nothing to send (a code without bytes): no end will be reported.
bool sendIrCodeRequest(Player* p, const Action* code, unsigned repeat) {
  if (code->codeBytes == nullptr || code->codeLength == 0) return false;
  // The request carries the address of the code bytes, which belong to the current action;
  // nextStep destroys that action only when the next step begins. Length and repeat share one
  // value: length 40 and repeat 3 give 0x2803.
  post(p->ir, EvSendCode, reinterpret_cast<std::uintptr_t>(code->codeBytes),
       (std::uintptr_t{code->codeLength} << 8) | (repeat & 0xFF));
  return true;
}
void sendDbCodeRequest(Player* p, unsigned device, unsigned codeSet, unsigned function, unsigned repeat) {
  // Device, code set and function are packed into 8, 16 and 8 bits: device 1, code set 0x0203 and
  // function 4 give 0x01020304.
  const std::uintptr_t p1 = ((std::uintptr_t{device & 0xFF} << 16 | (codeSet & 0xFFFF)) << 8) | (function & 0xFF);
  post(p->ir, EvSendDbCode, p1, repeat & 0xFF);
}
void stopIrSendRequest(Player* p) { post(p->ir, EvSendStop, 0, 0); }

// True when each list on the stack has exactly one action. A button that links to a key with a
// single code thus still counts as single and can be held.
bool singleActionRule(const Player* p) {
  for (int i = 0; i <= p->depth; ++i)
    if (CfActionCount(p->stack[i].list) != 1) return false;
  return p->depth >= 0;
}

// ---- executors ----

struct Executor;
struct ExecutorTable {
  const char* name;
  int (*Destroy)(Executor**);
  int (*Hook1)(Executor*);
  int (*Hook2)(Executor*);
  void (*Execute)(Executor*);
  bool (*SingleAction)(const Executor*);  // "ALPExecIRCode" only
};
struct Executor {
  const ExecutorTable* vtbl;
  Player* player;
};

int destroyExecutor(Executor** e) {
  if (e == nullptr || *e == nullptr) return kNothing;
  MemClearFree(*e, 0, sizeof(Executor));
  *e = nullptr;
  return kOk;
}
int noHook(Executor*) { return 0; }
bool single(const Executor* e) { return singleActionRule(e->player); }

// Kinds 48 and 50 bring their own code bytes, 49 and 51 name a database code. A single action is
// sent until the stop request; in a longer list the send is limited by its repeat count or hold
// time, and the list waits for its end.
void execIrCode(Executor* e) {
  Player* p = e->player;
  const Action* a = p->current;
  notifyKind(p, 1);
  const int kind = Action_Kind(a);
  const bool singleAction = e->vtbl->SingleAction(e);
  if (kind == 48 || kind == 50) {
    if (singleAction) {
      // Held until the key is released; a code without bytes has nothing to hold.
      if (sendIrCodeRequest(p, a, Code_RepeatByte(a))) p->state = kHeldSend;
      else setPlayState(p, kIdle);
      return;
    }
    unsigned repeat = Code_RepeatByte(a);
    const int hold = Code_HoldTime(a);
    // With neither a repeat nor a hold time the code is sent with 3 repeats. With a hold time a
    // repeat of 0 stays, and the stop request after the hold ends the send.
    if (hold == 0 && repeat == 0) repeat = 3;
    if (!sendIrCodeRequest(p, a, repeat)) return;  // nothing sent: the next action follows
    p->state = kWaitSendEnd;
    armEndGuard(p, static_cast<int>(repeat), hold);
    if (hold != 0) {
      // This delay blocks the action task, so an end report or stop request arriving meanwhile is
      // handled after it. The guard is already running and has the hold time added to its period.
      OS_Delay(hold);
      stopIrSendRequest(p);
    }
    return;
  }
  // Database codes.
  const StackEntry& top = p->stack[p->depth];
  unsigned device = a->deviceId, codeSet = a->codeSetId, function = a->functionId;
  // Kind 49 names no code itself: device and code set come from the module of the current stack
  // entry and the function from its item. The same list can therefore send different codes
  // depending on the link that led to it.
  if (kind == 49) {
    device = CfExtendedDataByte0(top.module);
    codeSet = CfExtendedDataWord2(top.module);
    function = CfGetFunctionId(top.item);
  }
  if (singleAction) {
    sendDbCodeRequest(p, device, codeSet, function, 0);
    p->state = kHeldSend;
    return;
  }
  unsigned repeat = Code_RepeatByte(a);
  const int hold = Code_HoldTime(a);
  if (hold == 0 && repeat == 0) repeat = 3;
  sendDbCodeRequest(p, device, codeSet, function, repeat);
  p->state = kWaitSendEnd;
  armEndGuard(p, static_cast<int>(repeat), hold);
  if (hold != 0) {
    OS_Delay(hold);
    stopIrSendRequest(p);
  }
}

// The jump is posted without waiting for the application; the state stays kRunning and the next
// action follows at once.
void execPageJump(Executor* e) {
  Player* p = e->player;
  post(p->app, Jump_EventCode(p->current), Jump_Module(p->current), Jump_Page(p->current));
}

void execDelay(Executor* e) {
  notifyKind(e->player, 3);
  OS_Delay(static_cast<int>(Delay_DurationMs(e->player->current)));
}

void execBeep(Executor* e) {
  Player* p = e->player;
  notifyKind(p, 2);
  const std::uint32_t duration = Beep_DurationMs(p->current);
  SysBeep(static_cast<int>(Beep_Frequency(p->current)), static_cast<int>(duration), static_cast<int>(Beep_Volume(p->current)));
  // Waits for the length of the tone, so that the next action does not start during it.
  OS_Delay(static_cast<int>(duration & 0xFFFF));
}

// Follows a link into another list, unless it is already on the stack or the stack is full.
void followLink(Player* p, CfAddress list, CfAddress module, CfAddress item) {
  bool match = false;
  for (int i = 0; i <= p->depth; ++i) {
    if (p->stack[i].list == list) {
      SettingsFailureSound();
      match = true;
    }
  }
  // Depth 2 is the last usable entry. A refused link leaves the stack as it is, and the current
  // list goes on with its next action. The check for a list already on the stack keeps two lists
  // that link to each other from running forever.
  if (p->depth >= kStackSize - 1 || match) {
    SettingsFailureSound();
    return;
  }
  // The linking list keeps its position below the new entry, so it resumes after the link when the
  // new one is done.
  ++p->depth;
  p->stack[p->depth] = {list, 0, module, item};
}

void execButtonAlias(Executor* e) {
  Player* p = e->player;
  const CfAddress button = ButtonAlias_Button(p->current);
  followLink(p, CfGetActionList(button), Alias_Module(p->current), button);
}

void execKeyAlias(Executor* e) {
  Player* p = e->player;
  const CfAddress module = Alias_Module(p->current);
  const int keyId = KeyAlias_KeyId(p->current);
  // A negative key id, or a key not found in the module, gives the list address 0.
  const CfAddress key = keyId >= 0 ? CfFindKey(module, static_cast<unsigned>(keyId)) : 0;
  followLink(p, key != 0 ? CfGetActionList(key) : 0, module, key);
}

const ExecutorTable kExecIRCode = {"ALPExecIRCode", destroyExecutor, noHook, noHook, execIrCode, single};
const ExecutorTable kExecPageJump = {"ALPExecPageJump", destroyExecutor, noHook, noHook, execPageJump, nullptr};
const ExecutorTable kExecDelay = {"ALPExecDelay", destroyExecutor, noHook, noHook, execDelay, nullptr};
const ExecutorTable kExecBeep = {"ALPExecBeep", destroyExecutor, noHook, noHook, execBeep, nullptr};
const ExecutorTable kExecButtonAlias = {"ALPExecButtonAlias", destroyExecutor, noHook, noHook, execButtonAlias, nullptr};
const ExecutorTable kExecKeyAlias = {"ALPExecKeyAlias", destroyExecutor, noHook, noHook, execKeyAlias, nullptr};

// A kind without an executor gives nullptr, and runList passes over that action.
const ExecutorTable* executorFor(int kind) {
  switch (kind) {
    case 5: return &kExecButtonAlias;
    case 6: return &kExecKeyAlias;
    case 7: return &kExecDelay;
    case 9: return &kExecBeep;
    case 10:
    case 17:
    case 18: return &kExecPageJump;
    case 48:
    case 49:
    case 50:
    case 51: return &kExecIRCode;
    default: return nullptr;
  }
}

// ---- stepping ----

Action* fetchNextAction(Player* p) {
  StackEntry& top = p->stack[p->depth];
  const unsigned n = CfActionCount(top.list);
  // A list of two actions is fetched at positions 1 and 2; the third call finds 2 >= 2 and reports
  // the end. An empty list ends on the first call.
  if (n < 1 || top.position >= n) {
    p->current = nullptr;
    top.position = 0;
    return nullptr;
  }
  ++top.position;
  Action* a = nullptr;
  ActionFromRecord(&a, CfGetAction(top.list, top.position));
  p->current = a;
  return a;
}

// The executor of the next action, or none (the top list is done or its action unusable).
Executor* nextStep(Player* p, bool* gotAction) {
  *gotAction = false;
  // The previous action is released only now, after its send has ended, because the IR request
  // referred to its bytes.
  Action_Destroy(&p->current);
  if (Action* a = fetchNextAction(p)) {
    *gotAction = true;
    const ExecutorTable* t = executorFor(Action_Kind(a));
    if (t == nullptr) return nullptr;
    auto* e = static_cast<Executor*>(MemAlloc(sizeof(Executor)));
    if (e == nullptr) return nullptr;  // this action stays unplayed
    e->vtbl = t;
    e->player = p;
    return e;
  }
  if (p->depth >= 0) {
    // The finished list is taken off, and the next round continues the list that linked to it.
    // Depth -1 means the started list itself is done.
    p->stack[p->depth] = {0, 0, 0, 0};
    --p->depth;
  }
  return nullptr;
}

// Runs until an executor changes the state for a send or the stack is empty. After a send in the
// middle of a list, irSendDone sets kRunning again and calls this to continue where the stack
// stands.
void runList(Player* p) {
  while (p->state == kRunning && p->depth >= 0) {
    bool gotAction = false;
    if (Executor* e = nextStep(p, &gotAction)) {
      e->vtbl->Execute(e);
      e->vtbl->Destroy(&e);
    } else if (p->depth == -1) {
      setPlayState(p, kIdle);
    }
  }
}

void playList(Player* p, CfAddress list) {
  // A request during playback is ignored. It has already overwritten nextModule and nextItem by
  // then, but the running list uses its own copies on the stack.
  if (p->state != kIdle) return;
  p->depth = 0;
  p->stack[0] = {list, 0, p->nextModule, p->nextItem};
  setPlayState(p, kRunning);
  runList(p);
}

void stopListRequest(Player* p) {
  // A stop acts on a held send alone; a list of several actions plays to its end even if the key
  // is released early.
  if (p->state != kHeldSend) return;
  stopIrSendRequest(p);
  // The player is not idle yet: the end is reported to the application when the IR task or the
  // guard answers.
  p->state = kStopping;
  armEndGuard(p, 0, 0);
}

// Common end of a send, whether reported by the IR task or by the guard. A wait inside a list goes
// on with the next action, a held or stopped send ends the playback, and in the other states the
// report has no effect.
void irSendDone(Player* p) {
  if (p->guardCreated) OS_StopTimer(&p->endGuard);
  switch (p->state) {
    case kWaitSendEnd:
      p->state = kRunning;
      runList(p);
      break;
    case kStopping:
    case kHeldSend: setPlayState(p, kIdle); break;
    default: break;
  }
}

// ---- proxies ----

void irProxyUpdate(Observer* o, Event* e, Subject*) {
  const std::uint32_t code = EventCodeOf(e);
  auto* proxy = reinterpret_cast<Proxy*>(o);
  Player* p = proxy->player;
  if (code == EvIrSent2) {
    // The end guard's report counts only for the wait it was started for.
    Message* m = TaskReceiver_CurrentMessage(proxy->receiver);
    // If wait 5 expired while its real end was being handled and the next send started wait 6, the
    // message with 5 is dropped here instead of cutting the new send short.
    if (m == nullptr || m->param1 != p->wait || (p->state != kWaitSendEnd && p->state != kStopping)) return;
  }
  if (code == EvIrSent || code == EvIrSent2) irSendDone(p);
}
void appProxyUpdate(Observer* o, Event* e, Subject*) {
  auto* proxy = reinterpret_cast<Proxy*>(o);
  Player* p = proxy->player;
  Message* m = TaskReceiver_CurrentMessage(proxy->receiver);
  const std::uint32_t code = EventCodeOf(e);
  if (code == EvPlayList && m != nullptr) {
    // The request brings the list in param1, the module in param2 and the item in data.
    p->nextItem = static_cast<CfAddress>(m->data);
    p->nextModule = static_cast<CfAddress>(m->param2);
    playList(p, static_cast<CfAddress>(m->param1));
  } else if (code == EvStopList) {
    stopListRequest(p);
  }
}
const ObserverTable kIrProxyTable = {"IRSendingHandlerProxy", irProxyUpdate};
const ObserverTable kAppProxyTable = {"ToCoordinatorProxy", appProxyUpdate};

int createProxy(Proxy** out, const ObserverTable* table, Player* p, TaskReceiver* r, OS_MAILBOX* mb,
                std::initializer_list<std::uint32_t> codes) {
  auto* proxy = static_cast<Proxy*>(MemAlloc(sizeof(Proxy)));
  *out = proxy;
  if (proxy == nullptr) return kNoMemory;
  proxy->vtbl = table;
  proxy->player = p;
  proxy->receiver = r;
  if (Forwarder_Create(&proxy->forwarder) != kOk) {
    MemClearFree(proxy, 0, sizeof(Proxy));
    *out = nullptr;
    return kNoMemory;
  }
  Forwarder_SetMailbox(proxy->forwarder, mb);
  // Attached last, so no event reaches the proxy before its forwarder has a mailbox.
  for (std::uint32_t c : codes) Subject_Attach(AsSubject(r), reinterpret_cast<Observer*>(proxy), c);
  return kOk;
}

// The codes must be the ones given to createProxy; one left out would leave the receiver with a
// pointer to freed memory.
void destroyProxy(Proxy** pp, std::initializer_list<std::uint32_t> codes) {
  Proxy* proxy = *pp;
  if (proxy == nullptr) return;
  for (std::uint32_t c : codes) Subject_Detach(AsSubject(proxy->receiver), reinterpret_cast<Observer*>(proxy), c);
  Forwarder_Destroy(&proxy->forwarder);
  MemClearFree(proxy, 0, sizeof(Proxy));
  *pp = nullptr;
}

int playerCreate(Player** out, TaskReceiver* r, OS_MAILBOX* irMailbox, OS_MAILBOX* appMailbox) {
  *out = nullptr;
  if (r == nullptr || irMailbox == nullptr || appMailbox == nullptr) return kNoMemory;
  auto* p = static_cast<Player*>(MemAlloc(sizeof(Player)));
  if (p == nullptr) return kNoMemory;
  MemFill(p, 0, sizeof(Player));
  p->vtbl = &kPlayerTable;
  // The zero fill would mean one list on the stack, so the empty stack has to be set explicitly.
  p->depth = -1;
  if (createProxy(&p->ir, &kIrProxyTable, p, r, irMailbox, {EvIrSent, EvIrSent2}) != kOk) {
    MemClearFree(p, 0, sizeof(Player));
    return kNoMemory;
  }
  if (createProxy(&p->app, &kAppProxyTable, p, r, appMailbox, {EvPlayList, EvStopList}) != kOk) {
    destroyProxy(&p->ir, {EvIrSent, EvIrSent2});
    MemClearFree(p, 0, sizeof(Player));
    return kNoMemory;
  }
  // The period given here is only a start value; armEndGuard sets the real one before each start.
  OS_CreateTimer(&p->endGuard, endGuardExpired, kEndMargin);
  p->guardCreated = true;
  *out = p;
  gPlayer = p;
  return kOk;
}

void playerDestroy(Player** pp) {
  Player* p = *pp;
  if (p == nullptr) return;
  // Cleared before the timer is deleted, so that a callback in between finds no player and
  // returns.
  if (gPlayer == p) gPlayer = nullptr;
  if (p->guardCreated) {
    OS_StopTimer(&p->endGuard);
    OS_DeleteTimer(&p->endGuard);
  }
  Action_Destroy(&p->current);
  destroyProxy(&p->app, {EvPlayList, EvStopList});
  destroyProxy(&p->ir, {EvIrSent, EvIrSent2});
  MemClearFree(p, 0, sizeof(Player));
  *pp = nullptr;
}

// ---- the task ----

struct TaskState {
  OS_TASK task;
  // Changed by the action task and polled by the task that stops it, therefore atomic.
  std::atomic<int> running{0};
  TaskReceiver* receiver = nullptr;
  bool created = false;
};
TaskState gTask;

// The task creates and frees its receiver and player itself. TaskReceiver_Run returns after a
// stop, and the count falls back to 0 once the cleanup is done.
void taskBody() {
  ++gTask.running;
  TaskReceiver* r = nullptr;
  if (ActionListPlayingEventReceiver_Create(&r, ActionMailbox()) == kOk) {
    // Published so that ActionExecutionTaskStop can reach the receiver from another task.
    gTask.receiver = r;
    Player* p = nullptr;
    if (playerCreate(&p, r, IrMailbox(), AppMailbox()) == kOk) {
      TaskReceiver_Run(r);
      playerDestroy(&p);
    }
    gTask.receiver = nullptr;
    TaskReceiver_Destroy(&r);
  }
  --gTask.running;
  // A task function must not return, so it idles here until it is terminated.
  for (;;) OS_Delay(100);
}

}  // namespace

int ActionExecutionTaskCreate() {
  gTask.receiver = nullptr;
  OS_CreateTask(&gTask.task, "ActionExecutionTask", 50, taskBody, 570, 2);
  gTask.created = true;
  return 0;
}

int ActionExecutionTaskStop() {
  if (!gTask.created) return 0;
  if (gTask.receiver) TaskReceiver_Stop(gTask.receiver);
  int steps = 0;
  // Waits up to 100 x 100 ms, so 10 seconds, for the task to clean up. A longer delay action can
  // outlast this; the task is then terminated all the same and the result is 2.
  while (gTask.running != 0 && steps < 100) {
    OS_Delay(100);
    ++steps;
  }
  OS_Terminate(&gTask.task);
  gTask.created = false;
  return gTask.running == 0 ? 0 : 2;
}

}  // namespace tw4800::firmware::app
