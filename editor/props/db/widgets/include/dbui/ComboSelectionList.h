// A combo box as a sorted selection list of the IR-code cascade. Filling it sends no
// selection-change signal (the user's choices arrive through QComboBox::activated).
#pragma once

#include <QComboBox>

#include "db/IrCodeCascade.h"

class CComboSelectionList : public tw4800::db::ISelectionList {
 public:
  explicit CComboSelectionList(QComboBox* combo) : m_pCombo(combo) {}

  void ResetContent() override;
  int AddString(const QString& text) override;
  void SetItemData(int index, long data) override;
  long GetItemData(int index) const override;
  int GetCount() const override { return m_pCombo->count(); }
  int GetCurSel() const override { return m_pCombo->currentIndex(); }
  void SetCurSel(int index) override;

  QComboBox* Combo() const { return m_pCombo; }

 private:
  QComboBox* m_pCombo;
};
