// Draws the pictures of the simulated remote: the device skin, the pressed-keys picture and the
// program's icon. Run once by hand; the results are committed under res/.
//   tw4800_skingen <folder>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>

#include "key_shapes.h"

namespace {

// Shared by the mask, key pictures and skin, so a key covers the same pixels in each of them.
constexpr int kWidth = 185, kHeight = 443;
// Stands for "nothing here". A drawn pixel that happens to have exactly this colour is changed to
// (254, 0, 0), so comparing with kBackground tells drawn from empty.
const QColor kBackground(255, 0, 0);
// Sits inside the bezel that drawSkin paints from x 35 to 153 and y 50 to 230, which leaves 9
// pixels left, right and below and 11 above.
const QRect kLcd(44, 61, 100, 160);

// One picture of the keys' pixels: true where a key is.
QImage keyMask() {
  QImage m(kWidth, kHeight, QImage::Format_Grayscale8);
  m.fill(0);
  // Runs are half-open: start 10 and end 13 set x 10, 11 and 12.
  for (const auto& key : skingen::keys())
    for (const auto& r : key.runs)
      for (int x = r.start; x < r.end; ++x) m.setPixel(x, r.y, 0xFFFFFFFF);
  return m;
}

// The smallest rectangle around the key's runs. A key without runs keeps the starting values and
// gives an invalid rectangle, with its right edge left of its left edge.
QRect boundsOf(const skingen::Key& key) {
  int l = 1 << 20, t = 1 << 20, r = -1, b = -1;
  for (const auto& run : key.runs) {
    l = std::min(l, run.start);
    r = std::max(r, run.end);
    t = std::min(t, run.y);
    b = std::max(b, run.y);
  }
  // QRect built from two points includes both corners, while run.end is one past the run, hence r
  // - 1.
  return QRect(QPoint(l, t), QPoint(r - 1, b));
}

// Leaves its font and pen set on the painter. The size is in pixels, so it does not depend on the
// screen's resolution.
void text(QPainter& p, const QRectF& r, const QString& s, int px, const QColor& c, bool bold = true) {
  QFont f("DejaVu Sans");
  f.setPixelSize(px);
  f.setBold(bold);
  p.setFont(f);
  p.setPen(c);
  p.drawText(r, Qt::AlignCenter, s);
}

void triangle(QPainter& p, QPointF a, QPointF b, QPointF c, const QColor& col) {
  p.setPen(Qt::NoPen);
  p.setBrush(col);
  p.drawPolygon(QPolygonF({a, b, c}));
}

// The symbol of each key, drawn into its bounds; `d` shifts it for the pressed look.
void symbols(QPainter& p, const QColor& ink, double d) {
  const auto keys = skingen::keys();
  for (const auto& key : keys) {
    // Unlike QRect, QRectF has its right and bottom edges one past the last pixel: a key over x 10
    // to 12 has right() 13.
    const QRectF b = QRectF(boundsOf(key)).translated(d, d);
    const QString name = key.name;
    const QPointF c = b.center() + QPointF(0.5, 0.5);
    if (name == "Backlight") {
      p.setPen(QPen(ink, 1.2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c, 2.5, 2.5);
      // Eight rays, 45 degrees apart, from radius 4 to 5.5. For i = 1 the ray runs from about
      // (2.8, 2.8) to (3.9, 3.9) off the centre.
      for (int i = 0; i < 8; ++i) {
        const double a = i * 3.14159265 / 4;
        p.drawLine(c + QPointF(4 * std::cos(a), 4 * std::sin(a)), c + QPointF(5.5 * std::cos(a), 5.5 * std::sin(a)));
      }
    } else if (name == "Page Up" || name == "Up") {
      // Up hangs its tip 3 pixels under the key's top edge; Page Up is smaller and placed around
      // the centre, from 3.5 above it to 0.7 below.
      const double s = name == "Up" ? 4.5 : 3.5;
      const QPointF t = name == "Up" ? QPointF(c.x(), b.top() + 3) : QPointF(c.x(), c.y() - s);
      triangle(p, t, t + QPointF(-s, s * 1.2), t + QPointF(s, s * 1.2), ink);
    } else if (name == "Page Down" || name == "Down") {
      const double s = name == "Down" ? 4.5 : 3.5;
      const QPointF t = name == "Down" ? QPointF(c.x(), b.bottom() - 2) : QPointF(c.x(), c.y() + s);
      triangle(p, t, t + QPointF(-s, -s * 1.2), t + QPointF(s, -s * 1.2), ink);
    } else if (name == "Left") {
      // 5.4 is 4.5 * 1.2, which makes this triangle the same size as the one of Up.
      const QPointF t(b.left() + 4, c.y());
      triangle(p, t, t + QPointF(5.4, -4.5), t + QPointF(5.4, 4.5), ink);
    } else if (name == "Right") {
      const QPointF t(b.right() - 3, c.y());
      triangle(p, t, t + QPointF(-5.4, -4.5), t + QPointF(-5.4, 4.5), ink);
    } else if (name == "OK") {
      text(p, b, "OK", 9, ink);
    } else if (name.endsWith("+")) {
      p.setPen(QPen(ink, 2));
      p.drawLine(c + QPointF(-4, 0), c + QPointF(4, 0));
      p.drawLine(c + QPointF(0, -4), c + QPointF(0, 4));
    } else if (name.endsWith("-")) {
      p.setPen(QPen(ink, 2));
      p.drawLine(c + QPointF(-4, 0), c + QPointF(4, 0));
    } else if (name == "Mute") {
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawPolygon(QPolygonF({c + QPointF(-6, -2), c + QPointF(-3, -2), c + QPointF(0, -5), c + QPointF(0, 5),
                               c + QPointF(-3, 2), c + QPointF(-6, 2)}));
      p.setPen(QPen(ink, 1.2));
      p.drawLine(c + QPointF(2, -3), c + QPointF(6, 3));
      p.drawLine(c + QPointF(2, 3), c + QPointF(6, -3));
    } else if (name == "Status") {
      text(p, b, "i", 11, ink);
    } else if (name == "Exit") {
      text(p, b, "EX", 7, ink);
    } else if (name == "Menu") {
      p.setPen(QPen(ink, 1.5));
      // Three bars, at 3 above the centre, on it and 3 below.
      for (int i = -1; i <= 1; ++i) p.drawLine(c + QPointF(-4, i * 3), c + QPointF(4, i * 3));
    } else if (name == "Mode button" || name.startsWith("Hard button") || name == "Device button") {
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawRoundedRect(QRectF(c.x() - 6, c.y() - 1, 12, 2), 1, 1);
    }
  }
}

// Colours of a key by name: the cursor keys darker than the number keys, OK light.
QColor keyColour(const QString& name, bool pressed) {
  // The test for "button" is case-sensitive and covers the mode, hard and device buttons that
  // symbols() marks with a bar.
  QColor c = name == "OK" ? QColor(214, 218, 224)
             : (name == "Up" || name == "Down" || name == "Left" || name == "Right") ? QColor(168, 174, 184)
             : name.contains("button") ? QColor(120, 150, 196)
                                       : QColor(196, 200, 206);
  return pressed ? c.darker(150) : c;
}

// Works in layers: flat colour, rim, symbols, then a clean-up against the mask. The clean-up has
// to come last because the symbols may paint over a key's edge.
QImage drawKeys(bool pressed) {
  QImage img(kWidth, kHeight, QImage::Format_RGB32);
  img.fill(kBackground);
  QPainter p(&img);
  for (const auto& key : skingen::keys()) {
    const QColor fill = keyColour(key.name, pressed);
    for (const auto& r : key.runs) p.fillRect(r.start, r.y, r.end - r.start, 1, fill);
  }
  // A rim: the top edge light, the bottom edge dark (swapped when pressed).
  const QImage m = keyMask();
  // Positions outside the picture count as not a key, so a key touching the border still gets its
  // rim. The mask holds all keys together, so two touching keys have no rim between them.
  auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < kWidth && y < kHeight && qGray(m.pixel(x, y)) > 0; };
  QImage out = img.copy();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (!in(x, y)) continue;
      const QColor base = img.pixelColor(x, y);
      if (!in(x, y - 1) || !in(x - 1, y)) out.setPixelColor(x, y, pressed ? base.darker(130) : base.lighter(125));
      // Written after the light rim, so a pixel on both kinds of edge, such as a top right corner,
      // takes this colour.
      if (!in(x, y + 1) || !in(x + 1, y)) out.setPixelColor(x, y, pressed ? base.lighter(115) : base.darker(150));
    }
  p.end();
  QPainter q(&out);
  q.setRenderHint(QPainter::Antialiasing);
  symbols(q, pressed ? QColor(20, 22, 26) : QColor(40, 44, 52), pressed ? 1 : 0);
  q.end();
  // Nothing but the keys' own pixels, none of them of the background colour.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Removes what a shifted or smoothed symbol left outside the keys. drawSkin relies on this,
      // as it takes each pixel that is not kBackground for a key.
      if (!in(x, y)) {
        out.setPixelColor(x, y, kBackground);
      } else if (out.pixelColor(x, y) == kBackground) {
        out.setPixelColor(x, y, QColor(254, 0, 0));
      }
    }
  return out;
}

