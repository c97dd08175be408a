// The gallery's bitmap drag travels through the application's drag-state clipboard (type 4 and
// the bitmap's file name), not through the drag's data: the drag carries only a private MIME
// type with no data, so that only drags of ours are taken.
#pragma once

#include <QString>

namespace tw4800::editing {
class CClipboard;
}

namespace tw4800::gallery {

inline constexpr const char kGalleryMimeType[] = "application/x-tw4800-gallery-bitmap";

// The drag-state clipboard: the application installs its own (the drag state's); until then a
// built-in one serves.
tw4800::editing::CClipboard& DragClipboard();
void SetDragClipboard(tw4800::editing::CClipboard* clipboard);

// The letters, digits, space and backspace that category names may hold.
inline constexpr const char kNameCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \b";
// `text` with only those characters, in order.
QString FilterName(const QString& text);

}  // namespace tw4800::gallery
