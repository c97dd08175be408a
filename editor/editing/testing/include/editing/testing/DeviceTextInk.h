// Device text in pictures: the dark pixels of a widget's picture, and of the canvas drawing of
// the same bytes, as rows of '#' and '.' cut to their ink, so that a test can compare a text
// field or tree with the canvas and a failure shows both drawings.
#pragma once

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <string>

#include "editing/DeviceFontText.h"

namespace tw4800::editing::test {

// The dark pixels (grey below 128) inside `area` (logical pixels) of `image`, cut to their
// bounding box; empty when there are none. A picture of a scaled screen is taken back to logical
// pixels first.
inline std::string InkOf(const QImage& image, QRect area = {}) {
  QImage grey = image.convertToFormat(QImage::Format_RGB32);
  if (grey.devicePixelRatio() != 1.0)
    grey = grey.scaled((QSizeF(grey.size()) / grey.devicePixelRatio()).toSize(),
                       Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (area.isNull()) area = grey.rect();
  area &= grey.rect();
  auto dark = [&](int x, int y) { return qGray(grey.pixel(x, y)) < 128; };
  int left = area.right() + 1, right = area.left() - 1, top = area.bottom() + 1,
      bottom = area.top() - 1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (dark(x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  std::string rows;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) rows += dark(x, y) ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

// The canvas drawing of `bytes` in black on white at `pointSize`, as InkOf gives it.
inline std::string CanvasInkOf(const std::string& bytes, int pointSize = 10) {
  const int width = DeviceTextWidth(bytes, pointSize) + 8,
            height = DeviceFontPixelHeight(pointSize) + 8;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  DrawDeviceText(painter, Rect(0, 0, width, height), bytes, pointSize, 0x000000u,
                 TextAlign::Center);
  painter.end();
  return InkOf(image);
}

}  // namespace tw4800::editing::test
