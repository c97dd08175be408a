/*
 * Measures and draws a single line of Windows-1252 text inside a rectangle, at one of three font
 * sizes. The build picks one of two implementations: with the device font header present, glyphs
 * are copied pixel by pixel into an image, otherwise Qt draws with a system font. Both go through
 * the same size mapping, so a point size gives matching line heights in either build. Drawing
 * clips to the rectangle and restores the painter afterwards.
 */
#include "editing/DeviceFontText.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "QtColor.h"
#include "tw4800/cp1252.h"

#if __has_include("tw4800/devicefont.h")
#include "tw4800/devicefont.h"
#define TW4800_HAVE_DEVICEFONT 1
#endif

namespace tw4800::editing {

namespace {

// Sizes between the steps round up to the next one: 9 gives index 1 and so 16 pixels, while
// anything above 10 gives index 2.
int FontIndexFor(int pointSize) {
  if (pointSize <= 8) return 0;
  if (pointSize <= 10) return 1;
  return 2;
}

// Indexed by FontIndexFor, so it needs an entry for each index returned there.
constexpr int kHeights[] = {11, 16, 20};

}  // namespace

int DeviceFontPixelHeight(int pointSize) { return kHeights[FontIndexFor(pointSize)]; }

#ifdef TW4800_HAVE_DEVICEFONT

int DeviceTextWidth(const std::string& bytes, int pointSize) {
  return devicefont::stringWidth(devicefont::font(FontIndexFor(pointSize)), bytes);
}

namespace {

// The set pixels of the text in one colour on a transparent image.
QImage RenderText(const devicefont::Font& f, const std::string& bytes, QColor color) {
  const int width = devicefont::stringWidth(f, bytes);
  // A zero width would make a null image, hence the minimum of 1.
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
    // Bytes are dropped from the end until text and dots fit. If the dots alone are too wide, they
    // remain and the clip cuts them.
    const std::string dots = "...";
    while (!text.empty() && devicefont::stringWidth(f, text + dots) > r.Width()) text.pop_back();
    text += dots;
  }
  const QImage image = RenderText(f, text, ToQColor(color));
  const int width = devicefont::stringWidth(f, text);
  // Centred text wider than the rectangle starts left of it: left 10, width 50 and text 70 give x
  // = 0, and the clip trims both sides.
  const int x = align == TextAlign::Center ? r.left + (r.Width() - width) / 2 : r.left;
  const int y = r.top + (r.Height() - f.height) / 2;
  painter.save();
  painter.setClipRect(QRect(r.left, r.top, r.Width(), r.Height()), Qt::IntersectClip);
  painter.drawImage(QPoint(x, y), image);
  painter.restore();
}

#else

// Until the shared device font is linked: a system font of the same line height.
namespace {
QFont FallbackFont(int pointSize) {
  QFont font("DejaVu Sans");
  font.setPixelSize(DeviceFontPixelHeight(pointSize) - 2);
  return font;
}
}  // namespace

int DeviceTextWidth(const std::string& bytes, int pointSize) {
  return QFontMetrics(FallbackFont(pointSize))
      .horizontalAdvance(QString::fromStdString(tw4800::cp1252::toUtf8(bytes)));
}

void DrawDeviceText(QPainter& painter, const Rect& r, const std::string& bytes, int pointSize,
                    Colorref color, TextAlign align) {
  if (r.IsEmpty() || bytes.empty()) return;
  painter.save();
  const QFont font = FallbackFont(pointSize);
  painter.setFont(font);
  painter.setPen(ToQColor(color));
  const QRect qr(r.left, r.top, r.Width(), r.Height());
  // QString::fromStdString expects UTF-8, so the bytes are converted first.
  QString text = QString::fromStdString(tw4800::cp1252::toUtf8(bytes));
  painter.setClipRect(qr, Qt::IntersectClip);
  if (align == TextAlign::Center) {
    painter.drawText(qr, Qt::AlignCenter | Qt::TextSingleLine, text);
  } else {
    text = QFontMetrics(font).elidedText(text, Qt::ElideRight, qr.width());
    painter.drawText(qr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  }
  painter.restore();
}

#endif

}  // namespace tw4800::editing
