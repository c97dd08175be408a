// The LCD window: shows the firmware's frame buffer pixel for pixel and gives the mouse over it
// to the touch driver as the simulation frame's touch state.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>

namespace tw4800::shell {

// Tells the GUI thread that the frame buffer holds a new picture. One for the program; the
// firmware's drawing threads only flag the change, the GUI thread repaints once per flag.
class FrameWatcher : public QObject {
  Q_OBJECT

 public:
  static FrameWatcher& instance();

 signals:
  void changed();

 private:
  FrameWatcher();
};

// The four greys of the frame buffer.
QImage FrameImage();
// What the display shows: the frame buffer while the LCD is on; while it is off the unlit
// display, blank in the palest grey.
QImage DisplayImage();

class LcdWindow : public QWidget {
  Q_OBJECT

 public:
  // `scale` > 1 shows each pixel as a square (the LCD view); only scale 1 takes the mouse.
  explicit LcdWindow(QWidget* parent, int scale = 1);
  ~LcdWindow() override;
  unsigned long shownGeneration() const { return shown_; }

 signals:
  // After a paint that showed the frame buffer's picture `generation`.
  void painted(unsigned long generation);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent*) override;

 private:
  void touch(QMouseEvent* e);
  void setTouch(int x, int y, std::uint8_t state);
  void releaseWhenSeen();
  int scale_;
  std::uint8_t stored_ = 0;       // the state byte last given to the touch driver
  unsigned long pressReads_ = 0;  // the read count just after a touch began
  QPoint releaseAt_;
  QTimer release_;                // a release waiting for the driver to read the touch
  unsigned long shown_ = 0;
};

}  // namespace tw4800::shell
