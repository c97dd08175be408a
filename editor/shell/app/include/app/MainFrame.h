// The editor's main window: the MDI frame with its two menu bars (128 without a document, 130
// while a TW4800 document window is active) and shortcut sets, the toolbar (swapped by the
// child frames), the status bar with the message, CAP, NUM, SCRL, date and time panes, the
// commands that need no document, the opening of configuration archives, the first-start
// steps and the orderly close.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docview/CmdTarget.h"
#include "docview/CommandManager.h"
#include "docview/FrameHost.h"
#include "gallery/PropShtGallery.h"
#include "device/WorkerThread.h"

#include <filesystem>
#include <mutex>

class CDocBase;
class CDocCommands;
class CFrameBase;
class CMDIBackground;
class CPanelsmithApp;

class QMdiSubWindow;
class QMenu;
class QShortcut;
class QToolBar;

namespace tw4800::props {
class CDlgGridBorderSettings;
class CPropShtProperties;
}

class CMainFrame : public QMainWindow, public CFrameHost, public CCmdTarget, public IUploadHost {
  Q_OBJECT
 public:
  explicit CMainFrame(CPanelsmithApp& app);
  ~CMainFrame() override;

  // The frame's creation steps (toolbar, status bar, menus, background, splash); false when a
  // step that start-up needs failed.
  bool OnCreate();

  CCommandManager& Commands() { return m_commands; }
  CMDIBackground* Background() const { return m_pBackground; }
  QToolBar* ToolBar() const { return m_pToolBar; }
  int GetLoadedToolbar() const { return m_iToolbar; }
  int GetLoadedMenu() const { return m_iMenu; }
  QLabel* MessagePane() const { return m_pMessage; }
  QLabel* DatePane() const { return m_pDate; }
  QLabel* TimePane() const { return m_pTime; }
  // The shortcuts of the active set (128 or 130).
  std::vector<QShortcut*> ActiveShortcuts() const;

  // The active child frame and its document (null when none).
  CFrameBase* ActiveChild() const;
  CDocBase* ActiveDocument() const;

  enum class OpenResult { Opened, Failed, FileError };
  // Opens a configuration archive as a new document; an archive that is already open comes to
  // the front instead (Opened).
  OpenResult OpenFile(const std::string& path, bool asUntitled);
  void OnFileNew();
  void OnFileOpen();
  void OnRecentFileSelect(unsigned id);
  void OnFileExit();
  void OnShowWelcome();
  void OnToolsGrid();
  void OnToolsBorder();
  void OnToolsGridSnap();
  // The properties sheet: Alt+Enter opens it when closed and closes it when open.
  void OnViewProperties();
  // Opens the sheet (when closed), fills it from the selection and brings the tab forward.
  void ShowPropertiesTab(int tab);
  tw4800::props::CPropShtProperties* PropertiesSheet() const { return m_pProperties.get(); }
  bool IsPropertiesOpen() const;
  // The grid-and-border window: its command opens it when closed and closes it when open.
  void OnOptionsGridBorder();
  tw4800::props::CDlgGridBorderSettings* GridBorderWindow() const { return m_pGridBorder.get(); }
  bool IsGridBorderOpen() const;
  void OnEditUndo();
  void OnEditRedo();
  void OnHelpContents();
  // Tools > Gallery: the modeless gallery sheet (brought to the front when it is open).
  void OnToolsGallery();
  CPropShtGallery* GallerySheet() const { return m_pGallery.data(); }
  // Upload: the command (GUI thread) runs the progress dialog, whose worker calls the work; a
  // complete upload opens as a new, modified, untitled document; the working folders are
  // emptied whatever the outcome.
  void OnFileUpload();
  bool OnStartUpload() override;
  std::string GetProgressText() const override;
  void SetProgressText(std::string text);
  // Brings the window to the front (a second instance asked for it).
  void ActivateFromInstance();

  // The registered messages as direct calls: the properties message and the grid-and-border
  // message with their codes; the answer is 1.
  enum PropertiesCode : int { kPropsClosed = 1, kPropsBitmaps = 2, kPropsLabel = 3, kPropsPosition = 4,
                              kPropsDimension = 5, kPropsColors = 6 };
  enum GridBorderCode : int { kGridBorderClosed = 1, kGridColumns = 2, kGridRows = 3, kBorderMargin = 4 };
  int OnModelessProperties(int code);
  int OnModelessGridBorderSettings(int code);
  int OnModelessGallery(int code);

  // A document goes: its command target too.
  void ForgetDocument(const CDocBase* document);

  // Sends a hint to every view of every open document.
  void UpdateAllDocuments(long hint);

  // Status-bar clock: the texts of the date and time panes ("%x", "%X" in the user's locale).
  static std::string FormatDate(std::time_t when);
  static std::string FormatTime(std::time_t when);
  void OnUpdateDateTime();

  // CFrameHost
  bool LoadToolbar(int id) override;
  bool HasToolbar() const override { return m_pToolBar != nullptr; }
  bool RunCommand(unsigned id) override { return m_commands.Execute(id); }

  // CCmdTarget
  bool OnCommand(unsigned id) override;
  bool HasCommand(unsigned id) const override;
  bool OnUpdateCommand(CCmdUI& ui) override;

  // The route of a command: active view, its document, its child frame, the main frame, the
  // application.
  std::vector<CCmdTarget*> CommandRoute();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Command prompts: while a menu is open they take the whole status bar, else pane 0 only.
  bool event(QEvent* event) override;

 private:
  void BuildMenus();
  void BuildShortcuts();
  void LoadMenu(int id);
  void FillRecentFiles(QMenu* menu);
  void InitStatusBar();
  void OnSubWindowActivated(QMdiSubWindow* window);
  // Closes every document, asking about unsaved changes; false when one refused.
  bool CloseAllDocuments();
  void TileWindows(bool horizontal);
  QAction* CommandAction(unsigned id, const std::string& text);

  CPanelsmithApp& m_app;
  CCommandManager m_commands;
  CMDIBackground* m_pBackground = nullptr;
  QToolBar* m_pToolBar = nullptr;
  int m_iToolbar = 0;
  int m_iMenu = 0;
  std::map<int, std::vector<QMenu*>> m_menus;
  std::map<int, std::vector<QShortcut*>> m_shortcuts;
  std::vector<QMenu*> m_recentMenus;
  QLabel* m_pMessage = nullptr;
  QLabel* m_pCap = nullptr;
  QLabel* m_pNum = nullptr;
  QLabel* m_pScrl = nullptr;
  QLabel* m_pDate = nullptr;
  QLabel* m_pTime = nullptr;
  QTimer m_clock;
  QTimer m_idle;
  std::map<const CDocBase*, std::unique_ptr<CDocCommands>> m_docCommands;
  QPointer<CPropShtGallery> m_pGallery;
  std::unique_ptr<tw4800::props::CPropShtProperties> m_pProperties;
  std::unique_ptr<tw4800::props::CDlgGridBorderSettings> m_pGridBorder;
  void OpenProperties();
  void CloseProperties();
  mutable std::mutex m_progressMutex;  // the progress text and the upload archive
  std::string m_strProgressText;
  std::filesystem::path m_uploadArchive;
};
