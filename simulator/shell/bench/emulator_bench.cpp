// Figures of the simulator program:
//  - the idle CPU of `emulator` (a process of its own, offscreen) with the display unchanged,
//    as a share of one core over a stretch of seconds after the boot;
//  - how long a terminating signal takes to end it (the firmware's tasks first);
//  - the time from a change of the frame buffer to the end of the LCD window's repaint.
//   tw4800_emulator_bench [emulator executable] [image, or a folder with panelsmith.xml]
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TW4800_Translate.h"
#include "lcd_window.h"
#include "tw4800/gui.h"
#include "tw4800/kernel.h"

namespace {

// User and system CPU of a process in seconds.
double cpuSeconds(qint64 pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

void idleAndShutdown(const QString& program, const QString& image) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(program, image.isEmpty() ? QStringList{} : QStringList{image});
  if (!p.waitForStarted(10000)) {
    std::printf("cannot start %s\n", qPrintable(program));
    return;
  }
  std::this_thread::sleep_for(std::chrono::seconds(4));  // boot: splash, image, beeps
  constexpr int kSeconds = 10;
  const double c0 = cpuSeconds(p.processId());
  std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
  const double c1 = cpuSeconds(p.processId());
  std::printf("idle CPU of emulator: %.2f %% of one core over %d s (goal: below 2 %%)\n", 100.0 * (c1 - c0) / kSeconds,
              kSeconds);
  QElapsedTimer t;
  t.start();
  p.terminate();
  const bool ended = p.waitForFinished(10000);
  std::printf("end after SIGTERM: %lld ms (%s, exit code %d; goal: within 1000 ms)\n", t.elapsed(),
              ended ? "ended" : "still running", p.exitCode());
  if (!ended) p.kill();
}

void repaintLatency() {
  tw4800::kernel::SetClock(tw4800::kernel::Clock::Real);
  GUI_Init();
  tw4800::shell::LcdWindow lcd(nullptr);
  lcd.show();
  QCoreApplication::processEvents();
  std::vector<double> us;
  std::chrono::steady_clock::time_point changed;
  unsigned long want = 0;
  QObject::connect(&lcd, &tw4800::shell::LcdWindow::painted, [&](unsigned long g) {
    if (want != 0 && g >= want) {
      us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - changed).count());
      want = 0;
    }
  });
  for (int i = 0; i < 300; ++i) {
    // The change comes from another thread, as the firmware's drawing does.
    std::thread drawer([&, i] {
      GUI_SetColor(i % 2 ? 0x000000 : 0xFFFFFF);
      changed = std::chrono::steady_clock::now();
      want = tw4800::gui::FrameGeneration() + 1;
      GUI_FillRect(10, 10, 60, 60);
    });
    drawer.join();
    QElapsedTimer t;
    t.start();
    while (want != 0 && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  std::sort(us.begin(), us.end());
  if (us.empty()) return;
  std::printf("frame buffer change to repainted LCD window: median %.0f us, 95th %.0f us, max %.0f us (%zu changes)\n",
              us[us.size() / 2], us[us.size() * 95 / 100], us.back(), us.size());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString program = argc > 1 ? argv[1] : QCoreApplication::applicationDirPath() + "/../bin/TW4800/emulator";
  QString image = argc > 2 ? argv[2] : QString();
  QTemporaryDir work;
  if (!image.isEmpty() && QFileInfo(image).isDir()) {  // a configuration: translate it first
    const QString data = work.filePath("DATA");
    QDir().mkpath(data + "/Bitmaps");
    QFile::copy(image + "/panelsmith.xml", data + "/panelsmith.xml");
    for (const QFileInfo& b : QDir(image + "/Bitmaps").entryInfoList(QDir::Files))
      QFile::copy(b.filePath(), data + "/Bitmaps/" + b.fileName());
    const std::string cf = (data + "/panelsmith.cf").toStdString();
    if (TW4800_Translate((data + "/panelsmith.xml").toStdString(), cf, 1, 0) != 1) {
      std::printf("the configuration in %s does not translate\n", qPrintable(image));
      return 1;
    }
    image = QString::fromStdString(cf);
  }
  std::printf("image: %s\n", image.isEmpty() ? "none (the idle page)" : qPrintable(image));
  repaintLatency();
  idleAndShutdown(program, image);
  return 0;
}
