#include "key_window.h"

#include <QMouseEvent>
#include <QPainter>

#include "skin.h"
#include "tw4800/simframe.h"

namespace tw4800::shell {

KeyWindow::KeyWindow(QWidget* device, int slot, const QRect& place, const QImage& skin, const QImage& pressed)
    : QWidget(device), slot_(slot), place_(place), skin_(skin), pressed_(pressed) {
  setGeometry(place);
  setMask(SkinRegion(pressed, place));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void KeyWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), down_ ? pressed_ : skin_, place_);
}

void KeyWindow::setDown(bool down) {
  down_ = down;
  SimSetHardkeyState(slot_, down ? 1 : 0);
  update();
}

// The widget keeps the mouse while a button is held, so the key stays down until the let-go,
// wherever the pointer is then.
void KeyWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    setDown(true);
  } else if (e->button() == Qt::RightButton) {
    emit menuRequested(e->globalPosition().toPoint());
  }
}

void KeyWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && down_) setDown(false);
}

}  // namespace tw4800::shell
