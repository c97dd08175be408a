// Takes the picture of the simulator for the documentation: translates the sample
// configuration, boots the firmware in virtual time until its first page shows, and saves the
// whole device window (outside its shape transparent) as a PNG; then the same with the display
// switched off, beside it with "-display-off" before the ".png".
//   tw4800_emulator_docshot <sample folder> <output.png> [folder for the other windows]
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>

#include <cstdio>

#include "TW4800_Translate.h"
#include "device_window.h"
#include "firmware/boot.h"
#include "firmware/sys.h"
#include "shell.h"
#include "tool_windows.h"
#include "tw4800/kernel.h"
#include "tw4800/ui.h"
#include "tw4800/ui_qt.h"

namespace {

bool copyFolder(const QString& from, const QString& to) {
  QDir src(from);
  if (!src.exists() || !QDir().mkpath(to)) return false;
  for (const QFileInfo& e : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString target = to + "/" + e.fileName();
    if (e.isDir() ? !copyFolder(e.filePath(), target) : !QFile::copy(e.filePath(), target)) return false;
  }
  return true;
}

QImage shaped(QWidget* w) {
  QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRegion shape = w->mask().isEmpty() ? QRegion(w->rect()) : w->mask();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (!shape.contains(QPoint(x, y))) img.setPixel(x, y, qRgba(0, 0, 0, 0));
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: tw4800_emulator_docshot <sample folder> <output.png> [windows folder]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir work;
  qputenv("XDG_RUNTIME_DIR", work.filePath("run").toLocal8Bit());
  QDir().mkpath(work.filePath("run"));
  const QString data = work.filePath("DATA");
  if (!copyFolder(QString::fromLocal8Bit(argv[1]), data)) {
    std::fprintf(stderr, "cannot copy %s\n", argv[1]);
    return 1;
  }
  const std::string image = (data + "/panelsmith.cf").toStdString();
  if (TW4800_Translate((data + "/panelsmith.xml").toStdString(), image, 1, 0) != 1) {
    std::fprintf(stderr, "the sample configuration does not translate\n");
    return 1;
  }

  tw4800::kernel::SetClock(tw4800::kernel::Clock::Virtual);
  tw4800::shell::ShellOptions options;
  options.imagePath = QString::fromStdString(image);
  options.screenshotFolder = work.filePath("shots").toStdString();
  tw4800::shell::Shell shell(options);
  shell.start();
  tw4800::kernel::Advance(4000);  // splash, image, beeps, the first page
  QCoreApplication::processEvents();
  if (tw4800::firmware::CfFailedFlag() != 0) std::fprintf(stderr, "warning: the sample image was not loaded\n");
  const QString output = QString::fromLocal8Bit(argv[2]);
  bool saved = shaped(shell.device()).save(output);
  {  // As the display-off countdown leaves it: the display unlit.
    SysLcdOff();
    QCoreApplication::processEvents();
    const QString stem = output.endsWith(".png") ? output.chopped(4) : output;
    saved = shaped(shell.device()).save(stem + "-display-off.png") && saved;
    SysLcdOn();
    QCoreApplication::processEvents();
  }
  if (argc > 3) {
    const QString dir = QString::fromLocal8Bit(argv[3]);
    shell.showLog();
    shell.showColors();
    shell.showLcdView();
    QCoreApplication::processEvents();
    shell.logWindow()->grab().save(dir + "/log.png");
    shell.colorsWindow()->grab().save(dir + "/colors.png");
    shell.lcdView()->grab().save(dir + "/lcd_view.png");
    tw4800::shell::AboutBox about(shell.device());
    about.show();
    QCoreApplication::processEvents();
    about.grab().save(dir + "/about.png");
    shell.deviceMenu()->popup(QPoint(40, 40));
    QCoreApplication::processEvents();
    shell.deviceMenu()->grab().save(dir + "/menu.png");
    shell.deviceMenu()->hide();
    {  // The shutdown question as the Qt form shows it, answered No.
      tw4800::ui::ScopedQtBackend boxes;
      QTimer::singleShot(100, [dir] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          box->grab().save(dir + "/question.png");
          box->button(QMessageBox::No)->click();
        }
      });
      shell.requestClose();
    }
    shell.shutdown();
    // Without a skin the frame window shows the display.
    tw4800::shell::ShellOptions bare = options;
    bare.skinFile = work.filePath("no-skin.png");
    tw4800::shell::Shell frameOnly(bare);
    frameOnly.frame()->show();
    QCoreApplication::processEvents();
    frameOnly.frame()->grab().save(dir + "/frame.png");
  }
  shell.shutdown();
  if (!saved) std::fprintf(stderr, "cannot write %s\n", argv[2]);
  return saved ? 0 : 1;
}
