/*
 * Turns the model's bitmaps into QImages, read from a file path or taken from a bitmap already
 * loaded.
 */
#include "BitmapImage.h"

#include "model/Bitmap.h"

namespace tw4800::gallery {

QImage ImageOf(const CCeBitmap* bitmap) {
  const CBitmap* b = bitmap ? bitmap->GetBitmap() : nullptr;
  if (!b || b->GetWidth() <= 0 || b->GetHeight() <= 0) return {};
  QImage image(reinterpret_cast<const uchar*>(b->GetBits()), b->GetWidth(), b->GetHeight(),
               b->GetWidth() * 4, QImage::Format_RGB32);
  // The image above merely wraps the bitmap's own pixels; the deep copy lets the result outlive
  // it, as LoadBitmapImage needs for its local bitmap.
  return image.copy();
}

QImage LoadBitmapImage(const QString& path) {
  CCeBitmap bitmap;
  if (!bitmap.SetBitmap(path.toStdString())) return {};
  return ImageOf(&bitmap);
}

}  // namespace tw4800::gallery
