// The progress dialog, the connection dialog and the simulator process, offscreen.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/Registry.h"
#include "dialogs/DlgConnection.h"
#include "dialogs/DlgProgress.h"
#include "dialogs/EmulatorProcess.h"
#include "documents/testing/DocumentFixtures.h"
#include "files/WorkFolders.h"
#include "model/DocBase.h"
#include "tw4800/settings_store.h"
#include "tw4800/testing/TempFolder.h"
#include "tw4800/ui.h"

namespace fs = std::filesystem;

namespace {

struct SlowDoc : CDocBase {
  // Atomic because the GUI thread sets it while the worker polls it in StartDownload.
  std::atomic<bool> release{false};
  std::atomic<bool> onGui{false};
  // A plain bool is enough: it is set before the dialog starts the worker and not changed
  // afterwards.
  bool throws = false;
  void StartDownload() override {
    SetProgressText("Download...");
    // StartDownload runs in the worker, so onGui turns true only if the call was really carried
    // over to the application's thread.
    tw4800::device::RunOnGuiThread([this] { onGui = QThread::currentThread() == qApp->thread(); });
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Tested after the wait, so the exception leaves the worker only once release is set.
    if (throws) throw std::runtime_error("gone");
  }
  void StartRevert() override {}
};

// An upload that fails by its return value, without an exception.
struct FailingUpload : IUploadHost {
  bool OnStartUpload() override { return false; }
  std::string GetProgressText() const override { return "Uploading"; }
};

// Reads "key=value" lines into lists, since "arg" and "env" may repeat; values keep the order of
// the file. A file that does not exist yet gives an empty map, which lets callers poll for it.
std::map<std::string, std::vector<std::string>> readRecord(const fs::path& file) {
  std::map<std::string, std::vector<std::string>> r;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    // Splits at the first "=" only: "env=DISPLAY=:42" becomes key "env" with value "DISPLAY=:42".
    // Lines without "=" are dropped.
    if (eq != std::string::npos) r[line.substr(0, eq)].push_back(line.substr(eq + 1));
  }
  return r;
}

// Polls about every 10 ms, so the default allows 500 rounds. The pause is qWait and not a sleep
// because it runs the event loop, through which process and timer notifications arrive.
bool waitFor(const std::function<bool()>& cond, int ms = 5000) {
  for (int i = 0; i < ms / 10; ++i) {
    if (cond()) return true;
    QTest::qWait(10);
  }
  // One more look, for a condition that came true during the last pause.
  return cond();
}

// Signal 0 sends nothing and just checks that the process is there. An ended child still counts
// until its parent has collected it, so false means that this has happened too. The test for an
// empty pid comes first because stoi throws on it.
bool processExists(const std::string& pid) { return !pid.empty() && ::kill(std::stoi(pid), 0) == 0; }

}  // namespace

// The slots run in the order of their declaration, after initTestCase. They share the process's
// settings, environment, message list, host and launcher, so a test sets the values it starts from
// and clears the messages before it counts them.
class DialogsTest : public QObject {
  Q_OBJECT

  tw4800::testing::TempFolder m_dir{"dialogs"};
  // Screenshots go to TW4800_SCREENSHOTS when set (the committed pictures are made so).
  void shot(QWidget* w, const char* name) {
    const char* dir = std::getenv("TW4800_SCREENSHOTS");
    // An empty variable counts as unset; the pictures then go to the temporary folder and vanish
    // with it.
    const fs::path folder = dir && *dir ? fs::path(dir) : m_dir.path();
    // A failed QVERIFY returns from this helper only: the test is marked as failed, but the caller
    // goes on.
    QVERIFY(w->grab().save(QString::fromStdString((folder / name).string())));
  }

 private slots:
  void initTestCase() {
    // Must come before the first use of the settings store, so that the tests write below the
    // temporary folder and not into the user's own configuration.
    setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    tw4800::SettingsStore().writeDword("Log Level", 0, true);
    tw4800::ui::setHeadlessEcho(false);
    CDlgProgress::Install();
  }

