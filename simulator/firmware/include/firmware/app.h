// The application layer of the firmware: the controller and its mode loop, the GUI facade,
// the use mode with its page history, the action list player on its task, the IR task and
// the built-in IR code database.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/boot.h"
#include "tw4800/cfaccess.h"

namespace tw4800::firmware {

// The controller as the APP task drives it; pass to SetAppController.
const AppControllerOps* ApplicationController();

}  // namespace tw4800::firmware

// ---- controller (one instance) ------------------------------------------------------------------

// Mode types and application states.
enum ModeType : int {
  kModeIdle = 1, kModeFactory = 2, kModeCalibration = 3, kModeUse = 4, kModeMenu = 5, kModeLearn = 6,
  kModeSettings = 7, kModeBrand = 8, kModeTwoWay = 9, kModeRecord = 10, kModeLabel = 11, kModeType12 = 12,
};
int ControllerCreate(int cfFailed);  // 0, or 1 (no memory)
int ControllerDestroy();             // 1 when there is none
int ControllerRun(int ignored, int cfFailed, OS_MAILBOX* app, OS_MAILBOX* action, OS_MAILBOX* ir, OS_MAILBOX* sci);
void ControllerStop();
CfAddress ControllerGetUsePage();
CfAddress ControllerGetUseModule();
CfAddress ControllerGetLastModule();
int ControllerGetModeType();
// Ends the running mode with `state` as the next application state (tests, and modes that no
// button of the built-in pages reaches).
void ControllerRequestState(int state);
int ControllerGetPreviousModeType();

// ---- GUI facade ---------------------------------------------------------------------------------

CfAddress GuiShowPage(CfAddress module, CfAddress page);
CfAddress GuiShowSystemArea(unsigned areaModule, unsigned page);
CfAddress GuiShowSystemPage(unsigned pageModule, unsigned page);
CfAddress GuiShowMessage(unsigned pageModule, unsigned page);
void GuiRedrawSystemArea();
void* GuiFindByGid(std::uint16_t gid);
CfAddress GuiRecordAt(unsigned position);
void GuiSetDeviceModule(CfAddress module);
CfAddress GuiGetDeviceModule();
CfAddress GuiGetShownModule();
CfAddress GuiGetShownPage();

// ---- page history (one ring for the whole run) -------------------------------------------------

namespace tw4800::firmware {
inline constexpr int kHistorySize = 10;
void HistoryPush(CfAddress page, CfAddress module);
int HistoryBack(CfAddress* page, CfAddress* module);     // 1 done, 0 failed
int HistoryForward(CfAddress* page, CfAddress* module);  // 1 done, 0 failed
void HistoryClear();
}  // namespace tw4800::firmware

// ---- built-in IR code database and encoders ----------------------------------------------------

namespace tw4800::firmware {
inline constexpr int kCodeBufferSize = 100;
// 0 (out length 0 when the function has no command), or 3 when the table has no record.
int FindBuiltInCode(unsigned device, unsigned codeSet, unsigned function, std::uint8_t* out, int* outLength);
int MapToChipDatabase(unsigned* device, unsigned* codeSet, unsigned* function);  // 0 or 3
int EncodeCodeF0(std::uint8_t systemCode, std::uint8_t command, std::uint8_t* out);
int EncodeCodeF1(std::uint16_t value, std::uint8_t* out);  // 0 for a value out of range
// Looks the code up and hands it to a driver: 0, or 3 when nothing was sent.
int SendDbCodeFromTable(unsigned device, unsigned codeSet, unsigned function, unsigned repeat);
}  // namespace tw4800::firmware
