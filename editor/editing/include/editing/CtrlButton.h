// Selection slot: a model button and the view that draws it (both borrowed).
#pragma once

class CWidgetButton;

namespace tw4800::editing {

class CViewButton;

class CCtrlButton {
 public:
  virtual ~CCtrlButton() = default;
  void SetWidgetButton(CWidgetButton* button) { m_pButton = button; }
  CWidgetButton* GetWidgetButton() const { return m_pButton; }
  void SetViewButton(CViewButton* view) { m_pView = view; }
  CViewButton* GetViewButton() const { return m_pView; }
  void Clear() { m_pButton = nullptr, m_pView = nullptr; }

 private:
  CWidgetButton* m_pButton = nullptr;
  CViewButton* m_pView = nullptr;
};

}  // namespace tw4800::editing
