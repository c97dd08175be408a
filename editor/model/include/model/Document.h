// A small document/view layer without a GUI toolkit.
//
// A CDocument keeps its title and its views; the editor shell's views and frames derive from
// CView and CFrame (a Qt widget implements them), tests use fakes. What the model needs of the
// shell beyond its views (main frame, status bar, file dialog, recent-file list, selection,
// application folder) comes through CDocHost, which the application object installs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class CDocument;
class CDocBase;

// The frame that holds a document's views.
class CFrame {
 public:
  virtual ~CFrame() = default;
  // Closes the frame later, from the event loop (the close runs the frame's close handler,
  // which asks the document through CDocBase::OnFileCloseFromFrame).
  virtual void PostClose() = 0;
  // The document's title changed.
  virtual void OnTitleChanged(const std::string& title) { (void)title; }
};

class CView {
 public:
  virtual ~CView();
  CDocument* GetDocument() const { return m_pDocument; }
  // The frame that holds the view (null when none).
  virtual CFrame* GetParentFrame() const { return nullptr; }
  // The run-time class name of the view ("CTreeViewTW4800", "CScrollViewTW4800", ...).
  virtual const char* GetRuntimeClassName() const { return "CView"; }
  // UpdateAllViews: `hint` and `hintObject` as the sender gives them.
  virtual void OnUpdate(CView* sender, long hint, void* hintObject) {
    (void)sender, (void)hint, (void)hintObject;
  }

 private:
  friend class CDocument;
  CDocument* m_pDocument = nullptr;
};

class CDocument {
 public:
  CDocument();
  virtual ~CDocument();
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  const std::string& GetTitle() const { return m_strTitle; }
  // Sets the title and tells the frames of the views.
  virtual void SetTitle(const std::string& title);

  // Views: AddView attaches (a view belongs to one document), RemoveView detaches.
  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& GetViews() const { return m_views; }
  // The first view, null when none.
  CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
  // Calls OnUpdate of every view except the sender.
  void UpdateAllViews(CView* sender, long hint = 0, void* hintObject = nullptr);

  // The document-name field of the document template's string ("TW4800").
  const std::string& GetDocTemplateName() const { return m_strDocName; }
  void SetDocTemplateName(std::string name) { m_strDocName = std::move(name); }

  // The library's new-document step: empties the contents; true.
  virtual bool OnNewDocument();
  // Asked before the document closes; true lets it close.
  virtual bool SaveModified();
  virtual void DeleteContents() {}

 private:
  std::string m_strTitle;
  std::string m_strDocName;
  std::vector<CView*> m_views;
};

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
