/*
 * Adapts a combo box to the list interface of the cascade, keeping items sorted by name and each
 * row's id in its item data.
 */
#include "dbui/ComboSelectionList.h"

#include <QSignalBlocker>

void CComboSelectionList::ResetContent() {
  const QSignalBlocker block(m_pCombo);
  m_pCombo->clear();
}

int CComboSelectionList::AddString(const QString& text) {
  const QSignalBlocker block(m_pCombo);
  const int pos = tw4800::db::SortedInsertPosition(text, m_pCombo->count(),
                                                   [&](int i) { return m_pCombo->itemText(i); });
  m_pCombo->insertItem(pos, text);
  return pos;
}

void CComboSelectionList::SetItemData(int index, long data) {
  m_pCombo->setItemData(index, qlonglong(data));
}

// Without a choice, index -1 yields an empty QVariant that reads as 0, so callers must check the
// index to tell it from a real id 0.
long CComboSelectionList::GetItemData(int index) const {
  return static_cast<long>(m_pCombo->itemData(index).toLongLong());
}

void CComboSelectionList::SetCurSel(int index) {
  const QSignalBlocker block(m_pCombo);
  m_pCombo->setCurrentIndex(index < m_pCombo->count() ? index : -1);
}
