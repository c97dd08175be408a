// The gallery's category tree: renames a category in place (letters, digits and spaces of the
// new text), deletes it with the Delete key, and takes dropped bitmaps. The " All" item (text
// with a leading space) is neither renamed, deleted nor a drop target.
#pragma once

#include <QTreeWidget>

#include "gallery/OleTreeCtrlDropTarget.h"

class CPropPgeGalBitmap;

class CTreeCtrlCategories : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CTreeCtrlCategories(QWidget* parent = nullptr);

  void SetParentView(CPropPgeGalBitmap* page) { m_pParentView = page; }
  CPropPgeGalBitmap* GetParentView() const { return m_pParentView; }
  // Takes drops from now on.
  void Initialize();
  QRect GetDragSourceRect() const;
  COleTreeCtrlDropTarget& DropTarget() { return m_DropTarget; }

  // Inserts a root item in the sorted place (names ignoring case); `data` the category id.
  QTreeWidgetItem* InsertSorted(const QString& text, long data, bool withData = true);
  static long ItemData(const QTreeWidgetItem* item);
  static bool IsAllItem(const QTreeWidgetItem* item);

  // Delete key; in-place rename (the end of an edit with the text typed).
  void DeleteSelected();
  void EndLabelEdit(QTreeWidgetItem* item, const QString& text);

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void keyPressEvent(QKeyEvent* event) override;

 public:
  // The drag events (public, so that a drop can be tested without a running drag).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:

  CPropPgeGalBitmap* m_pParentView = nullptr;
  COleTreeCtrlDropTarget m_DropTarget{this};
  QTreeWidgetItem* m_pEditing = nullptr;
};
