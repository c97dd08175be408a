// The simulator program: `emulator [image path]`.
#include <QApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "firmware/app.h"
#include "shell.h"
#include "tw4800/kernel.h"
#include "tw4800/ui_qt.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void onTerminate(int) {
  const char c = 1;
  [[maybe_unused]] const auto n = ::write(gSignalPipe[0], &c, 1);
}

// The shell while its firmware may run.
tw4800::shell::Shell* gShell = nullptr;

// Qt's X plugin ends the program with exit() when the display goes away (the session ends, the
// X server stops). The firmware then ends in order here, before the static destructors run
// under its threads.
void endFirmwareAtExit() {
  tw4800::shell::Shell* shell = gShell;
  gShell = nullptr;
  if (shell == nullptr || shell->ended()) return;
  shell->shutdownWithoutDisplay();
  std::fputs("emulator: the display is gone; the firmware has ended.\n", stderr);
}

}  // namespace

int main(int argc, char** argv) {
  // Taken from the start, so that a signal during the start-up waits for the event loop.
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) == 0) {
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("emulator");
  QApplication::setApplicationDisplayName("TW4800 emulator");
  QApplication::setApplicationVersion("1.3.5.0");
  QApplication::setQuitOnLastWindowClosed(false);

  tw4800::ui::ScopedQtBackend boxes;
  tw4800::kernel::SetClock(tw4800::kernel::Clock::Real);
  tw4800::firmware::SetAppController(tw4800::firmware::ApplicationController());

  tw4800::shell::ShellOptions options;
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) options.imagePath = args.at(1);
  options.backend = &boxes.backend();
  tw4800::shell::Shell shell(options);
  QObject::connect(&shell, &tw4800::shell::Shell::finished, &app, &QApplication::quit, Qt::QueuedConnection);

  // A terminating signal (the editor ends a running simulator) ends the firmware in order.
  if (gSignalPipe[1] >= 0) {
    auto* notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &shell, [&shell, notifier] {
      char c;
      [[maybe_unused]] const auto n = ::read(gSignalPipe[1], &c, 1);
      notifier->setEnabled(false);
      shell.shutdown();
    });
  }

  shell.start();
  gShell = &shell;
  std::atexit(endFirmwareAtExit);  // after the simulation frame's statics, so it runs before them
  const int code = app.exec();
  shell.shutdown();
  gShell = nullptr;
  return code;
}
