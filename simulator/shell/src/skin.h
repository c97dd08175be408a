// The shapes of the simulated remote, found in its pictures: the outline of the device skin
// (every pixel that differs from the colour of pixel (0, 0)) and the hard keys of the
// pressed-keys picture, whose order is the order of the keypad driver's key table.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <array>

namespace tw4800::shell {

inline constexpr int kSkinWidth = 185;
inline constexpr int kSkinHeight = 443;
inline constexpr QPoint kLcdPos{44, 61};
inline constexpr int kMaxPictureWidth = 4096;  // the widest picture the scans read

// The shape of `picture`'s non-background pixels. With a key window's rectangle (key mode)
// only that part of the picture is read, and the region is in the window's own coordinates.
QRegion SkinRegion(const QImage& picture);
QRegion SkinRegion(const QImage& picture, const QRect& keyWindow);

// True when [a0, a1) and [b0, b1) overlap or meet (touching runs count).
bool RectsOverlap(int a0, int a1, int b0, int b1);

struct HardkeySlot {
  int left = 0;    // smallest run start
  int top = 0;     // first row
  int right = 0;   // largest run end, one past the last key pixel
  int bottom = 0;  // last row
  int runStart = 0, runEnd = 0;  // the last run
  bool free() const { return left == 0 && right == 0; }
  // Slots of one row or one column get no key window.
  bool hasWindow() const { return right > left && bottom > top; }
  // The key window: one column and one row more than the key's pixels.
  QRect window() const { return QRect(left, top, right - left + 1, bottom - top + 1); }
};

inline constexpr int kHardkeySlots = 128;

class HardkeySlotTable {
 public:
  // Fills the table from the pressed-keys picture (FindHardkeyRects).
  void Scan(const QImage& pressedKeys);
  // Adds one run of key pixels [start, end) of `row` (AddHardkeyRun).
  void AddRun(int row, int start, int end);
  const HardkeySlot& operator[](int i) const { return slots_[static_cast<size_t>(i)]; }
  int used() const;

 private:
  std::array<HardkeySlot, kHardkeySlots> slots_{};
};

}  // namespace tw4800::shell
