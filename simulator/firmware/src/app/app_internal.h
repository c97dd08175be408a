// Records and method tables of the application layer, shared by its sources.
#pragma once

#include <atomic>
#include <cstdint>

#include "firmware/app.h"
#include "firmware/events.h"
#include "firmware/heap.h"
#include "firmware/objects.h"
#include "tw4800/cfaccess.h"
#include "tw4800/kernel.h"

namespace tw4800::firmware::app {

// ---- buttons ---------------------------------------------------------------------------------

struct Button;
struct Visitor;

struct ButtonTable {
  SubjectTable subject;  // destroy is the button's own
  void (*Accept)(Button*, Visitor*);
  CfAddress (*GetRecord)(const Button*);
  CfAddress (*GetActionList)(const Button*);
  std::uint16_t (*GetGid)(const Button*);
  void (*SetValue)(Button*, std::uint32_t);
  std::uint16_t (*GetSize)(const Button*);
  // Soft buttons: Press (position), Release, HitTest, Draw; key buttons: Press (code), Release.
  int (*Press)(Button*, unsigned argument);
  int (*Release)(Button*);
  bool (*HitTest)(const Button*, unsigned position);
  void (*Draw)(Button*);
  unsigned (*GetKeyId)(const Button*);
  void (*DrawLabel)(Button*);
  std::uint8_t objectType;  // 0x30, 0x70, 0x34, 0x38
};

struct Button {
  Subject subject;
  CfAddress record;
  std::uint32_t value;
  std::uint8_t state;  // soft buttons: 0 normal, 1 pressed
  std::uint8_t cell;   // grid buttons: the selected cell
  std::uint8_t dying;  // destroyed while it notifies: freed when the notification ends
  std::uint8_t inverted;  // soft buttons: shown inverted (pressed, no pressed bitmap)
};

inline const ButtonTable* TableOf(const Button* b) { return reinterpret_cast<const ButtonTable*>(b->subject.vtbl); }
int Button_Create(Button** out, CfAddress record, std::uint8_t objectType);
int Button_Destroy(Button** b);
int SoftButton_CellAt(const Button* b, unsigned position);

// ---- visitors --------------------------------------------------------------------------------

struct Area;
struct VisitorTable {
  const char* name;
  void (*VisitArea)(Visitor*, Area*);
  void (*Visit)(Visitor*, Button*);
  void (*SetObserver)(Visitor*, Observer*);
};
struct Visitor {
  const VisitorTable* vtbl;
  Observer* observer;
};

// ---- status fields ---------------------------------------------------------------------------

struct StatusField;
struct StatusFieldTable {
  const char* name;
  int (*Destroy)(StatusField**);
  std::uint16_t (*GetGid)(const StatusField*);
  CfAddress (*GetRecord)(const StatusField*);
  void (*Draw)(StatusField*);
  void (*SetText)(StatusField*, const char*);
  void (*Update)(StatusField*, std::uintptr_t value);
  void (*SetFont)(StatusField*, int);
  std::uint8_t statusId;
};
struct StatusField {
  const StatusFieldTable* vtbl;
  CfAddress record;
  const char* text;
  CfAddress bitmap;
  std::uint8_t font;
  std::uint8_t cursor;  // message fields
  std::uint8_t fixed, fixedIndex, fixedCount;  // page-number fields
  void* block;          // two-way fields: the received block
  char buffer[24];
};
int StatusField_Create(StatusField** out, CfAddress record);  // 3 for a status id without a class

// ---- areas and page --------------------------------------------------------------------------

struct Area {
  const char* name;
  CfAddress module, page;
  PtrList* soft;
  PtrList* keys;
  PtrList* fields;
  std::uint8_t drawFlag;
  std::uint8_t active;
  std::uint8_t user;  // 1 user area (clears), 0 system area
};
int Area_Create(Area** out, bool user);
int Area_Destroy(Area** a);
int Area_Build(Area* a, CfAddress module, CfAddress page);
Button* Area_PressAt(Area* a, unsigned position);
bool Area_ReleaseAt(Area* a, unsigned position);
int Area_KeyDown(Area* a, unsigned key, std::uint32_t code);
int Area_KeyUp(Area* a, unsigned key);
bool Area_HasKey(const Area* a, unsigned key);
void Area_Draw(Area* a);
bool Area_DrawFirmKeyLabel(Area* a, int index);
void Area_Clear(Area* a);
void* Area_FindByGid(Area* a, std::uint16_t gid, bool* isField);
void* Area_FindByRecord(Area* a, CfAddress record, bool* isField);
CfAddress Area_RecordAt(Area* a, unsigned position);
void Area_Accept(Area* a, Visitor* v);
void Area_RefreshStatusFields(Area* a);

struct Page {
  const char* name;
  Button* pressed;
  Area* user;
  Area* system;
  std::uint8_t pressX, pressY;
};
int Page_Create(Page** out);
int Page_Destroy(Page** p);
void Page_Draw(Page* p);
void Page_PressAt(Page* p, unsigned position);
int Page_Release(Page* p);
// Drops the pressed button without releasing it (its release goes elsewhere).
void Page_ForgetPressed(Page* p);
void Page_KeyDown(Page* p, unsigned key, std::uint32_t code);
void Page_KeyUp(Page* p, unsigned key);
void Page_SetUserPage(Page* p, CfAddress module, CfAddress page);
int Page_SetSystemArea(Page* p, CfAddress module, CfAddress page);

// ---- GUI facade (one instance) ---------------------------------------------------------------

struct TouchHook;
struct TouchHookTable {
  const char* name;
  int (*Destroy)(TouchHook**);
  void (*Press)(TouchHook*, unsigned position);
  void (*Release)(TouchHook*);
};
struct TouchHook {
  const TouchHookTable* vtbl;
};

Page* GuiPage();
Visitor* GuiRegistrationVisitor();
// Draws through the display lock: taken here, released and the display countdown restarted
// when the guard ends, on every path.
struct DisplayGuard {
  DisplayGuard();
  ~DisplayGuard();
  DisplayGuard(const DisplayGuard&) = delete;
  DisplayGuard& operator=(const DisplayGuard&) = delete;
};

// ---- coordinators ----------------------------------------------------------------------------

struct Coordinator;
struct CoordinatorTable {
  ObserverTable observer;  // Update
  void (*SetGui)(Coordinator*, void* gui);
  void (*HandleGid)(Coordinator*, std::uint16_t gid);
  int (*Run)(Coordinator*, CfAddress module, CfAddress page);
  void (*SetNextState)(Coordinator*, int state);
  int (*GetNextState)(const Coordinator*);
  CfAddress (*GetPage)(const Coordinator*);
  CfAddress (*GetModule)(const Coordinator*);
  void (*SetPage)(Coordinator*, CfAddress);
  void (*SetModule)(Coordinator*, CfAddress);
};
struct Coordinator {
  const CoordinatorTable* vtbl;
  void* gui;
  std::int32_t nextState;
  TaskReceiver* receiver;
  CfAddress page, module;
  CfAddress item;
};

void Coordinator_Init(Coordinator* c, const CoordinatorTable* table, void* gui, TaskReceiver* receiver);
void Coordinator_HandleGid(Coordinator* c, std::uint16_t gid);
void Coordinator_SetNextState(Coordinator* c, int state);
void Coordinator_AttachSystemEvents(Coordinator* c);
void Coordinator_DetachSystemEvents(Coordinator* c);
void Coordinator_AttachClockEvents(Coordinator* c);
void Coordinator_DetachClockEvents(Coordinator* c);
void Coordinator_AttachBatteryEvents(Coordinator* c);
void Coordinator_DetachBatteryEvents(Coordinator* c);
void Coordinator_RefreshTime(Coordinator* c);
void Coordinator_RefreshDate(Coordinator* c);
void Coordinator_RefreshBattery(Coordinator* c);
void Coordinator_BatteryEmpty(Coordinator* c);
int Coordinator_GetNextState(const Coordinator* c);
CfAddress Coordinator_GetPage(const Coordinator* c);
CfAddress Coordinator_GetModule(const Coordinator* c);
void Coordinator_SetPage(Coordinator* c, CfAddress p);
void Coordinator_SetModule(Coordinator* c, CfAddress m);
void Coordinator_SetGui(Coordinator* c, void* gui);
// A mode's Update for the events it takes as the base does: a button's gid, the contrast key
// combinations, and with Coordinator_Update also the clock and battery fields.
void Coordinator_UpdateKeys(Observer* o, Event* e, Subject* subject);
void Coordinator_Update(Observer* o, Event* e, Subject* subject);
// Runs the receiver's loop and returns the next state.
int Coordinator_RunLoop(Coordinator* c);
// A mode's method table: its own Update, HandleGid and Run (and SetModule, where it has one),
// the base's other methods.
constexpr CoordinatorTable ModeTable(const char* name, void (*update)(Observer*, Event*, Subject*),
                                     void (*handleGid)(Coordinator*, std::uint16_t),
                                     int (*run)(Coordinator*, CfAddress, CfAddress),
                                     void (*setModule)(Coordinator*, CfAddress) = nullptr) {
  return {{name, update},
          Coordinator_SetGui,
          handleGid,
          run,
          Coordinator_SetNextState,
          Coordinator_GetNextState,
          Coordinator_GetPage,
          Coordinator_GetModule,
          Coordinator_SetPage,
          setModule ? setModule : Coordinator_SetModule};
}
inline std::uint32_t EventCodeOf(Event* e) { return e ? Event_GetCode(e) & 0xFFFF : 0; }
CfAddress FirstHomeModule();

// Use and idle modes (global single instances).
int UseModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX* actionMailbox);
int UseModeDestroy();
int UseModeRun(CfAddress module, CfAddress page);
void UseModeStop(int state);
CfAddress UseModeGetPage();
CfAddress UseModeGetModule();
int IdleModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*);
int IdleModeDestroy();
int IdleModeRun(CfAddress, CfAddress);
void IdleModeStop(int state);

