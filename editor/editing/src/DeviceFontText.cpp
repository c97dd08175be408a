/*
 * Measures and paints text with the pixel glyphs of the devicefont library. A point size is mapped
 * to one of three fonts, and measuring, painting and the face registered with Qt go through that
 * same mapping. DrawDeviceText shortens the text if asked, renders the glyphs into a transparent
 * image and paints that image clipped to its rectangle. DeviceFont serves Qt widgets instead: it
 * registers a TrueType face made from the same glyph data and returns a QFont that names it.
 */
#include "editing/DeviceFontText.h"

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include "QtColor.h"
#include "tw4800/devicefont.h"
#include "tw4800/devicefont_face.h"

namespace tw4800::editing {

namespace {

// Sizes between the steps go up to the next font: 9 gives index 1, and 11 or more gives index 2.
int FontIndexFor(int pointSize) {
  if (pointSize <= 8) return 0;
  if (pointSize <= 10) return 1;
  return 2;
}

// Indexed by FontIndexFor, so the order must match its results: size 9 gives index 1 and 16
// pixels.
constexpr int kHeights[] = {11, 16, 20};
// The point size of the fields and trees that show device text.
constexpr int kDevicePointSize = 10;

}  // namespace

int DeviceFontPixelHeight(int pointSize) { return kHeights[FontIndexFor(pointSize)]; }

// The static initialiser runs once, so later calls return the first result and a failed
// registration is not tried again.
bool RegisterDeviceFontFace() {
  static const bool registered = [] {
    const std::vector<std::uint8_t> face =
        devicefont::trueTypeFace(devicefont::font(FontIndexFor(kDevicePointSize)), kDeviceFontFace);
    const QByteArray data(reinterpret_cast<const char*>(face.data()),
                          static_cast<qsizetype>(face.size()));
    return QFontDatabase::addApplicationFontFromData(data) >= 0;
  }();
  return registered;
}

// Registration comes first because Qt can find the family name only after the face has been added.
QFont DeviceFont() {
  RegisterDeviceFontFace();
  QFont font(QString::fromLatin1(kDeviceFontFace));
  font.setPixelSize(DeviceFontPixelHeight(kDevicePointSize));
  // The outlines lie on the pixel grid at this size; hinting would only move them.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

int DeviceTextWidth(const std::string& bytes, int pointSize) {
  return devicefont::stringWidth(devicefont::font(FontIndexFor(pointSize)), bytes);
}

namespace {

// The set pixels of the text in one colour on a transparent image.
QImage RenderText(const devicefont::Font& f, const std::string& bytes, QColor color) {
  const int width = devicefont::stringWidth(f, bytes);
  // A QImage of width 0 is null and could not be filled or drawn, so text without width still gets
  // one column.
  QImage image(std::max(width, 1), f.height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const QRgb ink = color.rgba();
  int x0 = 0;
  for (unsigned char c : bytes) {
    const int cw = devicefont::charWidth(f, c);
    for (int y = 0; y < f.height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < cw; ++x)
        if (devicefont::glyphPixel(f, c, x, y)) line[x0 + x] = ink;
    }
    x0 += cw;
  }
  return image;
}

}  // namespace

void DrawDeviceText(QPainter& painter, const Rect& r, const std::string& bytes, int pointSize,
                    Colorref color, TextAlign align) {
  if (r.IsEmpty() || bytes.empty()) return;
  const devicefont::Font& f = devicefont::font(FontIndexFor(pointSize));
  std::string text = bytes;
  if (align == TextAlign::LeftVCenterEllipsis && devicefont::stringWidth(f, text) > r.Width()) {
    // Bytes are dropped from the end until the rest plus the dots fits. If the dots alone are too
    // wide, the text ends up as just the dots and the clip cuts them.
    const std::string dots = "...";
    while (!text.empty() && devicefont::stringWidth(f, text + dots) > r.Width()) text.pop_back();
    text += dots;
  }
  const QImage image = RenderText(f, text, ToQColor(color));
  const int width = devicefont::stringWidth(f, text);
  // With left 10, a width of 100 and text 40 wide, centring gives 10 + 30 = 40.
  const int x = align == TextAlign::Center ? r.left + (r.Width() - width) / 2 : r.left;
  const int y = r.top + (r.Height() - f.height) / 2;
  painter.save();
  painter.setClipRect(QRect(r.left, r.top, r.Width(), r.Height()), Qt::IntersectClip);
  painter.drawImage(QPoint(x, y), image);
  painter.restore();
}

}  // namespace tw4800::editing
