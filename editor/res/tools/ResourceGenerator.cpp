// Draws the editor's pictures (toolbar strips, menu bitmaps, icons, splash, MDI background,
// the new button's faces) with QPainter and writes them as PNG files into a folder:
//   tw4800-resgen <folder>
// The committed files under editor/res/images come from this program.
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// These must equal kButtonWidth and kButtonHeight in CResources, because ToolbarImages cuts the
// finished strips into pieces of that size.
constexpr int kW = 16;  // toolbar and menu images
constexpr int kH = 15;

const QColor kInk(32, 32, 48);
const QColor kPaper(250, 250, 250);
const QColor kBlue(40, 90, 190);
const QColor kGreen(40, 150, 70);
const QColor kRed(200, 40, 40);
const QColor kYellow(235, 190, 40);
const QColor kGrey(150, 150, 150);

using Glyph = std::function<void(QPainter&)>;

// Draws a page with its top right corner cut off by 3 units. For the 9 x 12 sheet at (3.5, 1.5)
// the top edge ends at x 9.5 and slants to (12.5, 4.5). The half coordinates put a line of width 1
// exactly on one row or column of pixels; whole ones would smear it over two when antialiased.
void sheet(QPainter& p, QRectF r) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 3, r.top());
  path.lineTo(r.right(), r.top() + 3);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.drawPath(path);
}

// Draws a body, a screen over 40% of its height and as many keys as fit below, so the number of
// keys follows from the size. For a 7 x 15 body at (4.5, 0.5), a key at x 6.5 ends at 8 and fits
// within 10.5, but one at 9.5 does not; the rows at y 10 and 13 both fit within 14.5, which gives
// two keys.
void remote(QPainter& p, QRectF r, QColor keys) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(QColor(70, 70, 80));
  p.drawRoundedRect(r, 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 220, 240));
  p.drawRect(QRectF(r.left() + 2, r.top() + 2, r.width() - 4, r.height() * 0.4));
  p.setBrush(keys);
  const double y = r.top() + r.height() * 0.4 + 3.5;
  for (double x = r.left() + 2; x + 1.5 <= r.right() - 1; x += 3)
    for (double yy = y; yy + 1.5 <= r.bottom() - 1; yy += 3) p.drawRect(QRectF(x, yy, 1.5, 1.5));
}

void arrow(QPainter& p, QPointF from, QPointF to, QColor c) {
  p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  // This line runs backwards, from the tip to the start. Changing a QLineF's length or angle keeps
  // its first point, so both barbs begin at the tip, 4 long and 35 degrees to either side of the
  // shaft. For an arrow pointing right the angle is 180, and the barbs lie at 215 and 145.
  QLineF l(to, from);
  QLineF a = l;
  a.setLength(4);
  a.setAngle(l.angle() + 35);
  QLineF b = l;
  b.setLength(4);
  b.setAngle(l.angle() - 35);
  p.drawLine(a);
  p.drawLine(b);
}