QPainterPath bodyPath() {
  QPainterPath path;
  path.addRoundedRect(QRectF(13, 3, 170, 437), 26, 26);
  return path;
}

QImage drawSkin() {
  // Has an alpha channel so that the merge below can tell the body from the empty surroundings.
  QImage body(kWidth, kHeight, QImage::Format_ARGB32);
  body.fill(Qt::transparent);
  QPainter p(&body);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, kWidth, 0);
  g.setColorAt(0, QColor(52, 56, 62));
  g.setColorAt(0.5, QColor(70, 75, 82));
  g.setColorAt(1, QColor(44, 47, 52));
  p.setPen(QPen(QColor(24, 25, 28), 1.5));
  p.setBrush(g);
  p.drawPath(bodyPath());
  // Infrared window and brand.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 12, 16));
  p.drawRoundedRect(QRectF(72, 10, 42, 9), 4, 4);
  text(p, QRectF(30, 24, 126, 20), "Oxa Tavelo", 12, QColor(226, 230, 236));
  // The screen's bezel and glass.
  p.setBrush(QColor(24, 25, 28));
  p.drawRoundedRect(QRectF(35, 50, 118, 180), 8, 8);
  p.setBrush(QColor(170, 178, 160));
  p.drawRect(kLcd);
  text(p, QRectF(35, 230, 118, 12), "TW4800", 8, QColor(180, 186, 194));
  // The ring around the cursor keys, and the labels of the key pairs.
  p.setPen(QPen(QColor(36, 38, 42), 2));
  p.setBrush(QColor(58, 62, 68));
  p.drawEllipse(QRectF(58, 263, 72, 72));
  text(p, QRectF(33, 295, 27, 9), "VOL", 7, QColor(200, 205, 212));
  text(p, QRectF(128, 295, 27, 9), "CH", 7, QColor(200, 205, 212));
  text(p, QRectF(60, 356, 32, 10), "EXIT", 7, QColor(200, 205, 212));
  text(p, QRectF(97, 356, 32, 10), "MENU", 7, QColor(200, 205, 212));
  text(p, QRectF(30, 346, 34, 10), "MUTE", 7, QColor(200, 205, 212));
  text(p, QRectF(124, 347, 36, 10), "STATUS", 6, QColor(200, 205, 212));
  text(p, QRectF(30, 405, 126, 14), "universal remote", 8, QColor(150, 156, 164), false);
  p.end();

  // The keys are merged over the finished body pixel by pixel, with kBackground acting as the
  // mask.
  const QImage keysUp = drawKeys(false);
  QImage skin(kWidth, kHeight, QImage::Format_RGB32);
  skin.fill(kBackground);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      QColor c;
      if (keysUp.pixelColor(x, y) != kBackground) {
        c = keysUp.pixelColor(x, y);
      } else {
        const QColor b = body.pixelColor(x, y);
        // The smoothed outline has partly transparent pixels: alpha 127 is dropped, 128 is kept
        // and made opaque below in its own colour, not mixed with red.
        if (b.alpha() < 128) continue;  // outside: the background colour, no fringe
        c = QColor(b.red(), b.green(), b.blue());
      }
      if (c == kBackground) c = QColor(254, 0, 0);
      skin.setPixelColor(x, y, c);
    }
  return skin;
}

// Keeps real transparency around the shape, unlike the skin. The half-pixel coordinates centre the
// 1-pixel outline on whole pixels: a line at 8.5 covers 8 to 9.
QImage drawIcon() {
  QImage icon(32, 32, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(24, 25, 28), 1));
  p.setBrush(QColor(64, 68, 76));
  p.drawRoundedRect(QRectF(8.5, 1.5, 15, 29), 4, 4);
  p.setBrush(QColor(176, 184, 166));
  p.drawRect(QRectF(11.5, 5.5, 9, 11));
  p.setBrush(QColor(196, 200, 206));
  p.drawEllipse(QRectF(12.5, 19.5, 7, 7));
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QGuiApplication is constructed, which chooses the platform plugin then.
  // With "offscreen" no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // argv[1] is read only once argc is known to be 2. A leading '-' is taken for an option, not a
  // folder.
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: tw4800_skingen <folder>\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  // Stops at the first picture that cannot be saved; those saved before it stay in the folder.
  const bool ok = drawSkin().save(dir + "/skin.png") && drawKeys(true).save(dir + "/pressed_keys.png") &&
                  drawIcon().save(dir + "/icon.png");
  if (!ok) std::fprintf(stderr, "tw4800_skingen: cannot write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
