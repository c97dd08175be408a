// A list box as a sorted selection list of the IR-code cascade. Filling it sends no
// selection-change signal.
#pragma once

#include <QListWidget>

#include "db/IrCodeCascade.h"

class CListSelectionList : public tw4800::db::ISelectionList {
 public:
  explicit CListSelectionList(QListWidget* list) : m_pList(list) {}

  void ResetContent() override;
  int AddString(const QString& text) override;
  void SetItemData(int index, long data) override;
  long GetItemData(int index) const override;
  int GetCount() const override { return m_pList->count(); }
  int GetCurSel() const override { return m_pList->currentRow(); }
  void SetCurSel(int index) override;

 private:
  QListWidget* m_pList;
};