// Maps each name to a function that draws its picture from the origin in a 16 x 15 area. Each
// function sets the pen and brush it needs, so they can run in any order and on a painter used
// before. The names are the keys that main uses for strips, menu bitmaps and tree icons.
std::map<std::string, Glyph> glyphs() {
  std::map<std::string, Glyph> g;
  g["new"] = [](QPainter& p) {
    sheet(p, QRectF(3.5, 1.5, 9, 12));
    p.setPen(QPen(kYellow, 1.5));
    p.drawLine(QPointF(11, 1), QPointF(15, 5));
    p.drawLine(QPointF(15, 1), QPointF(11, 5));
  };
  g["open"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kYellow.darker(115));
    p.drawRect(QRectF(1.5, 4.5, 12, 8));
    p.setBrush(kYellow);
    QPolygonF lid;
    lid << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 12.5) << QPointF(1.5, 12.5);
    p.drawPolygon(lid);
  };
  g["save"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 1.5, 12, 12));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 1.5, 8, 5));
    p.setBrush(kGrey);
    p.drawRect(QRectF(4.5, 9.5, 6, 4));
  };
  g["cut"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1.2));
    p.drawLine(QPointF(5, 1), QPointF(10, 9));
    p.drawLine(QPointF(11, 1), QPointF(6, 9));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kRed, 1.5));
    p.drawEllipse(QRectF(2.5, 9.5, 4, 4));
    p.drawEllipse(QRectF(9.5, 9.5, 4, 4));
  };
  g["copy"] = [](QPainter& p) {
    sheet(p, QRectF(1.5, 1.5, 8, 9));
    // Drawn second, so its filled paper hides part of the first sheet and looks like the one in
    // front.
    sheet(p, QRectF(6.5, 4.5, 8, 9));
  };
  g["paste"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(170, 120, 60));
    p.drawRect(QRectF(1.5, 2.5, 10, 11));
    p.setBrush(kGrey);
    p.drawRect(QRectF(4.5, 1.5, 4, 2));
    sheet(p, QRectF(6.5, 5.5, 8, 9));
  };
  g["delete"] = [](QPainter& p) {
    p.setPen(QPen(kRed, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 3), QPointF(12, 12));
    p.drawLine(QPointF(12, 3), QPointF(3, 12));
  };
  g["undo"] = [](QPainter& p) {
    p.setPen(QPen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    // Arc angles count in sixteenths of a degree, from three o'clock and counter-clockwise when
    // positive. This one starts at the top and runs 220 degrees clockwise, down the right side to
    // the lower left; the triangle at its start points left. The "redo" glyph mirrors it with a
    // positive sweep.
    p.drawArc(QRectF(3, 3, 10, 9), 90 * 16, -220 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    QPolygonF t;
    t << QPointF(1, 5) << QPointF(7, 1) << QPointF(7, 8);
    p.drawPolygon(t);
  };
  g["redo"] = [](QPainter& p) {
    p.setPen(QPen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3, 3, 10, 9), 90 * 16, 220 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    QPolygonF t;
    t << QPointF(15, 5) << QPointF(9, 1) << QPointF(9, 8);
    p.drawPolygon(t);
  };
  g["device"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(60, 60, 70));
    p.drawRect(QRectF(0.5, 4.5, 15, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 230, 80));
    p.drawRect(QRectF(2, 7, 2, 2));
    p.drawRect(QRectF(5, 7, 2, 2));
    p.setBrush(QColor(120, 200, 255));
    p.drawRect(QRectF(9, 6, 5, 4));
  };
  g["page"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 0.5, 9, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The blocks start at x 5 and 9 and at y 3, 7 and 11, so the last one ends at (12, 13.5),
    // inside the page's outline.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 2; ++c) p.drawRect(QRectF(5 + c * 4, 3 + r * 4, 3, 2.5));
  };
  g["homepage"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 0.5, 9, 14));
    p.setPen(Qt::NoPen);
    const QColor cols[] = {kRed, kGreen, kYellow};
    for (int c = 0; c < 3; ++c) {
      p.setBrush(cols[c]);
      p.drawRect(QRectF(5 + c * 2.5, 2.5, 2, 10));
    }
  };
  g["button"] = [](QPainter& p) {
    // The gradient uses the picture's coordinates, not the shape's, so its range of 3 to 12 has to
    // follow the body, which spans y 3.5 to 11.5.
    QLinearGradient grad(0, 3, 0, 12);
    grad.setColorAt(0, QColor(235, 235, 235));
    grad.setColorAt(1, QColor(150, 150, 150));
    p.setPen(QPen(kInk, 1));
    p.setBrush(grad);
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 8), 3, 3);
    p.setPen(QPen(kInk, 1));
    p.drawLine(QPointF(5, 7.5), QPointF(11, 7.5));
  };
  g["download"] = [](QPainter& p) {
    remote(p, QRectF(8.5, 1.5, 6, 12), QColor(255, 255, 255));
    arrow(p, QPointF(1, 7.5), QPointF(7, 7.5), kGreen);
  };
  g["upload"] = [](QPainter& p) {
    remote(p, QRectF(1.5, 1.5, 6, 12), QColor(255, 255, 255));
    arrow(p, QPointF(9, 7.5), QPointF(15, 7.5), kBlue);
  };
  g["properties"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 1.5, 13, 12));
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 1.5, 13, 3));
    p.setPen(QPen(kInk, 1));
    for (int i = 0; i < 3; ++i) p.drawLine(QPointF(4, 7.5 + i * 2), QPointF(12, 7.5 + i * 2));
  };
  g["label"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kYellow);
    QPolygonF tag;
    tag << QPointF(1.5, 4.5) << QPointF(11.5, 4.5) << QPointF(14.5, 7.5) << QPointF(11.5, 10.5) << QPointF(1.5, 10.5);
    p.drawPolygon(tag);
    p.drawLine(QPointF(4, 7.5), QPointF(9, 7.5));
  };
  g["ircode"] = [](QPainter& p) {
    p.setPen(QPen(kRed, 1.2));
    p.setBrush(Qt::NoBrush);
    // Each box grows by 3 on all sides around the same centre, (6, 7.5), so the waves are
    // concentric, with their right edges at x 10, 13 and 16. Only the part from -40 to 40 degrees
    // is drawn, so it does not matter that the larger boxes begin at negative coordinates.
    for (int i = 0; i < 3; ++i) p.drawArc(QRectF(2 - i * 3, 2 - i * 3, 8 + i * 6, 11 + i * 6), -40 * 16, 80 * 16);
    p.setPen(QPen(kInk, 1));
    p.setBrush(kRed);
    p.drawEllipse(QRectF(1.5, 5.5, 4, 4));
  };
  g["emulator"] = [](QPainter& p) {
    remote(p, QRectF(4.5, 0.5, 7, 14), kYellow);
  };
  g["zem"] = [](QPainter& p) {
    remote(p, QRectF(4.5, 0.5, 7, 14), kGreen);
  };
  g["grid"] = [](QPainter& p) {
    p.setPen(QPen(kGrey, 1));
    // Five lines each way, at 1.5, 4.5, 7.5, 10.5 and 13.5, enclose four cells of 3 pixels.
    for (int i = 0; i <= 4; ++i) {
      p.drawLine(QPointF(1.5 + i * 3, 1), QPointF(1.5 + i * 3, 14));
      p.drawLine(QPointF(1, 1.5 + i * 3), QPointF(14, 1.5 + i * 3));
    }
  };
  g["border"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 1.5, 12, 12));
    p.setPen(QPen(kRed, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3.5, 3.5, 8, 8));
  };
  g["centervert"] = [](QPainter& p) {
    p.setPen(QPen(kGrey, 1, Qt::DashLine));
    p.drawLine(QPointF(1, 7.5), QPointF(15, 7.5));
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    // Covers the middle of the dashed line drawn before it. The box spans y 4.5 to 10.5, so its
    // centre lies on the line at 7.5; "centerhorz" does the same along x.
    p.drawRect(QRectF(4.5, 4.5, 7, 6));
    arrow(p, QPointF(8, 0), QPointF(8, 3), kInk);
  };
  g["centerhorz"] = [](QPainter& p) {
    p.setPen(QPen(kGrey, 1, Qt::DashLine));
    p.drawLine(QPointF(7.5, 0), QPointF(7.5, 15));
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    p.drawRect(QRectF(4.5, 4.5, 6, 6));
    arrow(p, QPointF(0, 7.5), QPointF(3, 7.5), kInk);
  };
  g["help"] = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(1.5, 0.5, 13, 13));
    p.setPen(QPen(Qt::white, 1));
    QFont f("DejaVu Sans", 8);
    f.setBold(true);
    // Replaces the point size given above, so the height of the mark does not depend on the
    // screen's resolution.
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRectF(1.5, 0.5, 13, 13), Qt::AlignCenter, "?");
  };
  g["cascade"] = [](QPainter& p) {
    // Goes from back to front: each window is 3 further right and down and covers part of the one
    // before.
    for (int i = 0; i < 3; ++i) {
      p.setPen(QPen(kInk, 1));
      p.setBrush(kPaper);
      p.drawRect(QRectF(1.5 + i * 3, 1.5 + i * 3, 8, 7));
      p.setPen(Qt::NoPen);
      p.setBrush(kBlue);
      p.drawRect(QRectF(2 + i * 3, 2 + i * 3, 7.5, 2));
    }
  };
  g["tileh"] = [](QPainter& p) {
    for (int i = 0; i < 2; ++i) {
      p.setPen(QPen(kInk, 1));
      p.setBrush(kPaper);
      p.drawRect(QRectF(1.5, 1.5 + i * 6.5, 13, 5.5));
      p.setPen(Qt::NoPen);
      p.setBrush(kBlue);
      p.drawRect(QRectF(2, 2 + i * 6.5, 12.5, 1.5));
    }
  };
  g["tilev"] = [](QPainter& p) {
    for (int i = 0; i < 2; ++i) {
      p.setPen(QPen(kInk, 1));
      p.setBrush(kPaper);
      p.drawRect(QRectF(1.5 + i * 6.5, 1.5, 5.5, 12));
      p.setPen(Qt::NoPen);
      p.setBrush(kBlue);
      p.drawRect(QRectF(2 + i * 6.5, 2, 5, 1.5));
    }
  };
  return g;
}

