// The dotted outline around the selected button on a canvas.
#pragma once

#include "editing/Rect.h"

class QPainter;

namespace tw4800::editing {

class ICanvasHost;

class CCeRectTracker {
 public:
  CCeRectTracker();
  virtual ~CCeRectTracker();

  // The tracker's rectangle (client coordinates).
  void SetRectTracker(int left, int top, int right, int bottom);
  // The area the outline covers: the rectangle normalised and grown by one pixel on every
  // side; empty for an empty rectangle.
  Rect GetRectTracker() const;
  void SetOrinalRectTracker(int left, int top, int right, int bottom);
  Rect GetOrinalRectTracker() const { return m_rcRemembered; }
  // Moves the outline to `canvasRect` (canvas coordinates): with redraw, the old and the new
  // area are invalidated on the host. No host: nothing happens.
  void DrawRectTracker(const Rect& canvasRect, ICanvasHost* host, bool redraw);
  // Empties the rectangle.
  void InitializeRectTracker();
  // Draws the black dotted outline one pixel outside the rectangle (client coordinates);
  // nothing for an empty rectangle.
  void Draw(QPainter& painter) const;

 private:
  Rect m_rcTracker;
  Rect m_rcRemembered;
};

}  // namespace tw4800::editing
