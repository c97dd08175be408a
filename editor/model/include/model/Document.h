// A small document/view layer without a GUI toolkit.
//
// A CDocument keeps its title and its views; the editor shell's views and frames derive from
// CView and CFrame (a Qt widget implements them), tests use fakes. What the model needs of the
// shell beyond its views comes through CDocHost (model/DocHost.h).
#pragma once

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
