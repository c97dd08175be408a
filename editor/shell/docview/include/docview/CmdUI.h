// The state of one command as its update handler sets it (enabled, checked, visible).
#pragma once

class CCmdUI {
 public:
  explicit CCmdUI(unsigned id) : m_nID(id) {}
  unsigned GetID() const { return m_nID; }
  void Enable(bool on = true) { m_bEnabled = on; m_bEnableSet = true; }
  void SetCheck(bool on = true) { m_bChecked = on; m_bCheckSet = true; }
  // The item is not shown (an update handler that removes its menu item).
  void Remove() { m_bVisible = false; }

  bool IsEnabled() const { return m_bEnabled; }
  bool IsEnableSet() const { return m_bEnableSet; }
  bool IsChecked() const { return m_bChecked; }
  bool IsCheckSet() const { return m_bCheckSet; }
  bool IsVisible() const { return m_bVisible; }

 private:
  unsigned m_nID;
  bool m_bEnabled = false;
  bool m_bEnableSet = false;
  bool m_bChecked = false;
  bool m_bCheckSet = false;
  bool m_bVisible = true;
};
