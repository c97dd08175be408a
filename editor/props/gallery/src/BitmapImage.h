// Gallery pictures as Qt images, read by the model's own BMP reader.
#pragma once

#include <QImage>
#include <QString>

class CCeBitmap;

namespace tw4800::gallery {
// The picture of a bitmap file; a null image when it does not load.
QImage LoadBitmapImage(const QString& path);
// The display copy of a pooled bitmap; a null image without one.
QImage ImageOf(const CCeBitmap* bitmap);
}  // namespace tw4800::gallery
