#include "editing/Rect.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

#include "QtColor.h"

namespace tw4800::editing {

void SetDefaultPaintTools(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(Qt::black);
  pen.setWidth(0);  // cosmetic: one pixel
  painter.setPen(pen);
  painter.setBrush(QBrush(Qt::white));
}

void DrawGdiRectangle(QPainter& painter, const Rect& r) {
  if (r.IsEmpty()) return;
  if (painter.pen().style() == Qt::NoPen) {
    painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), painter.brush());
    return;
  }
  // A one-pixel pen outlines QRect(x, y, w, h) over w + 1 by h + 1 pixels.
  painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void FillGdiRect(QPainter& painter, const Rect& r, Colorref color) {
  if (r.IsEmpty()) return;
  painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(color));
}

}  // namespace tw4800::editing
