// The drop target of the category tree: takes the gallery's bitmap drags (drag-state clipboard
// type 4), never over the drag's source list or the " All" item; Ctrl copies, else it moves.
#pragma once

#include <QPoint>

class CTreeCtrlCategories;

class COleTreeCtrlDropTarget {
 public:
  enum class Effect { None, Copy, Move };

  explicit COleTreeCtrlDropTarget(CTreeCtrlCategories* tree) : m_pTree(tree) {}

  // `global` in screen coordinates, `local` in the tree's viewport.
  Effect OnDragEnter(QPoint global, bool ctrl);
  Effect OnDragOver(QPoint local, QPoint global, bool ctrl);
  // True when the drop moved the bitmap out of the category the list shows (the list then
  // removes its entry); `succeeded` tells whether the move or copy was done at all. Resets the
  // drag-state clipboard.
  bool OnDrop(QPoint local, Effect effect, bool* succeeded = nullptr);
  void OnDragLeave() {}

 private:
  CTreeCtrlCategories* m_pTree;
};
