// The multi-document template: resource id (menu, shortcuts, toolbar, icon), document name,
// and the factories of the document and its frame. Opening makes the document, then its frame
// with both views, then runs the document's new-document step (the views exist by then), then
// the views' initial update (hint 0), then shows the frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocBase;
class CFrameBase;
class QMdiArea;

class CDocTemplate {
 public:
  struct Spec {
    int resourceId = 0;
    std::string docName;  // the document string's document-name field ("TW4800")
    std::function<std::unique_ptr<CDocBase>()> makeDocument;
    // Builds the frame with its views for the document (null on failure).
    std::function<CFrameBase*(CDocBase*)> makeFrame;
  };

  explicit CDocTemplate(Spec spec);
  ~CDocTemplate();
  CDocTemplate(const CDocTemplate&) = delete;
  CDocTemplate& operator=(const CDocTemplate&) = delete;

  int GetResourceId() const { return m_spec.resourceId; }
  const std::string& GetDocName() const { return m_spec.docName; }

  // The MDI area that takes the frames.
  void SetMdiArea(QMdiArea* area) { m_pArea = area; }

  // A new, untitled document with its frame; null on failure (nothing is left behind).
  CDocBase* OpenDocumentFile(bool makeVisible = true);
  // Closes a document's frames without asking (the document goes with its last frame).
  void CloseDocument(CDocBase* document);
  // The open documents, in opening order.
  std::vector<CDocBase*> GetDocuments() const;
  CFrameBase* GetFrame(CDocBase* document) const;
  // Called whenever a document was added or removed.
  void SetChangedHandler(std::function<void()> handler) { m_onChanged = std::move(handler); }
  // Called just before a document is destroyed (its frame and views have gone).
  void SetClosingHandler(std::function<void(CDocBase*)> handler) { m_onClosing = std::move(handler); }

 private:
  void OnFrameDestroyed(CFrameBase* frame);

  struct Entry {
    std::unique_ptr<CDocBase> document;
    CFrameBase* frame = nullptr;
  };
  Spec m_spec;
  QMdiArea* m_pArea = nullptr;
  std::vector<Entry> m_entries;
  std::function<void()> m_onChanged;
  std::function<void(CDocBase*)> m_onClosing;
};
