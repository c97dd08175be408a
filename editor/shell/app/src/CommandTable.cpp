#include "app/CommandTable.h"

#include <map>

namespace tw4800::shell {

namespace {

const std::map<unsigned, std::string>& prompts() {
  static const std::map<unsigned, std::string> table = {
      {cmd::kFileNew, "Create a new configuration\nNew"},
      {cmd::kFileOpen, "Open an existing configuration\nOpen"},
      {cmd::kFileSave, "Save the active configuration\nSave"},
      {cmd::kFileSaveAs, "Save the active configuration with a new name\nSave As"},
      {cmd::kFileUpload, "Upload a configuration from the remote control\nUpload (Ctrl+U)"},
      {cmd::kFileClose, "Close the active configuration\nClose"},
      {cmd::kToolsDownload, "Download the configuration to the remote control\nDownload to remote control"},
      {cmd::kEditUndo, "Undo last change\nUndo"},
      {cmd::kEditRedo, "Redo last undo action\nRedo"},
      {cmd::kEditCut, "Cut the selection and put it on the clipboard\nCut"},
      {cmd::kEditCopy, "Copy the selection and put it on the clipboard\nCopy"},
      {cmd::kEditPaste, "Insert clipboard contents\nPaste"},
      {cmd::kEditDelete, "Delete the selection\nDelete"},
      {cmd::kViewProperties, "Toggle the display of the properties\nProperties"},
      {cmd::kRunZemEmulator, "Run the ZEMemulator\nRun ZEMemulator"},
      {cmd::kAddIrCode, "Add an IR code\nAdd IR code"},
      {cmd::kEditLabel, "Edit the label of the selection\nLabel"},
      {cmd::kToolsDefBrand, "Show the settings of the selected device\nDevice Settings"},
      {cmd::kHelpContents, "Show the TW4800 Setup Help\nHelp"},
      {cmd::kViewExpandAll, "Expand every item of the tree\nExpand All"},
      {cmd::kViewCollapseAll, "Collapse every item of the tree\nCollapse All"},
      {cmd::kViewOpenPage, "Open the selected page\nOpen Page"},
      {cmd::kViewCloseAllPages, "Close all open pages\nClose All Pages"},
      {cmd::kInsertDevice, "Insert a new device\nNew Device"},
      {cmd::kInsertPage, "Insert a new page\nNew Page"},
      {cmd::kInsertButton, "Insert a new button\nNew Button"},
      {cmd::kFileExit, "Quit the application; prompts to save documents\nExit"},
      {cmd::kToolsZemEmulator, "Run the configuration in the emulator\nZEMemulator"},
      {cmd::kOptionsConnection, "Allows you to configure the connection with your Tavelo."},
      {cmd::kToolsGallery, "Show Gallery\nGallery"},
      {cmd::kInsertActions, "Edit the actions of the selected button\nActions"},
      {cmd::kToolsEmulator, "Run the configuration in the emulator\nTW4800 Emulator"},
      {cmd::kToolsGrid, "Show Grid\nGrid"},
      {cmd::kToolsBorder, "Show Border\nBorder"},
      {cmd::kToolsRevert, "Restore the factory configuration of the remote control\nRevert"},
      {cmd::kToolsCenterVert, "Center the selected button vertically\nCenter Vertically"},
      {cmd::kToolsCenterHorz, "Center the selected button horizontally\nCenter Horizontally"},
      {cmd::kOptionsGridBorder, "Display grid and border settings\nGrid & Border settings"},
      {cmd::kToolsGridSnap, "Snap-to-Grid\nSnap-to-Grid"},
      {cmd::kWindowArrange, "Arrange icons at the bottom of the window\nArrange Icons"},
      {cmd::kWindowCascade, "Arrange windows so they overlap\nCascade Windows"},
      {cmd::kWindowTileHorz, "Arrange windows as non-overlapping tiles\nTile Horizontally"},
      {cmd::kWindowTileVert, "Arrange windows as non-overlapping tiles\nTile Vertically"},
      {cmd::kAppAbout, "Display program information, version number and copyright\nAbout"},
      {cmd::kViewToolbar, "Show or hide the toolbar\nToggle ToolBar"},
      {cmd::kViewStatusBar, "Show or hide the status bar\nToggle StatusBar"},
  };
  return table;
}

MenuItem sep() { return MenuItem{}; }
MenuItem item(unsigned id, std::string text) { return MenuItem{id, std::move(text), {}}; }
MenuItem menu(std::string title, std::vector<MenuItem> items) { return MenuItem{0, std::move(title), std::move(items)}; }

}  // namespace

std::string CommandPrompt(unsigned id) {
  if (id >= cmd::kRecentFileFirst && id <= cmd::kRecentFileLast) return "Open this document";
  auto it = prompts().find(id);
  return it == prompts().end() ? std::string() : it->second;
}

std::string CommandStatusText(unsigned id) {
  const std::string p = CommandPrompt(id);
  return p.substr(0, p.find('\n'));
}

std::string CommandTooltip(unsigned id) {
  const std::string p = CommandPrompt(id);
  const auto nl = p.find('\n');
  return nl == std::string::npos ? std::string() : p.substr(nl + 1);
}

const std::vector<MenuItem>& MenuResource(int id) {
  using namespace cmd;
  static const std::vector<MenuItem> m128 = {
      menu("&File", {item(kFileNew, "&New Configuration\tCtrl+N"), item(kFileOpen, "&Open Configuration ...\tCtrl+O"),
                     sep(), item(kFileUpload, "&Upload from TW4800\tCtrl+U"), sep(),
                     item(kRecentFileFirst, "Recent File"), sep(), item(kFileExit, "E&xit\tAlt+F4")}),
      menu("&View", {item(kViewToolbar, "&Toolbar"), item(kViewStatusBar, "&Status Bar"), sep(),
                     item(kViewProperties, "P&roperties\tAlt+Enter")}),
      menu("&Tools", {item(kToolsGallery, "&Gallery\tCtlr+G")}),
      menu("&Options", {item(kOptionsConnection, "Connection..."), item(kOptionsGridBorder, "Grid && Border Settings...")}),
      menu("&Help", {item(kHelpContents, "&TW4800 Setup Help\tF1"), sep(), item(kAppAbout, "&About TW4800 Setup...")}),
  };
  static const std::vector<MenuItem> m130 = {
      menu("&File",
           {item(kFileNew, "&New Configuration\tCtrl+N"), item(kFileOpen, "&Open Configuration ...\tCtrl+O"),
            item(kFileClose, "&Close Configuration\tCtrl+F4"), sep(), item(kFileSave, "&Save Configuration\tCtrl+S"),
            item(kFileSaveAs, "Save Configuration &As ..."), sep(), item(kToolsDownload, "&Download to TW4800\tCtrl+D"),
            item(kFileUpload, "&Upload from TW4800\tCtrl+U"), sep(), item(kRecentFileFirst, "Recent File"), sep(),
            item(kFileExit, "E&xit\tAlt+F4")}),
      menu("&Edit", {item(kEditUndo, "Undo\tCtrl+Z"), item(kEditRedo, "Redo\tCtrl+Y"), sep(),
                     item(kEditCut, "Cu&t\tCtrl+X"), item(kEditCopy, "&Copy\tCtrl+C"), item(kEditPaste, "&Paste\tCtrl+V"),
                     item(kEditDelete, "&Delete\tDel"), sep(), item(kEditLabel, "&Label...\tF2")}),
      menu("&View", {item(kViewToolbar, "&Toolbar"), item(kViewStatusBar, "&Status Bar"), sep(),
                     item(kViewExpandAll, "&Expand All"), item(kViewCollapseAll, "Colla&pse All"), sep(),
                     item(kViewOpenPage, "&Open Page"), item(kViewCloseAllPages, "&Close All Pages"), sep(),
                     item(kToolsGrid, "Grid"), item(kToolsGridSnap, "Snap-to-Grid"), item(kToolsBorder, "Border"), sep(),
                     item(kViewProperties, "P&roperties\tAlt+Enter")}),
      menu("&Insert", {item(kInsertDevice, "&Device"), item(kInsertPage, "&Page"), sep(), item(kInsertButton, "&Button"),
                       item(kInsertActions, "&Actions")}),
      menu("&Tools", {item(kToolsGallery, "&Gallery\tCtlr+G"), item(kToolsDefBrand, "Device &Settings"), sep(),
                      item(kToolsEmulator, "&TW4800 Emulator\tCtrl+E"), sep(), item(kToolsRevert, "Revert to factory default"),
                      sep(), item(kToolsCenterVert, "Center object vertically"),
                      item(kToolsCenterHorz, "Center object horizontally")}),
      menu("&Options", {item(kOptionsConnection, "Connection..."), item(kOptionsGridBorder, "Grid && Border Settings...")}),
      menu("&Window", {item(kWindowCascade, "&Cascade"), item(kWindowTileHorz, "Tile &Horizontally"),
                       item(kWindowTileVert, "Tile &Vertically"), item(kWindowArrange, "&Arrange Icons")}),
      menu("&Help", {item(kHelpContents, "&TW4800 Setup Help\tF1"), sep(), item(kAppAbout, "&About TW4800 Setup...")}),
  };
  return id == 130 ? m130 : m128;
}

const std::vector<unsigned>& ToolbarResource(int id) {
  using namespace cmd;
  static const std::vector<unsigned> t128 = {kFileNew, kFileOpen, 0, kFileUpload, 0, kViewProperties, 0, kHelpContents};
  static const std::vector<unsigned> t130 = {
      kFileNew, kFileOpen, kFileSave, 0, kEditCut, kEditCopy, kEditPaste, kEditDelete, 0, kInsertDevice,
      kInsertPage, kInsertButton, 0, kToolsDownload, kFileUpload, 0, kViewProperties, kEditLabel, 0,
      kToolsEmulator, 0, kToolsGrid, kToolsBorder, 0, kToolsCenterVert, kToolsCenterHorz, 0, kHelpContents};
  static const std::vector<unsigned> t129 = [] {
    std::vector<unsigned> t = t130;
    for (unsigned& c : t)
      if (c == kToolsEmulator) c = kToolsZemEmulator;
    return t;
  }();
  if (id == 130) return t130;
  if (id == 129) return t129;
  return t128;
}

const std::vector<Accelerator>& AcceleratorResource(int id) {
  using namespace cmd;
  static const std::vector<Accelerator> a128 = {
      {"Ctrl+C", kEditCopy},     {"Ctrl+D", kToolsDownload},   {"Ctrl+E", kRunZemEmulator}, {"Ctrl+G", kToolsGallery},
      {"Ctrl+N", kFileNew},      {"Ctrl+O", kFileOpen},        {"Ctrl+P", kEditPaste},      {"Ctrl+S", kFileSave},
      {"Ctrl+U", kFileUpload},   {"Del", kEditDelete},         {"Ctrl+Down", kCtrlDown},    {"F1", kHelpContents},
      {"Ctrl+F4", kFileClose},   {"Alt+Return", kViewProperties}, {"Ctrl+Up", kCtrlUp},   {"Ctrl+X", kEditCut},
  };
  static const std::vector<Accelerator> a130 = {
      {"Ctrl+C", kEditCopy},     {"Ctrl+D", kToolsDownload},   {"Ctrl+E", kToolsEmulator},  {"Ctrl+G", kToolsGallery},
      {"Ctrl+N", kFileNew},      {"Ctrl+O", kFileOpen},        {"Ctrl+V", kEditPaste},      {"Ctrl+S", kFileSave},
      {"Ctrl+U", kFileUpload},   {"Del", kEditDelete},         {"Ctrl+Down", kCtrlDown},    {"F1", kHelpContents},
      {"Ctrl+F4", kFileClose},   {"Alt+Return", kViewProperties}, {"Ctrl+Up", kCtrlUp},   {"Ctrl+X", kEditCut},
      {"F2", kEditLabel},
  };
  return id == 130 ? a130 : a128;
}

}  // namespace tw4800::shell
