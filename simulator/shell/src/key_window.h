// A hard key's window on the device: shaped to the key's own pixels, drawn from the skin (up)
// or the pressed-keys picture (down), and holding the key's state byte for the keypad driver
// while the left mouse button is down on it.
#pragma once

#include <QImage>
#include <QWidget>

namespace tw4800::shell {

class KeyWindow : public QWidget {
  Q_OBJECT

 public:
  KeyWindow(QWidget* device, int slot, const QRect& place, const QImage& skin, const QImage& pressed);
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
  int slot_;
  QRect place_;
  const QImage& skin_;
  const QImage& pressed_;
  bool down_ = false;
};

}  // namespace tw4800::shell
