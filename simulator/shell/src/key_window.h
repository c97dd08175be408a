// A hard key's window on the device: shaped to the key's own pixels, drawn from the skin (up)
// or the pressed-keys picture (down), and holding the key's state byte for the keypad driver
// while the left mouse button is down on it.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace tw4800::shell {

class KeyWindow : public QWidget {
  Q_OBJECT

 public:
  KeyWindow(QWidget* device, int slot, const QRect& place, const QImage& skin, const QImage& pressed);
  ~KeyWindow() override;
  int slot() const { return slot_; }
  bool down() const { return down_; }

 signals:
  void menuRequested(const QPoint& globalPos);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void setDown(bool down);
  void releaseWhenSeen();
  int slot_;
  QRect place_;
  const QImage& skin_;
  const QImage& pressed_;
  bool down_ = false;
  unsigned long pressReads_ = 0;  // the read count just after the press was stored
  QTimer release_;                // a let-go waiting for the driver to read the press
};

}  // namespace tw4800::shell
