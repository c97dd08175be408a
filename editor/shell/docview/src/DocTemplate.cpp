/*
 * Opens and closes documents together with their frames, keeping one entry for each pair. The
 * entry owns the document, while the frame is a plain pointer that reports its own end through the
 * destroyed handler. Outside the template's destructor, OnFrameDestroyed then removes the entry,
 * tells the closing handler and destroys the document, in that order.
 */
#include "docview/DocTemplate.h"

#include <QtWidgets/QMdiArea>

#include <algorithm>

#include "docview/FrameBase.h"
#include "docview/QtView.h"
#include "model/DocBase.h"

CDocTemplate::CDocTemplate(Spec spec) : m_spec(std::move(spec)) {}

CDocTemplate::~CDocTemplate() {
  // Frames first (their views detach from the documents), then the documents.
  std::vector<CFrameBase*> frames;
  for (auto& e : m_entries)
    if (e.frame) frames.push_back(e.frame);
  for (CFrameBase* f : frames) {
    // Without its handler a deleted frame does not reach back into m_entries; the loop below
    // empties the list itself, newest document first.
    f->SetDestroyedHandler(nullptr);
    delete f;
  }
  while (!m_entries.empty()) {
    std::unique_ptr<CDocBase> gone = std::move(m_entries.back().document);
    m_entries.pop_back();
    if (m_onClosing) m_onClosing(gone.get());
  }
}

CDocBase* CDocTemplate::OpenDocumentFile(bool makeVisible) {
  if (!m_spec.makeDocument || !m_spec.makeFrame) return nullptr;
  std::unique_ptr<CDocBase> document = m_spec.makeDocument();
  if (!document) return nullptr;
  document->SetDocTemplateName(m_spec.docName);
  CFrameBase* frame = m_spec.makeFrame(document.get());
  if (!frame) return nullptr;
  // The frame has no entry and no handler yet, so it is deleted by hand, ahead of the document,
  // which goes when this function returns.
  if (!frame->OnCreateClient()) {
    delete frame;
    return nullptr;
  }
  CDocBase* doc = document.get();
  // The entry must exist before OnNewDocument runs, because CloseDocument finds the document
  // through it on failure. The raw pointer is taken first, since the move empties the local one.
  m_entries.push_back({std::move(document), frame});
  frame->SetDestroyedHandler([this](CFrameBase* f) { OnFrameDestroyed(f); });
  if (!doc->OnNewDocument()) {
    CloseDocument(doc);
    return nullptr;
  }
  // GetPane returns null past the last pane, which ends the loop.
  for (int column = 0; QWidget* pane = frame->GetPane(column); ++column)
    if (auto* view = dynamic_cast<CQtView*>(pane)) view->OnInitialUpdate();
  if (m_pArea) m_pArea->addSubWindow(frame);
  if (makeVisible) {
    frame->show();
    frame->setFocus();
  }
  if (m_onChanged) m_onChanged();
  return doc;
}

void CDocTemplate::CloseDocument(CDocBase* document) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.document.get() == document; });
  if (it == m_entries.end()) return;
  if (it->frame) {
    CFrameBase* f = it->frame;
    delete f;  // OnFrameDestroyed removes the entry
  } else {
    std::unique_ptr<CDocBase> gone = std::move(it->document);
    m_entries.erase(it);
    if (m_onClosing) m_onClosing(gone.get());
    gone.reset();
    if (m_onChanged) m_onChanged();
  }
}

void CDocTemplate::OnFrameDestroyed(CFrameBase* frame) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.frame == frame; });
  if (it == m_entries.end()) return;
  // Moved out before the erase, so the closing handler still gets a live document although
  // GetDocuments no longer lists it.
  std::unique_ptr<CDocBase> gone = std::move(it->document);
  m_entries.erase(it);
  if (m_onClosing) m_onClosing(gone.get());
  gone.reset();
  if (m_onChanged) m_onChanged();
}

std::vector<CDocBase*> CDocTemplate::GetDocuments() const {
  std::vector<CDocBase*> out;
  for (const auto& e : m_entries) out.push_back(e.document.get());
  return out;
}

CFrameBase* CDocTemplate::GetFrame(CDocBase* document) const {
  for (const auto& e : m_entries)
    if (e.document.get() == document) return e.frame;
  return nullptr;
}
