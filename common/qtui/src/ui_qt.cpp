/*
 * Shows boxes and progress windows as modal Qt dialogs and turns the button pressed into the
 * layer's answer number. A call on the GUI thread runs the dialog directly; a call on another
 * thread queues a job for the GUI thread and sleeps on a condition variable until the job has
 * finished or the backend is closed. The backend, its waiting calls and the queued jobs share one
 * State, which outlives the backend while a job still holds it. Closing sets the flag, wakes the
 * waiters and then ends the open dialogs, in that order.
 */
#include "tw4800/ui_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tw4800::ui {

struct QtBackend::State {
  std::mutex m;
  std::condition_variable cv;
  // Goes from false to true once and never back; guarded by m.
  bool closed = false;
  std::vector<QPointer<QDialog>> open;  // GUI thread only: the windows shown now

  // Takes m, which is not recursive, so a caller must not hold m already.
  bool isClosed() {
    std::lock_guard lock(m);
    return closed;
  }
};

namespace {

using State = QtBackend::State;

struct ButtonSpec {
  QMessageBox::StandardButton button;
  int answer;
};

// The order matters: Message::defaultButton counts positions in this list, so position 1 of
// YesNoCancel is No.
std::vector<ButtonSpec> buttonsOf(Buttons b) {
  switch (b) {
    case Buttons::Ok: return {{QMessageBox::Ok, kOk}};
    case Buttons::OkCancel: return {{QMessageBox::Ok, kOk}, {QMessageBox::Cancel, kCancel}};
    case Buttons::YesNo: return {{QMessageBox::Yes, kYes}, {QMessageBox::No, kNo}};
    case Buttons::YesNoCancel:
      return {{QMessageBox::Yes, kYes}, {QMessageBox::No, kNo}, {QMessageBox::Cancel, kCancel}};
    case Buttons::RetryCancel: return {{QMessageBox::Retry, kRetry}, {QMessageBox::Cancel, kCancel}};
    case Buttons::AbortRetryIgnore:
      return {{QMessageBox::Abort, kAbort}, {QMessageBox::Retry, kRetry}, {QMessageBox::Ignore, kIgnore}};
  }
  return {{QMessageBox::Ok, kOk}};
}

QMessageBox::Icon iconOf(Icon i) {
  switch (i) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

QString titleOf(const std::string& title) {
  return title.empty() ? QGuiApplication::applicationDisplayName() : QString::fromStdString(title);
}

// Keeps a dialog in the list of open windows while it runs.
class Tracked {
 public:
  // Relies on exec() having hidden the dialog before the destructor runs: the entry goes because
  // it is no longer visible, while windows still shown stay listed.
  Tracked(State& s, QDialog* d) : s_(s) { s_.open.emplace_back(d); }
  ~Tracked() { std::erase_if(s_.open, [](const QPointer<QDialog>& p) { return p.isNull() || !p->isVisible(); }); }

 private:
  State& s_;
};

int showBox(State& s, const Message& m) {
  QMessageBox box(QApplication::activeWindow());
  box.setIcon(iconOf(m.icon));
  box.setWindowTitle(titleOf(m.title));
  box.setText(QString::fromStdString(m.text));
  box.setWindowModality(Qt::ApplicationModal);
  const auto specs = buttonsOf(m.buttons);
  QMessageBox::StandardButtons all;
  for (const auto& b : specs) all |= b.button;
  box.setStandardButtons(all);
  const size_t def = m.defaultButton >= 0 && static_cast<size_t>(m.defaultButton) < specs.size()
                         ? static_cast<size_t>(m.defaultButton) : 0;
  box.setDefaultButton(specs[def].button);
  int result;
  {
    Tracked t(s, &box);
    result = box.exec();
  }
  // A close outranks the button, so a click that coincides with close() still yields the safe
  // answer.
  if (s.isClosed()) return safeAnswer(m.buttons);
  for (const auto& b : specs)
    if (result == b.button) return b.answer;
  return safeAnswer(m.buttons);  // closed by the window manager
}

// A progress window that the user can close only when the operation allows it.
class ProgressWindow : public QProgressDialog {
 public:
  ProgressWindow(bool userCanClose, QWidget* parent) : QProgressDialog(parent), userCanClose_(userCanClose) {}
  void finish() {
    // Set before accept(), so that reject() and closeEvent() no longer hold the window back.
    finished_ = true;
    accept();
  }
  void reject() override {
    if (userCanClose_ || finished_) QProgressDialog::reject();
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (userCanClose_ || finished_) {
      QProgressDialog::closeEvent(e);
    } else {
      e->ignore();
    }
  }

 private:
  bool userCanClose_;
  bool finished_ = false;
};

void showProgress(State& s, const ProgressSpec& spec) {
  ProgressWindow w(spec.userCanClose, QApplication::activeWindow());
  w.setWindowTitle(titleOf(spec.title));
  w.setLabelText(QString::fromStdString(spec.initialText));
  w.setRange(0, 100);
  w.setValue(0);
  // With these two left on, reaching 100 percent would reset and hide the window although `poll`
  // has not reported done.
  w.setAutoClose(false);
  w.setAutoReset(false);
  w.setMinimumDuration(0);
  w.setWindowModality(Qt::ApplicationModal);
  if (!spec.userCanClose) {
    w.setCancelButton(nullptr);
    w.setWindowFlags(w.windowFlags() & ~Qt::WindowCloseButtonHint);
  }
  QTimer timer;
  timer.setInterval(spec.periodMs > 0 ? spec.periodMs : 1);
  QObject::connect(&timer, &QTimer::timeout, &w, [&] {
    if (s.isClosed()) {
      w.finish();
      return;
    }
    // A spec without a poll ends at the first tick instead of running forever.
    const ProgressState st = spec.poll ? spec.poll() : ProgressState{true, 100, {}};
    w.setValue(std::clamp(st.percent, 0, 100));
    w.setLabelText(QString::fromStdString(st.text));
    if (st.done) w.finish();
  });
  timer.start();
  Tracked t(s, &w);
  w.exec();
}

bool onGuiThread() { return QThread::currentThread() == qApp->thread(); }

// Runs `job` on the GUI thread and waits for it, or until the backend is closed.
template <typename Job>
void onGuiThreadAndWait(const std::shared_ptr<State>& st, Job job) {
  // Shared, not on the stack, because close() lets the caller return while the job is still queued
  // or running.
  auto done = std::make_shared<bool>(false);
  QMetaObject::invokeMethod(
      qApp,
      [st, done, job] {
        // Runs without m held, since the job itself calls isClosed() and may show a window for a
        // long time.
        if (!st->isClosed()) job();
        {
          std::lock_guard lock(st->m);
          *done = true;
        }
        st->cv.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(st->m);
  st->cv.wait(lock, [&] { return *done || st->closed; });
}

}  // namespace

QtBackend::QtBackend() : state_(std::make_shared<State>()) {}

QtBackend::~QtBackend() { close(); }

int QtBackend::messageBox(const Message& m) {
  auto st = state_;
  if (st->isClosed() || qApp == nullptr) return safeAnswer(m.buttons);
  if (onGuiThread()) return showBox(*st, m);
  // Preset to the safe answer, which is what the caller gets if close() ends the wait before the
  // job stores one.
  auto answer = std::make_shared<int>(safeAnswer(m.buttons));
  onGuiThreadAndWait(st, [st, answer, m] { *answer = showBox(*st, m); });
  std::lock_guard lock(st->m);
  return *answer;
}

void QtBackend::runProgress(const ProgressSpec& spec) {
  auto st = state_;
  if (st->isClosed() || qApp == nullptr) return;
  if (onGuiThread()) {
    showProgress(*st, spec);
    return;
  }
  onGuiThreadAndWait(st, [st, spec] { showProgress(*st, spec); });
}

void QtBackend::close() {
  {
    std::lock_guard lock(state_->m);
    if (state_->closed) return;
    state_->closed = true;
  }
  state_->cv.notify_all();
  if (qApp == nullptr) return;
  // The open windows end on the GUI thread.
  auto st = state_;
  // done() and finish() leave the list alone; Tracked removes the entries once each exec() has
  // returned, so the loop's iterators stay valid.
  const auto closeOpen = [st] {
    for (auto& d : st->open) {
      if (d.isNull()) continue;
      if (auto* p = dynamic_cast<ProgressWindow*>(d.data())) {
        p->finish();
      } else {
        d->done(QDialog::Rejected);
      }
    }
  };
  if (onGuiThread()) {
    closeOpen();
  } else {
    QMetaObject::invokeMethod(qApp, closeOpen, Qt::QueuedConnection);
  }
}

bool QtBackend::closed() const { return state_->isClosed(); }

ScopedQtBackend::ScopedQtBackend() { setBackend(&backend_); }

ScopedQtBackend::~ScopedQtBackend() {
  // New calls go to the headless form first; then close() releases those still waiting in this
  // backend.
  setBackend(nullptr);
  backend_.close();
}

}  // namespace tw4800::ui
