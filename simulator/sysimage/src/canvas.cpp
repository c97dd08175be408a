/*
 * Draws boxes, lines and device-font text into a buffer of one byte per pixel, stored row by row,
 * with grey values from 0 to 3. Shapes and glyphs reach the buffer through set(), which clips and
 * masks, so they may run over the edge. Centring measures text with the same font widths that
 * drawing advances by.
 */
#include "canvas.h"

#include <algorithm>
#include <cstdlib>

#include "tw4800/devicefont.h"

namespace tw4800::sysimage {

Canvas::Canvas(int width, int height, int background)
    : w_(width), h_(height), px_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                 static_cast<std::uint8_t>(background & 3)) {}

int Canvas::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return kWhite;
    return px_[static_cast<std::size_t>(y * w_ + x)];
}

void Canvas::set(int x, int y, int grey) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    px_[static_cast<std::size_t>(y * w_ + x)] = static_cast<std::uint8_t>(grey & 3);
}

// Corners in reverse order draw nothing, which is why hline and vline sort their ends first.
void Canvas::fill(int x0, int y0, int x1, int y1, int grey) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) set(x, y, grey);
}

void Canvas::hline(int x0, int x1, int y, int grey) { fill(std::min(x0, x1), y, std::max(x0, x1), y, grey); }
void Canvas::vline(int x, int y0, int y1, int grey) { fill(x, std::min(y0, y1), x, std::max(y0, y1), grey); }

void Canvas::frame(int x0, int y0, int x1, int y1, int grey) {
    hline(x0, x1, y0, grey);
    hline(x0, x1, y1, grey);
    vline(x0, y0, y1, grey);
    vline(x1, y0, y1, grey);
}

// The corners stay open only from three pixels a side upwards, because hline and vline sort ends
// that have crossed over.
void Canvas::roundFrame(int x0, int y0, int x1, int y1, int grey) {
    hline(x0 + 1, x1 - 1, y0, grey);
    hline(x0 + 1, x1 - 1, y1, grey);
    vline(x0, y0 + 1, y1 - 1, grey);
    vline(x1, y0 + 1, y1 - 1, grey);
}

void Canvas::roundFill(int x0, int y0, int x1, int y1, int grey) {
    fill(x0 + 1, y0, x1 - 1, y1, grey);
    fill(x0, y0 + 1, x0, y1 - 1, grey);
    fill(x1, y0 + 1, x1, y1 - 1, grey);
}

// Bresenham's algorithm, both ends included. Both tests use the same e2, so one pass can step
// diagonally: (0,0) to (3,1) sets (0,0), (1,0), (2,1), (3,1).
void Canvas::line(int x0, int y0, int x1, int y1, int grey) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, grey);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

void Canvas::invert(int x0, int y0, int x1, int y1) {
    // 3 - grey swaps black with white and dark with light, so a second call restores the picture.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (x >= 0 && y >= 0 && x < w_ && y < h_) set(x, y, 3 - at(x, y));
}

int Canvas::lineHeight(int font) { return devicefont::font(font).height; }

int Canvas::textWidth(int font, std::string_view text) const {
    return devicefont::stringWidth(devicefont::font(font), text);
}

void Canvas::text(int x, int y, int font, std::string_view s, int grey) {
    const devicefont::Font& f = devicefont::font(font);
    // unsigned char keeps bytes above 127 from becoming negative codes. Only glyph pixels are set,
    // so the background shows through.
    for (unsigned char c : s) {
        const int cw = devicefont::charWidth(f, c);
        for (int gy = 0; gy < f.height; ++gy)
            for (int gx = 0; gx < cw; ++gx)
                if (devicefont::glyphPixel(f, c, gx, gy)) set(x + gx, y + gy, grey);
        x += cw;
    }
}

void Canvas::textCentred(int x0, int y0, int x1, int y1, int font, std::string_view s, int grey) {
    const int tw = textWidth(font, s);
    const int th = lineHeight(font);
    // The + 1 counts the inclusive corner: a text 40 wide in 0 to 99 starts at (100 - 40) / 2 =
    // 30.
    text(x0 + (x1 - x0 + 1 - tw) / 2, y0 + (y1 - y0 + 1 - th) / 2, font, s, grey);
}

void Canvas::linesCentred(int x0, int y0, int x1, int y1, int font, std::string_view s, int grey) {
    std::vector<std::string_view> lines;
    // Empty lines count: "A\n" gives two lines, and an empty text gives one.
    for (std::size_t start = 0;;) {
        const std::size_t nl = s.find('\n', start);
        lines.push_back(s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    const int lh = lineHeight(font);
    int y = y0 + (y1 - y0 + 1 - lh * static_cast<int>(lines.size())) / 2;
    for (std::string_view l : lines) {
        text(x0 + (x1 - x0 + 1 - textWidth(font, l)) / 2, y, font, l, grey);
        y += lh;
    }
}

}  // namespace tw4800::sysimage
