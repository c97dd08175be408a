// The state of a button drag on the page canvases, held by the application for the run.
#pragma once

#include "editing/Clipboard.h"
#include "editing/Rect.h"

namespace tw4800::editing {

class CPageCanvas;
class CViewPage;

class CDragState {
 public:
  CDragState();
  virtual ~CDragState();
  CDragState(const CDragState&) = delete;
  CDragState& operator=(const CDragState&) = delete;

  // Where the drag image was last drawn (client coordinates of the canvas under the mouse).
  Rect draggedRect;
  // The canvas that last drew the image (its image must vanish when the mouse moves on).
  CPageCanvas* imageCanvas = nullptr;
  // The open page that wholly held the dragged rectangle at the last drop test.
  CViewPage* targetPage = nullptr;
  // The page and canvas the drag started from.
  CViewPage* sourcePage = nullptr;
  CPageCanvas* sourceCanvas = nullptr;
  // From the mouse point to the dragged rectangle's top-left corner.
  int grabOffsetX = 0;
  int grabOffsetY = 0;
  // Type 2 with a deep copy of the dragged button; the gallery's drags use type 4.
  CClipboard clipboard;
  bool copy = false;      // the drop adds a copy instead of moving
  bool dropped = false;   // a drop on a canvas has completed
  bool dragOver = false;  // a drag-over reached a canvas (the source may be hidden)
  bool active = false;    // a button drag of ours is running

  // The dragged rectangle at client point (x, y): the stored button's size at the point plus
  // the grab offset; empty when the clipboard holds no button.
  Rect DraggedRectAt(int x, int y) const;
  // Resets the per-drag values (offsets, pages, flags); the clipboard keeps its content.
  void Reset();
  // A page view or canvas goes away: every pointer to it is cleared (a running drag whose
  // source went away drops nothing).
  void ForgetPage(const CViewPage* page);
  void ForgetCanvas(const CPageCanvas* canvas);
};

}  // namespace tw4800::editing