QImage blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so it must be cleared before a glyph that leaves parts of
  // it untouched.
  img.fill(Qt::transparent);
  return img;
}

QImage glyphImage(const Glyph& draw, int w = kW, int h = kH) {
  QImage img = blank(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return img;
}

// Puts the named glyphs side by side, one cell each, in the order given; five names make an image
// of 80 x 15. That order is the order of the images ToolbarImages returns, so moving a name moves
// a button's picture.
QImage strip(const std::map<std::string, Glyph>& g, const std::vector<std::string>& names) {
  QImage img = blank(kW * int(names.size()), kH);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  for (size_t i = 0; i < names.size(); ++i) {
    // Saving and restoring undoes the shift and the clip for the next cell. Without it the shifts
    // would add up, and the third glyph would land at 16 + 32 = 48 instead of 32.
    p.save();
    p.translate(double(kW * i), 0);
    // Set after the shift, so it is in the cell's own coordinates and keeps a glyph from drawing
    // into its neighbours.
    p.setClipRect(0, 0, kW, kH);
    // An unknown name makes at() throw, so a misspelled one ends the run instead of leaving an
    // empty button.
    g.at(names[i])(p);
    p.restore();
  }
  return img;
}

// The tree's 16 x 16 icons in the 16 colours of the classic palette.
QImage icon16(const Glyph& draw) {
  QImage img = blank(16, 16);
  {
    // The inner block ends the painter before the image is converted. Antialiasing stays off here,
    // unlike in glyphImage, because blended edge pixels would turn into unrelated colours of the
    // small palette.
    QPainter p(&img);
    draw(p);
  }
  // Sixteen opaque colours and, as entry 16, a transparent one for the background. Threshold
  // dithering picks the closest entry for a pixel without scattering dots.
  QVector<QRgb> vga = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                       0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                       0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF, 0x00000000};
  return img.convertToFormat(QImage::Format_Indexed8, vga, Qt::ThresholdDither);
}

