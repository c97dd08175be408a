/*
 * Provides the messages, pointer lists, observers and mailbox ends that the tasks are built from,
 * as plain structs on the firmware heap with tables of functions. A task receiver waits on its
 * mailbox, takes each mail as a Message and notifies its Subject, which finds the Event entry for
 * the code and calls the observers attached there. An object that is destroyed while it notifies
 * is only marked and goes when the round ends. Creating hands back null when memory runs out, and
 * destroying normally clears the caller's pointer.
 */
#include "firmware/objects.h"

#include <cstring>

#include "firmware/events.h"
#include "firmware/heap.h"
#include "firmware/sys.h"

namespace tw4800::firmware {

// ---- Message -------------------------------------------------------------------------------

const MessageTable kMessageTable = {"Message", Message_GetData, Message_GetCode, Message_GetParam1, Message_GetParam2};

// Also serves messages on the stack, such as the stop messages, which need no heap and so can be
// sent when memory is exhausted.
void Message_Init(Message* m, std::uint32_t code, std::uintptr_t data, std::uintptr_t p1, std::uintptr_t p2) {
  if (m == nullptr) return;
  m->vtbl = &kMessageTable;
  m->code = code;
  m->data = data;
  m->param1 = p1;
  m->param2 = p2;
}

// The caller owns the result and frees it with Message_Destroy. That frees the Message alone, not
// a block its data points to.
int Message_Create(Message** out, std::uint32_t code, std::uintptr_t data, std::uintptr_t p1, std::uintptr_t p2) {
  auto* m = static_cast<Message*>(MemAlloc(sizeof(Message)));
  *out = m;
  if (m == nullptr) return kNoMemory;
  Message_Init(m, code, data, p1, p2);
  return kOk;
}

int Message_Destroy(Message** msg) {
  if (msg == nullptr || *msg == nullptr) return kNothing;
  MemClearFree(*msg, 0, sizeof(Message));
  *msg = nullptr;
  return kOk;
}

std::uintptr_t Message_GetData(const Message* m) { return m ? m->data : 0; }
std::uint32_t Message_GetCode(const Message* m) { return m ? m->code : 0; }
std::uintptr_t Message_GetParam1(const Message* m) { return m ? m->param1 : 0; }
std::uintptr_t Message_GetParam2(const Message* m) { return m ? m->param2 : 0; }

// ---- PtrList -------------------------------------------------------------------------------

namespace {

// The item slots follow the list header in the same block, at the next pointer boundary. A header
// of 6 bytes with 8-byte pointers puts them at (6 + 7) / 8 * 8 = 8.
constexpr std::size_t kItemsOffset = (sizeof(PtrList) + alignof(void*) - 1) / alignof(void*) * alignof(void*);
constexpr int kGrowStep = 4;
constexpr int kMaxItems = 255;

void** items(PtrList* l) { return reinterpret_cast<void**>(reinterpret_cast<std::uint8_t*>(l) + kItemsOffset); }
void* const* items(const PtrList* l) {
  return reinterpret_cast<void* const*>(reinterpret_cast<const std::uint8_t*>(l) + kItemsOffset);
}
std::size_t blockSize(int capacity) { return kItemsOffset + sizeof(void*) * static_cast<std::size_t>(capacity); }

}  // namespace

// Starts with 4 empty slots and the cursor at -1, which means that no item is current.
int PtrList_Create(PtrList** out) {
  auto* l = static_cast<PtrList*>(MemAlloc(blockSize(kGrowStep)));
  *out = l;
  if (l == nullptr) return kNoMemory;
  MemFill(l, 0, blockSize(kGrowStep));
  l->capacity = kGrowStep;
  l->cursor = -1;
  return kOk;
}

int PtrList_Destroy(PtrList** list) {
  if (list == nullptr || *list == nullptr) return kNothing;
  // The capacity is read before the block is cleared. Items are not freed; they belong to whoever
  // put them in.
  MemClearFree(*list, 0, blockSize((*list)->capacity));
  *list = nullptr;
  return kOk;
}

int PtrList_Count(const PtrList* l) { return l ? l->count : 0; }
int PtrList_Capacity(const PtrList* l) { return l ? l->capacity : 0; }

// Returns 1 when the item was added and 0 when the list is unchanged. Growing moves the list to a
// new block, so it takes the address of the caller's pointer, and other copies of that pointer
// become invalid.
int PtrList_Append(PtrList** list, void* item) {
  if (list == nullptr || *list == nullptr) return 0;
  PtrList* l = *list;
  if (l->count >= l->capacity) {
    // Capacity grows 4, 8, 12 and so on up to 252, then 255, where it ends.
    if (l->capacity >= kMaxItems) return 0;
    // The last step stops at 255 slots, the most the 8-bit capacity can name.
    const int cap = l->capacity + kGrowStep < kMaxItems ? l->capacity + kGrowStep : kMaxItems;
    auto* grown = static_cast<PtrList*>(MemAlloc(blockSize(cap)));
    if (grown == nullptr) return 0;  // the old list stays whole
    MemFill(grown, 0, blockSize(cap));
    // Copies the header too, so the count and the cursor of a walk in progress survive the move.
    std::memcpy(grown, l, blockSize(l->capacity));
    grown->capacity = static_cast<std::uint8_t>(cap);
    MemClearFree(l, 0, blockSize(l->capacity));
    *list = l = grown;
  }
  if (l->count >= kMaxItems) return 0;
  items(l)[l->count++] = item;
  return 1;
}

// Removes the first match and closes the gap, keeping the order. Returns 0 if the item is not in
// the list.
int PtrList_Remove(PtrList* l, void* item) {
  if (l == nullptr) return 0;
  void** it = items(l);
  for (int i = 0; i < l->count; ++i) {
    if (it[i] != item) continue;
    for (int j = i; j + 1 < l->count; ++j) it[j] = it[j + 1];
    it[--l->count] = nullptr;
    // A walk in progress goes on with the item that moved into the freed slot.
    if (l->cursor > i) {
      --l->cursor;
    } else if (l->cursor >= l->count) {
      l->cursor = static_cast<std::int16_t>(l->count - 1);
    }
    return 1;
  }
  return 0;
}

void PtrList_ResetFirst(PtrList* l) {
  if (l) l->cursor = 0;
}

void PtrList_ResetLast(PtrList* l) {
  if (l) l->cursor = static_cast<std::int16_t>(l->count - 1);
}

// Returns the item under the cursor and moves on first, so PtrList_Current then names the
// following item, not the one returned. After the last item the cursor is -1, and the next call
// gives null.
void* PtrList_Next(PtrList* l) {
  if (l == nullptr || l->cursor < 0 || l->cursor >= l->count) {
    if (l) l->cursor = -1;
    return nullptr;
  }
  void* item = items(l)[l->cursor];
  l->cursor = static_cast<std::int16_t>(l->cursor + 1 < l->count ? l->cursor + 1 : -1);
  return item;
}

// Walks backwards after PtrList_ResetLast: with three items the cursor goes 2, 1, 0 and then -1,
// which ends the walk.
void* PtrList_Prev(PtrList* l) {
  if (l == nullptr || l->cursor < 0 || l->cursor >= l->count) {
    if (l) l->cursor = -1;
    return nullptr;
  }
  void* item = items(l)[l->cursor];
  l->cursor = static_cast<std::int16_t>(l->cursor - 1);
  return item;
}

void* PtrList_Current(const PtrList* l) {
  if (l == nullptr || l->cursor < 0 || l->cursor >= l->count) return nullptr;
  return items(l)[l->cursor];
}

// Removes the current item and steps the cursor back by one. After PtrList_ResetLast, repeated
// calls therefore empty the list from its end. Started at the front, the cursor would reach -1
// after one item and the remaining ones would stay.
void* PtrList_TakeCurrent(PtrList* l) {
  if (l == nullptr) return nullptr;
  if (l->cursor < 0 || l->cursor >= l->count) {
    l->cursor = -1;
    return nullptr;
  }
  void** it = items(l);
  void* item = it[l->cursor];
  for (int j = l->cursor; j + 1 < l->count; ++j) it[j] = it[j + 1];
  it[--l->count] = nullptr;
  --l->cursor;
  return item;
}

// Returns 1 if the item under the cursor was replaced. Without a valid cursor the last item is
// overwritten instead, and the result is 0, as it is for an empty list.
int PtrList_ReplaceCurrent(PtrList* l, void* item) {
  if (l == nullptr || l->count == 0) return 0;
  if (l->cursor >= 0 && l->cursor < l->count) {
    items(l)[l->cursor] = item;
    return 1;
  }
  items(l)[l->count - 1] = item;
  return 0;
}

void* PtrList_At(const PtrList* l, int index) {
  if (l == nullptr || index < 0 || index >= l->count) return nullptr;
  return items(l)[index];
}

// ---- Observer ------------------------------------------------------------------------------

namespace {
void emptyUpdate(Observer*, Event*, Subject*) {}
}  // namespace

// The default Update does nothing, so a fresh Observer can be attached and called before it gets a
// table of its own.
const ObserverTable kObserverTable = {"Observer", emptyUpdate};

int Observer_Create(Observer** out) {
  auto* o = static_cast<Observer*>(MemAlloc(sizeof(Observer)));
  *out = o;
  if (o == nullptr) return kNoMemory;
  o->vtbl = &kObserverTable;
  return kOk;
}

int Observer_Destroy(Observer** obs) {
  if (obs == nullptr || *obs == nullptr) return kNothing;
  MemClearFree(*obs, 0, sizeof(Observer));
  *obs = nullptr;
  return kOk;
}

// ---- Event entry ---------------------------------------------------------------------------

const EventTable kEventTable = {"Event", Event_AddObserver, Event_RemoveObserver, Event_NotifyObservers,
                                Event_GetCode};

// Makes the entry for one code together with its observer list. If the list cannot be made, the
// entry is freed again, so a caller never gets half an entry.
int Event_Create(Event** out, std::uint32_t code) {
  auto* e = static_cast<Event*>(MemAlloc(sizeof(Event)));
  *out = e;
  if (e == nullptr) return kNoMemory;
  MemFill(e, 0, sizeof(Event));
  e->vtbl = &kEventTable;
  e->code = code;
  if (PtrList_Create(&e->observers) != kOk) {
    MemClearFree(e, 0, sizeof(Event));
    *out = nullptr;
    return kNoMemory;
  }
  return kOk;
}

// While the entry notifies it is only marked, and the caller's pointer is not cleared, although
// the result is kOk. Event_NotifyObservers then frees it at its end. The observers themselves are
// not destroyed.
int Event_Destroy(Event** entry) {
  if (entry == nullptr || *entry == nullptr) return kNothing;
  Event* e = *entry;
  if (e->notifying) {
    e->destroyPending = 1;
    return kOk;
  }
  PtrList_ResetLast(e->observers);
  while (PtrList_Count(e->observers) > 0) PtrList_TakeCurrent(e->observers);
  PtrList_Destroy(&e->observers);
  MemClearFree(e, 0, sizeof(Event));
  *entry = nullptr;
  return kOk;
}

// Returns 1 only if the observer was added. A duplicate is refused, so one notification never
// calls the same observer twice, and so is any addition while the entry notifies.
int Event_AddObserver(Event* e, Observer* obs) {
  if (e == nullptr || obs == nullptr || e->notifying) return 0;
  for (int i = 0; i < PtrList_Count(e->observers); ++i)
    if (PtrList_At(e->observers, i) == obs) return 0;
  return PtrList_Append(&e->observers, obs);
}

// Tells whether the entry has no observers left, not whether `obs` was among them. Subject_Detach
// uses this to drop empty entries.
bool Event_RemoveObserver(Event* e, Observer* obs) {
  if (e == nullptr) return false;
  PtrList_Remove(e->observers, obs);
  return PtrList_Count(e->observers) == 0;
}

int Event_NotifyObservers(Event* e, Subject* subject) {
  if (e == nullptr || subject == nullptr) return 0;
  // An entry that is already notifying is not entered again, so an Update cannot recurse into
  // itself through it.
  if (e->notifying) return 0;
  e->notifying = 1;
  // Walk a snapshot of the observers and call each one that is still attached when its turn
  // comes: an observer may detach itself or others inside its Update, and nobody after it may
  // be missed or called twice for that.
  void* snapshot[255];
  const int n = PtrList_Count(e->observers);
  for (int i = 0; i < n; ++i) snapshot[i] = PtrList_At(e->observers, i);
  for (int i = 0; i < n && !e->destroyPending; ++i) {
    // The live list is searched anew before each call, because an earlier Update may have detached
    // this observer and freed it.
    bool attached = false;
    for (int j = 0; j < PtrList_Count(e->observers) && !attached; ++j) attached = PtrList_At(e->observers, j) == snapshot[i];
    if (!attached) continue;
    auto* obs = static_cast<Observer*>(snapshot[i]);
    obs->vtbl->Update(obs, e, subject);
  }
  // Cleared before Event_Destroy is called, which would otherwise only mark the entry again and
  // leave it allocated.
  e->notifying = 0;
  if (e->destroyPending) {
    e->destroyPending = 0;
    Event_Destroy(&e);
  }
  return 1;
}

std::uint32_t Event_GetCode(const Event* e) { return e ? e->code : 0; }

// ---- Subject -------------------------------------------------------------------------------

const SubjectTable kSubjectTable = {"Subject", Subject_DestroyObject, Subject_Attach, Subject_Detach, Subject_Notify};

// Sets up a Subject in memory the caller provides, so that it can also be part of a larger object
// such as a TaskReceiver. The return value is that of creating the entry list.
int Subject_Init(Subject* s, const SubjectTable* table) {
  s->vtbl = table;
  s->notifyDepth = 0;
  s->destroyPending = 0;
  return PtrList_Create(&s->entries);
}

int Subject_Create(Subject** out) {
  auto* s = static_cast<Subject*>(MemAlloc(sizeof(Subject)));
  *out = s;
  if (s == nullptr) return kNoMemory;
  if (Subject_Init(s, &kSubjectTable) != kOk) {
    MemClearFree(s, 0, sizeof(Subject));
    *out = nullptr;
    return kNoMemory;
  }
  return kOk;
}

// Frees the entries but not the Subject's own memory, which Subject_DestroyObject or the enclosing
// object's destroy function does. During a notification it returns kNothing and is made up for at
// the end of Subject_Notify.
int Subject_Destroy(Subject* s) {
  if (s == nullptr) return kNothing;
  if (s->notifyDepth) {
    s->destroyPending = 1;
    return kNothing;
  }
  // The cursor must start at the end, or the loop below would stop taking entries and never
  // finish.
  PtrList_ResetLast(s->entries);
  while (PtrList_Count(s->entries) > 0) {
    auto* e = static_cast<Event*>(PtrList_TakeCurrent(s->entries));
    Event_Destroy(&e);
  }
  PtrList_Destroy(&s->entries);
  s->notifyDepth = 0;
  s->destroyPending = 0;
  return kOk;
}

int Subject_DestroyObject(Subject** s) {
  if (s == nullptr || *s == nullptr) return kNothing;
  // While the Subject notifies, its memory is kept, because Subject_Notify still uses it after the
  // observer returns.
  if (Subject_Destroy(*s) != kOk) return kNothing;
  MemClearFree(*s, 0, sizeof(Subject));
  *s = nullptr;
  return kOk;
}

namespace {
Event* findEntry(Subject* s, std::uint32_t code) {
  for (int i = 0; i < PtrList_Count(s->entries); ++i) {
    auto* e = static_cast<Event*>(PtrList_At(s->entries, i));
    if (e && e->code == code) return e;
  }
  return nullptr;
}
}  // namespace

// Makes the entry for the code when the first observer asks for it. During a notification nothing
// is attached and no error is reported.
void Subject_Attach(Subject* s, Observer* obs, std::uint32_t code) {
  if (s == nullptr || s->notifyDepth) return;
  Event* e = findEntry(s, code);
  if (e == nullptr) {
    if (Event_Create(&e, code) != kOk) return;
    if (!PtrList_Append(&s->entries, e)) {
      // The entry is not in the list and nobody else knows it, so it has to be freed here.
      Event_Destroy(&e);
      return;
    }
  }
  Event_AddObserver(e, obs);
}

// Allowed during a notification, unlike attaching. If the last observer detaches inside its
// Update, the entry leaves the list at once, but its memory stays until Event_NotifyObservers is
// done with it.
void Subject_Detach(Subject* s, Observer* obs, std::uint32_t code) {
  if (s == nullptr) return;
  Event* e = findEntry(s, code);
  if (e == nullptr) return;
  if (Event_RemoveObserver(e, obs)) {
    PtrList_Remove(s->entries, e);
    Event_Destroy(&e);
  }
}

// The message is not handed to the observers. They reach it through the receiver that took it from
// the mailbox.
void Subject_Notify(Subject* s, std::uint32_t code, Message*) {
  // A notification started from inside an Update is dropped, not queued.
  if (s == nullptr || s->notifyDepth) return;
  s->notifyDepth = 1;
  for (int i = 0; i < PtrList_Count(s->entries) && !s->destroyPending; ++i) {
    auto* e = static_cast<Event*>(PtrList_At(s->entries, i));
    if (e && e->code == code) {
      Event_NotifyObservers(e, s);
      // There is one entry per code, so the search can end. The entry may also be gone by now, so
      // `e` must not be used again.
      break;
    }
  }
  // Has to be 0 before Subject_Destroy runs, or that would postpone itself once more.
  s->notifyDepth = 0;
  if (s->destroyPending) {
    s->destroyPending = 0;
    Subject_Destroy(s);
  }
}

// ---- Receiver ------------------------------------------------------------------------------

const ReceiverTable kReceiverTable = {"Receiver", Receiver_SetMailbox, Receiver_Get, Receiver_Current, Receiver_Wait};

int Receiver_Create(Receiver** out) {
  auto* r = static_cast<Receiver*>(MemAlloc(sizeof(Receiver)));
  *out = r;
  if (r == nullptr) return kNoMemory;
  r->vtbl = &kReceiverTable;
  r->mailbox = nullptr;
  r->current = nullptr;
  return kOk;
}

int Receiver_Destroy(Receiver** r) {
  if (r == nullptr || *r == nullptr) return kNothing;
  MemClearFree(*r, 0, sizeof(Receiver));
  *r = nullptr;
  return kOk;
}

// Forgets the current message without freeing it. A null mailbox is ignored and the old one kept.
void Receiver_SetMailbox(Receiver* r, OS_MAILBOX* mb) {
  if (r == nullptr || mb == nullptr) return;
  r->mailbox = mb;
  r->current = nullptr;
}

// Waits for the next mail and returns it as a new Message that the caller must destroy. Null means
// that there is no receiver, no mailbox or no memory.
Message* Receiver_Get(Receiver* r, Message** out) {
  *out = nullptr;
  if (r == nullptr) return nullptr;
  r->current = nullptr;
  if (r->mailbox == nullptr) return nullptr;
  Message* m = nullptr;
  // Allocated before the wait: if memory is short, the mail stays in the mailbox for a later try.
  if (Message_Create(&m, 0, 0, 0, 0) != kOk) return nullptr;
  Receiver_Wait(r, m);
  r->current = m;
  *out = m;
  return m;
}

Message* Receiver_Current(const Receiver* r) { return r ? r->current : nullptr; }

// Blocks until mail arrives and overwrites the whole Message, its table pointer included, so
// senders must put fully initialised messages into the mailbox.
void Receiver_Wait(Receiver* r, Message* into) {
  if (r == nullptr || r->mailbox == nullptr || into == nullptr) return;
  OS_GetMail(r->mailbox, into);
}

// ---- Forwarder -----------------------------------------------------------------------------

const ForwarderTable kForwarderTable = {"Forwarder", Forwarder_SetMailbox, Forwarder_Post, Forwarder_Send};

int Forwarder_Create(Forwarder** out) {
  auto* f = static_cast<Forwarder*>(MemAlloc(sizeof(Forwarder)));
  *out = f;
  if (f == nullptr) return kNoMemory;
  f->vtbl = &kForwarderTable;
  f->mailbox = nullptr;
  f->pending = nullptr;
  return kOk;
}

int Forwarder_Destroy(Forwarder** f) {
  if (f == nullptr || *f == nullptr) return kNothing;
  MemClearFree(*f, 0, sizeof(Forwarder));
  *f = nullptr;
  return kOk;
}

void Forwarder_SetMailbox(Forwarder* f, OS_MAILBOX* mb) {
  if (f == nullptr || mb == nullptr) return;
  f->mailbox = mb;
  f->pending = nullptr;
}

// Sends at once and replaces whatever was pending. The caller still owns `msg` afterwards. A null
// `msg` sends nothing and returns kOk.
int Forwarder_Post(Forwarder* f, Message* msg) {
  if (f == nullptr || f->mailbox == nullptr) return kNotSetUp;
  f->pending = msg;
  return Forwarder_Send(f);
}

int Forwarder_Send(Forwarder* f) {
  if (f == nullptr || f->mailbox == nullptr) return kNotSetUp;
  if (f->pending == nullptr) return kOk;
  // Waits while the mailbox is full. `pending` is cleared only after the message has been copied
  // into the mailbox.
  OS_PutMail(f->mailbox, f->pending);
  f->pending = nullptr;
  return kOk;
}

// ---- Task receivers ------------------------------------------------------------------------

namespace {

// Lets the Subject's destroy slot free the whole TaskReceiver. The cast holds only while the
// Subject is the first member of TaskReceiver.
int destroySlot(Subject** s) { return TaskReceiver_Destroy(reinterpret_cast<TaskReceiver**>(s)); }

#define TW_RECEIVER_TABLE(name)                                                                      \
  {                                                                                                  \
    {name, destroySlot, Subject_Attach, Subject_Detach, Subject_Notify}, TaskReceiver_Run,            \
        TaskReceiver_CurrentMessage, TaskReceiver_Stop                                               \
  }

// Builds the Subject and then the Receiver. When a step fails, the earlier ones are undone in
// reverse order and `out` is null.
int createReceiver(TaskReceiver** out, OS_MAILBOX* mailbox, const TaskReceiverTable* table) {
  auto* r = static_cast<TaskReceiver*>(MemAlloc(sizeof(TaskReceiver)));
  *out = r;
  if (r == nullptr) return kNoMemory;
  MemFill(r, 0, sizeof(TaskReceiver));
  if (Subject_Init(&r->subject, &table->subject) != kOk) {
    MemClearFree(r, 0, sizeof(TaskReceiver));
    *out = nullptr;
    return kNoMemory;
  }
  if (Receiver_Create(&r->receiver) != kOk) {
    Subject_Destroy(&r->subject);
    MemClearFree(r, 0, sizeof(TaskReceiver));
    *out = nullptr;
    return kNoMemory;
  }
  Receiver_SetMailbox(r->receiver, mailbox);
  return kOk;
}

// The Subject's table is the first member of the receiver's table, so its address is also that of
// the whole table.
const TaskReceiverTable* tableOf(const TaskReceiver* r) {
  return reinterpret_cast<const TaskReceiverTable*>(r->subject.vtbl);
}

}  // namespace

const TaskReceiverTable kModeEventReceiverTable = TW_RECEIVER_TABLE("ModeEventReceiver");
const TaskReceiverTable kActionListPlayingEventReceiverTable = TW_RECEIVER_TABLE("ActionListPlayingEventReceiver");
const TaskReceiverTable kIRHandlingEventReceiverTable = TW_RECEIVER_TABLE("IRHandlingEventReceiver");
const TaskReceiverTable kSCIHandlingEventReceiverTable = TW_RECEIVER_TABLE("SCIHandlingEventReceiver");

int ModeEventReceiver_Create(TaskReceiver** out, OS_MAILBOX* mb) {
  return createReceiver(out, mb, &kModeEventReceiverTable);
}
int ActionListPlayingEventReceiver_Create(TaskReceiver** out, OS_MAILBOX* mb) {
  return createReceiver(out, mb, &kActionListPlayingEventReceiverTable);
}
int IRHandlingEventReceiver_Create(TaskReceiver** out, OS_MAILBOX* mb) {
  return createReceiver(out, mb, &kIRHandlingEventReceiverTable);
}
int SCIHandlingEventReceiver_Create(TaskReceiver** out, OS_MAILBOX* mb) {
  return createReceiver(out, mb, &kSCIHandlingEventReceiverTable);
}

// Returns kNothing and frees nothing while the Subject is notifying. The caller's pointer stays
// valid then, and a later call, after the notification, frees the receiver.
int TaskReceiver_Destroy(TaskReceiver** rp) {
  if (rp == nullptr || *rp == nullptr) return kNothing;
  TaskReceiver* r = *rp;
  if (Subject_Destroy(&r->subject) != kOk) return kNothing;
  Receiver_Destroy(&r->receiver);
  MemClearFree(r, 0, sizeof(TaskReceiver));
  *rp = nullptr;
  return kOk;
}

// Takes mail and notifies the Subject until a stop arrives. Each Message lives for one round only,
// so an observer that needs its contents later has to copy them.
int TaskReceiver_Run(TaskReceiver* r) {
  if (r == nullptr) return kNothing;
  if (r->receiver == nullptr) {
    // Without a receiver there is nothing to read, and the task waits here without using time.
    for (;;) OS_WaitEvent(0x01);
  }
  // The mode receiver is recognised by its table and is the only one of the four that reports the
  // application as running.
  const bool appReceiver = tableOf(r) == &kModeEventReceiverTable;
  r->running = 1;
  if (appReceiver) SysSetAppRunning(1);
  for (;;) {
    Message* m = nullptr;
    Receiver_Get(r->receiver, &m);
    if (m == nullptr) {
      OS_Delay(10);  // no memory for the next Message: the mail waits in the mailbox
      continue;
    }
    // Observers are found by the low 16 bits alone: 0x12345678 is looked up as 0x5678. The message
    // keeps the full code.
    const std::uint32_t code = m->code & 0xFFFF;
    if (code == EvReceiverStop) {
      r->receiver->current = nullptr;
      Message_Destroy(&m);
      break;
    }
    Subject_Notify(&r->subject, code, m);
    // Cleared before the Message is freed, so that TaskReceiver_CurrentMessage never returns a
    // freed one.
    r->receiver->current = nullptr;
    Message_Destroy(&m);
    // Reads and clears the flag in one step, so a stop set by another task at this moment is not
    // lost and a later run does not end on an old one. The flag is set only when the mailbox was
    // full, so a message is there to bring the loop to this line.
    if (__atomic_exchange_n(&r->stopPending, std::uint8_t{0}, __ATOMIC_ACQ_REL) != 0) break;
  }
  r->running = 0;
  if (appReceiver) SysSetAppRunning(0);
  return kOk;
}

Message* TaskReceiver_CurrentMessage(const TaskReceiver* r) { return r ? Receiver_Current(r->receiver) : nullptr; }

// Only asks for the stop and returns at once; the loop in TaskReceiver_Run ends later, after the
// messages already queued ahead of the stop.
void TaskReceiver_Stop(TaskReceiver* r) {
  if (r == nullptr || r->receiver == nullptr || r->receiver->mailbox == nullptr) return;
  Message stop;
  Message_Init(&stop, EvReceiverStop, 0, 0, 0);
  // A full mailbox would lose the stop: the loop then ends after the message it works on.
  if (OS_PutMailCond(r->receiver->mailbox, &stop) != 0) __atomic_store_n(&r->stopPending, std::uint8_t{1}, __ATOMIC_RELEASE);
}

}  // namespace tw4800::firmware
