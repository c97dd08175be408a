// The simulation frame's own windows: "Log" (the kit's log lines), "Colors" (the display's
// greys), the LCD view (the display enlarged) and the About box.
#pragma once

#include <QDialog>
#include <QTimer>
#include <QWidget>

class QPlainTextEdit;

namespace tw4800::shell {

class LogWindow : public QWidget {
  Q_OBJECT

 public:
  explicit LogWindow(QWidget* parent);
  QString text() const;
  void refresh();  // takes the lines added since the last look

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  QPlainTextEdit* view_;
  QTimer timer_;
  unsigned long seen_ = ~0UL;
};

class ColorsWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ColorsWindow(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;
};

class LcdView : public QWidget {
  Q_OBJECT

 public:
  explicit LcdView(QWidget* parent);
};

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent);
};

}  // namespace tw4800::shell
