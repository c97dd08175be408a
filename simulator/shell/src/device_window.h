// The device window "TW4800 emulator": a frameless window in the shape of the skin, with the
// LCD window at its screen and a key window over each hard key found in the pressed-keys
// picture. Dragging its body moves it; the right button asks for the device menu.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <vector>

#include "skin.h"

namespace tw4800::shell {

class KeyWindow;
class LcdWindow;

class DeviceWindow : public QWidget {
  Q_OBJECT

 public:
  DeviceWindow(QImage skin, QImage pressedKeys);
  LcdWindow* lcd() const { return lcd_; }
  const std::vector<KeyWindow*>& keys() const { return keys_; }
  const HardkeySlotTable& slotTable() const { return slots_; }

 signals:
  void menuRequested(const QPoint& globalPos);
  void screenshotRequested();
  void closeRequested();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QImage skin_;
  QImage pressed_;
  HardkeySlotTable slots_;
  LcdWindow* lcd_ = nullptr;
  std::vector<KeyWindow*> keys_;
  bool dragging_ = false;
  QPoint grab_;  // where the pointer took the window, in its own coordinates
};

}  // namespace tw4800::shell
