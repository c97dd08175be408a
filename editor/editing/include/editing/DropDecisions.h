// The decisions of a button drag as plain functions of the open pages and the drag state.
#pragma once

#include "editing/Rect.h"

namespace tw4800::editing {

class CDragState;
class CViewFolderSet;
class CViewPage;

// The first open page whose canvas rectangle wholly holds `dragged` (canvas coordinates,
// edges included), null when none.
CViewPage* FindDropPage(const CViewFolderSet& pages, const Rect& dragged);

struct DropTest {
  bool allowed = false;
  CViewPage* target = nullptr;  // the page that holds the rectangle, null when none
};
// A drop of `dragged` (canvas coordinates): a page must hold it wholly; a copy or a move to
// another page needs room on that page; no visible widget of it may overlap the rectangle
// (hidden ones, such as a moved source, do not count).
DropTest TestDrop(const CViewFolderSet& pages, const Rect& dragged, const CViewPage* source,
                  bool copy);

enum class DropAction {
  Refuse,           // not our button drag, no target, or nothing to drop
  MoveWithinPage,   // the source button takes the new position
  MoveToOtherPage,  // the source button is deleted (after the link question), a copy added
  AddCopy,          // a copy is added to the target
};
// What a drop onto `target` does. `ours`: the drag carries our private format.
DropAction DecideDrop(const CDragState& drag, bool ours, const CViewPage* target);

}  // namespace tw4800::editing
