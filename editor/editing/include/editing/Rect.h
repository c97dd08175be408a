// A rectangle in pixels with exclusive right and bottom edges, and the paint defaults of the
// canvas (white brush, one-pixel black pen).
#pragma once

#include <algorithm>

#include "model/ValueTypes.h"

class QPainter;

namespace tw4800::editing {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr Rect() = default;
  constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  // No area: right <= left or bottom <= top.
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  // The point lies inside: left <= x < right and top <= y < bottom.
  constexpr bool Contains(int x, int y) const {
    return left <= x && x < right && top <= y && y < bottom;
  }
  // `inner` lies wholly inside, edges included (its edges may lie on this one's edges).
  constexpr bool ContainsRect(const Rect& inner) const {
    return inner.left >= left && inner.right <= right && inner.top >= top &&
           inner.bottom <= bottom && inner.left <= inner.right && inner.top <= inner.bottom;
  }
  // The two share area; rectangles that only touch do not overlap.
  constexpr bool Overlaps(const Rect& other) const {
    return other.left < right && left < other.right && other.top < bottom && top < other.bottom;
  }
  constexpr Rect Offset(int dx, int dy) const {
    return {left + dx, top + dy, right + dx, bottom + dy};
  }
  constexpr Rect Inflate(int d) const { return {left - d, top - d, right + d, bottom + d}; }
  constexpr Rect Inflate(int dx, int dy) const {
    return {left - dx, top - dy, right + dx, bottom + dy};
  }
  // The smallest rectangle holding both; an empty side is ignored.
  constexpr Rect United(const Rect& other) const {
    if (IsEmpty()) return other;
    if (other.IsEmpty()) return *this;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
  }
  constexpr CPoint TopLeft() const { return {left, top}; }
  constexpr bool operator==(const Rect&) const = default;
};

// A GDI colour 0x00BBGGRR.
using Colorref = unsigned int;

// Selects the canvas's default drawing tools into the painter: a solid one-pixel black pen and
// a solid white brush, no antialiasing.
void SetDefaultPaintTools(QPainter& painter);
// Draws `r` as a GDI Rectangle call would: the outline on the rectangle's outermost pixels
// (right and bottom exclusive) with the painter's pen, the inside with its brush.
void DrawGdiRectangle(QPainter& painter, const Rect& r);
// Fills `r` (right and bottom exclusive) with a solid colour, no outline.
void FillGdiRect(QPainter& painter, const Rect& r, Colorref color);

}  // namespace tw4800::editing
