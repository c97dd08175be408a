// The factory mode: the production test. It shows the factory page, reports key and screen
// presses over the serial port when asked to, and carries out the serial interface's test
// commands (LCD patterns, contrast, backlight, LCD on and off, sleep, readings, flash check).
#include <cstdio>
#include <cstring>

#include "app_internal.h"
#include "firmware/settings.h"
#include "firmware/sys.h"
#include "tw4800/flash.h"
#include "tw4800/gui.h"

namespace tw4800::firmware::app {

namespace {

struct FactoryMode {
  // Must stay the first member, because the update function casts the Observer pointer straight to
  // FactoryMode.
  Coordinator base;
  // keyReports and touchReports hold the value of their serial command, where 0 turns the reports
  // off. asleep is 1 from the sleep command until the next event, and means that the display lock
  // is currently given back.
  std::int32_t keyReports, touchReports, asleep;
};

FactoryMode* gFactory = nullptr;

void write(const char* text) {
  SysSerialWrite(reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
}

void fill(std::uint32_t colour, int x0, int y0, int x1, int y1) {
  GUI_SetColor(colour);
  GUI_FillRect(x0, y0, x1, y1);
}

void testPattern(unsigned n) {
  // An unknown number returns before GUI_Lock, so no path leaves the GUI locked.
  if (n < 1 || n > 8) return;
  GUI_Lock();
  const int w = gui::kWidth, h = gui::kHeight;
  switch (n) {
    case 1: fill(0xFFFFFF, 0, 0, w - 1, h - 1); break;
    case 2: fill(0x555555, 0, 0, w - 1, h - 1); break;
    case 3: fill(0xAAAAAA, 0, 0, w - 1, h - 1); break;
    case 4: fill(0x000000, 0, 0, w - 1, h - 1); break;
    case 5:
      // Four bars, each 25 pixels wide, from white to black: i = 1 gives 0xFFFFFF - 0x555555 =
      // 0xAAAAAA at x 25 to 49.
      for (int i = 0; i < 4; ++i) fill(0xFFFFFFu - static_cast<std::uint32_t>(i) * 0x555555u, 25 * i, 0, 25 * i + 24, h - 1);
      break;
    case 6: GUI_InvertRect(0, 0, w - 1, h - 1); break;
    case 7:
      fill(0xFFFFFF, 0, 0, w - 1, h - 1);
      for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 8; ++k) {
          // Odd columns start 10 pixels lower, which makes a chessboard: column 0 has squares at y
          // = 0, 20 up to 140, column 1 at y = 10, 30 up to 150.
          const int x = 10 * i, y = 10 * (i % 2) + 20 * k;
          fill(0x000000, x, y, x + 9, y + 9);
        }
      break;
    case 8:
      fill(0xFFFFFF, 0, 0, w - 1, h - 1);
      fill(0xAAAAAA, 0, 0, w - 1, 9);
      fill(0xAAAAAA, 0, 150, w - 1, h - 1);
      fill(0x000000, 20, 30, 39, 129);
      fill(0x000000, 60, 30, 79, 129);
      fill(0x555555, 5, 75, 94, 84);
      break;
    default: break;
  }
  // Black on white is restored for whatever is drawn next, since the patterns leave their last
  // colour set.
  GUI_SetBkColor(0xFFFFFF);
  GUI_SetColor(0x000000);
  GUI_Unlock();
}

void factoryHandleGid(Coordinator* c, std::uint16_t gid) {
  if (gid == 0x500) c->vtbl->SetNextState(c, 3);
  else Coordinator_HandleGid(c, gid);
}

void report(FactoryMode* f, Button* b, bool down) {
  // Key id 0xFFFF marks a button without a key of its own, which is reported as a screen press.
  // Each kind has its own switch, so a key never appears as a screen touch even when key reports
  // are off.
  const std::uint16_t key = CfGetKeyId(TableOf(b)->GetRecord(b));
  char text[32];
  if (key != 0xFFFF) {
    if (!f->keyReports) return;
    std::snprintf(text, sizeof text, down ? "KeyDown %d \n\r" : "KeyUp %d \n\r", key);
    write(text);
  } else if (f->touchReports) {
    write(down ? "ScreenTouch\n\r" : "ScreenRelease\n\r");
  }
}

// Keys are only reported here: they don't go on to Coordinator_Update, so pressing one does not
// carry out its gid. The start command EvSciSTRT is this function's way out of the mode, through
// gid 0x500 and state 3.
void factoryUpdate(Observer* o, Event* e, Subject* subject) {
  auto* f = reinterpret_cast<FactoryMode*>(o);
  Coordinator* c = &f->base;
  // Any event ends the sleep before it is handled, and the lock is taken again first. A second
  // sleep command therefore locks here and unlocks in its own case, which keeps the lock count
  // balanced.
  if (f->asleep) {
    f->asleep = 0;
    SysDisplayLock();
    SysLcdOn();
  }
  const std::uint32_t code = EventCodeOf(e);
  Message* m = TaskReceiver_CurrentMessage(c->receiver);
  // Only the low byte of the parameter counts, so 0x0102 is read as 2; without a current message
  // the value is 0.
  const unsigned value = m ? static_cast<unsigned>(m->param1 & 0xFF) : 0;
  char text[48];
  switch (code) {
    case EvKeyDown:
    case EvKeyUp: report(f, reinterpret_cast<Button*>(subject), code == EvKeyDown); break;
    case EvSciSTRT: c->vtbl->HandleGid(c, 0x500); break;
    // Checks the last sector only, as sector numbers start at 0.
    case EvSciCBPR: write(FlashCheckSector(kFlashSectorCount - 1) == 1 ? "OK\n\r" : "ERROR\n\r"); break;
    case EvSciSCON: SysSetContrast(static_cast<int>(value)); break;
    case EvSciGPOW:
      std::snprintf(text, sizeof text, "PowerValue %hd \n\r", static_cast<short>(SysPowerValue()));
      write(text);
      break;
    case EvSciSBLT:
      if (value) SysBacklightOn();
      else SysBacklightOff();
      break;
    case EvSciSKPD: f->keyReports = static_cast<std::int32_t>(value); break;
    case EvSciSLCD:
      if (value) SysLcdOn();
      else SysLcdOff();
      break;
    case EvSciSLEE:
      SysDisplayUnlock();
      f->asleep = 1;
      // Holds up this mode's loop for two seconds; no other event is handled before the display
      // goes off.
      OS_Delay(2000);
      SysDisplayOffNow();
      break;
    case EvSciSTPN: testPattern(value); break;
    case EvSciSTSC: f->touchReports = static_cast<std::int32_t>(value); break;
    case EvSciGCON:
      std::snprintf(text, sizeof text, "ContrastLevel %hd \n\r", static_cast<short>(SysGetContrast()));
      write(text);
      break;
    case EvSciCOLE: write("COLE Not Yet implemented\n\r"); break;
    case EvSciCORE: write("CORE Not Yet implemented\n\r"); break;
    case EvSciGTIL: write("GTIL Not Yet implemented\n\r"); break;
    case EvSciSFCC: write("SFCC Not Yet implemented\n\r"); break;
    case EvSci11: write("SEEV Not Yet implemented\n\r"); break;
    case EvSciSTEX: write("STEX Not Yet implemented\n\r"); break;
    default: break;  // key combinations, battery and time-out events have no effect here
  }
}

int factoryRun(Coordinator* c, CfAddress, CfAddress) {
  Coordinator_AttachSystemEvents(c);
  SysLcdOn();
  // Keeps the display locked for the whole test. The sleep command gives this lock back for a
  // while, and otherwise FactoryModeDestroy does.
  SysDisplayLock();
  c->module = CfNthSysPageModule(CfSystemRoot(), 9);
  c->page = CfNthPage(c->module, 1);
  GuiShowSystemArea(8, 1);
  GuiShowPage(c->module, c->page);
  return Coordinator_RunLoop(c);
}

constexpr CoordinatorTable kFactoryTable =
    ModeTable("FactoryModeCoordinator", factoryUpdate, factoryHandleGid, factoryRun);

}  // namespace

int FactoryModeCreate(void* gui, TaskReceiver* receiver, OS_MAILBOX* sci) {
  // The mode can't do its work without the serial interface's mailbox, so a null one is answered
  // like missing memory and the controller treats the mode as not created.
  if (sci == nullptr) return kNoMemory;
  auto* f = NewMode<FactoryMode>(&kFactoryTable, gui, receiver);
  if (f == nullptr) return kNoMemory;
  // Attaches the whole range of serial command codes, so the codes from EvSciSTRT to EvSciSTEX
  // must stay contiguous. FactoryModeDestroy walks the same range.
  for (std::uint32_t code = EvSciSTRT; code <= EvSciSTEX; ++code)
    Subject_Attach(AsSubject(receiver), reinterpret_cast<Observer*>(f), code);
  GuiRegisterCoordinator(reinterpret_cast<Observer*>(f));
  gFactory = f;
  return kOk;
}

int FactoryModeDestroy() {
  FactoryMode* f = gFactory;
  if (f == nullptr) return kNothing;
  // The observers go first, so that the receiver, which the next mode uses too, keeps no pointer
  // to the freed mode.
  for (std::uint32_t code = EvSciSTRT; code <= EvSciSTEX; ++code)
    Subject_Detach(AsSubject(f->base.receiver), reinterpret_cast<Observer*>(f), code);
  Coordinator_DetachSystemEvents(&f->base);
  if (!f->asleep) SysDisplayUnlock();  // asleep: the lock was given back already
  SettingsWakeUp(1);
  SysRestartDisplayTimer();
  // Removes a test pattern that may still cover the screen before the next mode draws.
  GUI_Clear();
  return FreeMode(gFactory);
}

int FactoryModeRun(CfAddress module, CfAddress page) { return RunMode(gFactory, module, page); }
void FactoryModeStop(int state) { StopMode(gFactory, state); }

}  // namespace tw4800::firmware::app
