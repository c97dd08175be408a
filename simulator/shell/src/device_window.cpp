/*
 * Builds the frameless device window from two pictures and turns mouse, keyboard and close events
 * into moves or signals. The constructor cuts the window to the skin's shape, scans the
 * pressed-keys picture for key slots, then lays the LCD window and the key windows over it as
 * children. Requests for the menu, a screenshot or closing leave as signals; this class does not
 * act on them itself.
 */
#include "device_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "key_window.h"
#include "lcd_window.h"

namespace tw4800::shell {

DeviceWindow::DeviceWindow(QImage skin, QImage pressedKeys)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      skin_(skin.convertToFormat(QImage::Format_RGB32)),
      pressed_(pressedKeys.convertToFormat(QImage::Format_RGB32)) {
  setWindowTitle("TW4800 emulator");
  setFixedSize(skin_.size());
  move(10, 20);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  const QRegion shape = SkinRegion(skin_);
  if (!shape.isEmpty()) setMask(shape);  // no pixel of the skin: a plain rectangle
  slots_.Scan(pressed_);
  lcd_ = new LcdWindow(this);
  lcd_->move(kLcdPos);
  for (int i = 0; i < kHardkeySlots; ++i) {
    const HardkeySlot& s = slots_[i];
    if (s.free() || !s.hasWindow()) continue;
    // A key window keeps references to both pictures, so it gets the members; the constructor's
    // arguments die on return.
    auto* k = new KeyWindow(this, i, s.window(), skin_, pressed_);
    connect(k, &KeyWindow::menuRequested, this, &DeviceWindow::menuRequested);
    keys_.push_back(k);
  }
}

void DeviceWindow::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.drawImage(e->rect().topLeft(), skin_, e->rect());
}

void DeviceWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    dragging_ = true;
    grab_ = e->position().toPoint();
  } else if (e->button() == Qt::RightButton) {
    emit menuRequested(e->globalPosition().toPoint());
  }
}

void DeviceWindow::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  const QPoint at = e->position().toPoint();
  // Grabbed at (30, 40) with the pointer now at (35, 38), the window moves by (5, -2), which
  // brings the pointer back to (30, 40) in its coordinates.
  if (at != grab_) move(pos() + at - grab_);
}

void DeviceWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) dragging_ = false;
}

// F3 and Print Screen take a screenshot of the display (desktops often keep Print Screen).
void DeviceWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F3 && !e->isAutoRepeat()) {
    emit screenshotRequested();
    return;
  }
  QWidget::keyPressEvent(e);
}

void DeviceWindow::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Print && !e->isAutoRepeat()) {
    emit screenshotRequested();
    return;
  }
  QWidget::keyReleaseEvent(e);
}

// The system's close command asks the same question as the menu's.
void DeviceWindow::closeEvent(QCloseEvent* e) {
  // Ignoring the event keeps the window open until the receiver of closeRequested decides.
  e->ignore();
  emit closeRequested();
}

}  // namespace tw4800::shell
