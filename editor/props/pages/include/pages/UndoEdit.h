// An edit that hands Ctrl+Z and Ctrl+Y to the editor's undo and redo instead of editing its
// own text.
#pragma once

#include <QtWidgets/QLineEdit>

#include <functional>

namespace tw4800::props {

class CUndoEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CUndoEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
  // Receives the command id (undo 32781, redo 32782).
  static void SetCommandSink(std::function<void(unsigned)> sink);

 signals:
  void focusLost();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace tw4800::props
