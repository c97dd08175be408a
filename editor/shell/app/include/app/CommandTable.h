// The shell's command ids with their prompts, and the menus, toolbars and shortcut sets that
// bind them: menu and shortcuts 128 (no document) and 130 (a TW4800 document active),
// toolbars 128, 129 and 130.
#pragma once

#include <string>
#include <vector>

namespace tw4800::shell {

namespace cmd {
enum : unsigned {
  kFileNew = 32772,
  kFileOpen = 32773,
  kFileSave = 32774,
  kFileSaveAs = 32775,
  kFileUpload = 32776,
  kFileClose = 32777,
  kToolsDownload = 32778,
  kEditUndo = 32781,
  kEditRedo = 32782,
  kEditCut = 32783,
  kEditCopy = 32784,
  kEditPaste = 32785,
  kEditDelete = 32786,
  kCtrlUp = 32788,
  kCtrlDown = 32789,
  kViewProperties = 32790,
  kRunZemEmulator = 32793,
  kAddIrCode = 32795,
  kEditLabel = 32796,
  kToolsDefBrand = 32797,
  kHelpContents = 32799,
  kShowWelcome = 32800,
  kViewExpandAll = 32801,
  kViewCollapseAll = 32802,
  kViewOpenPage = 32803,
  kViewCloseAllPages = 32804,
  kInsertDevice = 32805,
  kInsertPage = 32806,
  kInsertButton = 32808,
  kFileExit = 32809,
  kToolsZemEmulator = 32813,
  kOptionsConnection = 32815,
  kToolsGallery = 32816,
  kInsertActions = 32817,
  kToolsEmulator = 32818,
  kToolsGrid = 32820,
  kToolsBorder = 32821,
  kToolsRevert = 32823,
  kToolsCenterVert = 32832,
  kToolsCenterHorz = 32833,
  kOptionsGridBorder = 32842,
  kToolsGridSnap = 32847,
  kRecentFileFirst = 57616,
  kRecentFileLast = 57631,
  kWindowArrange = 57649,
  kWindowCascade = 57650,
  kWindowTileHorz = 57651,
  kWindowTileVert = 57652,
  kAppAbout = 57664,
  kViewToolbar = 59392,
  kViewStatusBar = 59393,
};
}  // namespace cmd

// The string-table entry of a command: the status-bar prompt, then after a line break the
// tooltip. Empty when the command has none.
std::string CommandPrompt(unsigned id);
std::string CommandStatusText(unsigned id);  // before the line break
std::string CommandTooltip(unsigned id);     // after it

// One entry of a menu: a command with its text ("&Save Configuration\tCtrl+S"), a separator
// (id 0), or a submenu's title with its items.
struct MenuItem {
  unsigned id = 0;
  std::string text;
  std::vector<MenuItem> items;  // a top-level menu's entries
};
// Menu 128 or 130 as its top-level menus.
const std::vector<MenuItem>& MenuResource(int id);

// Toolbar 128, 129 or 130: command ids in button order, 0 for a gap.
const std::vector<unsigned>& ToolbarResource(int id);

struct Accelerator {
  const char* key;  // in QKeySequence's portable text form
  unsigned id;
};
// Shortcut set 128 or 130.
const std::vector<Accelerator>& AcceleratorResource(int id);

// Status-bar texts.
inline constexpr const char kIdleMessage[] = "Ready";
inline constexpr const char kDatePaneText[] = "Date";  // 105, until the first update
inline constexpr const char kTimePaneText[] = "Time";  // 106

// Message texts of the shell (string-table numbers in the comments).
inline constexpr const char kMsgOleFailed[] = "Initialization of OLE failed!";                 // 61459
inline constexpr const char kMsgAppPath[] = "Could not initialize the application's path";    // 61458
inline constexpr const char kMsgWrongFileType[] = "This file type cannot be opened by this editor.";  // 61467
inline constexpr const char kMsgOpenFailed[] = "Could not open the requested file!";          // 61456
inline constexpr const char kMsgDatabase[] = "Could not open the database.";                   // 61449
inline constexpr const char kHardButtonsFor[] = "Hard buttons for %s";                         // 61453
inline constexpr const char kAppTitle[] = "TW4800 Setup";

}  // namespace tw4800::shell
