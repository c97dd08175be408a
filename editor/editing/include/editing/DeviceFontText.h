// Text in the remote's own font (the device font glyphs), drawn with QPainter.
#pragma once

#include <string>

#include "editing/Rect.h"

class QFont;
class QPainter;

namespace tw4800::editing {

enum class TextAlign { Center, LeftVCenterEllipsis };

// The face name of the device font in Qt.
inline constexpr const char* kDeviceFontFace = "TaveloZEM";
// Makes the device font a Qt font face of that name (its 16-pixel font, which shows 10-point
// text), once per process; needs the GUI application. False when Qt refuses the face.
bool RegisterDeviceFontFace();
// The device font of text fields and trees: the face at 16 pixels, so that each glyph draws the
// pixels the canvas draws for 10-point text. Registers the face when it is not yet.
QFont DeviceFont();

// The pixel height of the device font used for a font size in points (8, 10, 12, 13).
int DeviceFontPixelHeight(int pointSize);
// Width in pixels of the bytes in the device font of that size.
int DeviceTextWidth(const std::string& bytes, int pointSize);
// Draws the bytes (Windows-1252 / device code points) in one line inside `r`, clipped to it:
// centred both ways, or left-aligned and vertically centred with "..." when it does not fit.
void DrawDeviceText(QPainter& painter, const Rect& r, const std::string& bytes, int pointSize,
                    Colorref color, TextAlign align);

}  // namespace tw4800::editing
