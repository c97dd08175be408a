/*
 * Keeps the state of one button drag, which the canvases share through the editing context.
 * BeginDrag fills it, and pages and canvases that close take their pointers out of it.
 */
#include "editing/DragState.h"

#include "EditTrace.h"

namespace tw4800::editing {

CDragState::CDragState() { Trace("CDragState::CDragState"); }

CDragState::~CDragState() { Reset(); }

// The grab offset keeps the pointer at the same spot of the button. The result is empty without a
// button on the clipboard.
Rect CDragState::DraggedRectAt(int x, int y) const {
  if (clipboard.GetClipboardType() != kClipButton) return {};
  const Rect size = clipboard.GetWidgetRect();
  return size.Offset(x + grabOffsetX, y + grabOffsetY);
}

// The clipboard keeps its content here.
void CDragState::Reset() {
  draggedRect = {};
  imageCanvas = nullptr;
  targetPage = nullptr;
  sourcePage = nullptr;
  sourceCanvas = nullptr;
  grabOffsetX = grabOffsetY = 0;
  copy = dropped = dragOver = active = false;
}

void CDragState::ForgetPage(const CViewPage* page) {
  if (!page) return;
  if (targetPage == page) targetPage = nullptr;
  if (sourcePage == page) sourcePage = nullptr;
}

void CDragState::ForgetCanvas(const CPageCanvas* canvas) {
  if (!canvas) return;
  if (imageCanvas == canvas) {
    imageCanvas = nullptr;
    draggedRect = {};
  }
  // The source page is a view on the source canvas, so both pointers go together.
  if (sourceCanvas == canvas) {
    sourceCanvas = nullptr;
    sourcePage = nullptr;
  }
}

}  // namespace tw4800::editing