// The new button's face, 28 x 22: raised (pressed false) or pressed in.
QImage buttonFace(bool pressed) {
  QImage img(28, 22, QImage::Format_RGB32);
  // This format has no transparency, so the corners outside the rounded shape are white.
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient grad(0, 0, 0, 22);
  grad.setColorAt(0, pressed ? QColor(60, 60, 60) : QColor(240, 240, 240));
  grad.setColorAt(1, pressed ? QColor(20, 20, 20) : QColor(140, 140, 140));
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(grad);
  p.drawRoundedRect(QRectF(0.5, 0.5, 27, 21), 6, 6);
  p.setPen(QPen(pressed ? QColor(0, 0, 0) : QColor(255, 255, 255), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(2.5, 2.5, 23, 17), 4, 4);
  p.end();
  return img;
}

// The close box of a page caption, 16 x 14.
QImage closeBox() {
  QImage img(16, 14, QImage::Format_RGB32);
  img.fill(QColor(192, 192, 192));
  QPainter p(&img);
  p.setPen(Qt::white);
  p.drawLine(0, 0, 15, 0);
  p.drawLine(0, 0, 0, 13);
  p.setPen(QColor(64, 64, 64));
  // The dark right and bottom edges come after the white ones and so own the corners they share,
  // (15, 0) and (0, 13). Antialiasing is switched on only for the cross, which keeps these edges
  // sharp.
  p.drawLine(15, 0, 15, 13);
  p.drawLine(0, 13, 15, 13);
  p.setPen(QPen(Qt::black, 1.6));
  p.setRenderHint(QPainter::Antialiasing);
  p.drawLine(QPointF(4.5, 3.5), QPointF(11.5, 10.5));
  p.drawLine(QPointF(11.5, 3.5), QPointF(4.5, 10.5));
  p.end();
  return img;
}

QImage splash() {
  QImage img(450, 300, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, 450, 300);
  bg.setColorAt(0, QColor(20, 50, 110));
  bg.setColorAt(1, QColor(10, 20, 50));
  // Covers the whole image, whose pixels are undefined until then.
  p.fillRect(img.rect(), bg);
  // A remote control on the right.
  p.setPen(QPen(QColor(200, 200, 210), 2));
  p.setBrush(QColor(50, 50, 60));
  p.drawRoundedRect(QRectF(320, 30, 100, 240), 18, 18);
  p.setBrush(QColor(170, 210, 170));
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(QRectF(335, 50, 70, 110));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 90, 60));
  // Four rows of two keys on the screen: the last one ends at (401, 154), inside the screen's edge
  // at (405, 160).
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c) p.drawRoundedRect(QRectF(340 + c * 33, 56 + r * 26, 28, 20), 4, 4);
  const QColor keys[] = {QColor(220, 60, 60), QColor(60, 180, 80), QColor(230, 200, 50), QColor(60, 110, 220)};
  for (int i = 0; i < 4; ++i) {
    p.setBrush(keys[i]);
    p.drawEllipse(QRectF(338 + i * 17, 180, 12, 12));
  }
  p.setBrush(QColor(120, 120, 130));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) p.drawRoundedRect(QRectF(342 + c * 20, 205 + r * 18, 15, 11), 3, 3);
  // Title and lines of text.
  p.setPen(Qt::white);
  // Where this font is not installed, Qt substitutes another, and the splash comes out different
  // from the committed one.
  QFont title("DejaVu Sans");
  title.setPixelSize(38);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QPointF(30, 110), "TW4800");
  QFont sub("DejaVu Sans");
  sub.setPixelSize(24);
  p.setFont(sub);
  p.drawText(QPointF(30, 145), "Setup");
  QFont small("DejaVu Sans");
  small.setPixelSize(12);
  p.setFont(small);
  p.setPen(QColor(190, 200, 230));
  p.drawText(QPointF(30, 185), "Configuration editor for the");
  p.drawText(QPointF(30, 202), "TW4800 universal remote control");
  // This text becomes part of the picture, so changing it has no effect on the editor until the
  // images are generated again.
  p.drawText(QPointF(30, 265), "Version 1, 3, 6, 0");
  p.setPen(QPen(QColor(120, 150, 220), 2));
  p.drawLine(QPointF(30, 160), QPointF(290, 160));
  p.end();
  return img;
}

