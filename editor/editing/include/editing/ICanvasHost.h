// What a page canvas's logic needs of the widget that shows it (the shell implements it; tests
// use a fake).
#pragma once

#include "editing/Rect.h"

class CView;

namespace tw4800::editing {

class ICanvasHost {
 public:
  virtual ~ICanvasHost() = default;
  // The current scroll position (canvas point at the client origin).
  virtual CPoint ScrollPosition() const = 0;
  // The total scrollable size: the width always equals the client width.
  virtual void SetScrollSize(int width, int height) = 0;
  // Repaint a client rectangle (with erasing), or everything.
  virtual void InvalidateClient(const Rect& clientRect) = 0;
  virtual void InvalidateAll() = 0;
  // The view this canvas is (the sender of its own update hints); may be null.
  virtual CView* AsView() = 0;
  // A button press on the canvas: the document's configuration tree drops its selection.
  virtual void ClearTreeSelection() {}
  // Runs a drag of ours with copy and move effects, modally, until the mouse is released or
  // the drag cancelled. The drag-over and drop events go to the canvases' DragOver, Drop and
  // DragLeave. The default starts no drag (a release before the drag began).
  virtual void ExecDrag() {}
};

}  // namespace tw4800::editing
