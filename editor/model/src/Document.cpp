#include "model/docview.h"

#include <algorithm>
#include <atomic>

#include "tw4800/paths.h"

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
  for (CView* v : views)
    if (v != sender && std::find(m_views.begin(), m_views.end(), v) != m_views.end())
      v->OnUpdate(sender, hint, hintObject);
}

bool CDocument::OnNewDocument() {
  DeleteContents();
  return true;
}

bool CDocument::SaveModified() { return true; }

std::filesystem::path CDocHost::GetApplicationPath() const { return tw4800::paths::executableDir(); }

namespace tw4800::editor {
namespace {
std::atomic<CDocHost*> g_host{nullptr};
}
CDocHost& DocHost() {
  CDocHost* h = g_host.load(std::memory_order_acquire);
  if (h) return *h;
  static CDocHost fallback;
  return fallback;
}
void SetDocHost(CDocHost* host) { g_host.store(host, std::memory_order_release); }
}  // namespace tw4800::editor
