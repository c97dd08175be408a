/*
 * Keeps the texts of commands and messages in one table fixed at compile time, ordered by id, and
 * finds them by binary search. ResourceString does the search and returns a view into the table;
 * both FormatResourceString overloads copy that text into their own string and let fill put in the
 * arguments from left to right. An id without a row becomes an empty text on each of these paths,
 * so there is no error result to check. The table never changes, so no set-up and no order of
 * calls is needed.
 */
#include <algorithm>
#include <iterator>

#include "res/Resource.h"

namespace tw4800::res {

namespace {

// One row of the table. Commands and messages share one number space, which is why kStrReady
// (57345) stands between kCmdToolsGridSnap (32847) and kCmdWindowArrange (57649): a new row goes
// where its number belongs, not beside related names.
struct Entry {
  unsigned id;
  // Points to a string literal, which lives as long as the program, so views handed out stay
  // valid. Command texts, except that of kCmdOptionsConnection, hold two phrases with a line break
  // between them, and callers get both in one piece.
  std::string_view text;
};

// Sorted by id.
constexpr Entry kStrings[] = {
    {kCmdFileNew, "Create a new configuration\nNew"},
    {kCmdFileOpen, "Open an existing configuration\nOpen"},
    {kCmdFileSave, "Save the active configuration\nSave"},
    {kCmdFileSaveAs, "Save the active configuration with a new name\nSave As"},
    {kCmdFileUpload, "Upload a configuration from the remote control\nUpload (Ctrl+U)"},
    {kCmdFileClose, "Close the active configuration\nClose"},
    {kCmdToolsDownload, "Download the configuration to the remote control\nDownload to remote control"},
    {kCmdEditUndo, "Undo last change\nUndo"},
    {kCmdEditRedo, "Redo last undo action\nRedo"},
    {kCmdEditCut, "Cut the selection and put it on the clipboard\nCut"},
    {kCmdEditCopy, "Copy the selection and put it on the clipboard\nCopy"},
    {kCmdEditPaste, "Insert clipboard contents\nPaste"},
    {kCmdEditDelete, "Delete the selection\nDelete"},
    {kCmdViewProperties, "Toggle the display of the properties\nProperties"},
    {kCmdRunZemEmulator, "Run the ZEMemulator\nRun ZEMemulator"},
    {kCmdAddIrCode, "Add an IR code\nAdd IR code"},
    {kCmdEditLabel, "Edit the label of the selection\nLabel"},
    {kCmdToolsDefBrand, "Show the settings of the selected device\nDevice Settings"},
    {kCmdHelpContents, "Show the TW4800 Setup Help\nHelp"},
    {kCmdViewExpandAll, "Expand every item of the tree\nExpand All"},
    {kCmdViewCollapseAll, "Collapse every item of the tree\nCollapse All"},
    {kCmdViewOpenPage, "Open the selected page\nOpen Page"},
    {kCmdViewCloseAllPages, "Close all open pages\nClose All Pages"},
    {kCmdInsertDevice, "Insert a new device\nNew Device"},
    {kCmdInsertPage, "Insert a new page\nNew Page"},
    {kCmdInsertButton, "Insert a new button\nNew Button"},
    {kCmdFileExit, "Quit the application; prompts to save documents\nExit"},
    {kCmdToolsZemEmulator, "Run the configuration in the emulator\nZEMemulator"},
    {kCmdOptionsConnection, "Allows you to configure the connection with your Tavelo."},
    {kCmdToolsGallery, "Show Gallery\nGallery"},
    {kCmdInsertActionIrcode, "Edit the actions of the selected button\nActions"},
    {kCmdToolsEmulator, "Run the configuration in the emulator\nTW4800 Emulator"},
    {kCmdToolsGrid, "Show Grid\nGrid"},
    {kCmdToolsBorder, "Show Border\nBorder"},
    {kCmdToolsRevert, "Restore the factory configuration of the remote control\nRevert"},
    {kCmdToolsCenterVert, "Center the selected button vertically\nCenter Vertically"},
    {kCmdToolsCenterHorz, "Center the selected button horizontally\nCenter Horizontally"},
    {kCmdOptionsGridBorder, "Display grid and border settings\nGrid & Border settings"},
    {kCmdToolsGridSnap, "Snap-to-Grid\nSnap-to-Grid"},
    {kStrReady, "Ready"},
    {kCmdWindowArrange, "Arrange icons at the bottom of the window\nArrange Icons"},
    {kCmdWindowCascade, "Arrange windows so they overlap\nCascade Windows"},
    {kCmdWindowTileHorz, "Arrange windows as non-overlapping tiles\nTile Horizontally"},
    {kCmdWindowTileVert, "Arrange windows as non-overlapping tiles\nTile Vertically"},
    {kCmdAppAbout, "Display program information, version number and copyright\nAbout"},
    {kCmdViewToolbar, "Show or hide the toolbar\nToggle ToolBar"},
    {kCmdViewStatusBar, "Show or hide the status bar\nToggle StatusBar"},
    {kStrSaveChanges, "Do you want to save the changes you made to %s?"},
    {kStrDatabaseNotOpened, "Could not open the database."},
    {kStrPageLinked,
     "There are one or more buttons linked to this page!\nThese links will be removed if you "
     "remove this page!\nDo you want to continue?"},
    {kStrDeviceLinked,
     "There are one or more buttons linked to this device!\nThese links will be removed if you "
     "remove this device!\nDo you want to continue?"},
    {kStrButtonLinked,
     "There are one or more buttons linked to this button!\nThese links will be removed if you "
     "remove this button!\nDo you want to continue?"},
    {kStrHardButtonsFor, "Hard buttons for %s"},
    {kStrOpenFailed, "Could not open the requested file!"},
    {kStrEmulatorNotLoaded, "Could not load the emulator."},
    {kStrAppPathFailed, "Could not initialize the application's path"},
    {kStrOleFailed, "Initialization of OLE failed!"},
    {kStrSelectPage, "Please select a page. Do not select a disabled page."},
    {kStrSelectButton, "Please select a valid button or hard button."},
    {kStrDimensionsNotCorrect, "The given dimensions are not correct"},
    {kStrNoConnection, "The connection is not set-up correctly.\nPlease set-up the connection."},
    {kStrFrequencyNotCorrect, "The given frequency is not correct."},
    {kStrDurationNotCorrect, "The given duration is not correct."},
    {kStrNoFreeSpace, "There is no free space on this page to paste the button"},
    {kStrWrongFileType, "This file type cannot be opened by this editor."},
    {kStrWrongDevice, "Trying to download into a device\nnot designed for this configuration file."},
    {kStrFirmkeyTip, "%s\nDouble-click to change label."},
    {kStrRevertQuestion,
     "You are about to revert your remote control with the original default configuration file!\n"
     "All changes made on the remote control will be lost.\nDo you want to continue?"},
    {kStrFileNameTooLong, "The file name is too long:\n%s"},
    {kStrConfigurationNotSaved, "The configuration could not be saved to %s."},
    {kStrWorkFileRefused,
     "%s\nis a working file of the editor, which it deletes. Please save the configuration under "
     "another name."},
    {kStrHelpNotShown, "No program could show the help pages. Open this file in a web browser:\n%s"},
    {kStrDownloadOk, "Download Ok"},
    {kStrDownloadFailed, "Download Failed!"},
    {kStrDeviceNotRecognized, "Device not recognized\nCheck connection with device, reset the device, and try again"},
    {kStrUploadFailed, "Upload Failed!"},
    {kStrDownloading, "Downloading..."},
    {kStrReverting, "Reverting to factory default..."},
    {kStrImageNotBuilt, "The configuration could not be prepared for the device:\n%s"},
    {kStrImageTooLarge,
     "The configuration needs %s bytes on the remote control, more than its configuration area of %s "
     "bytes.\nNothing was downloaded."},
    {kStrIntegerRange, "Please enter an integer between %s."},
    {kStrBitmapLarger, "The dimensions of the new bitmap can not be larger than these of the released state bitmap!"},
    {kStrBitmapSmaller, "The dimensions of the new bitmap can not be smaller than these of the pressed state bitmap!"},
    {kStrBitmapOutsidePage, "The dimensions of the new bitmap are not contained within the current page!"},
    {kStrNumberRange, "Please enter a number between %s."},
    {kStrOverviewWarning, "OVERVIEW_WARNING"},
    {kStrBitmapNotLoaded, "The bitmap %s could not be loaded."},
    {kStrNotABitmap, "The file is not a bitmap that the editor can read."},
};

// The binary search needs this order; a misplaced row could make ids unfindable, so it stops the
// build instead. Equal ids pass this check, and the search then finds just the first of them.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }),
              "the string table is sorted by id");

}  // namespace