  // exec() blocks, so the checks during the work run from a timer inside its event loop, while the
  // worker is held in StartDownload until release is set.
  void progressShowsTheTextAndIgnoresEscUntilTheWorkerEnds() {
    SlowDoc doc;
    CDlgProgress dlg;
    dlg.SetProgressType(PROG_DOWNLOAD);
    dlg.SetDocument(&doc);
    // Collected in the timer and verified after exec(). A failing QVERIFY inside the lambda would
    // leave it before release is set, and the worker and the dialog would wait forever.
    bool sawText = false, stayedAfterEsc = false;
    QTimer::singleShot(700, [&] {
      sawText = dlg.ProgressText() == "Download...";
      QTest::keyClick(&dlg, Qt::Key_Escape);
      dlg.close();
      // Read after both Escape and close(), so it covers the two ways a user could try to dismiss
      // the dialog.
      stayedAfterEsc = dlg.isVisible();
      shot(&dlg, "progress_download.png");
      // Comes last: from here on the worker may end and the dialog may close.
      doc.release = true;
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(sawText);
    QVERIFY(stayedAfterEsc);
    QVERIFY(doc.onGui);
    QVERIFY(!dlg.WorkerRunning());
    QCOMPARE(dlg.windowTitle(), QString("Downloading configuration"));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
  }

  void progressEndsWhenTheWorkerThrows() {
    SlowDoc doc;
    doc.throws = true;
    // Set beforehand, so StartDownload passes its wait loop at once and goes straight to the
    // throw.
    doc.release = true;
    tw4800::ui::clearShown();
    QVERIFY(CDlgProgress::RunModal(PROG_DOWNLOAD, &doc, nullptr) == false);
    QCOMPARE(tw4800::ui::shownMessages().size(), size_t(1));
    QCOMPARE(QString::fromStdString(tw4800::ui::shownMessages()[0].text), QString("Download Failed!"));
  }

  // Covers three ways to a false result: a host whose OnStartUpload returns false, an upload
  // without a host and a download without a document.
  void progressOfAFailedUploadAndOfAMissingTargetEndWithCancel() {
    FailingUpload host;
    QVERIFY(!CDlgProgress::RunModal(PROG_UPLOAD, nullptr, &host));
    // No target: ended before any worker or window.
    QVERIFY(!CDlgProgress::RunModal(PROG_UPLOAD, nullptr, nullptr));
    QVERIFY(!CDlgProgress::RunModal(PROG_DOWNLOAD, nullptr, nullptr));
  }

  // StartRevert returns at once and sets no text, so the progress text is still empty at the end.
  void revertShowsNoAnimationAndNoText() {
    CDlgProgress dlg;
    SlowDoc doc;
    doc.release = true;
    dlg.SetProgressType(PROG_REVERT);
    dlg.SetDocument(&doc);
    QTimer::singleShot(100, [&] { shot(&dlg, "progress_revert.png"); });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QCOMPARE(dlg.windowTitle(), QString("Reverting to factory default"));
    QCOMPARE(dlg.ProgressText(), QString());
  }

  void connectionListsThePortsThatOpenAndStoresTheChoice() {
    tw4800::SettingsStore().writeDword("Connection", 3, true);
    // The function stands for trying to open a port. Ports 1, 3 and 4 answer, so rows 0, 1 and 2
    // are COM1, COM3 and COM4, and the stored 3 selects row 1.
    CDlgConnection dlg(nullptr, [](int p) { return p == 1 || p == 3 || p == 4; });
    QComboBox* list = dlg.PortList();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(0), QString("COM1"));
    QCOMPARE(list->currentText(), QString("COM3"));
    dlg.show();
    shot(&dlg, "connection.png");
    list->setCurrentIndex(2);
    dlg.accept();
    // Row 2 is COM4: the port's number is stored, not its row.
    QCOMPARE(tw4800::SettingsStore().readDword("Connection").value_or(0), 4u);
    // This dialog does not even list the stored port 4; cancelling must still leave the setting
    // alone.
    CDlgConnection cancelled(nullptr, [](int p) { return p == 1; });
    cancelled.reject();
    QCOMPARE(tw4800::SettingsStore().readDword("Connection").value_or(0), 4u);
  }

  void connectionWithoutPortsStoresZero() {
    tw4800::SettingsStore().writeDword("Connection", 2, true);
    CDlgConnection dlg(nullptr, [](int) { return false; });
    QCOMPARE(dlg.PortList()->count(), 1);
    QCOMPARE(dlg.PortList()->itemText(0), QString("No ports found"));
    // The placeholder is listed but not selected, which is what separates the two accept() calls
    // below.
    QCOMPARE(dlg.PortList()->currentIndex(), -1);
    dlg.show();
    shot(&dlg, "connection_no_ports.png");
    dlg.accept();  // nothing chosen: the stored value stays
    QCOMPARE(tw4800::SettingsStore().readDword("Connection").value_or(0), 2u);
    dlg.PortList()->setCurrentIndex(0);
    dlg.accept();
    // The fallback is 9 and not 0, so a missing value cannot pass for a stored zero.
    QCOMPARE(tw4800::SettingsStore().readDword("Connection").value_or(9), 0u);
  }

  // The document's launch with the stand-in simulator: no shell (a folder with blanks and
  // quotes arrives whole), the edition folder as current folder, only the display variables.
  void emulatorLaunchWithoutShellAndOneAtATime() {
    using namespace tw4800::config::test;
    Env env;
    const fs::path app = env.app() / "my \"quoted\" app's folder";
    fs::create_directories(app / "TW4800");
    TestHost host(app);
    tw4800::editor::SetDocHost(&host);
    // The launcher looks for a program of this name in the edition folder; removing it further
    // down makes the launch fail.
    fs::copy_file(TW4800_EMULATOR_STANDIN, app / "TW4800" / "emulator");
    setenv("DISPLAY", ":42", 1);
    setenv("TW4800_PRIVATE", "leak", 1);
    CEmulatorProcess launcher;
    tw4800::device::SetEmulatorLauncher(&launcher);
    auto doc = newDocument();
    const fs::path record = app / "TW4800" / "launch.txt";
    QVERIFY((*doc)->StartupEmulator("TW4800"));
    QVERIFY(waitFor([&] { return !readRecord(record)["pid"].empty(); }));
    auto r = readRecord(record);
    // The program's name plus one argument. Splitting the path at its blanks would give a higher
    // count.
    QCOMPARE(r["argc"], std::vector<std::string>{"2"});
    QCOMPARE(r["arg"], std::vector<std::string>{(app / "DATA" / "panelsmith.cf").string()});
    QCOMPARE(r["cwd"], std::vector<std::string>{(app / "TW4800").string()});
    QVERIFY(std::find(r["env"].begin(), r["env"].end(), "DISPLAY=:42") != r["env"].end());
    QVERIFY(std::find(r["env"].begin(), r["env"].end(), "Emulator=") != r["env"].end());
    // rfind from position 0 matches at the start only, so this checks the variable's name and not
    // its value.
    for (const auto& e : r["env"]) QVERIFY2(e.rfind("TW4800_PRIVATE", 0) != 0, e.c_str());
    QVERIFY(fs::file_size(app / "DATA" / "panelsmith.cf") > 0);
    const std::string first = r["pid"][0];

    // A second launch ends the first simulator.
    fs::remove(record);
    QVERIFY((*doc)->StartupEmulator("TW4800"));
    // The old record was deleted before the launch, so a pid found here belongs to the second
    // simulator.
    QVERIFY(waitFor([&] { return !readRecord(record)["pid"].empty(); }));
    QVERIFY(!processExists(first));
    const std::string second = readRecord(record)["pid"][0];
    QVERIFY(processExists(second));

    // A simulator that crashed leaves nothing to end; the next launch works.
    ::kill(std::stoi(second), SIGKILL);
    // The kill came from outside the launcher, which learns of it through the event loop that
    // waitFor runs.
    QVERIFY(waitFor([&] { return !launcher.IsRunning(); }));
    fs::remove(record);
    QVERIFY((*doc)->StartupEmulator("TW4800"));
    QVERIFY(waitFor([&] { return !readRecord(record)["pid"].empty(); }));
    const std::string third = readRecord(record)["pid"][0];
    launcher.Terminate();  // as at the editor's end
    // Checked without waiting: Terminate must not return before the process is gone.
    QVERIFY(!processExists(third));

    // Without the program: the launch fails and says so.
    fs::remove(app / "TW4800" / "emulator");
    tw4800::ui::clearShown();
    (*doc)->OnToolsEmulator();
    QCOMPARE(tw4800::ui::shownMessages().size(), size_t(1));
    QCOMPARE(QString::fromStdString(tw4800::ui::shownMessages()[0].text), QString("Could not load the emulator."));
    // Takes the launcher out of global use while it still exists.
    tw4800::device::SetEmulatorLauncher(nullptr);
    tw4800::editor::SetDocHost(&env.host);
    unsetenv("TW4800_PRIVATE");
  }

  // A simulator that ends with an error at once did not load: the user learns why, from what it
  // wrote. One that ends without an error, or that the editor ends, is no failure.
  void emulatorThatEndsAtOnceWithAnErrorIsReported() {
    using namespace tw4800::config::test;
    struct Case {
      const char* folder;  // the image path holds it
      // Null when no message is expected.
      const char* message;
    };
    const Case cases[] = {
        {"noauth",
         "Could not load the emulator.\n\nAuthorization required, but no authorization protocol "
         "specified\ncould not connect to display :42"},
        {"crash", "Could not load the emulator.\n\nThe emulator ended with code 3."},
        {"quick", nullptr},
    };
    for (const Case& k : cases) {
      Env env;
      const fs::path app = env.app() / k.folder;
      fs::create_directories(app / "TW4800");
      TestHost host(app);
      tw4800::editor::SetDocHost(&host);
      fs::copy_file(TW4800_EMULATOR_STANDIN, app / "TW4800" / "emulator");
      CEmulatorProcess launcher;
      tw4800::device::SetEmulatorLauncher(&launcher);
      auto doc = newDocument();
      tw4800::ui::clearShown();
      // True even for the failing cases: the program did start, and its failure shows only when it
      // ends.
      QVERIFY((*doc)->StartupEmulator("TW4800"));
      QVERIFY(waitFor([&] { return !launcher.IsRunning(); }));
      // Delivers what is still queued before the messages are read; otherwise an empty list could
      // just mean too early.
      QCoreApplication::processEvents();
      const auto shown = tw4800::ui::shownMessages();
      if (k.message) {
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(shown[0].text), QString(k.message));
      } else {
        QVERIFY(shown.empty());
      }
      tw4800::device::SetEmulatorLauncher(nullptr);
      tw4800::editor::SetDocHost(&env.host);
    }
    // Ended by the editor: nothing to report.
    Env env;
    fs::create_directories(env.app() / "TW4800");
    TestHost host(env.app());
    tw4800::editor::SetDocHost(&host);
    fs::copy_file(TW4800_EMULATOR_STANDIN, env.app() / "TW4800" / "emulator");
    CEmulatorProcess launcher;
    tw4800::device::SetEmulatorLauncher(&launcher);
    auto doc = newDocument();
    tw4800::ui::clearShown();
    QVERIFY((*doc)->StartupEmulator("TW4800"));
    QVERIFY(waitFor([&] { return fs::exists(env.app() / "TW4800" / "launch.txt"); }));
    launcher.Terminate();
    QCoreApplication::processEvents();
    QVERIFY(tw4800::ui::shownMessages().empty());
    tw4800::device::SetEmulatorLauncher(nullptr);
    tw4800::editor::SetDocHost(&env.host);
  }

