/*
 * Keeps documents and views linked in both directions: the document lists its views, each view
 * points back, and whichever is destroyed first clears the other's side. Title changes and updates
 * travel through that list.
 */
#include "model/Document.h"

#include <algorithm>

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

CDocument::CDocument() = default;

CDocument::~CDocument() {
  for (CView* v : m_views) v->m_pDocument = nullptr;
  m_views.clear();
}

void CDocument::SetTitle(const std::string& title) {
  m_strTitle = title;
  // Several views can share a frame; this list makes sure a frame is told once.
  std::vector<CFrame*> told;
  for (CView* v : m_views) {
    CFrame* f = v->GetParentFrame();
    if (f && std::find(told.begin(), told.end(), f) == told.end()) {
      told.push_back(f);
      f->OnTitleChanged(m_strTitle);
    }
  }
}

void CDocument::AddView(CView* view) {
  if (!view || view->m_pDocument == this) return;
  // A view belongs to one document at a time, so the old one lets go first.
  if (view->m_pDocument) view->m_pDocument->RemoveView(view);
  m_views.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it == m_views.end()) return;
  m_views.erase(it);
  view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, long hint, void* hintObject) {
  // A copy: a view may close others while it updates.
  const std::vector<CView*> views = m_views;
  // The live list is checked again for each view, because an earlier OnUpdate may have removed it.
  for (CView* v : views)
    if (v != sender && std::find(m_views.begin(), m_views.end(), v) != m_views.end())
      v->OnUpdate(sender, hint, hintObject);
}

bool CDocument::OnNewDocument() {
  DeleteContents();
  return true;
}

bool CDocument::SaveModified() { return true; }
