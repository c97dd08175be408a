#include "pages/UndoEdit.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>

namespace tw4800::props {

namespace {
std::function<void(unsigned)>& Sink() {
  static std::function<void(unsigned)> sink;
  return sink;
}
}  // namespace

void CUndoEdit::SetCommandSink(std::function<void(unsigned)> sink) { Sink() = std::move(sink); }

void CUndoEdit::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::ControlModifier && (event->key() == Qt::Key_Z || event->key() == Qt::Key_Y)) {
    // Posted: the replay refreshes this edit, which must not happen inside its own key handler.
    const unsigned id = event->key() == Qt::Key_Z ? 32781u : 32782u;
    QTimer::singleShot(0, [id] {
      if (Sink()) Sink()(id);
    });
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CUndoEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  emit focusLost();
}

}  // namespace tw4800::props
