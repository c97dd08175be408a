// Firmware objects: the object convention, messages, the pointer list, subjects, event entries,
// observers, receivers, forwarders and the four task receivers.
//
// Every class has one constant method table whose first entry is the class name; an object is
// one heap block whose first field points to that table. A derived table starts with its base's
// table, so a derived object can be used through its base. Creators take the address of the
// caller's pointer and return 0 (done) or 1 (no memory); destroyers return 0, or 2 for none or
// when the object is busy; a Forwarder that is not set up returns 3.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tw4800/kernel.h"

namespace tw4800::firmware {

enum Result : int { kOk = 0, kNoMemory = 1, kNothing = 2, kNotSetUp = 3 };

struct ClassTable {
  const char* name;
};

// ---- Message -------------------------------------------------------------------------------

struct Message;
struct MessageTable {
  const char* name;
  std::uintptr_t (*GetData)(const Message*);
  std::uint32_t (*GetCode)(const Message*);
  std::uintptr_t (*GetParam1)(const Message*);
  std::uintptr_t (*GetParam2)(const Message*);
};

// Travels by value: task mailboxes hold copies of whole Message objects.
struct Message {
  const MessageTable* vtbl;
  std::uint32_t code;   // EventCode in the low 16 bits
  std::uintptr_t data;  // heap block, CF address or 0
  std::uintptr_t param1;
  std::uintptr_t param2;
};

extern const MessageTable kMessageTable;
int Message_Create(Message** out, std::uint32_t code, std::uintptr_t data, std::uintptr_t param1,
                   std::uintptr_t param2);
int Message_Destroy(Message** msg);  // frees the object only, never the data block
// Fills a Message that lives outside the heap (a prepared or stacked message).
void Message_Init(Message* msg, std::uint32_t code, std::uintptr_t data, std::uintptr_t param1, std::uintptr_t param2);
std::uintptr_t Message_GetData(const Message* m);
std::uint32_t Message_GetCode(const Message* m);
std::uintptr_t Message_GetParam1(const Message* m);
std::uintptr_t Message_GetParam2(const Message* m);

// The raw mail of the main mailbox, written by drivers, timers and the shutdown.
struct MainMail {
  std::uint32_t code;
  std::uintptr_t data;
  std::uintptr_t param1;
  std::uintptr_t param2;
};

// ---- PtrList -------------------------------------------------------------------------------

struct PtrList {
  std::uint8_t count;
  std::uint8_t capacity;
  std::int16_t cursor;  // -1: no position
  // followed by `capacity` item pointers
};

int PtrList_Create(PtrList** out);
int PtrList_Destroy(PtrList** list);
int PtrList_Count(const PtrList* list);
int PtrList_Append(PtrList** list, void* item);  // 1 appended, 0 not (the list stays as it was)
int PtrList_Remove(PtrList* list, void* item);   // 1 found, 0 not
void PtrList_ResetFirst(PtrList* list);
void PtrList_ResetLast(PtrList* list);
void* PtrList_Next(PtrList* list);
void* PtrList_Prev(PtrList* list);
void* PtrList_TakeCurrent(PtrList* list);
void* PtrList_Current(const PtrList* list);
int PtrList_ReplaceCurrent(PtrList* list, void* item);
void* PtrList_At(const PtrList* list, int index);  // none outside the list
int PtrList_Capacity(const PtrList* list);

// ---- Observer mechanism ------------------------------------------------------------------

struct Subject;
struct Event;
struct Observer;

struct ObserverTable {
  const char* name;
  void (*Update)(Observer* self, Event* entry, Subject* subject);
};
struct Observer {
  const ObserverTable* vtbl;
};
extern const ObserverTable kObserverTable;
int Observer_Create(Observer** out);
int Observer_Destroy(Observer** obs);

struct EventTable {
  const char* name;
  int (*AddObserver)(Event*, Observer*);
  bool (*RemoveObserver)(Event*, Observer*);
  int (*NotifyObservers)(Event*, Subject*);
  std::uint32_t (*GetCode)(const Event*);
};
struct Event {
  const EventTable* vtbl;
  std::uint32_t code;
  PtrList* observers;
  std::uint8_t notifying;
  std::uint8_t destroyPending;
};
extern const EventTable kEventTable;
int Event_Create(Event** out, std::uint32_t code);
int Event_Destroy(Event** entry);  // 0; deferred (0) while it notifies; 2 for none
int Event_AddObserver(Event* entry, Observer* obs);
bool Event_RemoveObserver(Event* entry, Observer* obs);  // true when no observer is left
int Event_NotifyObservers(Event* entry, Subject* subject);
std::uint32_t Event_GetCode(const Event* entry);

struct SubjectTable {
  const char* name;
  int (*Destroy)(Subject** self);
  void (*Attach)(Subject*, Observer*, std::uint32_t code);
  void (*Detach)(Subject*, Observer*, std::uint32_t code);
  void (*Notify)(Subject*, std::uint32_t code, Message* msg);
};
struct Subject {
  const SubjectTable* vtbl;
  PtrList* entries;
  std::uint8_t notifyDepth;
  std::uint8_t destroyPending;
};
extern const SubjectTable kSubjectTable;
// Initialises the Subject part of an object (derived classes); 0 or 1.
int Subject_Init(Subject* s, const SubjectTable* table);
int Subject_Create(Subject** out);
// Clears the Subject part; 2 for none or while notifying (then destroyed after the notification).
int Subject_Destroy(Subject* s);
int Subject_DestroyObject(Subject** s);  // slot 1 of the plain Subject: Subject_Destroy and free
void Subject_Attach(Subject* s, Observer* obs, std::uint32_t code);
void Subject_Detach(Subject* s, Observer* obs, std::uint32_t code);
void Subject_Notify(Subject* s, std::uint32_t code, Message* msg);

// ---- Receiver and Forwarder --------------------------------------------------------------

struct Receiver;
struct ReceiverTable {
  const char* name;
  void (*SetMailbox)(Receiver*, OS_MAILBOX*);
  Message* (*Get)(Receiver*, Message** out);
  Message* (*Current)(const Receiver*);
  void (*Wait)(Receiver*, Message* into);
};
struct Receiver {
  const ReceiverTable* vtbl;
  OS_MAILBOX* mailbox;
  Message* current;
};
extern const ReceiverTable kReceiverTable;
int Receiver_Create(Receiver** out);
int Receiver_Destroy(Receiver** r);
void Receiver_SetMailbox(Receiver* r, OS_MAILBOX* mb);
Message* Receiver_Get(Receiver* r, Message** out);
Message* Receiver_Current(const Receiver* r);
void Receiver_Wait(Receiver* r, Message* into);

struct Forwarder;
struct ForwarderTable {
  const char* name;
  void (*SetMailbox)(Forwarder*, OS_MAILBOX*);
  int (*Post)(Forwarder*, Message*);
  int (*Send)(Forwarder*);
};
struct Forwarder {
  const ForwarderTable* vtbl;
  OS_MAILBOX* mailbox;
  Message* pending;
};
extern const ForwarderTable kForwarderTable;
int Forwarder_Create(Forwarder** out);
int Forwarder_Destroy(Forwarder** f);
void Forwarder_SetMailbox(Forwarder* f, OS_MAILBOX* mb);
int Forwarder_Post(Forwarder* f, Message* msg);
int Forwarder_Send(Forwarder* f);

// ---- Task receivers ----------------------------------------------------------------------

struct TaskReceiver;
struct TaskReceiverTable {
  SubjectTable subject;  // slots 1-4
  int (*Run)(TaskReceiver*);
  Message* (*CurrentMessage)(const TaskReceiver*);
  void (*Stop)(TaskReceiver*);
};
struct TaskReceiver {
  Subject subject;
  std::uint8_t running;
  std::uint8_t stopPending;  // a stop that found the mailbox full: the loop ends after the current message
  Receiver* receiver;
};

extern const TaskReceiverTable kModeEventReceiverTable;
extern const TaskReceiverTable kActionListPlayingEventReceiverTable;
extern const TaskReceiverTable kIRHandlingEventReceiverTable;
extern const TaskReceiverTable kSCIHandlingEventReceiverTable;

int ModeEventReceiver_Create(TaskReceiver** out, OS_MAILBOX* mailbox);
int ActionListPlayingEventReceiver_Create(TaskReceiver** out, OS_MAILBOX* mailbox);
int IRHandlingEventReceiver_Create(TaskReceiver** out, OS_MAILBOX* mailbox);
int SCIHandlingEventReceiver_Create(TaskReceiver** out, OS_MAILBOX* mailbox);
int TaskReceiver_Destroy(TaskReceiver** r);
int TaskReceiver_Run(TaskReceiver* r);
Message* TaskReceiver_CurrentMessage(const TaskReceiver* r);
void TaskReceiver_Stop(TaskReceiver* r);
inline Subject* AsSubject(TaskReceiver* r) { return r ? &r->subject : nullptr; }

// Calls a slot through an object's method table.
inline const char* ClassName(const void* object) {
  return object ? (*static_cast<const ClassTable* const*>(object))->name : nullptr;
}

}  // namespace tw4800::firmware
