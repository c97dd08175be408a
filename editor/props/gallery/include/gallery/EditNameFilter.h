// An edit box that takes only letters, digits, space and backspace as typed characters; any
// other typed character is dropped with a beep. Keys without a character (arrows, Delete) and
// shortcuts (paste) are not filtered.
#pragma once

#include <QLineEdit>

class CEditNameFilter : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
