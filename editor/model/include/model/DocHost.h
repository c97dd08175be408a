// The shell's services to the model: the one way from a document to what lies outside its
// views (main frame, status bar, file dialog, recent-file list, selection, properties sheet,
// application folder). The application object installs its host with SetDocHost.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

class CDocBase;

// What a save dialog asks.
struct SaveFileDialogSpec {
  std::string defaultExtension;  // "ZCF"
  std::string initialName;       // "Unnamed" for an untitled document
  std::string filter;            // "TW4800 Configuration Files (*.zcf)|*.zcf|All Files (*.*)|*.*||"
  bool overwritePrompt = true;
};

// The shell's services to the model. Every operation has a harmless default, so that tests
// and tools run without a shell.
class CDocHost {
 public:
  virtual ~CDocHost() = default;
  // True when the main window exists.
  virtual bool HasMainFrame() const { return false; }
  // Forwards a recent-file command (57616 to 57631) to the main frame.
  virtual void OnRecentFileSelect(unsigned commandId) { (void)commandId; }
  virtual void AddToRecentFileList(const std::string& path) { (void)path; }
  virtual void SetStatusText(int pane, const std::string& text) { (void)pane, (void)text; }
  // Shows a save dialog; the chosen path, nullopt when cancelled.
  virtual std::optional<std::string> PromptSaveFileName(const SaveFileDialogSpec& spec) {
    (void)spec;
    return std::nullopt;
  }
  // Opens the properties sheet when it is closed and shows the given tab.
  virtual void ShowPropertiesTab(int tab) { (void)tab; }
  // The model changed under the properties sheet: refresh its active page (nothing when the
  // sheet is closed).
  virtual void RefreshProperties() {}
  // A document is being destroyed: clear the selection when it belongs to it. Called from the
  // document base's destructor, so only compare the pointer; call nothing on it.
  virtual void OnDocumentDestroyed(CDocBase* document) { (void)document; }
  // The application folder (DATA, DATA_UPLOAD, TW4800 and Gallery live below it).
  virtual std::filesystem::path GetApplicationPath() const;
};

namespace tw4800::editor {
// The shell's services; a default host (all defaults above) until SetDocHost installs one.
CDocHost& DocHost();
void SetDocHost(CDocHost* host);
}  // namespace tw4800::editor
