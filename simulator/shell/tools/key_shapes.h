// The hard keys of the drawn remote: for each key, its pixels as one run per row. The scan of
// the pressed-keys picture (HardkeySlotTable) finds exactly these keys, in the order of the
// keypad driver's key table, with the two fragments that the table expects: one row in the
// bottom of "Up" and two rows at the top of "Down".
#pragma once

#include <vector>

namespace skingen {

struct Run {
  int y, start, end;  // pixels [start, end) of row y
};

struct Key {
  const char* name;
  std::vector<Run> runs;
};

// Rows [top, top + rows) of width [left, left + width) with corners cut by 2 and 1 pixels.
inline std::vector<Run> rounded(int left, int top, int width, int rows) {
  std::vector<Run> r;
  for (int y = top; y < top + rows; ++y) {
    const int fromEdge = std::min(y - top, top + rows - 1 - y);
    const int inset = fromEdge == 0 ? 2 : fromEdge == 1 ? 1 : 0;
    r.push_back({y, left + inset, left + width - inset});
  }
  return r;
}

inline std::vector<Key> keys() {
  std::vector<Key> k;
  k.push_back({"Backlight", rounded(3, 90, 13, 28)});
  k.push_back({"Page Up", rounded(3, 124, 11, 36)});
  k.push_back({"Page Down", rounded(3, 162, 11, 34)});
  k.push_back({"Mode button", rounded(36, 244, 29, 11)});
  k.push_back({"Hard button midleft", rounded(66, 244, 28, 11)});
  k.push_back({"Hard button midright", rounded(95, 244, 28, 11)});
  k.push_back({"Device button", rounded(124, 244, 28, 11)});
  {  // "Up": wide at the top, narrowing towards OK; its last row has a notch.
    std::vector<Run> r;
    for (int y = 269; y <= 285; ++y) {
      int inset = y == 269 ? 2 : y == 270 ? 1 : y <= 274 ? 0 : std::min(7, y - 273);
      if (y == 285) {
        r.push_back({y, 76 + inset, 93});
        r.push_back({y, 95, 111 - inset});
      } else {
        r.push_back({y, 76 + inset, 111 - inset});
      }
    }
    k.push_back({"Up", r});
  }
  k.push_back({"Volume +", rounded(37, 279, 18, 16)});
  k.push_back({"Channel +", rounded(132, 279, 18, 16)});
  {  // "Left" and "Right": their inner edges draw back where "Down" begins.
    std::vector<Run> l, rr;
    for (int y = 280; y <= 316; ++y) {
      const int fromEdge = std::min(y - 280, 316 - y);
      const int corner = fromEdge == 0 ? 2 : fromEdge == 1 ? 1 : 0;
      const int lEnd = y <= 308 ? 80 - (y <= 281 ? corner : 0) : y == 309 ? 78 : y == 310 ? 76 : y == 311 ? 74 : 72;
      l.push_back({y, 63 + corner, lEnd});
      const int rStart = y <= 308 ? 108 + (y <= 281 ? corner : 0)
                                  : y == 309 ? 110 : y == 310 ? 112 : y == 311 ? 114 : y == 312 ? 115 : 116;
      rr.push_back({y, rStart, 124 - corner});
    }
    k.push_back({"Left", l});
    k.push_back({"Right", rr});
  }
  k.push_back({"OK", rounded(81, 288, 25, 23)});
  k.push_back({"Volume -", rounded(37, 304, 18, 17)});
  k.push_back({"Channel -", rounded(132, 304, 18, 17)});
  {  // "Down": its first two rows are split in two.
    std::vector<Run> r;
    r.push_back({313, 75, 93});
    r.push_back({313, 95, 107});
    r.push_back({314, 74, 93});
    r.push_back({314, 95, 107});
    for (int y = 315; y <= 326; ++y) r.push_back({y, 73, 115});
    r.push_back({327, 74, 114});
    r.push_back({328, 76, 112});
    r.push_back({329, 78, 110});
    k.push_back({"Down", r});
  }
  k.push_back({"Mute", rounded(37, 330, 18, 16)});
  k.push_back({"Status", rounded(132, 330, 18, 17)});
  k.push_back({"Exit", rounded(67, 337, 18, 18)});
  k.push_back({"Menu", rounded(104, 337, 18, 18)});
  return k;
}

}  // namespace skingen
