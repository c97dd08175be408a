// The menu mode: the mode page of the built-in system image with Use, Macro, Learn, Label and
// Setup; it switches to the chosen mode. Entered from every mode through the mode key.
#include "app_internal.h"
#include "firmware/sys.h"

namespace tw4800::firmware::app {

namespace {

Coordinator* gMenu = nullptr;

bool isTwoWayModule(CfAddress m) {
  return m != 0 && (m == CfNthSysPageModule(CfSystemRoot(), 13) || m == CfNthSysPageModule(CfSystemRoot(), 14));
}

void showMenu(Coordinator* c) {
  GuiShowPage(c->module, c->page);
  GuiShowSystemArea(2, 1);
}

void menuHandleGid(Coordinator* c, std::uint16_t gid) {
  switch (gid) {
    case 0x403:
    case 0x404:
    case 0x506: break;  // no paging in the menu
    case 0x408: showMenu(c); break;
    case 0x500: c->vtbl->SetNextState(c, isTwoWayModule(ControllerGetLastModule()) ? 9 : 3); break;
    case 0x501:
    case 0x503:
    case 0x504:
    case 0x505: {
      // The modes that write to the append area need room in it.
      if (!CfAppendSpaceAvailable()) {
        GuiShowMessage(1, 2);
        break;
      }
      const int next = gid == 0x501 ? 6 : gid == 0x503 ? 10 : gid == 0x504 ? 11 : 8;
      c->vtbl->SetNextState(c, next);
      break;
    }
    case 0x502: c->vtbl->SetNextState(c, 7); break;
    default: Coordinator_HandleGid(c, gid); break;
  }
}

int menuRun(Coordinator* c, CfAddress, CfAddress) {
  Coordinator_AttachSystemEvents(c);
  Coordinator_AttachClockEvents(c);
  Coordinator_AttachBatteryEvents(c);
  const CfAddress module = CfNthSysPageModule(CfSystemRoot(), 2);
  // Macro and Learn are inert (page 2) on the home page and in the two-way mode; page 1 offers
  // them for a device module with database ids, page 3 for any other page.
  const CfAddress last = ControllerGetLastModule();
  unsigned index = 3;
  if (last == FirstHomeModule() || isTwoWayModule(last)) index = 2;
  else if (CfGetExtendedData(ControllerGetUseModule()) != 0) index = 1;
  c->module = module;
  c->page = CfNthPage(module, index);
  showMenu(c);
  return Coordinator_RunLoop(c);
}

constexpr CoordinatorTable kMenuTable =
    ModeTable("MenuModeCoordinator", Coordinator_Update, menuHandleGid, menuRun);

}  // namespace

int MenuModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX*) {
  Coordinator* c = NewMode<Coordinator>(&kMenuTable, gui, receiver);
  if (c == nullptr) return kNoMemory;
  GuiRegisterCoordinator(reinterpret_cast<Observer*>(c));
  gMenu = c;
  return kOk;
}

int MenuModeDestroy() {
  if (gMenu == nullptr) return kNothing;
  Coordinator_DetachSystemEvents(gMenu);
  Coordinator_DetachClockEvents(gMenu);
  Coordinator_DetachBatteryEvents(gMenu);
  return FreeMode(gMenu);
}

int MenuModeRun(CfAddress module, CfAddress page) { return RunMode(gMenu, module, page); }
void MenuModeStop(int state) { StopMode(gMenu, state); }

}  // namespace tw4800::firmware::app
