/*
 * Gives a QListWidget index-based list box calls, with entries sorted by text, and blocks its
 * signals while code fills it or moves the selection.
 */
#include "dbui/ListSelectionList.h"

#include <QSignalBlocker>

void CListSelectionList::ResetContent() {
  const QSignalBlocker block(m_pList);
  m_pList->clear();
}

// A later insert can shift this position, so pass the returned index to SetItemData before adding
// more.
int CListSelectionList::AddString(const QString& text) {
  const QSignalBlocker block(m_pList);
  const int pos = tw4800::db::SortedInsertPosition(text, m_pList->count(),
                                                   [&](int i) { return m_pList->item(i)->text(); });
  m_pList->insertItem(pos, text);
  return pos;
}

void CListSelectionList::SetItemData(int index, long data) {
  if (QListWidgetItem* item = m_pList->item(index)) item->setData(Qt::UserRole, qlonglong(data));
}

long CListSelectionList::GetItemData(int index) const {
  const QListWidgetItem* item = m_pList->item(index);
  // 0 can mean a missing row, a row without data or a stored 0.
  return item ? static_cast<long>(item->data(Qt::UserRole).toLongLong()) : 0;
}

void CListSelectionList::SetCurSel(int index) {
  const QSignalBlocker block(m_pList);
  if (index >= 0 && index < m_pList->count()) {
    m_pList->setCurrentRow(index);
    m_pList->scrollToItem(m_pList->item(index));
  } else {
    m_pList->setCurrentRow(-1);
  }
}
