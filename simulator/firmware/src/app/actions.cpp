// The objects the action list player builds from an image's action records: aliases, beeps,
// delays, jumps, IR codes and database codes.
#include <cstring>

#include "app_internal.h"
#include "tw4800/flash.h"

namespace tw4800::firmware::app {

namespace {

// Reads a record's kind byte, picks a method table for it and fills a zeroed heap Action, whose
// table address then tells the accessors which fields and record reads apply. Codes read from the
// image point straight into image memory, while learned codes own a heap copy, so the two need
// different destroy calls. A learned code can be written back to flash in the layout that
// ActionFromRecord reads as kind 48. The rest finds text and bitmap data behind record headers and
// installs touch hooks through the GUI.
int kindSlot(const Action* a) { return a ? a->kind : 0; }

// Frees the Action alone and leaves codeBytes untouched, because for codes from the image it
// points into image memory.
int destroySlot(Action** ap) {
  if (ap == nullptr || *ap == nullptr) return kNothing;
  MemClearFree(*ap, 0, sizeof(Action));
  *ap = nullptr;
  return kOk;
}

// The tables share both slots and differ in name and address; the address is what is() compares,
// so each class needs its own table.
const ActionTable kKeyAliasTable = {"KeyAlias", kindSlot, destroySlot};
const ActionTable kButtonAliasTable = {"ButtonAlias", kindSlot, destroySlot};
const ActionTable kBeepTable = {"BeepAction", kindSlot, destroySlot};
const ActionTable kDelayTable = {"DelayAction", kindSlot, destroySlot};
const ActionTable kJumpTable = {"Jump", kindSlot, destroySlot};
const ActionTable kIRCodeTable = {"IRCode", kindSlot, destroySlot};
const ActionTable kDBCodeTable = {"DBCode", kindSlot, destroySlot};

// On failure *out is null. The zero fill matters because callers set only the fields their kind
// has.
int make(Action** out, const ActionTable* table, CfAddress record, std::uint8_t kind) {
  auto* a = static_cast<Action*>(MemAlloc(sizeof(Action)));
  *out = a;
  if (a == nullptr) return kNoMemory;
  MemFill(a, 0, sizeof(Action));
  a->vtbl = table;
  a->record = record;
  a->kind = kind;
  return kOk;
}

bool is(const Action* a, const ActionTable* t) { return a != nullptr && a->vtbl == t; }

}  // namespace

int Action_Kind(const Action* a) { return a ? a->vtbl->Kind(a) : 0; }
int Action_Destroy(Action** a) { return (a && *a) ? (*a)->vtbl->Destroy(a) : kNothing; }

int IRCode_Create(Action** out, CfAddress record, std::uint8_t kind) { return make(out, &kIRCodeTable, record, kind); }

int DBCode_Create(Action** out, CfAddress record, std::uint8_t kind) {
  const int r = make(out, &kDBCodeTable, record, kind);
  // Marks that no code set was given: kind 49 keeps 0xFFFF, while kind 51 overwrites it from the
  // extended data.
  if (r == kOk) (*out)->codeSetId = 0xFFFF;
  return r;
}

// Bit 15 of the duration word selects its meaning, so at least one of these two functions returns
// 0. 0x0003 gives repeat 3 and hold 0; 0x8005 gives repeat 0 and hold 5 * 100 = 500. Neither
// accepts a null Action.
int Code_RepeatByte(const Action* a) { return (a->duration & 0x8000) ? 0 : a->duration & 0xFF; }
int Code_HoldTime(const Action* a) { return (a->duration & 0x8000) ? (a->duration & 0x7FFF) * 100 : 0; }

CfAddress Alias_Module(const Action* a) {
  return (is(a, &kKeyAliasTable) || is(a, &kButtonAliasTable) || is(a, &kJumpTable)) ? CfGetAliasModule(a->record) : 0;
}
CfAddress ButtonAlias_Button(const Action* a) { return is(a, &kButtonAliasTable) ? CfGetAliasButton(a->record) : 0; }
int KeyAlias_KeyId(const Action* a) {
  if (!is(a, &kKeyAliasTable) || a->kind != 6) return -1;
  const std::uint16_t id = CfGetAliasKeyId(a->record);
  // The stored 0xFFFF becomes -1, the same answer as for an Action that is not a kind 6 key alias.
  return id == 0xFFFF ? -1 : id;
}
std::uint32_t Beep_Frequency(const Action* a) { return is(a, &kBeepTable) ? CfBeepFrequency(a->record) & 0xFFFF : 0; }
std::uint32_t Beep_DurationMs(const Action* a) { return is(a, &kBeepTable) ? CfActionDuration(a->record) * 100 : 0; }
unsigned Beep_Volume(const Action* a) { return is(a, &kBeepTable) ? CfBeepVolume(a->record) : 0; }
std::uint32_t Delay_DurationMs(const Action* a) { return is(a, &kDelayTable) ? CfActionDuration(a->record) : 0; }
// Kinds 17 and 18 share the jump table but yield no page or module here; they differ only in their
// event code.
CfAddress Jump_Page(const Action* a) { return is(a, &kJumpTable) && a->kind == 10 ? CfGetJumpPage(a->record) : 0; }
CfAddress Jump_Module(const Action* a) { return is(a, &kJumpTable) && a->kind == 10 ? CfGetAliasModule(a->record) : 0; }
std::uint16_t Jump_EventCode(const Action* a) {
  if (!is(a, &kJumpTable)) return 0;
  switch (a->kind) {
    case 10: return EvJumpAlias;
    case 17: return EvJump17;
    case 18: return EvJump18;
    default: return 0;
  }
}

// Every check on image data comes before the allocation, so any result but kOk leaves *out null
// with nothing to free. Aliases, beeps, delays and jumps keep the resolved record address in
// `record`; codes keep the payload word instead.
int ActionFromRecord(Action** out, CfAddress address) {
  *out = nullptr;
  if (address == 0) return kNothing;
  const CfAddress a = CfResolveAddress(address);
  const unsigned type = CfObjectType(a);
  if ((type != 0x08 && type != 0x0C) || CfBytes(a, 6) == nullptr) return kNothing;
  const std::uint8_t kind = CfReadU8(a);
  const std::uint32_t payload = CfReadU32(a + 2);
  switch (kind) {
    case 5: return make(out, &kButtonAliasTable, a, kind);
    case 6: return make(out, &kKeyAliasTable, a, kind);
    case 7: return make(out, &kDelayTable, a, 7);
    case 9: return make(out, &kBeepTable, a, 9);
    case 10:
    case 17:
    case 18: return make(out, &kJumpTable, a, kind);
    case 48:
    case 50: {
      // Kind 48 has a 4-byte head {duration, length}; kind 50 puts channel and extender bytes in
      // front, making 6. The length is the last word of either head, at offset 2 or 4, and the
      // code bytes follow it.
      const std::size_t head = kind == 48 ? 4 : 6;
      const std::uint8_t* block = CfBytes(payload, head);
      if (block == nullptr) return kNothing;
      const std::uint16_t length = CfReadU16(payload + head - 2);
      // An empty code is accepted with a null byte pointer; a length that runs past readable image
      // data is not.
      const std::uint8_t* bytes = length != 0 ? CfBytes(payload + head, length) : nullptr;
      if (length != 0 && bytes == nullptr) return kNothing;
      if (IRCode_Create(out, payload, kind) != kOk) return kNoMemory;
      Action* c = *out;
      c->codeBytesAddress = length != 0 ? payload + head : 0;
      c->codeBytes = bytes;
      c->codeLength = length;
      if (kind == 48) {
        c->duration = CfReadU16(payload);
      } else {
        c->duration = CfReadU16(payload + 2);
        c->channelId = block[0];
        c->extenderId = block[1];
      }
      return kOk;
    }
    case 49:
      // The payload of kind 49 is not followed as an address: its low 16 bits are the duration
      // word itself.
      if (DBCode_Create(out, payload, 49) != kOk) return kNoMemory;
      (*out)->duration = static_cast<std::uint16_t>(payload);
      return kOk;
    case 51: {
      const std::uint8_t* block = CfBytes(payload, 8);
      if (block == nullptr) return kNothing;
      const CfAddress ext = CfReadU32(payload + 4);  // used as it stands
      const std::uint8_t* e = CfBytes(ext, 8);
      if (e == nullptr) return kNothing;
      if (DBCode_Create(out, payload, 51) != kOk) return kNoMemory;
      Action* c = *out;
      c->duration = CfReadU16(payload + 2);
      c->functionId = block[0];
      c->channelId = e[6];
      c->extenderId = e[7];
      c->deviceId = e[0];
      // The same word at offset 2 that StoreCodeSetId changes.
      c->codeSetId = CfReadU16(ext + 2);
      return kOk;
    }
    default: return kNothing;
  }
}

}  // namespace tw4800::firmware::app

