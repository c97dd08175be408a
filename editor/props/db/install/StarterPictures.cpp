// The gallery's starter pictures, drawn here in the remote's four grey levels: button bodies
// with an arrow, a media symbol or a sign, and blank bodies in three sizes.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "InstallDatabases.h"

namespace tw4800::install {

namespace {

// Colours are 0xRRGGBB; the greys are 0, 85, 170 and 255 in each channel.
constexpr std::uint32_t kBlack = 0x000000, kDark = 0x555555, kLight = 0xAAAAAA, kWhite = 0xFFFFFF;

// Pixels are stored row by row from the top. They start white, so whatever a body leaves
// uncovered, such as its corners, stays white.
struct Picture {
  int w, h;
  std::vector<std::uint32_t> px;
  Picture(int width, int height) : w(width), h(height), px(size_t(width) * height, kWhite) {}
  void Set(int x, int y, std::uint32_t c) {
    // Clipping here lets shapes reach over the edge without writing outside px.
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
  }
  void Fill(const std::function<bool(double, double)>& inside, std::uint32_t c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (inside(x + 0.5, y + 0.5)) Set(x, y, c);
  }
  void Rect(int x0, int y0, int x1, int y1, std::uint32_t c) {  // inclusive corners
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, c);
  }
  void Triangle(double ax, double ay, double bx, double by, double cx, double cy, std::uint32_t c) {
    auto edge = [](double x0, double y0, double x1, double y1, double x, double y) {
      return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
    };
    Fill(
        [&](double x, double y) {
          const double e0 = edge(ax, ay, bx, by, x, y), e1 = edge(bx, by, cx, cy, x, y),
                       e2 = edge(cx, cy, ax, ay, x, y);
          // A point is inside when it lies on the same side of all three edges. Both signs are
          // accepted because callers pass corners in either turning direction; a point on an edge
          // counts as inside.
          return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
        },
        c);
  }
  // A button body: rounded corners, black outline, the face in `face`.
  void Body(std::uint32_t face) {
    const double r = 4;
    // Clamping finds the nearest point of the inner rectangle, and the distance to it may be at
    // most r. Centre (0.5, 0.5) clamps to (4, 4) with squared distance 24.5, over 16, so the
    // corner pixel stays out; (1.5, 1.5) gives 12.5 and is in. std::clamp needs ordered bounds, so
    // with inset 1 both sides must be at least 10.
    auto inRound = [&](double x, double y, double inset) {
      const double x0 = inset, y0 = inset, x1 = w - inset, y1 = h - inset;
      if (x < x0 || y < y0 || x > x1 || y > y1) return false;
      const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
      return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
    Fill([&](double x, double y) { return inRound(x, y, 0); }, kBlack);
    // Painted second and one pixel smaller, which leaves the black outline.
    Fill([&](double x, double y) { return inRound(x, y, 1); }, face);
  }
};

std::string Bmp(const Picture& p) {
  // BMP rows are padded to a multiple of 4 bytes: 30 pixels take 90 bytes, stored as 92.
  const int stride = (p.w * 3 + 3) & ~3;
  // The headers take 14 + 40 = 54 bytes, so a 30 by 20 picture gives 54 + 92 * 20 = 1894.
  const std::uint32_t size = 54 + std::uint32_t(stride) * p.h;
  std::string out;
  // Writes the low byte first whatever the machine's byte order, as BMP requires.
  auto u16 = [&](std::uint32_t v) { out += char(v & 0xFF), out += char((v >> 8) & 0xFF); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  out += "BM";
  u32(size), u32(0), u32(54);
  u32(40), u32(std::uint32_t(p.w)), u32(std::uint32_t(p.h)), u16(1), u16(24), u32(0),
      u32(std::uint32_t(stride) * p.h), u32(2835), u32(2835), u32(0), u32(0);
  // A positive height in the header means that the bottom row comes first.
  for (int y = p.h - 1; y >= 0; --y) {
    for (int x = 0; x < p.w; ++x) {
      const std::uint32_t c = p.px[size_t(y) * p.w + x];
      out += char(c & 0xFF), out += char((c >> 8) & 0xFF), out += char((c >> 16) & 0xFF);
    }
    for (int pad = p.w * 3; pad < stride; ++pad) out += '\0';
  }
  return out;
}

// The symbols below use fixed coordinates for the default 30 by 20 size, so a new default would
// put them off centre.
Picture Button(int w = 30, int h = 20, std::uint32_t face = kLight) {
  Picture p(w, h);
  p.Body(face);
  return p;
}

Picture Arrow(int dir) {  // 0 up, 1 down, 2 left, 3 right
  Picture p = Button();
  const double cx = 15, cy = 10;
  switch (dir) {
    case 0: p.Triangle(cx, 4, cx - 7, 15, cx + 7, 15, kBlack); break;
    case 1: p.Triangle(cx, 16, cx - 7, 5, cx + 7, 5, kBlack); break;
    case 2: p.Triangle(8, cy, 19, cy - 6, 19, cy + 6, kBlack); break;
    default: p.Triangle(22, cy, 11, cy - 6, 11, cy + 6, kBlack); break;
  }
  return p;
}

Picture Media(int which) {  // play, stop, pause, record, rewind, forward
  Picture p = Button();
  switch (which) {
    case 0: p.Triangle(11, 4, 11, 16, 21, 10, kBlack); break;
    case 1: p.Rect(10, 5, 19, 14, kBlack); break;
    case 2: p.Rect(10, 5, 13, 14, kBlack), p.Rect(17, 5, 20, 14, kBlack); break;
    case 3: p.Fill([](double x, double y) { return (x - 15) * (x - 15) + (y - 10) * (y - 10) <= 25; }, kBlack); break;
    case 4: p.Triangle(14, 5, 14, 15, 7, 10, kBlack), p.Triangle(22, 5, 22, 15, 15, 10, kBlack); break;
    default: p.Triangle(8, 5, 8, 15, 15, 10, kBlack), p.Triangle(16, 5, 16, 15, 23, 10, kBlack); break;
  }
  return p;
}

Picture Sign(int which) {  // power, mute, plus, minus
  Picture p = Button();
  switch (which) {
    case 0:
      p.Fill([](double x, double y) {
        const double d = (x - 15) * (x - 15) + (y - 11) * (y - 11);
        // A ring between radius 4 and 6, left open at the top for the bar drawn next.
        return d <= 36 && d >= 16 && !(y < 10 && std::fabs(x - 15) < 3);
      }, kBlack);
      p.Rect(14, 3, 15, 10, kBlack);
      break;
    case 1:
      p.Rect(7, 8, 9, 12, kBlack);
      p.Triangle(9, 10, 15, 4, 15, 16, kBlack);
      // Two diagonals cross at (20, 10), where i is 3.
      for (int i = 0; i < 7; ++i) p.Set(17 + i, 7 + i, kBlack), p.Set(23 - i, 7 + i, kBlack);
      break;
    case 2: p.Rect(9, 9, 20, 10, kBlack), p.Rect(14, 4, 15, 15, kBlack); break;
    default: p.Rect(9, 9, 20, 10, kBlack); break;
  }
  return p;
}

}  // namespace

// The position in the list becomes the number in the file name: arrows 0 to 3, media 4 to 9, signs
// 10 to 13, blank bodies 14 to 17. Inserting a picture earlier renames all that follow it.
std::vector<std::pair<std::string, std::string>> StarterPictures() {
  std::vector<Picture> pics;
  for (int i = 0; i < 4; ++i) pics.push_back(Arrow(i));
  for (int i = 0; i < 6; ++i) pics.push_back(Media(i));
  for (int i = 0; i < 4; ++i) pics.push_back(Sign(i));
  pics.push_back(Button());
  pics.push_back(Button(30, 20, kDark));
  pics.push_back(Button(46, 20));
  pics.push_back(Button(46, 30));
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t i = 0; i < pics.size(); ++i)
    out.emplace_back("bmp" + std::to_string(i) + ".bmp", Bmp(pics[i]));
  return out;
}

}  // namespace tw4800::install
