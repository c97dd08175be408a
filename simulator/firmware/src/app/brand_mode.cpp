// The brand mode: the user types a four-digit brand code (the code set id plus 27) for the use
// module; a code of the module's device type is stored as the module's new code set through
// the append area.
#include <cstdio>

#include "app_internal.h"
#include "firmware/ir_database.h"
#include "firmware/settings.h"

namespace tw4800::firmware::app {

namespace {

constexpr unsigned kBrandOffset = 27;

struct BrandMode {
  Coordinator base;
  StatusField* message;
  std::uint8_t count;
  std::uint8_t digits[4];
  char text[5];
};

BrandMode* gBrand = nullptr;

unsigned number(const BrandMode* b) {
  return ((b->digits[0] * 10u + b->digits[1]) * 10u + b->digits[2]) * 10u + b->digits[3];
}

void showDigits(BrandMode* b) {
  if (b->count > 4) b->count = 0;
  for (int i = 0; i < 4; ++i) b->text[i] = i < b->count ? static_cast<char>('0' + b->digits[i]) : '.';
  b->text[4] = 0;
  if (StatusField* f = b->message) {
    f->vtbl->SetText(f, b->text);
    f->vtbl->Update(f, static_cast<std::uintptr_t>(b->count) + 1);
    f->vtbl->Draw(f);
  }
}

// The known code sets are those the built-in database holds for the module's device type.
bool isKnownCode(const BrandMode* b) {
  if (b->count != 4 || number(b) < kBrandOffset) return false;
  std::uint8_t out[kCodeBufferSize];
  int length = 0;
  return FindBuiltInCode(CfExtendedDataByte0(b->base.module), number(b) - kBrandOffset, 0, out, &length) == 0;
}

void showKeypad(BrandMode* b) {
  GuiShowSystemPage(4, 2);
  GuiShowSystemArea(4, 2);
  const std::uint16_t set = CfExtendedDataWord2(b->base.module);
  if (set == 0xFFFF || set == 0xFFE4) {
    b->count = 0;
  } else {
    unsigned v = (set + kBrandOffset) % 10000;
    for (int i = 3; i >= 0; --i, v /= 10) b->digits[i] = static_cast<std::uint8_t>(v % 10);
    b->count = 4;
  }
  b->message = GuiFindFieldByGid(0xA0B);
  if (b->message) showDigits(b);
}

void showDeviceType(BrandMode* b) {
  const unsigned type = CfExtendedDataByte0(b->base.module);
  StatusField* f = GuiFindFieldByGid(0xA10);
  if (f == nullptr || type < 1 || type > 15) return;
  f->vtbl->SetText(f, irdb::kDeviceNames[type - 1]);
  f->vtbl->Update(f, 0);
  f->vtbl->Draw(f);
}

void brandHandleGid(Coordinator* c, std::uint16_t gid) {
  auto* b = reinterpret_cast<BrandMode*>(c);
  if (gid >= 0xA00 && gid <= 0xA09) {
    if (b->count >= 4) b->count = 0;  // a fifth digit starts a new code
    b->digits[b->count++] = static_cast<std::uint8_t>(gid & 0xF);
    showDigits(b);
    return;
  }
  switch (gid) {
    case 0x403:
    case 0x404: break;
    case 0xA0A:
      if (b->count > 0) --b->count;
      showDigits(b);
      break;
    case 0xA0E:
    case 0xA0F: showKeypad(b); break;
    case 0xA0C:
      if (b->count != 4) break;
      if (isKnownCode(b)) {
        if (StoreCodeSetId(c->module, static_cast<std::uint16_t>(number(b) - kBrandOffset)) == 1) {
          SettingsSuccessSound();
          c->vtbl->SetNextState(c, 5);
        } else {
          // Nothing was stored (no room in the append area): the memory message; its OK
          // leads to the menu.
          SettingsFailureSound();
          GuiShowMessage(1, 2);
        }
      } else {
        SettingsFailureSound();
        GuiShowMessage(1, 4);
      }
      break;
    case 0x400:
    case 0x408:  // OK of the memory message
    case 0xA0D: c->vtbl->SetNextState(c, 5); break;
    default: Coordinator_HandleGid(c, gid); break;
  }
}

void brandUpdate(Observer* o, Event* e, Subject* subject) {
  auto* c = reinterpret_cast<Coordinator*>(o);
  switch (EventCodeOf(e)) {
    case EvBatteryEmpty: Coordinator_BatteryEmpty(c); break;
    case EvBatteryLevel: Coordinator_RefreshBattery(c); break;
    default: Coordinator_UpdateKeys(o, e, subject); break;
  }
}

int brandRun(Coordinator* c, CfAddress module, CfAddress) {
  auto* b = reinterpret_cast<BrandMode*>(c);
  Coordinator_AttachSystemEvents(c);
  Coordinator_AttachBatteryEvents(c);
  c->module = module;
  GuiSetDeviceModule(module);
  GuiShowSystemArea(4, 1);
  GuiShowSystemPage(4, 1);
  showDeviceType(b);
  b->message = nullptr;
  return Coordinator_RunLoop(c);
}

constexpr CoordinatorTable kBrandTable =
    ModeTable("BrandModeCoordinator", brandUpdate, brandHandleGid, brandRun);

}  // namespace

int BrandModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*) {
  auto* b = NewMode<BrandMode>(&kBrandTable, gui, receiver);
  if (b == nullptr) return kNoMemory;
  GuiRegisterCoordinator(reinterpret_cast<Observer*>(b));
  gBrand = b;
  return kOk;
}

int BrandModeDestroy() {
  BrandMode* b = gBrand;
  if (b == nullptr) return kNothing;
  Coordinator_DetachSystemEvents(&b->base);
  Coordinator_DetachBatteryEvents(&b->base);
  return FreeMode(gBrand);
}

int BrandModeRun(CfAddress module, CfAddress page) { return RunMode(gBrand, module, page); }
void BrandModeStop(int state) { StopMode(gBrand, state); }

}  // namespace tw4800::firmware::app
