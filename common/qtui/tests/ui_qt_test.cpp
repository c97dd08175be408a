/*
 * Drives the Qt backend through the public ui calls, with a polling timer playing the user. A test
 * first arms whenShown with what to do to the dialog, then makes the call that opens it, either on
 * the GUI thread or through onWorker. The dialog's own event loop fires the timer, which clicks,
 * presses a key or closes the backend, and the test then compares the answer and what the callback
 * recorded. Arming must come first, because a call on the GUI thread blocks until the dialog ends.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

#include "tw4800/ui_qt.h"

using namespace tw4800;

namespace {

// Calls `act` with the first modal dialog of type T as soon as one is shown.
template <typename T>
void whenShown(std::function<void(T*)> act) {
  // On the heap because it must outlive this function; it deletes itself after the first match.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
      // Stopped before `act`, so that events processed inside `act` cannot run it a second time.
      timer->stop();
      timer->deleteLater();
      act(d);
    }
  });
  timer->start();
}

// Runs `work` on a thread of its own while the GUI thread goes on with its events.
void onWorker(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    work();
    done = true;
  });
  // Keeps processing events while it waits; a plain join here would block the GUI thread that the
  // worker's box needs.
  QTRY_VERIFY_WITH_TIMEOUT(done.load(), 20000);
  t.join();
}

}  // namespace

class UiQtTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ui::setBackend(&backend_); }
  void cleanup() { ui::setBackend(nullptr); }

  void boxFromAWorkerWaitsForTheAnswer_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("click");
    QTest::addColumn<int>("answer");
    // One row for each Buttons value; enums travel as int, so no type has to be registered with
    // Qt.
    QTest::newRow("ok") << int(ui::Buttons::Ok) << int(QMessageBox::Ok) << int(ui::kOk);
    QTest::newRow("ok cancel") << int(ui::Buttons::OkCancel) << int(QMessageBox::Cancel) << int(ui::kCancel);
    QTest::newRow("yes no") << int(ui::Buttons::YesNo) << int(QMessageBox::No) << int(ui::kNo);
    QTest::newRow("yes no cancel") << int(ui::Buttons::YesNoCancel) << int(QMessageBox::Yes) << int(ui::kYes);
    QTest::newRow("retry cancel") << int(ui::Buttons::RetryCancel) << int(QMessageBox::Retry) << int(ui::kRetry);
    QTest::newRow("abort retry ignore") << int(ui::Buttons::AbortRetryIgnore) << int(QMessageBox::Ignore)
                                        << int(ui::kIgnore);
  }

  void boxFromAWorkerWaitsForTheAnswer() {
    QFETCH(int, buttons);
    QFETCH(int, click);
    QFETCH(int, answer);
    QString seenText, seenTitle;
    QThread* shownOn = nullptr;
    whenShown<QMessageBox>([&](QMessageBox* box) {
      seenText = box->text();
      seenTitle = box->windowTitle();
      shownOn = box->thread();
      box->button(static_cast<QMessageBox::StandardButton>(click))->click();
    });
    int got = 0;
    onWorker([&] {
      ui::Message m;
      m.text = "Flash gel\xC3\xB6scht";  // UTF-8
      m.title = "TW4800";
      m.buttons = static_cast<ui::Buttons>(buttons);
      got = ui::messageBox(m);
    });
    QCOMPARE(got, answer);
    QCOMPARE(seenText, QString::fromUtf8("Flash gel\xC3\xB6scht"));
    QCOMPARE(seenTitle, QStringLiteral("TW4800"));
    QCOMPARE(shownOn, qApp->thread());
  }

  void defaultButtonAndEmptyTitle() {
    QApplication::setApplicationDisplayName("Display name");
    QString title;
    QMessageBox::StandardButton def = QMessageBox::NoButton;
    whenShown<QMessageBox>([&](QMessageBox* box) {
      title = box->windowTitle();
      def = box->standardButton(box->defaultButton());
      box->defaultButton()->click();
    });
    ui::Message m;
    m.text = "Save?";
    m.buttons = ui::Buttons::YesNoCancel;
    // Position 1 in Yes, No, Cancel is No.
    m.defaultButton = 1;
    QCOMPARE(ui::messageBox(m), int(ui::kNo));  // on the GUI thread itself
    QCOMPARE(title, QStringLiteral("Display name"));
    QCOMPARE(def, QMessageBox::No);
  }

  void closeAnswersWaitingAndLaterBoxesSafely() {
    // A backend of its own, since closing is permanent and backend_ serves the other tests.
    ui::QtBackend local;
    ui::setBackend(&local);
    bool wasOpen = false;
    whenShown<QMessageBox>([&](QMessageBox*) {
      wasOpen = true;
      local.close();  // the program ends while a worker waits for an answer
    });
    int got = 0;
    onWorker([&] { got = ui::messageBox("Retry?", "t", ui::Buttons::RetryCancel); });
    QVERIFY(wasOpen);
    QCOMPARE(got, int(ui::kCancel));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 20000);
    QVERIFY(local.closed());
    // Nothing is armed to click here: a box that really opened would block the test.
    QCOMPARE(ui::messageBox("Again?", "t", ui::Buttons::YesNo), int(ui::kNo));
    ui::setBackend(&backend_);
  }

  void progressFromAWorkerPollsUntilDone() {
    int polls = 0;
    QStringList labels;
    // Starts true so that the check at the end fails if the callback never ran.
    bool closable = true;
    whenShown<QProgressDialog>([&](QProgressDialog* d) {
      QTest::keyClick(d, Qt::Key_Escape);  // may not end a window the user cannot close
      closable = !d->isVisible();
    });
    ui::ProgressSpec spec;
    spec.title = "Download";
    spec.periodMs = 10;
    spec.initialText = "Starting";
    spec.poll = [&] {
      ++polls;
      // Read before this poll's text is set, so poll 1 records "Starting" and poll 11 records
      // "Block 10".
      if (auto* d = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) labels << d->labelText();
      // Poll 20 reports done at 20 * 5 = 100 percent.
      return ui::ProgressState{polls == 20, polls * 5, "Block " + std::to_string(polls)};
    };
    onWorker([&] { ui::runProgress(spec); });
    QCOMPARE(polls, 20);
    QCOMPARE(labels.first(), QStringLiteral("Starting"));
    QVERIFY(labels.contains(QStringLiteral("Block 10")));
    QVERIFY(!closable);
  }

 private:
  ui::QtBackend backend_;
};

QTEST_MAIN(UiQtTest)
#include "ui_qt_test.moc"
