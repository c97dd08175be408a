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
  release_.setInterval(5);
  connect(&release_, &QTimer::timeout, this, &KeyWindow::releaseWhenSeen);
}

KeyWindow::~KeyWindow() {
  if (release_.isActive()) SimSetHardkeyState(slot_, 0);
}

void KeyWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), down_ ? pressed_ : skin_, place_);
}

// A let-go before the keypad driver polled the press keeps the state byte down until a poll
// read it; the key looks up at once.
void KeyWindow::setDown(bool down) {
  down_ = down;
  if (down) {
    release_.stop();
    SimSetHardkeyState(slot_, 1);
    pressReads_ = SimHardkeyReads();
  } else {
    releaseWhenSeen();
  }
  update();
}

void KeyWindow::releaseWhenSeen() {
  if (down_) return;
  if (SimHardkeyReads() == pressReads_ && SimMainThreadState() != SimThreadState::Terminated) {
    if (!release_.isActive()) release_.start();
    return;
  }
  release_.stop();
  SimSetHardkeyState(slot_, 0);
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
