/*
 * Holds the prompt texts and the fixed menu, toolbar and accelerator tables, looked up by resource
 * number. The text functions read one resource string per command and cut it at its first newline:
 * the part before is the status text, the part after is the tooltip. The table functions build
 * their lists on the first call and return const references to them, so callers share one
 * unchanging copy. A number without a list of its own gets set 128. The main window turns these
 * tables into actions, buttons and shortcuts, and it depends on their order and on id 0 marking a
 * separator.
 */
#include "app/CommandTable.h"

#include <map>

namespace tw4800::shell {

namespace {

// Inside a popup the main window draws an entry with id 0 as a separator, so a real command cannot
// use that id.
MenuItem sep() { return MenuItem{}; }
MenuItem item(unsigned id, std::string text) { return MenuItem{id, std::move(text), {}}; }
// A popup title carries id 0 too. That does not make it a separator, because ids are tested one
// level down, on the entries of a popup.
MenuItem menu(std::string title, std::vector<MenuItem> items) { return MenuItem{0, std::move(title), std::move(items)}; }

}  // namespace

// The recent-file ids, both ends of the range included, share one prompt in place of a resource
// string. It has no newline, so their tooltip comes out empty.
std::string CommandPrompt(unsigned id) {
  if (id >= kCmdRecentFileFirst && id <= kCmdRecentFileLast) return "Open this document";
  return std::string(tw4800::res::ResourceString(id));
}

std::string CommandStatusText(unsigned id) {
  const std::string p = CommandPrompt(id);
  // Without a newline find() gives npos, and substr(0, npos) is the whole prompt. "Saves it\nSave"
  // would give "Saves it".
  return p.substr(0, p.find('\n'));
}

std::string CommandTooltip(unsigned id) {
  const std::string p = CommandPrompt(id);
  const auto nl = p.find('\n');
  // The test for npos is needed: npos + 1 wraps to 0, and the whole prompt would come back as the
  // tooltip.
  return nl == std::string::npos ? std::string() : p.substr(nl + 1);
}

// The part of a text after the tab is only what the menu displays; the working keys come from
// AcceleratorResource(), so a changed key has to be changed in both. A single & marks the mnemonic
// letter, and && shows one ampersand.
const std::vector<MenuItem>& MenuResource(int id) {
    static const std::vector<MenuItem> m128 = {
      menu("&File", {item(kCmdFileNew, "&New Configuration\tCtrl+N"), item(kCmdFileOpen, "&Open Configuration ...\tCtrl+O"),
                     sep(), item(kCmdFileUpload, "&Upload from TW4800\tCtrl+U"), sep(),
                     item(kCmdRecentFileFirst, "Recent File"), sep(), item(kCmdFileExit, "E&xit\tAlt+F4")}),
      menu("&View", {item(kCmdViewToolbar, "&Toolbar"), item(kCmdViewStatusBar, "&Status Bar"), sep(),
                     item(kCmdViewProperties, "P&roperties\tAlt+Enter")}),
      menu("&Tools", {item(kCmdToolsGallery, "&Gallery\tCtlr+G")}),
      menu("&Options", {item(kCmdOptionsConnection, "Connection..."), item(kCmdOptionsGridBorder, "Grid && Border Settings...")}),
      menu("&Help", {item(kCmdHelpContents, "&TW4800 Setup Help\tF1"), sep(), item(kCmdAppAbout, "&About TW4800 Setup...")}),
  };
  // The set for an active document window. As in m128, the one recent-file entry is a placeholder
  // that the main window expands to four actions.
  static const std::vector<MenuItem> m130 = {
      menu("&File",
           {item(kCmdFileNew, "&New Configuration\tCtrl+N"), item(kCmdFileOpen, "&Open Configuration ...\tCtrl+O"),
            item(kCmdFileClose, "&Close Configuration\tCtrl+F4"), sep(), item(kCmdFileSave, "&Save Configuration\tCtrl+S"),
            item(kCmdFileSaveAs, "Save Configuration &As ..."), sep(), item(kCmdToolsDownload, "&Download to TW4800\tCtrl+D"),
            item(kCmdFileUpload, "&Upload from TW4800\tCtrl+U"), sep(), item(kCmdRecentFileFirst, "Recent File"), sep(),
            item(kCmdFileExit, "E&xit\tAlt+F4")}),
      menu("&Edit", {item(kCmdEditUndo, "Undo\tCtrl+Z"), item(kCmdEditRedo, "Redo\tCtrl+Y"), sep(),
                     item(kCmdEditCut, "Cu&t\tCtrl+X"), item(kCmdEditCopy, "&Copy\tCtrl+C"), item(kCmdEditPaste, "&Paste\tCtrl+V"),
                     item(kCmdEditDelete, "&Delete\tDel"), sep(), item(kCmdEditLabel, "&Label...\tF2")}),
      menu("&View", {item(kCmdViewToolbar, "&Toolbar"), item(kCmdViewStatusBar, "&Status Bar"), sep(),
                     item(kCmdViewExpandAll, "&Expand All"), item(kCmdViewCollapseAll, "Colla&pse All"), sep(),
                     item(kCmdViewOpenPage, "&Open Page"), item(kCmdViewCloseAllPages, "&Close All Pages"), sep(),
                     item(kCmdToolsGrid, "Grid"), item(kCmdToolsGridSnap, "Snap-to-Grid"), item(kCmdToolsBorder, "Border"), sep(),
                     item(kCmdViewProperties, "P&roperties\tAlt+Enter")}),
      menu("&Insert", {item(kCmdInsertDevice, "&Device"), item(kCmdInsertPage, "&Page"), sep(), item(kCmdInsertButton, "&Button"),
                       item(kCmdInsertActionIrcode, "&Actions")}),
      menu("&Tools", {item(kCmdToolsGallery, "&Gallery\tCtlr+G"), item(kCmdToolsDefBrand, "Device &Settings"), sep(),
                      item(kCmdToolsEmulator, "&TW4800 Emulator\tCtrl+E"), sep(), item(kCmdToolsRevert, "Revert to factory default"),
                      sep(), item(kCmdToolsCenterVert, "Center object vertically"),
                      item(kCmdToolsCenterHorz, "Center object horizontally")}),
      menu("&Options", {item(kCmdOptionsConnection, "Connection..."), item(kCmdOptionsGridBorder, "Grid && Border Settings...")}),
      menu("&Window", {item(kCmdWindowCascade, "&Cascade"), item(kCmdWindowTileHorz, "Tile &Horizontally"),
                       item(kCmdWindowTileVert, "Tile &Vertically"), item(kCmdWindowArrange, "&Arrange Icons")}),
      menu("&Help", {item(kCmdHelpContents, "&TW4800 Setup Help\tF1"), sep(), item(kCmdAppAbout, "&About TW4800 Setup...")}),
  };
  return id == 130 ? m130 : m128;
}

// The order of the ids also picks the pictures: the main window gives the n-th nonzero id the n-th
// image of the same toolbar number. Zeros are separators and use up no image. In t128
// kCmdFileUpload stands at index 3 but takes image 2, so adding or moving an id shifts the images
// of those after it.
const std::vector<unsigned>& ToolbarResource(int id) {
    static const std::vector<unsigned> t128 = {kCmdFileNew, kCmdFileOpen, 0, kCmdFileUpload, 0, kCmdViewProperties, 0, kCmdHelpContents};
  static const std::vector<unsigned> t130 = {
      kCmdFileNew, kCmdFileOpen, kCmdFileSave, 0, kCmdEditCut, kCmdEditCopy, kCmdEditPaste, kCmdEditDelete, 0, kCmdInsertDevice,
      kCmdInsertPage, kCmdInsertButton, 0, kCmdToolsDownload, kCmdFileUpload, 0, kCmdViewProperties, kCmdEditLabel, 0,
      kCmdToolsEmulator, 0, kCmdToolsGrid, kCmdToolsBorder, 0, kCmdToolsCenterVert, kCmdToolsCenterHorz, 0, kCmdHelpContents};
  // Set 129 is set 130 with the emulator command exchanged, so both keep the same length and image
  // positions. It copies t130 and therefore has to be declared after it.
  static const std::vector<unsigned> t129 = [] {
    std::vector<unsigned> t = t130;
    for (unsigned& c : t)
      if (c == kCmdToolsEmulator) c = kCmdToolsZemEmulator;
    return t;
  }();
  if (id == 130) return t130;
  if (id == 129) return t129;
  return t128;
}

// The key names are parsed by QKeySequence. Both sets hold many of the same keys, so just the set
// that belongs to the shown menu may be enabled at a time.
const std::vector<Accelerator>& AcceleratorResource(int id) {
    static const std::vector<Accelerator> a128 = {
      {"Ctrl+C", kCmdEditCopy},     {"Ctrl+D", kCmdToolsDownload},   {"Ctrl+E", kCmdRunZemEmulator}, {"Ctrl+G", kCmdToolsGallery},
      {"Ctrl+N", kCmdFileNew},      {"Ctrl+O", kCmdFileOpen},        {"Ctrl+P", kCmdEditPaste},      {"Ctrl+S", kCmdFileSave},
      {"Ctrl+U", kCmdFileUpload},   {"Del", kCmdEditDelete},         {"Ctrl+Down", kCmdCtrlDown},    {"F1", kCmdHelpContents},
      {"Ctrl+F4", kCmdFileClose},   {"Alt+Return", kCmdViewProperties}, {"Ctrl+Up", kCmdCtrlUp},   {"Ctrl+X", kCmdEditCut},
  };
  static const std::vector<Accelerator> a130 = {
      {"Ctrl+C", kCmdEditCopy},     {"Ctrl+D", kCmdToolsDownload},   {"Ctrl+E", kCmdToolsEmulator},  {"Ctrl+G", kCmdToolsGallery},
      {"Ctrl+N", kCmdFileNew},      {"Ctrl+O", kCmdFileOpen},        {"Ctrl+V", kCmdEditPaste},      {"Ctrl+S", kCmdFileSave},
      {"Ctrl+U", kCmdFileUpload},   {"Del", kCmdEditDelete},         {"Ctrl+Down", kCmdCtrlDown},    {"F1", kCmdHelpContents},
      {"Ctrl+F4", kCmdFileClose},   {"Alt+Return", kCmdViewProperties}, {"Ctrl+Up", kCmdCtrlUp},   {"Ctrl+X", kCmdEditCut},
      {"F2", kCmdEditLabel},
  };
  return id == 130 ? a130 : a128;
}

}  // namespace tw4800::shell
