// GDI colour references to Qt colours.
#pragma once

#include <QColor>

#include "editing/Rect.h"

namespace tw4800::editing {

inline QColor ToQColor(Colorref c) {
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

}  // namespace tw4800::editing
