// The "IRHandlingTask": every IR send, database send and learn goes through it. Requests come
// from the player (and the serial interface) through the IR mailbox; the drivers' results come
// back through the Dispatcher and are reported to whoever may be waiting.
#include <atomic>
#include <cstring>

#include "app_internal.h"
#include "firmware/sys.h"

namespace tw4800::firmware::app {

namespace {

struct IrTask;

// One observer object per role; each is attached at the task's receiver for its codes.
struct IrObserver {
  const ObserverTable* vtbl;
  IrTask* task;
};

struct IrTask {
  TaskReceiver* receiver;
  Forwarder* toAction;  // the player's end reports
  Forwarder* toApp;
  OS_TIMER guardTimer;
  bool timerCreated;
  IrObserver requests;  // player and serial requests
  IrObserver driver;    // driver results
};

HandlerTask gTask;
std::atomic<std::uint8_t> gSendGuard{1};  // 0 while the 150 ms after a driver command run

constexpr std::uint32_t kRequestCodes[] = {EvSendCode, EvSendStop, EvSendDbCode, EvSciIrSend, EvSciIrStop,
                                           EvSciIrSendDb, EvAppLearn, EvSciIrLearn};
constexpr std::uint32_t kDriverCodes[] = {EvIrSendEnd, EvIrSend7, EvLearnCode, EvLearnFail, EvLearn3, EvTwoWayRx,
                                          EvTwoWayEnd};

void guardExpired() { gSendGuard = 1; }

void post(Forwarder* f, std::uint32_t code, std::uintptr_t data, std::uintptr_t p1) {
  Message* m = nullptr;
  if (Message_Create(&m, code, data, p1, 0) != kOk) return;
  Forwarder_Post(f, m);
  Message_Destroy(&m);
}

// The serial interface's reports go without waiting: a serial task that does not take them
// must never hold up the IR task.
void postToSci(std::uint32_t code, std::uintptr_t data, std::uintptr_t p1) {
  Message m;
  Message_Init(&m, code, data, p1, 0);
  OS_PutMailCond(SciMailbox(), &m);
}

void sendFinished(IrTask* t) {
  post(t->toAction, EvIrSent, 0, 0);
  postToSci(EvIrToSci, 0, 0);
}

// Two driver commands are at least 150 ms apart; the first after a quiet time goes at once.
template <typename F>
void guarded(IrTask* t, F command) {
  while (gSendGuard == 0) OS_Delay(1);
  command();
  gSendGuard = 0;
  OS_RetriggerTimer(&t->guardTimer);
}

void sendDb(IrTask* t, std::uintptr_t p1, std::uintptr_t p2) {
  const unsigned device = static_cast<unsigned>(p1 >> 24) & 0xFF;
  const unsigned codeSet = static_cast<unsigned>(p1 >> 8) & 0xFFFF;
  const unsigned function = static_cast<unsigned>(p1) & 0xFF;
  int result = 3;
  guarded(t, [&] { result = SendDbCodeFromTable(device, codeSet, function, static_cast<unsigned>(p2)); });
  // A code that could not be sent produces no driver event: report its end here, so that
  // nobody waits for it.
  if (result != 0) sendFinished(t);
}

// A learned block {repeat, code bytes...}: the serial interface gets a code object of its own
// and so does the learn mode (each receiver frees its own copy, so nothing is freed twice).
// A block without code bytes is refused as a failed learn.
void learnReceived(IrTask* t, Message* m) {
  auto* block = m ? reinterpret_cast<std::uint8_t*>(m->data) : nullptr;
  const int length = m ? static_cast<int>(m->param1 & 0xFF) : 0;
  Action* code = nullptr;
  if (block != nullptr && length >= 2) code = LearnedCode_Create(block + 1, length - 1, block[0]);
  if (block) MemFree(block);
  if (code == nullptr) {
    post(t->toApp, EvIrLearnFailed, 0, 0);
    postToSci(EvIrLearnFailed, 0, 0);
    return;
  }
  // The learn mode gets a copy of its own while it runs.
  if (ControllerGetModeType() == kModeLearn) {
    if (Action* mine = LearnedCode_Create(code->codeBytes, code->codeLength, code->channelId)) {
      if (!PostTo(AppMailbox(), EvIrLearned, reinterpret_cast<std::uintptr_t>(mine), 0, 0)) LearnedCode_Destroy(&mine);
    }
  }
  Message msg;
  Message_Init(&msg, EvIrLearned, reinterpret_cast<std::uintptr_t>(code), 0, 0);
  if (OS_PutMailCond(SciMailbox(), &msg) != 0) LearnedCode_Destroy(&code);
}

void requestUpdate(Observer* o, Event* e, Subject*) {
  IrTask* t = reinterpret_cast<IrObserver*>(o)->task;
  Message* m = TaskReceiver_CurrentMessage(t->receiver);
  if (m == nullptr) return;
  switch (EventCodeOf(e)) {
    case EvSendCode: {
      const auto* bytes = reinterpret_cast<const unsigned char*>(m->param1);
      const int length = static_cast<int>((m->param2 >> 8) & 0xFFFF);
      const unsigned repeat = static_cast<unsigned>(m->param2) & 0xFF;
      guarded(t, [&] { SysIrSendCode(bytes, length, repeat); });
      break;
    }
    case EvSciIrSend: {
      const auto* bytes = reinterpret_cast<const unsigned char*>(m->data);
      guarded(t, [&] { SysIrSendCode(bytes, static_cast<int>(m->param1), static_cast<unsigned>(m->param2)); });
      break;
    }
    case EvSendStop:
    case EvSciIrStop: guarded(t, [] { SysIrStop(); }); break;
    case EvSendDbCode:
    case EvSciIrSendDb: sendDb(t, m->param1, m->param2); break;
    case EvAppLearn:
    case EvSciIrLearn: SysIrLearn(); break;
    default: break;
  }
}

void driverUpdate(Observer* o, Event* e, Subject*) {
  IrTask* t = reinterpret_cast<IrObserver*>(o)->task;
  Message* m = TaskReceiver_CurrentMessage(t->receiver);
  switch (EventCodeOf(e)) {
    case EvIrSendEnd:
    case EvIrSend7: sendFinished(t); break;
    case EvLearnCode: learnReceived(t, m); break;
    case EvLearnFail:
      post(t->toApp, EvIrLearnFailed, 0, 0);
      postToSci(EvIrLearnFailed, 0, 0);
      break;
    case EvLearn3:
      post(t->toApp, EvIrLearn3, 0, 0);
      postToSci(EvIrLearnFailed, 0, 0);
      break;
    case EvTwoWayRx:
      if (m) {
        // The application's receiver frees its block: the serial interface gets a copy of its
        // own, so neither reads a block the other has freed.
        std::uintptr_t copy = 0;
        if (const auto* text = reinterpret_cast<const char*>(m->data)) {
          const std::size_t n = strnlen(text, 64);
          if (auto* c = static_cast<char*>(MemAlloc(n + 1))) {
            std::memcpy(c, text, n);
            c[n] = 0;
            copy = reinterpret_cast<std::uintptr_t>(c);
          }
        }
        post(t->toApp, EvTwoWayData, m->data, m->param1 & 0xFF);
        Message sci;
        Message_Init(&sci, EvTwoWayData, copy, m->param1 & 0xFF, 0);
        if (OS_PutMailCond(SciMailbox(), &sci) != 0 && copy != 0) MemFree(reinterpret_cast<void*>(copy));
      }
      break;
    default: break;
  }
}

const ObserverTable kRequestTable = {"IRSendingHandler", requestUpdate};
const ObserverTable kDriverTable = {"IRSendingModuleProxy", driverUpdate};

void taskBody() {
  gTask.done = 0;
  IrTask t{};
  if (IRHandlingEventReceiver_Create(&t.receiver, IrMailbox()) == kOk &&
      MakeForwarder(&t.toAction, ActionMailbox()) && MakeForwarder(&t.toApp, AppMailbox())) {
    gSendGuard = 1;
    OS_CreateTimer(&t.guardTimer, guardExpired, 150);
    t.timerCreated = true;
    t.requests = {&kRequestTable, &t};
    t.driver = {&kDriverTable, &t};
    Subject* s = AsSubject(t.receiver);
    for (std::uint32_t c : kRequestCodes) Subject_Attach(s, reinterpret_cast<Observer*>(&t.requests), c);
    for (std::uint32_t c : kDriverCodes) Subject_Attach(s, reinterpret_cast<Observer*>(&t.driver), c);
    gTask.receiver = t.receiver;
    TaskReceiver_Run(t.receiver);
    gTask.receiver = nullptr;
    for (std::uint32_t c : kDriverCodes) Subject_Detach(s, reinterpret_cast<Observer*>(&t.driver), c);
    for (std::uint32_t c : kRequestCodes) Subject_Detach(s, reinterpret_cast<Observer*>(&t.requests), c);
  }
  if (t.timerCreated) {
    OS_StopTimer(&t.guardTimer);
    OS_DeleteTimer(&t.guardTimer);
  }
  Forwarder_Destroy(&t.toApp);
  Forwarder_Destroy(&t.toAction);
  TaskReceiver_Destroy(&t.receiver);
  gTask.done = 1;
  for (;;) OS_Delay(100);
}

}  // namespace

bool PostTo(OS_MAILBOX* mailbox, std::uint32_t code, std::uintptr_t data, std::uintptr_t param1, std::uintptr_t param2) {
  Message* m = nullptr;
  if (Message_Create(&m, code, data, param1, param2) != kOk) return false;
  Forwarder f{&kForwarderTable, mailbox, nullptr};
  Forwarder_Post(&f, m);
  Message_Destroy(&m);
  return true;
}

bool MakeForwarder(Forwarder** f, OS_MAILBOX* mailbox) {
  if (Forwarder_Create(f) != kOk) return false;
  Forwarder_SetMailbox(*f, mailbox);
  return true;
}

void HandlerTask_Start(HandlerTask* t, const char* name, void (*body)(), unsigned stackSize) {
  t->receiver = nullptr;
  t->done = 0;
  OS_CreateTask(&t->task, name, 50, body, stackSize, 2);
  t->created = true;
}

int HandlerTask_Stop(HandlerTask* t) {
  if (!t->created) return 0;
  if (TaskReceiver* r = t->receiver) TaskReceiver_Stop(r);
  int steps = 0;
  while (t->done == 0 && steps < 20) {
    OS_Delay(10);
    ++steps;
  }
  OS_Terminate(&t->task);
  t->created = false;
  return t->done != 0 ? 0 : 2;
}

int IRHandlingTaskCreate() {
  HandlerTask_Start(&gTask, "IRHandlingTask", taskBody, 450);
  return 0;
}

int IRHandlingTaskStop() { return HandlerTask_Stop(&gTask); }

}  // namespace tw4800::firmware::app
