// The editor's application object: start-up and shutdown, the single-instance guard, the
// process-wide services (trace log, settings, selection, clipboard, drag state, undo store),
// the document template, the recent-file list, the application folder, and the model's host
// (CDocHost) that reaches the main frame.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "docview/CmdTarget.h"
#include "model/DocHost.h"
#include "model/Document.h"

class CDocBase;

class CDocTemplate;
class CEmulatorProcess;
class CInstanceGuard;
class CMainFrame;
class CRecentFileList;
class CRegistry;
class CTraceLog;

namespace tw4800::editing {
class CEditingContext;
}
namespace tw4800::db {
class CConnections;
}
namespace tw4800::ui {
class ScopedQtBackend;
}

class CPanelsmithApp : public CDocHost, public CCmdTarget {
 public:
  struct Options {
    // Install the Qt form of the message boxes (tests keep the headless form and script answers).
    bool qtMessageBoxes = true;
    // The application folder; empty: the program's own folder.
    std::filesystem::path applicationPath;
    // Show the main window maximised at the end of start-up.
    bool showMaximized = true;
  };

  CPanelsmithApp();
  ~CPanelsmithApp() override;
  CPanelsmithApp(const CPanelsmithApp&) = delete;
  CPanelsmithApp& operator=(const CPanelsmithApp&) = delete;

  // The one application object while it exists.
  static CPanelsmithApp* Instance();

  // Start-up with the program's arguments (without the program name); false ends the program.
  // `arguments` as the program got them: bytes, file names as the file system has them.
  bool InitInstance(const std::vector<std::string>& arguments, const Options& options);
  // The same with texts (file names in UTF-8).
  bool InitInstance(const QStringList& arguments, const Options& options);
  bool InitInstance(const QStringList& arguments) { return InitInstance(arguments, Options()); }
  // Shutdown; the exit code.
  int ExitInstance();
  // The whole run: start-up, the event loop, shutdown; the program's exit status. A start that
  // handed its request to the running editor ends with 0, any other failed start with 1.
  int Run(const std::vector<std::string>& arguments, const Options& options);

  tw4800::editing::CEditingContext& Editing() { return *m_editing; }
  // The two database connections and the simulator process.
  tw4800::db::CConnections& Databases() { return *m_connections; }
  CEmulatorProcess& Emulator() { return *m_emulator; }
  void TerminateEmulator();
  CRegistry& Settings() { return *m_registry; }
  CDocTemplate* GetDocTemplate() const { return m_template.get(); }
  CMainFrame* GetMainFrame() const;
  CRecentFileList& RecentFiles() { return *m_recent; }
  const std::string& GetCommandLineFile() const { return m_strCommandLineFile; }
  // True when start-up found another instance and handed it the request.
  bool WasSecondInstance() const { return m_bSecond; }

  void LoadTemplates();
  // Opens a new untitled document of the template whose document name is `word`.
  bool OpenNewDocument(const std::string& word);
  std::string GetRecentFile(unsigned id) const;
  void RemoveFromRecentFileList(unsigned id);
  bool InitializeApplicationPath();
  std::string GetApplicationPathText() const { return m_strApplicationPath; }

  // The save dialog's answer in tests (nullopt: the dialog is shown).
  using SaveNameHook = std::function<std::optional<std::string>(const SaveFileDialogSpec&)>;
  void SetSaveFileNameHook(SaveNameHook hook) { m_saveHook = std::move(hook); }
  using OpenNameHook = std::function<std::optional<std::string>()>;
  void SetOpenFileNameHook(OpenNameHook hook) { m_openHook = std::move(hook); }
  std::optional<std::string> PromptOpenFileName();

  // CDocHost
  bool HasMainFrame() const override;
  void OnRecentFileSelect(unsigned commandId) override;
  void AddToRecentFileList(const std::string& path) override;
  void SetStatusText(int pane, const std::string& text) override;
  std::optional<std::string> PromptSaveFileName(const SaveFileDialogSpec& spec) override;
  void ShowPropertiesTab(int tab) override;
  void OnDocumentDestroyed(CDocBase* document) override;
  std::filesystem::path GetApplicationPath() const override;

  // The command line: the file to open (first argument that is not a switch) and whether the
  // splash window shows.
  struct CommandLine {
    std::string file;
    bool showSplash = true;
  };
  static CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
  static CommandLine ParseCommandLine(const QStringList& arguments);

 private:
  void InitTraceLog();
  void OnInstanceRequest(const std::string& file);

  std::unique_ptr<tw4800::ui::ScopedQtBackend> m_qtBoxes;
  std::unique_ptr<CTraceLog> m_traceLog;
  std::unique_ptr<tw4800::db::CConnections> m_connections;
  std::unique_ptr<CEmulatorProcess> m_emulator;
  std::unique_ptr<tw4800::editing::CEditingContext> m_editing;
  std::unique_ptr<CRegistry> m_registry;
  std::unique_ptr<CRecentFileList> m_recent;
  std::unique_ptr<CInstanceGuard> m_guard;
  std::unique_ptr<CDocTemplate> m_template;
  QPointer<CMainFrame> m_mainFrame;
  std::string m_strCommandLineFile;
  std::string m_strApplicationPath;
  std::filesystem::path m_appPathOverride;
  bool m_bSecond = false;
  bool m_bHooksInstalled = false;
  SaveNameHook m_saveHook;
  OpenNameHook m_openHook;
};