// The MDI background's picture, 29 x 27, one bit per pixel: a small remote control.
QImage background() {
  QImage img(29, 27, QImage::Format_Mono);
  img.setColor(0, qRgb(0, 0, 0));
  img.setColor(1, qRgb(255, 255, 255));
  img.fill(1);
  QImage rgb(29, 27, QImage::Format_RGB32);
  rgb.fill(Qt::white);
  QPainter p(&rgb);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's size: 0 + 26 is
  // row 26, the last of the 27.
  p.drawRoundedRect(QRect(8, 0, 12, 26), 3, 3);
  p.drawRect(QRect(10, 2, 8, 9));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) p.fillRect(QRect(10 + c * 3, 14 + r * 3, 2, 2), Qt::black);
  p.end();
  // The drawing uses only black and white without antialiasing, so the reduction to one bit loses
  // nothing.
  return rgb.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

QImage appIcon(int size, bool document) {
  QImage img = blank(size, size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Lets the shapes be laid out on a 16 x 16 grid for any size. At 32 the factor is 2, which also
  // doubles the pen width. Dividing by 16.0 keeps the fraction for sizes that are not multiples of
  // 16.
  p.scale(size / 16.0, size / 16.0);
  if (document) {
    sheet(p, QRectF(2.5, 0.5, 11, 15));
    remote(p, QRectF(6, 4, 4.5, 10), kYellow);
  } else {
    remote(p, QRectF(4.5, 0.5, 7, 15), kYellow);
  }
  return img;
}

// Reports a failure and returns it, leaving main to go on with the other pictures. The folder must
// exist already, since QImage does not create it.
bool save(const QImage& img, const QString& dir, const QString& name) {
  const QString path = dir + "/" + name + ".png";
  if (!img.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

// Returns 2 for wrong arguments, 1 when at least one picture could not be written and 0 when all
// were.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tw4800-resgen <folder>\n");
    return 2;
  }
  // Qt's fonts need an application object, so it must exist before the help glyph and the splash
  // draw text.
  QGuiApplication app(argc, argv);
  const QString dir = QString::fromLocal8Bit(argv[1]);
  const auto g = glyphs();
  bool ok = true;
  // With &= the call on the right runs even when ok is already false, so one failed file does not
  // stop the rest, and ok stays false to the end.
  ok &= save(strip(g, {"new", "open", "upload", "properties", "help"}), dir, "toolbar128");
  ok &= save(strip(g, {"new", "open", "save", "cut", "copy", "paste", "delete", "device", "page", "button",
                       "download", "upload", "properties", "label", "emulator", "grid", "border", "centervert",
                       "centerhorz", "help"}),
             dir, "toolbar130");
  // The same 20 buttons as toolbar130 except for the fifteenth, which is "zem" instead of
  // "emulator"; a change to one list usually belongs in both.
  ok &= save(strip(g, {"new", "open", "save", "cut", "copy", "paste", "delete", "device", "page", "button",
                       "download", "upload", "properties", "label", "zem", "grid", "border", "centervert",
                       "centerhorz", "help"}),
             dir, "toolbar129");
  // Each number becomes part of the file name, and CResources::Bitmap finds the picture by it: 223
  // is written as bitmap223.png.
  const std::vector<std::pair<int, const char*>> menu = {
      {223, "save"},  {224, "download"}, {136, "cut"},    {217, "copy"},    {218, "paste"},  {221, "delete"},
      {219, "undo"},  {220, "redo"},     {227, "label"},  {228, "ircode"},  {235, "device"}, {236, "page"},
      {237, "button"}, {133, "cascade"}, {134, "tileh"},  {135, "tilev"},   {238, "zem"}};
  for (const auto& [id, name] : menu) ok &= save(glyphImage(g.at(name)), dir, QString("bitmap%1").arg(id));
  const std::vector<std::pair<int, const char*>> tree = {
      {138, "emulator"}, {140, "device"}, {139, "page"}, {141, "remotekeys"}, {142, "homepage"}};
  for (const auto& [id, name] : tree) {
    // "remotekeys" has no entry in the glyph map, so it must be caught before at() is asked for
    // it. Its body is 15 high to use all 16 rows of an icon.
    Glyph draw = std::string(name) == "remotekeys" ? Glyph([](QPainter& p) { remote(p, QRectF(4.5, 0.5, 7, 15), kRed); })
                                                    : g.at(name);
    ok &= save(icon16(draw), dir, QString("icon%1").arg(id));
  }
  ok &= save(appIcon(32, false), dir, "icon128");
  ok &= save(appIcon(32, true), dir, "icon130");
  ok &= save(buttonFace(false), dir, "bitmap141");
  ok &= save(buttonFace(true), dir, "bitmap202");
  // Bitmaps and icons are numbered separately: this is bitmap140, while icon140 is the tree's
  // device.
  ok &= save(closeBox(), dir, "bitmap140");
  ok &= save(splash(), dir, "bitmap102");
  ok &= save(background(), dir, "bitmap132");
  return ok ? 0 : 1;
}
