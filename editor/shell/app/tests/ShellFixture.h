// The fixture of the editor's GUI tests: a private folder per test with its own settings,
// runtime and application folders, a QApplication on the offscreen platform, the headless
// message boxes with scripted answers, and helpers that drive the editor as a user would.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/PanelsmithApp.h"

class CDocTW4800;
class CFolderPage;
class CFrameTW4800;
class CMainFrame;
class CScrollViewTW4800;
class CTreeViewTW4800;
class CWidgetButton;
class QTreeWidgetItem;

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the settings file with the installation defaults (what the setup step does).
  void InstallSettings();
  // Starts the editor with these arguments; the splash window is short and the first-start
  // steps have run when it returns true.
  bool Start(const QStringList& args = {});
  // The same with the arguments as bytes, as the program gets them.
  bool StartWithBytes(const std::vector<std::string>& args);
  // InstallSettings, then Start without arguments.
  bool InstallAndStart();
  void Stop();

  CMainFrame& Frame() const;
  std::vector<CDocTW4800*> Documents() const;
  CFrameTW4800* FrameOf(CDocTW4800* doc) const;
  CTreeViewTW4800* TreeOf(CDocTW4800* doc) const;
  CScrollViewTW4800* CanvasOf(CDocTW4800* doc) const;
  // Runs a command through the command route (false when disabled).
  bool Run(unsigned id);
  // Closes the active document with the Close command and lets the close finish.
  void CloseDocument();
  // Presses a shortcut on the main window.
  void Key(const char* sequence);
  // Makes the item current as a click would.
  void ClickTreeItem(CDocTW4800* doc, QTreeWidgetItem* item);
  QTreeWidgetItem* DeviceItem(CDocTW4800* doc, int device) const;  // device items after home
  QTreeWidgetItem* PageItem(CDocTW4800* doc, int device, int page) const;
  // Clicks the canvas at a client point.
  void ClickCanvas(CDocTW4800* doc, int x, int y, bool ctrl = false);
  // Clicks the middle of the model button's view on the canvas.
  void ClickButton(CDocTW4800* doc, CWidgetButton* button, bool ctrl = false);
  // A new document with `devices` devices of `pages` pages with `buttons` buttons each, made
  // with the editor's own commands.
  CDocTW4800* MakeConfiguration(int devices, int pages, int buttons);
  // Saves the active document under the path (the save dialog answers it).
  bool SaveAs(CDocTW4800* doc, const std::filesystem::path& path);
  // A new configuration of that shape (MakeConfiguration) saved under the path (SaveAs).
  bool SaveNewConfiguration(const std::filesystem::path& path, int devices, int pages, int buttons);
  // The document's tree with every item expanded.
  CTreeViewTW4800* ExpandedTree(CDocTW4800* doc);
  void Settle(int ms = 20);

  std::filesystem::path m_root, m_appDir, m_configDir;
  std::unique_ptr<CPanelsmithApp> m_app;
};

// A textual description of a configuration's folders, pages and buttons (names, positions,
// sizes, labels), for comparisons.
std::string Describe(const CDocTW4800& doc);
CFolderPage* PageOf(CDocTW4800* doc, int device, int page);
CWidgetButton* ButtonOf(CFolderPage* page, int index);
