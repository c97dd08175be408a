/*
 * Loads the editor's pictures from the PNG files compiled into the program, forming each path from
 * the picture's number. Every public method registers the resource data first, directly or through
 * Bitmap or IconImage, so callers need no set-up call.
 */
#include "res/Resources.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>

// A static library's resources register only when asked to.
static int registerImages() {
  // Q_INIT_RESOURCE does not work inside a namespace, so registerImages stays outside the unnamed
  // one.
  Q_INIT_RESOURCE(editor_images);
  return 1;
}

namespace {
void ensureLoaded() {
  static const int done = registerImages();
  (void)done;
}
}  // namespace

QImage CResources::Bitmap(int id) {
  ensureLoaded();
  return QImage(QStringLiteral(":/res/bitmap%1.png").arg(id));
}

QImage CResources::IconImage(int id) {
  ensureLoaded();
  return QImage(QStringLiteral(":/res/icon%1.png").arg(id));
}

QIcon CResources::Icon(int id) {
  const QImage img = IconImage(id);
  return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
}

std::vector<QPixmap> CResources::ToolbarImages(int id) {
  ensureLoaded();
  std::vector<QPixmap> out;
  const QImage strip(QStringLiteral(":/res/toolbar%1.png").arg(id));
  // Takes whole buttons only: 40 pixels give two images, at 0 and 16, and a missing strip gives
  // none.
  for (int x = 0; x + kButtonWidth <= strip.width(); x += kButtonWidth)
    out.push_back(QPixmap::fromImage(strip.copy(x, 0, kButtonWidth, kButtonHeight)));
  return out;
}

std::optional<std::string> CResources::BitmapFile(int id) {
  const QImage img = Bitmap(id);
  if (img.isNull()) return std::nullopt;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!img.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP")) return std::nullopt;
  return std::string(bytes.constData(), size_t(bytes.size()));
}