// Menu and settings modes (global single instances).
int MenuModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*);
int MenuModeDestroy();
int MenuModeRun(CfAddress, CfAddress);
void MenuModeStop(int state);
int SettingsModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*);
int SettingsModeDestroy();
int SettingsModeRun(CfAddress firstPage, CfAddress);
void SettingsModeStop(int state);
int RecordModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*);
int RecordModeDestroy();
int RecordModeRun(CfAddress, CfAddress);
void RecordModeStop(int state);
int BrandModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*);
int BrandModeDestroy();
int BrandModeRun(CfAddress module, CfAddress page);
void BrandModeStop(int state);
int TwoWayModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*);
int TwoWayModeDestroy();
int TwoWayModeRun(CfAddress module, CfAddress page);
void TwoWayModeStop(int state);
CfAddress TwoWayModeGetPage();
CfAddress TwoWayModeGetModule();
int FactoryModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX* sci);
int FactoryModeDestroy();
int FactoryModeRun(CfAddress, CfAddress);
void FactoryModeStop(int state);
int CalibrationModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*);
int CalibrationModeDestroy();
int CalibrationModeRun(CfAddress, CfAddress);
void CalibrationModeStop(int state);
int LabelModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*);
int LabelModeDestroy();
int LabelModeRun(CfAddress module, CfAddress page);
void LabelModeStop(int state);
CfAddress LabelModeGetPage();
CfAddress LabelModeGetModule();
int LearnModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX* ir);
int LearnModeDestroy();
int LearnModeRun(CfAddress module, CfAddress page);
void LearnModeStop(int state);
CfAddress LearnModeGetPage();
CfAddress LearnModeGetModule();

