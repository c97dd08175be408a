// Text in the remote's own font (the device font glyphs), drawn with QPainter.
#pragma once

#include <string>

#include "editing/Rect.h"

class QPainter;

namespace tw4800::editing {

enum class TextAlign { Center, LeftVCenterEllipsis };

// The pixel height of the device font used for a font size in points (8, 10, 12, 13).
int DeviceFontPixelHeight(int pointSize);
// Width in pixels of the bytes in the device font of that size.
int DeviceTextWidth(const std::string& bytes, int pointSize);
// Draws the bytes (Windows-1252 / device code points) in one line inside `r`, clipped to it:
// centred both ways, or left-aligned and vertically centred with "..." when it does not fit.
void DrawDeviceText(QPainter& painter, const Rect& r, const std::string& bytes, int pointSize,
                    Colorref color, TextAlign align);

}  // namespace tw4800::editing
