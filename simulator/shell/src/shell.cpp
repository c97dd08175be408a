/*
 * Runs the firmware inside a set of Qt windows and takes both down again. The constructor loads
 * the pictures and builds the windows and menus, start() judges the image path and launches the
 * firmware's main thread, and shutdown() and shutdownWithoutDisplay() both end it through
 * endFirmware(). Menu actions and window signals lead to the same slots, so a command behaves
 * alike from the frame and from the device. started_ and ended_ make this a one-way trip: a second
 * start and a second end do nothing.
 */
#include "shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QMenuBar>
#include <QShowEvent>

#include "device_window.h"
#include "firmware/app.h"
#include "firmware/boot.h"
#include "firmware/heap.h"
#include "lcd_window.h"
#include "tool_windows.h"
#include "tw4800/cf_format.h"
#include "tw4800/edition.h"
#include "tw4800/flash.h"
#include "tw4800/simframe.h"
#include "tw4800/ui.h"
#include "tw4800/ui_qt.h"

// The pictures are compiled into the static library: register them before the first use.
static void initResources() { Q_INIT_RESOURCE(emulator); }

namespace tw4800::shell {

namespace {

constexpr char kTitle[] = "TW4800 emulator";

void log(const QString& text) { SimLog(text.toUtf8().constData()); }

}  // namespace

const firmware::AppControllerOps* ShellOptions::DefaultController() { return firmware::ApplicationController(); }

QString ImageProblem(const QString& path) {
  if (path.isEmpty()) return "no configuration image was given";
  const QFileInfo info(path);
  if (!info.exists()) return "the file does not exist";
  // Tested before the file is opened: opening a FIFO for reading can block until somebody writes
  // to it, and this runs in start(), where it would freeze the windows.
  if (!info.isFile()) return "it is not a file";
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "the file cannot be read";
  const QByteArray head = f.read(8);
  // Both header fields below are decoded from this buffer, so a file with fewer than eight bytes
  // is turned away before they are read.
  if (head.size() < 8) return "it is not a configuration image";
  const auto* b = reinterpret_cast<const std::uint8_t*>(head.constData());
  if (!cf::versionAccepted(cf::readU16(b, 0))) return "it is not a configuration image";
  if (cf::readU32(b, cf::CfRootRecord::kEdition) != kEditionTW4800) return "it is the configuration of another remote";
  return {};
}

QString UnquotedImagePath(const QString& path) {
  if (!path.startsWith('"')) return path;
  // The last character goes without a look at what it is. A lone quote has nothing between its
  // ends and gives an empty path, which ImageProblem() reports as no image given.
  return path.size() >= 2 ? path.mid(1, path.size() - 2) : QString();
}

// ---- frame window ---------------------------------------------------------------------------

FrameWindow::FrameWindow() {
  setWindowTitle("emWin Simulation");
  resize(100 + 250, 160 + 150);
  title_.setInterval(20);
  connect(&title_, &QTimer::timeout, this, [this] {
    // Built from the plain base text on every tick, not from the current title, so that a state
    // suffix is replaced and not appended to the one before.
    const QString t = QString::fromStdString(SimTitle("emWin Simulation"));
    // The timer ticks 50 times a second; the window system hears of it just when the text has
    // changed.
    if (t != windowTitle()) setWindowTitle(t);
  });
}

// The title follows the firmware's state while the window is shown.
void FrameWindow::showEvent(QShowEvent*) { title_.start(); }
void FrameWindow::hideEvent(QHideEvent*) { title_.stop(); }

void FrameWindow::closeEvent(QCloseEvent* e) {
  // The window stays open while the question is asked. After a Yes it is shutdown() that hides it,
  // so a No needs nothing undone.
  e->ignore();
  emit closeRequested();
}

// ---- shell ----------------------------------------------------------------------------------

Shell::Shell(ShellOptions options)
    : options_(std::move(options)), frame_(std::make_unique<FrameWindow>()), screenshots_(options_.screenshotFolder) {
  initResources();
  QApplication::setWindowIcon(QIcon(":/tw4800/icon.png"));
  skin_ = QImage(options_.skinFile);
  pressed_ = QImage(options_.pressedKeysFile);
  if (pressed_.isNull() && !skin_.isNull()) {
    // Filled with one colour, so no pixel differs from pixel (0, 0) and a scan for keys finds no
    // runs.
    pressed_ = QImage(skin_.size(), QImage::Format_RGB32);  // no keys: background only
    pressed_.fill(skin_.pixel(0, 0));
  }
  QWidget* owner = frame_.get();
  if (!skin_.isNull()) {
    // Created without a parent, so the destructor deletes it. The tool windows below take it as
    // their parent and go with it; in the frame case they go with the frame.
    device_ = new DeviceWindow(skin_, pressed_);
    owner = device_;
    // deviceMenu_ is still null here. The lambda reads the member when the signal arrives, by
    // which time buildMenus() has set it.
    connect(device_, &DeviceWindow::menuRequested, this, [this](const QPoint& at) { deviceMenu_->popup(at); });
    connect(device_, &DeviceWindow::screenshotRequested, this, [this] { screenshot(); });
    connect(device_, &DeviceWindow::closeRequested, this, &Shell::requestClose);
  } else {
    log("The skin picture cannot be loaded: the frame window shows the display.");
    auto* centre = new QWidget(frame_.get());
    auto* layout = new QGridLayout(centre);
    layout->addWidget(new LcdWindow(centre), 0, 0, Qt::AlignCenter);
    frame_->setCentralWidget(centre);
  }
  connect(frame_.get(), &FrameWindow::closeRequested, this, &Shell::requestClose);
  log_ = new LogWindow(owner);
  colors_ = new ColorsWindow(owner);
  lcdView_ = new LcdView(owner);
  buildMenus();
}

Shell::~Shell() {
  // Does nothing when the firmware was already ended. It has to come before the delete, since it
  // hides device_ and the tool windows that device_ owns.
  shutdown();
  delete device_;
}

void Shell::buildMenus() {
  // The frame's menu bar; the commands that would restart or hold the firmware stay inactive.
  FrameWindow* f = frame_.get();
  QMenu* file = f->menuBar()->addMenu("&File");
  // The text after a tab is only displayed in the menu's key column; it binds no key.
  for (const char* text : {"Start Application\tF3", "Stop Application\tF4", "Continue Application\tF5"})
    file->addAction(text)->setEnabled(false);
  file->addSeparator();
  connect(file->addAction("E&xit\tALT-F4"), &QAction::triggered, this, &Shell::requestClose);
  QMenu* view = f->menuBar()->addMenu("&View");
  connect(view->addAction("LCD"), &QAction::triggered, this, &Shell::showLcdView);
  connect(view->addAction("Colors"), &QAction::triggered, this, &Shell::showColors);
  connect(view->addAction("Log"), &QAction::triggered, this, &Shell::showLog);
  QMenu* help = f->menuBar()->addMenu("&Help");
  QAction* about = help->addAction("&About ...");
  about->setShortcuts({QKeySequence("Alt+/"), QKeySequence("Alt+?")});
  connect(about, &QAction::triggered, this, &Shell::about);

  // The device pop-up, which is also the frame's fourth menu. It reaches the kit's windows and
  // the screenshot, which the hidden frame window would keep out of reach.
  deviceMenu_ = f->menuBar()->addMenu("Oxa");
  connect(deviceMenu_->addAction("&About"), &QAction::triggered, this, &Shell::about);
  deviceMenu_->addSeparator();
  QMenu* windows = deviceMenu_->addMenu("&View");
  connect(windows->addAction("LCD"), &QAction::triggered, this, &Shell::showLcdView);
  connect(windows->addAction("Colors"), &QAction::triggered, this, &Shell::showColors);
  connect(windows->addAction("Log"), &QAction::triggered, this, &Shell::showLog);
  connect(deviceMenu_->addAction("&Screenshot\tF3"), &QAction::triggered, this, [this] { screenshot(); });
  deviceMenu_->addSeparator();
  connect(deviceMenu_->addAction("Mi&nimize"), &QAction::triggered, this, &Shell::minimize);
  deviceMenu_->addSeparator();
  connect(deviceMenu_->addAction("&Close\tALT+F4"), &QAction::triggered, this, &Shell::requestClose);
}

void Shell::start() {
  if (started_) return;
  started_ = true;
  if (device_) {
    device_->show();
  } else {
    frame_->show();
  }
  const QString path = UnquotedImagePath(options_.imagePath);
  const QString problem = ImageProblem(path);
  if (!problem.isEmpty()) {
    log(QString("Configuration image \"%1\": %2; the remote starts without a configuration.")
            .arg(path, problem));
  } else {
    log(QString("Configuration image \"%1\".").arg(path));
  }
  // A path that is no file (a FIFO, a folder) never reaches the firmware's reader, which would
  // wait on it. The reader takes the text as given and strips its quotes itself.
  const QFileInfo info(path);
  // Kept in a member because the main thread is handed a pointer into it: a local string would be
  // gone as soon as start() returns, while the firmware may still read it.
  commandLine_ =
      !path.isEmpty() && info.isFile() ? options_.imagePath.toStdString() : std::string();
  // Input, controller and entry point are set before the thread starts, since the firmware may run
  // at once and would otherwise meet the old ones.
  SimResetInput();
  firmware::SetAppController(options_.controller);
  SimSetMainEntry(FirmwareMain);
  SimStartMainThread(commandLine_.c_str());
}

void Shell::about() {
  AboutBox box(device_ ? static_cast<QWidget*>(device_) : frame_.get());
  box.exec();
}

void Shell::showLcdView() {
  lcdView_->show();
  lcdView_->raise();
}

void Shell::showColors() {
  colors_->show();
  colors_->raise();
}

void Shell::showLog() {
  log_->show();
  log_->raise();
}

void Shell::minimize() {
  if (device_) device_->showMinimized();
}

std::optional<std::filesystem::path> Shell::screenshot() {
  // The frame has a central widget just in the case without a skin, so it is asked for one only
  // when there is no device window.
  QWidget* lcd = device_ ? static_cast<QWidget*>(device_->lcd()) : frame_->centralWidget()->findChild<LcdWindow*>();
  const auto file = screenshots_.Save(lcd);
  if (file) {
    log(QString("Screenshot %1").arg(QString::fromStdString(file->string())));
  } else {
    log(QString("No screenshot: cannot write into %1").arg(QString::fromStdString(screenshots_.folder().string())));
  }
  return file;
}

void Shell::requestClose() {
  if (ended_) return;
  const int answer = ui::messageBox("Do you want to shut down the remote and close the emulator?", kTitle,
                                    ui::Buttons::YesNo, ui::Icon::Question);
  if (answer == ui::kYes) shutdown();
}

int Shell::endFirmware() {
  // A task that waits for an answer would hold the firmware's end.
  if (options_.backend) options_.backend->close();
  int result = 0;
  if (started_) {
    result = ShutdownFirmware();  // the tasks end first ...
    SimCloseMainThread();
    FlashFree();                  // ... then the flash and the heap are freed
    MemRelease();
    SimResetInput();
    log(result == 0 ? "The firmware has ended." : "The firmware's tasks were ended by force.");
  }
  return result;
}

int Shell::shutdownWithoutDisplay() {
  if (ended_) return 0;
  // Set before the firmware is ended, so that a close request or a second shutdown arriving
  // meanwhile stops at the guard and does not free the flash and heap twice.
  ended_ = true;
  return endFirmware();
}

int Shell::shutdown() {
  if (ended_) return 0;
  ended_ = true;
  const int result = endFirmware();
  for (QWidget* w : {static_cast<QWidget*>(log_), static_cast<QWidget*>(colors_), static_cast<QWidget*>(lcdView_)})
    if (w) w->hide();
  if (device_) device_->hide();
  frame_->hide();
  // Sent last: a receiver finds the firmware ended and the windows hidden.
  emit finished();
  return result;
}

}  // namespace tw4800::shell