  // The real simulator on an X server that wants a cookie (Xvfb -auth): with the editor's
  // XAUTHORITY it opens its window; without it, it cannot connect and the editor says so.
  void emulatorReachesADisplayThatNeedsACookie() {
    using namespace tw4800::config::test;
#ifndef TW4800_EMULATOR
    QSKIP("the simulator is not built");
#else
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
        QStandardPaths::findExecutable("xauth").isEmpty() ||
        QStandardPaths::findExecutable("xwininfo").isEmpty())
      QSKIP("Xvfb, xauth or xwininfo not installed");
    Env env;
    // The server picks a free display and reads its cookie at start; clients find it by number.
    const QString cookie = QString::fromStdString((env / "cookie").string());
    const QString hex = "0123456789abcdef0123456789abcdef";
    QCOMPARE(QProcess::execute("xauth", {"-q", "-f", cookie, "add", ":0", ".", hex}), 0);
    QProcess server;
    server.start("Xvfb", {"-displayfd", "1", "-auth", cookie, "-nolisten", "tcp", "-screen", "0",
                          "640x480x24"});
    QVERIFY(server.waitForStarted());
    QByteArray number;
    QVERIFY(waitFor(
        [&] {
          // The output may arrive in pieces; the number is complete once its newline is there.
          number += server.readAllStandardOutput();
          return number.contains('\n');
        },
        20000));
    const QString display = ":" + QString::fromLatin1(number.trimmed());
    // The same key again, now under the number the server chose, because clients look up their
    // entry by display.
    QCOMPARE(QProcess::execute("xauth", {"-q", "-f", cookie, "add", display, ".", hex}), 0);
    // Lists the server's windows. It sets display and cookie for its own process, so it does not
    // depend on the variables the test changes for the simulator.
    auto windows = [&] {
      QProcess list;
      QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
      e.insert("DISPLAY", display);
      e.insert("XAUTHORITY", cookie);
      list.setProcessEnvironment(e);
      list.start("xwininfo", {"-root", "-tree"});
      list.waitForFinished();
      return QString::fromLocal8Bit(list.readAllStandardOutput());
    };

