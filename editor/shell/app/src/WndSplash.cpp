/*
 * Shows a picture over the owner window for a set time, then closes and deletes itself.
 * EnableSplashScreen, SetDuration and SetPictureId fill shared state that is read while the window
 * is created, so they must be called before ShowSplashScreen. The timer leads to HideSplashScreen,
 * and the destructor then queues the onGone callback, which is how the caller learns that the
 * window has gone.
 */
#include "app/WndSplash.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

#include "core/TraceLog.h"
#include "res/Resources.h"

using tw4800::editor::Trace;

namespace {
bool g_enabled = false;
int g_durationMs = 3000;
int g_pictureId = 102;
// QPointer goes null by itself when the window is destroyed, so nothing has to reset it.
QPointer<CWndSplash> g_current;

void post(std::function<void()> f) {
  if (!f) return;
  // Queued on the application object, the callback runs from the event loop after the destructor
  // has finished, and does not depend on the dying window.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}
}  // namespace

void CWndSplash::EnableSplashScreen(bool enable) {
  Trace("CWndSplash::EnableSplashScreen", 40);
  g_enabled = enable;
}
bool CWndSplash::IsEnabled() { return g_enabled; }
void CWndSplash::SetDuration(int ms) { g_durationMs = ms; }
void CWndSplash::SetPictureId(int id) { g_pictureId = id; }
CWndSplash* CWndSplash::Current() { return g_current.data(); }

bool CWndSplash::PreTranslateAppMessage(QEvent* event) {
  (void)event;
  Trace("CWndSplash::PreTranslateAppMessage", 50);
  return false;
}

CWndSplash::CWndSplash(QWidget* parent, std::function<void()> onGone)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_onGone(std::move(onGone)) {
  // close() also deletes the object, so it must be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, &CWndSplash::HideSplashScreen);
}

CWndSplash::~CWndSplash() {
  Trace("CWndSplash::~CWndSplash", 40);
  post(std::move(m_onGone));
}

void CWndSplash::ShowSplashScreen(QWidget* parent, std::function<void()> onGone) {
  Trace("CWndSplash::ShowSplashScreen", 40);
  // On this return onGone is dropped without being called.
  if (!g_enabled || g_current) return;
  auto* splash = new CWndSplash(parent, std::move(onGone));
  g_current = splash;
  if (!splash->Create(parent)) {
    // No picture: the object goes at once, and its command still reaches the main frame.
    delete splash;
    return;
  }
  // Paints at once instead of waiting for the event loop to deliver a paint event.
  splash->repaint();
}

bool CWndSplash::Create(QWidget* parent) {
  Trace("CWndSplash::Create", 40);
  m_picture = CResources::Bitmap(g_pictureId);
  if (m_picture.isNull()) return false;
  setFixedSize(m_picture.size());
  // The frame is shown after its creation: the window follows it until it goes.
  if (parent) parent->installEventFilter(this);
  CentreOnOwner();
  show();
  m_timer.start(g_durationMs);
  return true;
}

void CWndSplash::CentreOnOwner() {
  QWidget* owner = parentWidget();
  QRect area = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
  // A hidden or missing owner leaves the area empty, and the screen is used instead.
  if (area.isEmpty()) {
    QScreen* s = owner && owner->screen() ? owner->screen() : screen();
    if (s) area = s->availableGeometry();
  }
  // With an owner at x 100, 800 wide, and a picture 400 wide, x becomes 100 + 400 / 2 = 300.
  move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

bool CWndSplash::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() &&
      (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize))
    // Once the owner's window has its frame.
    QMetaObject::invokeMethod(this, &CWndSplash::CentreOnOwner, Qt::QueuedConnection);
  return QWidget::eventFilter(watched, event);
}

void CWndSplash::HideSplashScreen() {
  Trace("CWndSplash::HideSplashScreen", 40);
  QWidget* owner = parentWidget();
  close();
  if (owner) owner->update();
}

void CWndSplash::paintEvent(QPaintEvent*) {
  Trace("CWndSplash::OnPaint", 50);
  QPainter p(this);
  p.drawImage(0, 0, m_picture);
}
