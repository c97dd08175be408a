// The simulator program: loads the pictures, builds the device window (or, without a skin,
// the frame window with the LCD view), runs the firmware on its thread, carries out the menu
// commands and shuts everything down in order.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>

#include "firmware/boot.h"
#include "screenshot.h"

namespace tw4800::ui {
class QtBackend;
}

namespace tw4800::shell {

class AboutBox;
class ColorsWindow;
class DeviceWindow;
class LcdView;
class LogWindow;

struct ShellOptions {
  QString imagePath;  // the command line: the configuration image, may be empty
  QString skinFile = ":/tw4800/skin.png";
  QString pressedKeysFile = ":/tw4800/pressed_keys.png";
  std::filesystem::path screenshotFolder = ScreenshotFolder();
  ui::QtBackend* backend = nullptr;  // closed before the firmware ends, so no task waits on a box
  // The application controller; nullptr leaves the firmware's stand-in, which only records
  // the events of the APP mailbox (tests of the input).
  const firmware::AppControllerOps* controller = DefaultController();

  static const firmware::AppControllerOps* DefaultController();
};

// Why an image path cannot be a configuration image of this remote; empty when it may be one.
QString ImageProblem(const QString& path);
// The image path of the command line without its quotes: a path that begins with a double quote
// is the text between its first and its last character, as the flash reader takes it.
QString UnquotedImagePath(const QString& path);

// The frame window "emWin Simulation": hidden while the device window shows the remote.
class FrameWindow : public QMainWindow {
  Q_OBJECT

 public:
  FrameWindow();

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void closeEvent(QCloseEvent* e) override;

 signals:
  void closeRequested();

 private:
  QTimer title_;
};

class Shell : public QObject {
  Q_OBJECT

 public:
  explicit Shell(ShellOptions options);
  ~Shell() override;

  // Shows the windows and starts the firmware with the image path.
  void start();

  DeviceWindow* device() const { return device_; }
  FrameWindow* frame() const { return frame_.get(); }
  LogWindow* logWindow() const { return log_; }
  ColorsWindow* colorsWindow() const { return colors_; }
  LcdView* lcdView() const { return lcdView_; }
  QMenu* deviceMenu() const { return deviceMenu_; }
  Screenshots& screenshots() { return screenshots_; }
  bool ended() const { return ended_; }

 public slots:
  void about();
  void showLcdView();
  void showColors();
  void showLog();
  void minimize();
  std::optional<std::filesystem::path> screenshot();
  // The shutdown question; Yes shuts down.
  void requestClose();
  // Ends the firmware (its tasks first, then the flash and the heap) and the windows. Returns
  // what the firmware's shutdown returned (0 in order, 2 tasks ended by force).
  int shutdown();
  // The same end of the firmware when the display is gone and the program is ending: no window
  // is touched.
  int shutdownWithoutDisplay();

 signals:
  void finished();

 private:
  void buildMenus();
  int endFirmware();
  ShellOptions options_;
  QImage skin_, pressed_;
  std::unique_ptr<FrameWindow> frame_;
  DeviceWindow* device_ = nullptr;
  LogWindow* log_ = nullptr;
  ColorsWindow* colors_ = nullptr;
  LcdView* lcdView_ = nullptr;
  QMenu* deviceMenu_ = nullptr;
  Screenshots screenshots_;
  std::string commandLine_;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace tw4800::shell
