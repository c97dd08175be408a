/*
 * Cuts a picture into horizontal runs of pixels that differ from its top-left one, and makes
 * window shapes and the table of keys from them. Runs arrive row by row from the top, and AddRun()
 * depends on that: it joins a run to a slot only if the slot ended in the row above.
 */
#include "skin.h"

#include <algorithm>

namespace tw4800::shell {

namespace {

// Calls `run(y, start, end)` for every maximal run of non-background pixels of the rows
// [y0, y0 + rows) of `picture`, reading columns [0, width).
template <typename F>
void forEachRun(const QImage& picture, int y0, int rows, F run) {
  // With 32 bits per pixel a scan line can be read as QRgb values and compared exactly.
  const QImage img = picture.convertToFormat(QImage::Format_RGB32);
  const int width = std::min(img.width(), kMaxPictureWidth);
  const QRgb background = img.pixel(0, 0);
  for (int y = y0; y < y0 + rows && y < img.height(); ++y) {
    if (y < 0) continue;
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    int x = 0;
    while (x < width) {
      while (x < width && line[x] == background) ++x;
      if (x >= width) break;
      const int start = x;
      while (x < width && line[x] != background) ++x;
      run(y, start, x);
    }
  }
}

}  // namespace

QRegion SkinRegion(const QImage& picture) {
  QRegion r;
  if (picture.isNull()) return r;
  forEachRun(picture, 0, picture.height(), [&](int y, int start, int end) { r += QRect(start, y, end - start, 1); });
  return r;
}

QRegion SkinRegion(const QImage& picture, const QRect& keyWindow) {
  QRegion r;
  if (picture.isNull()) return r;
  forEachRun(picture, keyWindow.top(), keyWindow.height(), [&](int y, int start, int end) {
    r += QRect(start - keyWindow.left(), y - keyWindow.top(), end - start, 1);
  });
  // Whole rows were read, so runs beside the key window are cut off here.
  return r & QRegion(0, 0, keyWindow.width(), keyWindow.height());
}

// Runs [0, 3) and [3, 5) give 3 - 3 = 0 and count as meeting.
bool RectsOverlap(int a0, int a1, int b0, int b1) { return std::min(a1, b1) - std::max(a0, b0) >= 0; }

void HardkeySlotTable::Scan(const QImage& pressedKeys) {
  slots_ = {};
  if (pressedKeys.isNull()) return;
  forEachRun(pressedKeys, 0, pressedKeys.height(), [&](int y, int start, int end) { AddRun(y, start, end); });
}

void HardkeySlotTable::AddRun(int row, int start, int end) {
  // The first match wins, so a run that bridges two slots extends the lower-numbered one and does
  // not merge them.
  for (auto& s : slots_) {
    if (s.free() || s.bottom != row - 1 || !RectsOverlap(start, end, s.runStart, s.runEnd)) continue;
    s.bottom = row;
    s.runStart = start;
    s.runEnd = end;
    s.left = std::min(s.left, start);
    s.right = std::max(s.right, end);
    return;
  }
  for (auto& s : slots_) {
    if (!s.free()) continue;
    s = HardkeySlot{start, row, end, row, start, end};
    return;
  }
  // All slots in use: the run is dropped.
}

int HardkeySlotTable::used() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const HardkeySlot& s) { return !s.free(); }));
}

}  // namespace tw4800::shell