// ---- learned codes, code-set ids, address helpers, touch hooks ---------------------------------

namespace tw4800::firmware::app {

namespace {
void put16(std::uint8_t* p, unsigned v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
}  // namespace

// The upper limit keeps the length within the 16-bit codeLength. The result must go to
// LearnedCode_Destroy, since Action_Destroy would leak the copied bytes.
Action* LearnedCode_Create(const std::uint8_t* bytes, int length, std::uint8_t repeat) {
  if (bytes == nullptr || length <= 0 || length > 0xFFFF) return nullptr;
  auto* copy = static_cast<std::uint8_t*>(MemAlloc(static_cast<std::size_t>(length)));
  if (copy == nullptr) return nullptr;
  Action* code = nullptr;
  if (IRCode_Create(&code, 0, 0) != kOk) {
    MemFree(copy);
    return nullptr;
  }
  std::memcpy(copy, bytes, static_cast<std::size_t>(length));
  code->codeBytes = copy;
  code->codeLength = static_cast<std::uint16_t>(length);
  code->duration = 0;
  code->channelId = repeat;  // the learned repeat byte (the duration word stays 0)
  return code;
}

// Only for codes from LearnedCode_Create: a code read from the image would hand image memory to
// MemFree. The bytes go first because Action_Destroy clears the record that holds their pointer.
void LearnedCode_Destroy(Action** code) {
  if (code == nullptr || *code == nullptr) return;
  MemFree(const_cast<std::uint8_t*>((*code)->codeBytes));
  Action_Destroy(code);
}

// With address 0x1000 the record fills 0x1000 to 0x1005 and names block 0x1006, the head takes 4
// bytes there, and the code bytes start at 0x100A. After a failed write the remaining ones are
// skipped.
int WriteLearnedCodeRecord(const Action* code, CfAddress address) {
  if (code == nullptr || address == 0) return 0;
  std::uint8_t record[6] = {48, 0x0C};
  const CfAddress block = address + 6;
  // Stores the block address low byte first, as put16 does for the head's words.
  for (int i = 0; i < 4; ++i) record[2 + i] = static_cast<std::uint8_t>(block >> (8 * i));
  std::uint8_t head[4];
  put16(head, static_cast<unsigned>(Code_HoldTime(code)));
  put16(head + 2, code->codeLength);
  bool ok = FlashWrite(address, record, sizeof record) == 0;  // FlashWrite: 0 written
  ok = ok && FlashWrite(block, head, sizeof head) == 0;
  if (code->codeLength != 0 && code->codeBytes != nullptr)
    ok = ok && FlashWrite(block + 4, code->codeBytes, code->codeLength) == 0;
  return ok ? 1 : 0;
}

int AppendExtData(const std::uint8_t* copy, CfAddress ext) {
  if (ext == 0) return 0;
  return CfAppendRecord(ext, copy, 8) != 0 ? 1 : 0;
}

// The whole 8-byte record is copied and appended with only bytes 2 and 3 changed, so the device,
// channel and extender bytes carry over.
int StoreCodeSetId(CfAddress module, std::uint16_t id) {
  const CfAddress ext = CfGetExtendedData(module);
  const std::uint8_t* e = ext != 0 ? CfBytes(ext, 8) : nullptr;
  if (e == nullptr) return 0;
  std::uint8_t copy[8];
  for (int i = 0; i < 8; ++i) copy[i] = e[i];
  put16(copy + 2, id);
  return AppendExtData(copy, ext);
}

// The text starts after a 2-byte header of the resolved record. An address that resolves to 0
// gives nullptr.
const std::uint8_t* LabelTextAddress(CfAddress label) {
  const CfAddress a = CfResolveAddress(label);
  return a != 0 ? FlashPointer(a + 2) : nullptr;
}

const std::uint8_t* BitmapStreamAddress(CfAddress bitmap) { return bitmap != 0 ? FlashPointer(bitmap + 4) : nullptr; }

namespace {
int hookDestroy(TouchHook** h) { return TouchScreenHook_Destroy(h); }
// The base hook ignores touches, so while it is installed they do not reach the page.
void hookPress(TouchHook*, unsigned) {}
void hookRelease(TouchHook*) {}
}  // namespace
const TouchHookTable kTouchScreenHookTable = {"TouchScreenHook", hookDestroy, hookPress, hookRelease};

// `base` is allocated even when the caller supplies its own hook; it is then just the handle for
// TouchScreenHook_Destroy. The caller's hook is installed by pointer and must outlive the
// installation.
int TouchScreenHook_Create(TouchHook** out, TouchHook* hook) {
  auto* base = static_cast<TouchHook*>(MemAlloc(sizeof(TouchHook)));
  *out = base;
  if (base == nullptr) return kNoMemory;
  base->vtbl = &kTouchScreenHookTable;
  GuiSetTouchHook(hook != nullptr ? hook : base);
  return kOk;
}

int TouchScreenHook_Destroy(TouchHook** h) {
  if (h == nullptr || *h == nullptr) return kNothing;
  // Uninstalls before freeing so the GUI never holds a freed hook. A hook supplied by the caller
  // is removed too, but its memory stays with the caller.
  GuiSetTouchHook(nullptr);
  MemClearFree(*h, 0, sizeof(TouchHook));
  *h = nullptr;
  return kOk;
}

}  // namespace tw4800::firmware::app
