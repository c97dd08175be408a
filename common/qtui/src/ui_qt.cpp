#include "tw4800/ui_qt.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>

namespace tw4800::ui {

namespace {

template <typename F>
void onGuiThread(F&& f) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    f();
    return;
  }
  QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

QMessageBox::Icon toQt(Icon icon) {
  switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonSpec {
  QMessageBox::StandardButton qt;
  int answer;
};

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

}  // namespace

int QtBackend::messageBox(const Message& m) {
  int answer = safeAnswer(m.buttons);
  onGuiThread([&] {
    QMessageBox box(toQt(m.icon), QString::fromStdString(m.title.empty() ? "TW4800 Setup" : m.title),
                    QString::fromStdString(m.text), QMessageBox::NoButton, QApplication::activeWindow());
    const auto specs = buttonsOf(m.buttons);
    for (const auto& s : specs) box.addButton(s.qt);
    if (m.defaultButton >= 0 && m.defaultButton < int(specs.size()))
      box.setDefaultButton(specs[size_t(m.defaultButton)].qt);
    const int result = box.exec();
    for (const auto& s : specs)
      if (result == s.qt) answer = s.answer;
  });
  return answer;
}

void QtBackend::runProgress(const ProgressSpec& spec) {
  onGuiThread([&] {
    QProgressDialog dialog(QString::fromStdString(spec.initialText), QString(), 0, 100, QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(spec.title));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    if (!spec.userCanClose) dialog.setCancelButton(nullptr);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
      if (!spec.poll) {
        dialog.accept();
        return;
      }
      const ProgressState s = spec.poll();
      dialog.setLabelText(QString::fromStdString(s.text));
      dialog.setValue(std::clamp(s.percent, 0, 100));
      if (s.done) dialog.accept();
    });
    timer.start(std::max(1, spec.periodMs));
    dialog.exec();
  });
}

void installQtBackend() {
  static QtBackend backend;
  setBackend(&backend);
}

}  // namespace tw4800::ui
