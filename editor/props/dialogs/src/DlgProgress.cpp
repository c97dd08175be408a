#include "dialogs/DlgProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <exception>

#include "core/TraceLog.h"

// The animation of a running transfer: a page that moves from the computer to the remote
// (download) or back (upload), drawn by us in place of the animation resources.
class CProgressAnimation : public QWidget {
 public:
  CProgressAnimation(bool towardsDevice, QWidget* parent) : QWidget(parent), m_bTowardsDevice(towardsDevice) {
    setFixedSize(272, 60);
    connect(&m_timer, &QTimer::timeout, this, [this] {
      m_nFrame = (m_nFrame + 1) % kFrames;
      update();
    });
    m_timer.start(80);
  }
  int Frame() const { return m_nFrame; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    // The computer on the left: a screen on a stand.
    p.setPen(QPen(ink, 2));
    p.setBrush(QColor(200, 220, 240));
    p.drawRect(8, 10, 52, 34);
    p.drawLine(34, 44, 34, 50);
    p.drawLine(22, 52, 46, 52);
    // The remote on the right: a tall body with its screen and keys.
    p.setBrush(QColor(90, 90, 90));
    p.drawRoundedRect(226, 4, 34, 52, 6, 6);
    p.setBrush(QColor(170, 200, 170));
    p.drawRect(231, 9, 24, 24);
    p.setBrush(QColor(210, 210, 210));
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(236 + i * 7, 44), 2.5, 2.5);
    // The cable, and the page travelling along it.
    p.setPen(QPen(ink, 1, Qt::DashLine));
    p.drawLine(62, 30, 224, 30);
    const int span = 224 - 62 - 22;
    const int step = m_nFrame * span / (kFrames - 1);
    const int x = m_bTowardsDevice ? 62 + step : 224 - 22 - step;
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(x, 18, 22, 26);
    for (int i = 0; i < 4; ++i) p.drawLine(x + 4, 24 + i * 5, x + 18, 24 + i * 5);
  }

 private:
  static constexpr int kFrames = 16;
  bool m_bTowardsDevice;
  int m_nFrame = 0;
  QTimer m_timer;
};

CDlgProgress::CDlgProgress(QWidget* parent) : QDialog(parent) {
  // A caption and no close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle("Loading the configuration");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  m_pBar = new QProgressBar(this);
  m_pBar->hide();  // part of the dialog's layout, never used
  layout->addWidget(m_pBar);
  m_pText = new QLabel(this);
  m_pText->setAlignment(Qt::AlignCenter);
  m_pText->setMinimumWidth(280);
  layout->addWidget(m_pText);
  m_timer.setInterval(500);
  connect(&m_timer, &QTimer::timeout, this, &CDlgProgress::OnTimer);
}

CDlgProgress::~CDlgProgress() { m_timer.stop(); }

QString CDlgProgress::ProgressText() const { return m_pText->text(); }

int CDlgProgress::exec() {
  tw4800::editor::Trace("CDlgProgress::OnInitDialog", 40);
  const int type = m_handshake.GetProgressType();
  if (CProgressHandshake::HasAnimation(type)) {
    m_pAnimation = new CProgressAnimation(type == PROG_DOWNLOAD, this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_pAnimation, 0, Qt::AlignHCenter);
  }
  if (!m_handshake.Start()) return QDialog::Rejected;
  setWindowTitle(CProgressHandshake::Caption(type));
  m_timer.start();
  return QDialog::exec();
}

void CDlgProgress::OnTimer() {
  const auto result = m_handshake.Tick(0);
  m_pText->setText(QString::fromStdString(m_handshake.ProgressText()));
  if (!result) return;
  m_timer.stop();
  done(*result ? QDialog::Accepted : QDialog::Rejected);
}

void CDlgProgress::reject() {}

void CDlgProgress::closeEvent(QCloseEvent* event) { event->ignore(); }

bool CDlgProgress::RunModal(int type, CDocBase* document, IUploadHost* mainFrame) {
  CDlgProgress dlg;
  dlg.SetProgressType(type);
  dlg.SetDocument(document);
  dlg.SetMainFrame(mainFrame);
  return dlg.exec() == QDialog::Accepted;
}

namespace {
// A call from a worker runs on the GUI thread while the worker waits; an exception it throws
// goes back to the worker.
void dispatchToGui(void (*call)(void*), void* context) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    call(context);
    return;
  }
  std::exception_ptr error;
  QMetaObject::invokeMethod(
      app,
      [&] {
        try {
          call(context);
        } catch (...) {
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error) std::rethrow_exception(error);
}
}  // namespace

void CDlgProgress::Install() {
  tw4800::device::SetProgressRunner(&CDlgProgress::RunModal);
  tw4800::device::SetGuiDispatcher(&dispatchToGui);
}
