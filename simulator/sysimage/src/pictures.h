// The drawings of the system image's pictures.
#pragma once

#include <string_view>

#include "canvas.h"
#include "table.h"

namespace tw4800::sysimage {

// Draws a picture at the size of its item.
Canvas drawPicture(const Picture& p, int width, int height);

// The 36 characters of a label keyboard page (2 to 7), cells row by row; 0 where a cell
// holds no character. Empty for other pages.
std::string_view keyboardCells(int page);

// Geometry of the keyboard grid: the cell pitch of a 100 x 100 grid and the inner box of a cell
// (inclusive corners, relative to the grid), the area the firmware inverts while it is pressed.
inline constexpr int kKeyPitch = 100 / 6;
struct CellBox {
    int x0, y0, x1, y1;
};
constexpr CellBox keyboardCellBox(int cell) {
    const int col = cell % 6, row = cell / 6;
    return {kKeyPitch * col + 3, kKeyPitch * row + 2, kKeyPitch * (col + 1), kKeyPitch * (row + 1)};
}

}  // namespace tw4800::sysimage
