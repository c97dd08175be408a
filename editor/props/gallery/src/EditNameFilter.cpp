/*
 * A line edit that beeps and drops typed printable characters not listed in kNameCharacters.
 */
#include "gallery/EditNameFilter.h"

#include <QApplication>
#include <QKeyEvent>

#include "gallery/GalleryDrag.h"

void CEditNameFilter::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // Backspace, arrows and the like give no printable text, and shortcuts carry a modifier, so they
  // still reach QLineEdit.
  if (!shortcut && text.size() == 1 && text[0].isPrint()) {
    if (!QString::fromLatin1(tw4800::gallery::kNameCharacters).contains(text[0])) {
      QApplication::beep();
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}