// ---- actions -----------------------------------------------------------------------------------

struct Action;
struct ActionTable {
  const char* name;
  int (*Kind)(const Action*);
  int (*Destroy)(Action**);
};
struct Action {
  const ActionTable* vtbl;
  CfAddress record;
  std::uint8_t kind;
  // Fields of the subclasses (unused ones stay 0).
  CfAddress codeBytesAddress;     // IRCode: image address of the code bytes
  const std::uint8_t* codeBytes;  // IRCode: the bytes (image memory or a learned copy)
  std::uint16_t codeLength;
  std::uint16_t duration;  // duration word
  std::uint8_t channelId, extenderId, deviceId, functionId;
  std::uint16_t codeSetId;
};

int ActionFromRecord(Action** out, CfAddress address);
int Action_Kind(const Action* a);
int Action_Destroy(Action** a);
int IRCode_Create(Action** out, CfAddress record, std::uint8_t kind);
int DBCode_Create(Action** out, CfAddress record, std::uint8_t kind);
int Code_RepeatByte(const Action* a);
int Code_HoldTime(const Action* a);
// Alias, beep, delay and jump accessors (none / -1 for another kind).
CfAddress Alias_Module(const Action* a);
CfAddress ButtonAlias_Button(const Action* a);
int KeyAlias_KeyId(const Action* a);
std::uint32_t Beep_Frequency(const Action* a);
std::uint32_t Beep_DurationMs(const Action* a);
unsigned Beep_Volume(const Action* a);
std::uint32_t Delay_DurationMs(const Action* a);
CfAddress Jump_Page(const Action* a);
CfAddress Jump_Module(const Action* a);
std::uint16_t Jump_EventCode(const Action* a);

// ---- tasks ---------------------------------------------------------------------------------------

int ActionExecutionTaskCreate();
int ActionExecutionTaskStop();
int IRHandlingTaskCreate();
int IRHandlingTaskStop();
int SCIHandlingTaskCreate();
int SCIHandlingTaskStop();

// A handling task: its receiver while the body runs it, done once the body has cleaned up.
struct HandlerTask {
  OS_TASK task;
  std::atomic<int> done{1};
  std::atomic<TaskReceiver*> receiver{nullptr};
  bool created = false;
};
void HandlerTask_Start(HandlerTask* t, const char* name, void (*body)(), unsigned stackSize);
// Stops the receiver, waits up to 200 ms for the body to finish and ends the task: 0 when it
// finished, 2 when it did not.
int HandlerTask_Stop(HandlerTask* t);

