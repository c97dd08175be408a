/*
 * Carries pictures from the firmware's frame buffer to the screen, and the mouse back to the touch
 * driver. A drawing thread's notice becomes one queued call, so changed is emitted on the GUI
 * thread and the LCD windows schedule an update; painting then copies the frame and reports its
 * generation. The other way, mouse events become a state byte, and a release may wait on a timer
 * until the driver's read count has moved.
 */
#include "lcd_window.h"

#include <QMouseEvent>
#include <QPainter>

#include <atomic>

#include "tw4800/gui.h"
#include "tw4800/simframe.h"

namespace tw4800::shell {

namespace {

std::atomic<bool> gPending{false};
std::atomic<FrameWatcher*> gWatcher{nullptr};

// On the drawing thread, with the frame lock held: one queued call per burst of pictures.
void onNewPicture() {
  if (gPending.exchange(true)) return;
  if (FrameWatcher* w = gWatcher.load()) {
    QMetaObject::invokeMethod(w, [w] {
      // Cleared before the signal, so a picture drawn while the slots run queues another call
      // instead of being lost.
      gPending = false;
      emit w->changed();
    }, Qt::QueuedConnection);
  }
}

}  // namespace

FrameWatcher::FrameWatcher() {
  // Stored before the listener is registered: a picture that found no watcher would leave gPending
  // true and block all later calls.
  gWatcher = this;
  gui::SetFrameListener(onNewPicture);
}

FrameWatcher& FrameWatcher::instance() {
  // Lives as long as the program: the firmware's threads may flag a picture at any time.
  static FrameWatcher* w = new FrameWatcher;
  return *w;
}

QImage FrameImage() {
  QImage img(gui::kWidth, gui::kHeight, QImage::Format_Indexed8);
  img.setColorTable({qRgb(0, 0, 0), qRgb(0x55, 0x55, 0x55), qRgb(0xAA, 0xAA, 0xAA), qRgb(0xFF, 0xFF, 0xFF)});
  std::uint8_t frame[gui::kWidth * gui::kHeight];
  gui::CopyFrame(frame);
  // Copied row by row because QImage pads its scan lines to 4 bytes, so its stride can exceed
  // kWidth.
  for (int y = 0; y < gui::kHeight; ++y)
    std::memcpy(img.scanLine(y), frame + y * gui::kWidth, gui::kWidth);
  return img;
}

LcdWindow::LcdWindow(QWidget* parent, int scale) : QWidget(parent), scale_(scale < 1 ? 1 : scale) {
  setWindowTitle("LCD window");
  setFixedSize(gui::kWidth * scale_, gui::kHeight * scale_);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(scale_ == 1);
  connect(&FrameWatcher::instance(), &FrameWatcher::changed, this, qOverload<>(&QWidget::update));
  release_.setInterval(5);
  connect(&release_, &QTimer::timeout, this, &LcdWindow::releaseWhenSeen);
}

LcdWindow::~LcdWindow() {
  // A release still held back is delivered now, or the driver would keep seeing the touch.
  if (release_.isActive()) SimSetTouchState(releaseAt_.x(), releaseAt_.y(), 0);
}

QImage DisplayImage() {
  if (gui::LcdIsOn()) return FrameImage();
  QImage unlit(gui::kWidth, gui::kHeight, QImage::Format_RGB32);
  unlit.fill(qRgb(0xFF, 0xFF, 0xFF));
  return unlit;
}

void LcdWindow::paintEvent(QPaintEvent*) {
  // Read before the copy: a picture drawn in between is shown under the older number, so painted
  // does not claim a picture newer than the one copied.
  const unsigned long generation = gui::FrameGeneration();
  const QImage img = DisplayImage();
  QPainter p(this);
  if (scale_ == 1) {
    p.drawImage(0, 0, img);
  } else {
    p.drawImage(rect(), img);
  }
  shown_ = generation;
  emit painted(generation);
}

// The state byte of the touch driver: left 1, right 2, Shift 4, Control 8, middle 16.
void LcdWindow::touch(QMouseEvent* e) {
  if (scale_ != 1) return;
  const QPoint pos = e->position().toPoint();
  if (!rect().contains(pos)) {
    setTouch(-1, -1, 0);  // dragged out of the display
    return;
  }
  // Left button with Control gives 1 | 8 = 9. A plain hover gives 0 and takes the release path,
  // which still passes the position on.
  std::uint8_t state = 0;
  if (e->buttons() & Qt::LeftButton) state |= 1;
  if (e->buttons() & Qt::RightButton) state |= 2;
  if (e->modifiers() & Qt::ShiftModifier) state |= 4;
  if (e->modifiers() & Qt::ControlModifier) state |= 8;
  if (e->buttons() & Qt::MiddleButton) state |= 16;
  setTouch(pos.x(), pos.y(), state);
}

// A release before the touch driver polled the touch is held back until a poll read it.
void LcdWindow::setTouch(int x, int y, std::uint8_t state) {
  if (state == 0) {
    releaseAt_ = QPoint(x, y);
    releaseWhenSeen();
    return;
  }
  release_.stop();
  SimSetTouchState(x, y, state);
  // Only the start of a touch takes the count; a drag keeps it, so one poll since the start is
  // enough to let the release through.
  if (stored_ == 0) pressReads_ = SimTouchReads();
  stored_ = state;
}

void LcdWindow::releaseWhenSeen() {
  // A touch begun at count 7 and let go while it is still 7 is checked again every 5 ms until the
  // count moves. Once the main thread has terminated, the release no longer waits for a read.
  if (stored_ != 0 && SimTouchReads() == pressReads_ && SimMainThreadState() != SimThreadState::Terminated) {
    if (!release_.isActive()) release_.start();
    return;
  }
  release_.stop();
  SimSetTouchState(releaseAt_.x(), releaseAt_.y(), 0);
  stored_ = 0;
}

void LcdWindow::mousePressEvent(QMouseEvent* e) { touch(e); }
void LcdWindow::mouseMoveEvent(QMouseEvent* e) { touch(e); }
void LcdWindow::mouseReleaseEvent(QMouseEvent* e) { touch(e); }

void LcdWindow::leaveEvent(QEvent*) {
  if (scale_ == 1) setTouch(-1, -1, 0);
}

}  // namespace tw4800::shell