// Ids that the header declares but that have no row here, such as kCmdRecentFileFirst or
// kCmdCtrlUp, give the same empty view as unknown numbers.
std::string_view ResourceString(unsigned id) {
  // Finds the first row whose id is not below the wanted one. For 12345 that is the first row,
  // 32772; for 62208 it is the end, past the last row, 62207.
  auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                             [](const Entry& e, unsigned v) { return e.id < v; });
  // The search may stop at the next higher id, so the id is compared again: 32772 is not 12345,
  // and the result is empty. The end test comes first because the end cannot be dereferenced.
  return it != std::end(kStrings) && it->id == id ? it->text : std::string_view();
}

namespace {
// Replaces the first "%s" from `from` on; the position after the argument.
size_t fill(std::string& text, size_t from, std::string_view arg) {
  const auto at = text.find("%s", from);
  // Without a marker the text stays as it is, and a further search from the returned end finds
  // nothing either.
  if (at == std::string::npos) return text.size();
  text.replace(at, 2, arg);
  // Going on after the inserted argument keeps later searches out of it: a "%s" inside a file name
  // stays plain text.
  return at + arg.size();
}
}  // namespace

std::string FormatResourceString(unsigned id, std::string_view arg) {
  std::string text(ResourceString(id));
  fill(text, 0, arg);
  return text;
}

std::string FormatResourceString(unsigned id, std::string_view arg, std::string_view arg2) {
  std::string text(ResourceString(id));
  // The inner call runs first and its result is where the outer one starts. With "70000" and
  // "65536" for kStrImageTooLarge, the first marker becomes 70000, the search goes on behind it,
  // and the second becomes 65536. In a text with one marker, arg2 is dropped.
  fill(text, fill(text, 0, arg), arg2);
  return text;
}

}  // namespace tw4800::res
