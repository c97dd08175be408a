// Selection slot: a model page and its open view (both borrowed; the view may be null).
#pragma once

class CFolderPage;

namespace tw4800::editing {

class CViewPage;

class CCtrlPage {
 public:
  virtual ~CCtrlPage() = default;
  void SetFolderPage(CFolderPage* page) { m_pPage = page; }
  CFolderPage* GetFolderPage() const { return m_pPage; }
  void SetViewPage(CViewPage* view) { m_pView = view; }
  CViewPage* GetViewPage() const { return m_pView; }
  void Clear() { m_pPage = nullptr, m_pView = nullptr; }

 private:
  CFolderPage* m_pPage = nullptr;
  CViewPage* m_pView = nullptr;
};

}  // namespace tw4800::editing