    fs::create_directories(env.app() / "TW4800");
    fs::create_symlink(TW4800_EMULATOR, env.app() / "TW4800" / "emulator");
    TestHost host(env.app());
    tw4800::editor::SetDocHost(&host);
    CEmulatorProcess launcher;
    tw4800::device::SetEmulatorLauncher(&launcher);
    const QByteArray oldPlatform = qgetenv("QT_QPA_PLATFORM"), oldHome = qgetenv("HOME");
    qputenv("DISPLAY", display.toUtf8());
    // The test's own application object already exists and keeps its platform; the new value
    // reaches the programs started from now on.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("HOME",
            QByteArray::fromStdString(env.app().string()));  // no ~/.Xauthority to fall back on
    qputenv("XAUTHORITY", cookie.toUtf8());
    auto doc = newDocument();
    tw4800::ui::clearShown();
    QVERIFY((*doc)->StartupEmulator("TW4800"));
    QVERIFY2(waitFor([&] { return windows().contains("TW4800 emulator"); }, 30000),
             windows().toStdString().c_str());
    QVERIFY(launcher.IsRunning());
    launcher.Terminate();
    // Also ensures that the single message counted below comes from the second launch.
    QVERIFY(tw4800::ui::shownMessages().empty());

    // Without the cookie the simulator cannot connect, and the editor says so.
    qunsetenv("XAUTHORITY");
    QVERIFY((*doc)->StartupEmulator("TW4800"));
    QVERIFY(waitFor([&] { return !launcher.IsRunning(); }, 30000));
    QCoreApplication::processEvents();
    const auto shown = tw4800::ui::shownMessages();
    QCOMPARE(shown.size(), size_t(1));
    // Only the fixed start and one phrase are compared, as the rest is whatever the simulator
    // wrote.
    QVERIFY2(shown[0].text.rfind("Could not load the emulator.\n\n", 0) == 0,
             shown[0].text.c_str());
    QVERIFY2(shown[0].text.find("could not connect to display") != std::string::npos,
             shown[0].text.c_str());

    qputenv("QT_QPA_PLATFORM", oldPlatform);
    qputenv("HOME", oldHome);
    qunsetenv("DISPLAY");
    tw4800::device::SetEmulatorLauncher(nullptr);
    tw4800::editor::SetDocHost(&env.host);
    server.terminate();
    server.waitForFinished();
#endif
  }
};

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
