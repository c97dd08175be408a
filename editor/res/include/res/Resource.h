// The editor's numbered resources: command ids and the ids of its message texts, in one table
// that the shell and the property pages extend. The texts themselves are in StringTable.cpp and
// are read with ResourceString.
//
// Ranges: commands 32771-32999 (menus, toolbars, accelerators), recent files 57616-57631,
// framework commands and texts 57344-61999, the editor's own texts 62000 and up.
#pragma once

#include <string>
#include <string_view>

// Command ids.
enum CommandId : unsigned {
  kCmdFileSave = 32774,
  kCmdFileSaveAs = 32775,
  kCmdFileClose = 32777,
  kCmdToolsDownload = 32778,
  kCmdEditCut = 32783,
  kCmdEditCopy = 32784,
  kCmdEditPaste = 32785,
  kCmdEditDelete = 32786,
  kCmdEditLabel = 32796,
  kCmdToolsDefBrand = 32797,
  kCmdViewExpandAll = 32801,
  kCmdViewCollapseAll = 32802,
  kCmdViewOpenPage = 32803,
  kCmdViewCloseAllPages = 32804,
  kCmdInsertDevice = 32805,
  kCmdInsertPage = 32806,
  kCmdInsertButton = 32808,
  kCmdInsertActionIrcode = 32817,
  kCmdToolsEmulator = 32818,
  kCmdToolsRevert = 32823,
  kCmdToolsCenterVert = 32832,
  kCmdToolsCenterHorz = 32833,
  kCmdRecentFileFirst = 57616,
  kCmdRecentFileLast = 57631,
  // The shell's own commands (menus, toolbars, shortcuts, internal).
  kCmdFileNew = 32772,
  kCmdFileOpen = 32773,
  kCmdFileUpload = 32776,
  kCmdEditUndo = 32781,
  kCmdEditRedo = 32782,
  kCmdCtrlUp = 32788,
  kCmdCtrlDown = 32789,
  kCmdViewProperties = 32790,
  kCmdRunZemEmulator = 32793,
  kCmdAddIrCode = 32795,
  kCmdHelpContents = 32799,
  kCmdShowWelcome = 32800,
  kCmdFileExit = 32809,
  kCmdToolsZemEmulator = 32813,
  kCmdOptionsConnection = 32815,
  kCmdToolsGallery = 32816,
  kCmdToolsGrid = 32820,
  kCmdToolsBorder = 32821,
  kCmdOptionsGridBorder = 32842,
  kCmdToolsGridSnap = 32847,
  kCmdWindowArrange = 57649,
  kCmdWindowCascade = 57650,
  kCmdWindowTileHorz = 57651,
  kCmdWindowTileVert = 57652,
  kCmdAppAbout = 57664,
  kCmdViewToolbar = 59392,
  kCmdViewStatusBar = 59393,
};

// Ids of message texts. A "%s" in a text takes one argument (FormatResourceString).
enum StringId : unsigned {
  kStrReady = 57345,                // "Ready"
  kStrSaveChanges = 61448,          // "Do you want to save the changes you made to %s?"
  kStrPageLinked = 61450,           // "There are one or more buttons linked to this page!..."
  kStrDeviceLinked = 61451,         // "There are one or more buttons linked to this device!..."
  kStrButtonLinked = 61452,         // "There are one or more buttons linked to this button!..."
  kStrEmulatorNotLoaded = 61457,    // "Could not load the emulator."
  kStrNoConnection = 61463,         // "The connection is not set-up correctly.\nPlease set-up the connection."
  kStrNoFreeSpace = 61466,          // "There is no free space on this page to paste the button"
  kStrWrongDevice = 61468,          // "Trying to download into a device\nnot designed for this configuration file."
  kStrRevertQuestion = 61470,       // "You are about to revert your remote control ..."
  kStrFileNameTooLong = 62000,      // "The file name is too long:\n%s"
  kStrConfigurationNotSaved = 62001,  // "The configuration could not be saved to %s."
  kStrWorkFileRefused = 62002,  // "%s\nis a working file of the editor, which it deletes. ..."
  kStrHelpNotShown = 62010,           // "No program could show the help pages. ...\n%s"
  // The shell's messages.
  kStrDatabaseNotOpened = 61449,  // "Could not open the database."
  kStrHardButtonsFor = 61453,  // "Hard buttons for %s"
  kStrOpenFailed = 61456,  // "Could not open the requested file!"
  kStrAppPathFailed = 61458,  // "Could not initialize the application's path"
  kStrOleFailed = 61459,  // "Initialization of OLE failed!"
  kStrWrongFileType = 61467,  // "This file type cannot be opened by this editor."
  // Device operations: 62100-62199.
  kStrDownloadOk = 62100,           // "Download Ok"
  kStrDownloadFailed = 62101,       // "Download Failed!"
  kStrDeviceNotRecognized = 62102,  // "Device not recognized\nCheck connection ..."
  kStrUploadFailed = 62103,         // "Upload Failed!"
  kStrDownloading = 62104,          // "Downloading..."
  kStrReverting = 62105,            // "Reverting to factory default..."
  kStrImageNotBuilt = 62106,        // "The configuration could not be prepared for the device:\n%s"
  kStrImageTooLarge = 62107,        // "The configuration needs %s bytes on the remote control, ..."
  // Property pages and dialogs: 61462, 62200-62299.
  kStrSelectPage = 61460,            // "Please select a page. Do not select a disabled page."
  kStrSelectButton = 61461,          // "Please select a valid button or hard button."
  kStrFrequencyNotCorrect = 61464,   // "The given frequency is not correct."
  kStrDurationNotCorrect = 61465,    // "The given duration is not correct."
  kStrFirmkeyTip = 61469,            // "%s\nDouble-click to change label."
  kStrDimensionsNotCorrect = 61462,  // "The given dimensions are not correct"
  kStrIntegerRange = 62200,          // "Please enter an integer between %s."
  kStrBitmapLarger = 62201,          // "The dimensions of the new bitmap can not be larger than ..."
  kStrBitmapSmaller = 62202,         // "The dimensions of the new bitmap can not be smaller than ..."
  kStrBitmapOutsidePage = 62203,     // "The dimensions of the new bitmap are not contained within ..."
  kStrNumberRange = 62204,           // "Please enter a number between %s."
  kStrOverviewWarning = 62205,       // the overview-pages warning
  kStrBitmapNotLoaded = 62206,       // "The bitmap %s could not be loaded."
  kStrNotABitmap = 62207,            // "The file is not a bitmap that the editor can read."
};

namespace tw4800::res {

// The text of a string id; empty for an id without a text.
std::string_view ResourceString(unsigned id);
// The text with its first "%s" replaced by `arg` (the text as it is when it has none).
std::string FormatResourceString(unsigned id, std::string_view arg);
// The same for a text with two "%s", taking the arguments in order.
std::string FormatResourceString(unsigned id, std::string_view arg, std::string_view arg2);

}  // namespace tw4800::res
