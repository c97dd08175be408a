/*
 * Provides the clipboard object that gallery drags use to carry a file name, and a filter that
 * reduces text to the permitted name characters.
 */
#include "gallery/GalleryDrag.h"

#include <atomic>

#include "editing/Clipboard.h"

namespace tw4800::gallery {

namespace {
std::atomic<tw4800::editing::CClipboard*> g_clipboard{nullptr};
}

tw4800::editing::CClipboard& DragClipboard() {
  // Until a clipboard is set, or after null is set, callers share one static fallback, so the
  // reference is valid either way. A clipboard that is set must outlive its use here.
  if (auto* c = g_clipboard.load()) return *c;
  static tw4800::editing::CClipboard fallback;
  return fallback;
}

void SetDragClipboard(tw4800::editing::CClipboard* clipboard) { g_clipboard.store(clipboard); }

QString FilterName(const QString& text) {
  static const QString allowed = QString::fromLatin1(kNameCharacters);
  QString out;
  for (QChar c : text)
    if (allowed.contains(c)) out += c;
  return out;
}

}  // namespace tw4800::gallery