// Posts a Message through a Forwarder bound to `mailbox` (waits while it is full); false when
// the Message could not be made.
bool PostTo(OS_MAILBOX* mailbox, std::uint32_t code, std::uintptr_t data, std::uintptr_t param1, std::uintptr_t param2);
// A new Forwarder bound to `mailbox`; false without memory.
bool MakeForwarder(Forwarder** f, OS_MAILBOX* mailbox);

}  // namespace tw4800::firmware::app

namespace tw4800::firmware::app {
int GuiStart(TaskReceiver* receiver);  // 0, or 1 (no memory; nothing is left behind)
int GuiStop();
// Makes `coordinator` the observer of every button on the screen (instead of the previous one).
void GuiRegisterCoordinator(Observer* coordinator);
void GuiSetTouchHook(TouchHook* hook);  // nullptr: touches go to the page
}  // namespace tw4800::firmware::app

tw4800::firmware::app::StatusField* GuiFindFieldByGid(std::uint16_t gid);
void GuiSetShown(CfAddress module, CfAddress page);

namespace tw4800::firmware::app {
// Writes a learned code as a kind-48 action record at `address` (reserved with length + 10
// bytes): the record, then its block {hold time, length, bytes}. 1 when every write was done.
// A learned code: an IRCode (record 0, kind 0) holding a heap copy of `length` bytes, duration
// word 0 and the repeat byte; nullptr without memory or bytes. Destroy frees the bytes too.
Action* LearnedCode_Create(const std::uint8_t* bytes, int length, std::uint8_t repeat);
void LearnedCode_Destroy(Action** code);
int WriteLearnedCodeRecord(const Action* code, CfAddress address);
// Appends a changed copy of a module's extended data (8 bytes), entered for the record's
// address in the downloaded image; 1 when it was appended.
int AppendExtData(const std::uint8_t* copy, CfAddress ext);
int StoreCodeSetId(CfAddress module, std::uint16_t id);  // 0: no extended data or no room
const std::uint8_t* LabelTextAddress(CfAddress label);
const std::uint8_t* BitmapStreamAddress(CfAddress bitmap);
// A mode's touch hook: installed with the touch proxy until it is destroyed.
int TouchScreenHook_Create(TouchHook** out, TouchHook* hook);
int TouchScreenHook_Destroy(TouchHook** hook);
}  // namespace tw4800::firmware::app

namespace tw4800::firmware::app {

// ---- mode instances --------------------------------------------------------------------------

// A mode's record starts with its Coordinator `base`; a plain Coordinator is its own.
inline Coordinator* BaseOf(Coordinator* c) { return c; }
template <class Mode>
Coordinator* BaseOf(Mode* m) {
  return m ? &m->base : nullptr;
}

// A mode's record, zeroed and set up on `table`; nullptr without a GUI, a receiver or memory.
template <class Mode>
Mode* NewMode(const CoordinatorTable* table, void* gui, TaskReceiver* receiver) {
  if (gui == nullptr || receiver == nullptr) return nullptr;
  auto* m = static_cast<Mode*>(MemAlloc(sizeof(Mode)));
  if (m == nullptr) return nullptr;
  MemFill(m, 0, sizeof(Mode));
  Coordinator_Init(BaseOf(m), table, gui, receiver);
  return m;
}

// Ends a mode's single instance: the buttons lose their coordinator, the record is cleared and
// freed.
template <class Mode>
int FreeMode(Mode*& instance) {
  Mode* m = instance;
  instance = nullptr;
  GuiRegisterCoordinator(nullptr);
  MemClearFree(m, 0, sizeof(Mode));
  return kOk;
}

// Runs a mode's single instance and returns the next state (3 without an instance).
template <class Mode>
int RunMode(Mode* m, CfAddress module, CfAddress page) {
  Coordinator* c = BaseOf(m);
  return c ? c->vtbl->Run(c, module, page) : 3;
}
template <class Mode>
void StopMode(Mode* m, int state) {
  if (Coordinator* c = BaseOf(m)) c->vtbl->SetNextState(c, state);
}

// A mode's time-out timer, whose routine posts the prepared message `timeout`.
inline void CreateModeTimer(OS_TIMER* timer, Message* timeout, OS_TIMERROUTINE post, int period) {
  Message_Init(timeout, EvModeTimeout, 0, 0, 0);
  OS_CreateTimer(timer, post, period);
}
inline void DeleteModeTimer(OS_TIMER* timer) {
  OS_StopTimer(timer);
  OS_DeleteTimer(timer);
}

}  // namespace tw4800::firmware::app
