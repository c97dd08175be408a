/*
 * Drives a complete Shell with its firmware by sending Qt events and moving a virtual clock, then
 * compares widgets, the frame buffer, recorded events and files with what is expected. Two kinds
 * of time are in play: kernel::Advance() moves the firmware's time, while the QTRY macros and
 * qWait() spend real time in which Qt timers and repaints run. Most tests take their shell from
 * boot(); init() and cleanup() put the process-wide state back around each of them. The two tests
 * that end the whole program start it as a separate process.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "device_window.h"
#ifdef TW4800_SAMPLE_CONFIG
#include "TW4800_Translate.h"
#endif
#include "firmware/boot.h"
#include "firmware/events.h"
#include "firmware/heap.h"
#include "firmware/input.h"
#include "firmware/objects.h"
#include "firmware/sys.h"
#include "firmware/test_hooks.h"
#include "key_window.h"
#include "lcd_window.h"
#include "screenshot.h"
#include "shell.h"
#include "skin.h"
#include "tool_windows.h"
#include "tw4800/cf_format.h"
#include "tw4800/edition.h"
#include "tw4800/gui.h"
#include "tw4800/kernel.h"
#include "tw4800/simframe.h"
#include "tw4800/ui.h"

using namespace tw4800;
using namespace tw4800::shell;
namespace fs = std::filesystem;

namespace {

// Copies the recorded events, so a test can go on looking at them after the record is cleared or
// grows.
std::vector<firmware::AppEvent> appEvents() {
  int n = 0;
  const firmware::AppEvent* e = firmware::AppEvents(&n);
  return {e, e + n};
}

// What a widget shows, one pixel per window pixel also on a scaled screen.
QImage shownBy(QWidget* w) {
  const QImage img = w->grab().toImage();
  return img.size() == w->size() ? img : img.scaled(w->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The picture a widget shows, as grey levels.
std::vector<int> levelsOf(const QImage& img) {
  // Row by row, so pixel (x, y) is found at y * width + x; the frame buffer has the same order and
  // the two lists compare directly.
  std::vector<int> out;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) out.push_back(GreyLevelOfColor(img.pixel(x, y)));
  return out;
}

std::vector<int> frameLevels() {
  std::uint8_t frame[gui::kWidth * gui::kHeight];
  gui::CopyFrame(frame);
  return {frame, frame + sizeof frame};
}

// Delivers the event to the widget at once, with no hit test by the window system. That lets a
// test send places outside the widget, as a real drag would. `held` is the state after the event:
// a press names its button, a release names none.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, mods);
  QApplication::sendEvent(w, &e);
}

// A pixel of the key that belongs to its window's shape.
QPoint insideKey(const KeyWindow* k) { return k->mask().boundingRect().center(); }

// Opened as binary so that the bytes and the size match the file exactly.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// One instance serves all tests, so what a test leaves behind would reach the next one; init() and
// cleanup() therefore run around each. A test function is a private slot, and a slot whose name
// ends in _data supplies the rows for its namesake.
class ShellTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  // Declared after dir_, so it is destroyed first and the shell does not outlive the folder it
  // writes screenshots into.
  std::unique_ptr<Shell> shell_;

  // A shell on the virtual clock, booted until the controller runs.
  Shell& boot(const QString& image = {}, const firmware::AppControllerOps* controller = nullptr) {
    ShellOptions o;
    o.imagePath = image;
    o.controller = controller;
    o.screenshotFolder = fs::path(dir_->filePath("shots").toStdString());
    // The new shell is built before the assignment destroys the old one, so a test that boots
    // twice must reset shell_ in between, or two shells exist at once.
    shell_ = std::make_unique<Shell>(o);
    shell_->start();
    // The virtual clock moves by this call and not by itself, so a booted shell stands at 2700 ms.
    // Events that the boot queued for Qt are handled afterwards.
    kernel::Advance(2700);
    QCoreApplication::processEvents();
    return *shell_;
  }

 private slots:
  // This shell is not started, so its end touches no firmware. It is built because some tests load
  // pictures from ":/tw4800/" without a shell of their own and would get null images.
  void initTestCase() { Shell warmUp(ShellOptions{}); }  // registers the pictures

  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    // The clock, controller, hooks, message boxes and log belong to the process and not to a
    // shell. They are set here so that a test sees just its own events and log lines; the clock
    // has to be chosen before the firmware starts.
    kernel::SetClock(kernel::Clock::Virtual);
    firmware::SetAppController(nullptr);
    firmware::hooks::Reset();
    ui::setHeadlessEcho(false);
    ui::clearShown();
    sim::ClearLog();
  }

  void cleanup() {
    // The shell goes first because its destructor ends the firmware, whose tasks may still be
    // using the controller that is cleared next.
    shell_.reset();
    firmware::SetAppController(nullptr);
  }

  // ---- pictures ---------------------------------------------------------------------------

  void keyScanOfThePressedKeysPictureGivesTheKeypadTable() {
    HardkeySlotTable t;
    t.Scan(QImage(":/tw4800/pressed_keys.png"));
    // 22 slots but 21 key windows: slot 12 is a single row, and hasWindow() asks for bottom > top.
    // It still takes up a number, so the keys after it keep their places in the driver's table.
    QCOMPARE(t.used(), 22);
    const struct {
      int slot, left, top, width, height;
    } windows[] = {
        {0, 3, 90, 14, 28},    {1, 3, 124, 12, 36},   {2, 3, 162, 12, 34},   {3, 36, 244, 30, 11},
        {4, 66, 244, 29, 11},  {5, 95, 244, 29, 11},  {6, 124, 244, 29, 11}, {7, 76, 269, 36, 17},
        {8, 37, 279, 19, 16},  {9, 132, 279, 19, 16}, {10, 63, 280, 18, 37}, {11, 108, 280, 17, 37},
        {13, 81, 288, 26, 23}, {14, 37, 304, 19, 17}, {15, 132, 304, 19, 17}, {16, 73, 313, 43, 17},
        {17, 95, 313, 13, 2},  {18, 37, 330, 19, 16}, {19, 132, 330, 19, 17}, {20, 67, 337, 19, 18},
        {21, 104, 337, 19, 18},
    };
    for (const auto& w : windows) {
      QVERIFY2(t[w.slot].hasWindow(), qPrintable(QString::number(w.slot)));
      // The width is right - left + 1 with right already one past the last pixel, so it is one
      // more than the pixels. Slot 17 covers rows 313 and 314, the least height that still gets a
      // window.
      QCOMPARE(t[w.slot].window(), QRect(w.left, w.top, w.width, w.height));
    }
    // The one-row fragment in the bottom of "Up" gets no window.
    QCOMPARE(t[12].top, 285);
    QCOMPARE(t[12].bottom, 285);
    QCOMPARE(t[12].left, 95);
    QVERIFY(!t[12].hasWindow());
  }

  void keyRunsContinueTheFirstOverlappingSlot() {
    HardkeySlotTable t;
    // Traced: slots 0 and 1 start as [0, 3) and [5, 8). The run [3, 5) meets slot 0 with a
    // difference of 0 and moves its bottom to row 1, so [6, 7) can no longer join it and goes to
    // slot 1. Then [5, 6) meets [3, 5), giving slot 0 a right end of 6 and a window 7 wide. Last,
    // [9, 10) misses [6, 7) by 2 and opens slot 2.
    t.AddRun(0, 0, 3);
    t.AddRun(0, 5, 8);
    t.AddRun(1, 3, 5);   // touches both: continues slot 0 only
    t.AddRun(1, 6, 7);   // slot 1 continues
    t.AddRun(2, 5, 6);   // meets slot 0's last run diagonally: still slot 0
    t.AddRun(2, 9, 10);  // meets nothing of row 1: a new slot
    QCOMPARE(t.used(), 3);
    QCOMPARE(t[0].window(), QRect(0, 0, 7, 3));
    QCOMPARE(t[1].window(), QRect(5, 0, 4, 2));
    QCOMPARE(t[2].top, 2);
    // Every second row is left empty, so no run continues another and each wants a slot of its
    // own. 125 slots are free and 133 runs come: the last 8 are dropped without a write past the
    // table.
    for (int i = 0; i < kHardkeySlots + 5; ++i) t.AddRun(10 + 2 * i, 0, 1);  // more keys than slots
    QCOMPARE(t.used(), kHardkeySlots);
  }

  void regionHoldsTheNonBackgroundPixels() {
    QImage img(6, 3, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 0, 0));
    img.setPixel(2, 0, qRgb(1, 0, 0));
    // One step of one channel away from the background is enough to belong to the shape: the
    // comparison is exact and has no tolerance.
    img.setPixel(4, 1, qRgb(254, 0, 0));
    img.setPixel(5, 2, qRgb(255, 0, 1));
    const QRegion r = SkinRegion(img);
    QCOMPARE(r, QRegion(1, 0, 2, 1) + QRegion(4, 1, 1, 1) + QRegion(5, 2, 1, 1));
    // Key mode: the rows and columns of the window's place, in its own coordinates.
    QCOMPARE(SkinRegion(img, QRect(4, 1, 2, 2)), QRegion(0, 0, 1, 1) + QRegion(1, 1, 1, 1));
    // A picture of one colour has no runs, so its region is empty.
    QImage empty(4, 4, QImage::Format_RGB32);
    empty.fill(qRgb(10, 20, 30));
    QVERIFY(SkinRegion(empty).isEmpty());
  }

  void deviceWindowHasTheSkinsSizeAndShape() {
    Shell& s = boot();
    DeviceWindow* d = s.device();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("TW4800 emulator"));
    QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(d->size(), QSize(kSkinWidth, kSkinHeight));
    const QImage skin = QImage(":/tw4800/skin.png").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(d->mask(), SkinRegion(skin));
    QVERIFY(!d->mask().contains(QPoint(0, 0)));
    QVERIFY(!d->mask().contains(QPoint(184, 442)));
    QVERIFY(d->mask().contains(QPoint(92, 400)));
    // A sample of every 7th row and 3rd column checks the mask against the picture itself, not
    // just against SkinRegion(), which made both sides of the comparison above.
    for (int y = 0; y < skin.height(); y += 7)
      for (int x = 0; x < skin.width(); x += 3)
        QCOMPARE(d->mask().contains(QPoint(x, y)), skin.pixel(x, y) != skin.pixel(0, 0));
    QCOMPARE(d->lcd()->geometry(), QRect(kLcdPos, QSize(100, 160)));
    // The 22 scanned slots less the one-row fragment.
    QCOMPARE(int(d->keys().size()), 21);
    QCOMPARE(s.frame()->isVisible(), false);
  }

  void withoutASkinTheFrameWindowShowsTheDisplay() {
    ShellOptions o;
    // The folder is new and empty, so the skin loads as a null image and the shell takes its
    // branch without a device window.
    o.skinFile = dir_->filePath("missing.png");
    o.controller = nullptr;
    o.screenshotFolder = fs::path(dir_->filePath("shots").toStdString());
    shell_ = std::make_unique<Shell>(o);
    shell_->start();
    kernel::Advance(1200);
    QVERIFY(!shell_->device());
    QVERIFY(shell_->frame()->isVisible());
    // Waited for, since the title is set by a real 20 ms timer and not by the virtual clock.
    QTRY_VERIFY(shell_->frame()->windowTitle().endsWith("(Executing)"));
    QVERIFY(shell_->frame()->centralWidget()->findChild<LcdWindow*>());
    // Proves that the display is also found as a child of the frame's central widget and can be
    // captured there.
    QVERIFY(shell_->screenshot());
  }

  // ---- display and input --------------------------------------------------------------------

  void lcdShowsTheFrameBufferPixelForPixel() {
    Shell& s = boot();
    LcdWindow* lcd = s.device()->lcd();
    QSignalSpy painted(lcd, &LcdWindow::painted);
    // A picture of all four greys, drawn as the firmware would.
    for (int i = 0; i < 4; ++i) {
      // Each rectangle covers a corner of the one before, and the last reaches to (105, 170), past
      // the edges of the 100 x 160 display, so drawing over and clipping are part of the picture.
      GUI_SetColor(std::array<std::uint32_t, 4>{0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}[i]);
      GUI_FillRect(i * 25, i * 40, i * 25 + 30, i * 40 + 50);
    }
    // Read after the last drawing call: once the window reports this number, it shows the finished
    // picture and not a stage of it.
    const unsigned long generation = gui::FrameGeneration();
    QTRY_VERIFY(lcd->shownGeneration() == generation);
    QVERIFY(!painted.isEmpty());
    QCOMPARE(levelsOf(shownBy(lcd)), frameLevels());
    QCOMPARE(levelsOf(FrameImage()), frameLevels());
  }

  void clickOnEachKeyWindowReachesTheKeypadDriverAsThatKey() {
    Shell& s = boot();
    for (KeyWindow* k : s.device()->keys()) {
      // Cleared for each key, so that the count of two below covers one press and one release of
      // this key alone.
      firmware::ClearAppEvents();
      const QPoint at = insideKey(k);
      // The centre of the bounding box need not lie on an oddly shaped key, so it is checked
      // first; a click beside the shape would prove nothing.
      QVERIFY2(k->mask().contains(at), qPrintable(QString::number(k->slot())));
      mouse(k, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
      QVERIFY(k->down());
      // The driver learns of the key when it polls, so virtual time has to pass between the press
      // and the release and again after it.
      kernel::Advance(200);
      mouse(k, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
      QVERIFY(!k->down());
      kernel::Advance(200);
      const auto ev = appEvents();
      // The slot number from the picture scan indexes the driver's own table. This is where the
      // two orders are held together: a change in the picture that shifts the slots fails here.
      const std::uint8_t code = firmware::kHardKeyCodeTable[k->slot()];
      QCOMPARE(int(ev.size()), 2);
      QCOMPARE(ev[0].code, std::uint32_t(firmware::EvKeyDown));
      QCOMPARE(ev[0].param1, std::uintptr_t(code));
      QCOMPARE(ev[1].code, std::uint32_t(firmware::EvKeyUp));
      QCOMPARE(ev[1].param1, std::uintptr_t(code));
    }
  }

  void keyStaysDownUntilLetGoAndShowsItsPressedLook() {
    Shell& s = boot();
    KeyWindow* ok = nullptr;
    for (KeyWindow* k : s.device()->keys())
      if (k->slot() == 13) ok = k;
    QVERIFY(ok);
    const QImage up = shownBy(ok);
    mouse(ok, QEvent::MouseButtonPress, insideKey(ok), Qt::LeftButton, Qt::LeftButton);
    // The pointer leaves the key with the button held. The key must stay down, and the release
    // that ends it also comes from outside.
    mouse(ok, QEvent::MouseMove, QPoint(-40, -40), Qt::NoButton, Qt::LeftButton);  // off the key
    QVERIFY(ok->down());
    QCOMPARE(SimGetHardkeyState(13), std::uint8_t(1));
    const QImage down = shownBy(ok);
    QVERIFY(up != down);
    // A key window sits in the device where its key sits in the pictures, so its position plus a
    // point inside it addresses the same pixel of the pressed-keys picture.
    QCOMPARE(down.pixel(insideKey(ok)), QImage(":/tw4800/pressed_keys.png").pixel(ok->pos() + insideKey(ok)));
    mouse(ok, QEvent::MouseButtonRelease, QPoint(-40, -40), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(SimGetHardkeyState(13), std::uint8_t(0));
  }

  void dragOnTheLcdIsATouchAtItsFirstPlaceThenARelease() {
    Shell& s = boot();
    LcdWindow* lcd = s.device()->lcd();
    firmware::ClearAppEvents();
    mouse(lcd, QEvent::MouseButtonPress, QPoint(10, 20), Qt::LeftButton, Qt::LeftButton);
    kernel::Advance(150);
    // The move changes the touch state that is read below, yet it adds no event: the recorded
    // touch keeps the first place (10, 20), and the drag yields one touch and one release.
    mouse(lcd, QEvent::MouseMove, QPoint(50, 60), Qt::NoButton, Qt::LeftButton);
    kernel::Advance(150);
    SIM_TOUCH_STATE t{};
    SimGetTouchState(&t);
    QCOMPARE(t.x, 50);
    QCOMPARE(t.y, 60);
    mouse(lcd, QEvent::MouseButtonRelease, QPoint(50, 60), Qt::LeftButton, Qt::NoButton);
    kernel::Advance(150);
    // Dragged out of the display, a touch ends too.
    mouse(lcd, QEvent::MouseButtonPress, QPoint(99, 159), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    kernel::Advance(150);
    // x = 120 is outside the 100 pixels of the display. No button release is sent after this, so
    // the fourth event can come only from leaving the display.
    mouse(lcd, QEvent::MouseMove, QPoint(120, 80), Qt::NoButton, Qt::LeftButton);
    kernel::Advance(150);
    const auto ev = appEvents();
    QCOMPARE(int(ev.size()), 4);
    QCOMPARE(ev[0].code, std::uint32_t(firmware::EvScreenTouch));
    QCOMPARE(ev[0].param1, std::uintptr_t(10));
    QCOMPARE(ev[0].param2, std::uintptr_t(20));
    QCOMPARE(ev[1].code, std::uint32_t(firmware::EvScreenRelease));
    QCOMPARE(ev[2].code, std::uint32_t(firmware::EvScreenTouch));
    QCOMPARE(ev[2].param1, std::uintptr_t(99));
    QCOMPARE(ev[3].code, std::uint32_t(firmware::EvScreenRelease));
  }

  // A press and a release with no time between them (a scripted click) still reach the drivers:
  // the let-go waits for the poll that read the press.
  void backToBackClickReachesTheKeypadAndTouchDrivers() {
    Shell& s = boot();
    KeyWindow* ok = nullptr;
    for (KeyWindow* k : s.device()->keys())
      if (k->slot() == 13) ok = k;
    QVERIFY(ok);
    LcdWindow* lcd = s.device()->lcd();
    using Ev = std::vector<std::uintptr_t>;  // code, param1, param2
    const std::uintptr_t code = firmware::kHardKeyCodeTable[13];
    // The second round shows that the first left nothing held: a key or touch still down would add
    // or swallow an event.
    for (int round = 0; round < 2; ++round) {
      firmware::ClearAppEvents();
      mouse(ok, QEvent::MouseButtonPress, insideKey(ok), Qt::LeftButton, Qt::LeftButton);
      mouse(ok, QEvent::MouseButtonRelease, insideKey(ok), Qt::LeftButton, Qt::NoButton);
      QVERIFY(!ok->down());
      mouse(lcd, QEvent::MouseButtonPress, QPoint(30, 40), Qt::LeftButton, Qt::LeftButton);
      mouse(lcd, QEvent::MouseButtonRelease, QPoint(30, 40), Qt::LeftButton, Qt::NoButton);
      kernel::Advance(150);  // one poll of each driver
      // Real time, because the held release is delivered by Qt's event loop, which the virtual
      // clock does not run. The next Advance() then lets the drivers read it.
      QTest::qWait(50);      // the held let-goes follow it
      kernel::Advance(150);
      // Keys and touches are sorted apart because just the order within each kind is checked, not
      // which driver polls first.
      std::vector<Ev> keys, touches;
      for (const auto& e : appEvents()) {
        if (e.code == firmware::EvKeyDown || e.code == firmware::EvKeyUp) keys.push_back({e.code, e.param1, e.param2});
        if (e.code == firmware::EvScreenTouch || e.code == firmware::EvScreenRelease)
          touches.push_back({e.code, e.param1, e.param2});
      }
      QCOMPARE(keys, (std::vector<Ev>{{firmware::EvKeyDown, code, 0}, {firmware::EvKeyUp, code, 0}}));
      QCOMPARE(touches, (std::vector<Ev>{{firmware::EvScreenTouch, 30, 40}, {firmware::EvScreenRelease, 0, 0}}));
      QCOMPARE(SimGetHardkeyState(13), std::uint8_t(0));
    }
  }

  void draggingTheBodyMovesTheDeviceAndAKeyDoesNot() {
    Shell& s = boot();
    DeviceWindow* d = s.device();
    const QPoint start = d->pos();
    // A point on the body, away from keys and display; the shape test checks that it lies within
    // the mask.
    mouse(d, QEvent::MouseButtonPress, QPoint(92, 400), Qt::LeftButton, Qt::LeftButton);
    mouse(d, QEvent::MouseMove, QPoint(112, 390), Qt::NoButton, Qt::LeftButton);
    mouse(d, QEvent::MouseButtonRelease, QPoint(112, 390), Qt::LeftButton, Qt::NoButton);
    // The device moves by the pointer's way, (112 - 92, 390 - 400) = (20, -10). The release is
    // sent after the window has moved and must not move it a second time.
    QCOMPARE(d->pos(), start + QPoint(20, -10));
    KeyWindow* k = d->keys().front();
    mouse(k, QEvent::MouseButtonPress, insideKey(k), Qt::LeftButton, Qt::LeftButton);
    // The same kind of drag started on a key belongs to the key, so the device must stay where the
    // first drag left it.
    mouse(k, QEvent::MouseMove, insideKey(k) + QPoint(30, 30), Qt::NoButton, Qt::LeftButton);
    mouse(k, QEvent::MouseButtonRelease, insideKey(k) + QPoint(30, 30), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(d->pos(), start + QPoint(20, -10));
  }

  // ---- screenshots --------------------------------------------------------------------------

  void greyLevelsOfColours() {
    // The cases fit levels of 64 luminance steps: 63 is still 0 and 64 is 1. Pure green has 0.7154
    // * 255 = 182 and gives 2, while red with 54 and blue with 18 both fall to 0.
    const struct {
      QRgb colour;
      int level;
    } cases[] = {{qRgb(0, 0, 0), 0},        {qRgb(63, 63, 63), 0},     {qRgb(64, 64, 64), 1},
                 {qRgb(0x55, 0x55, 0x55), 1}, {qRgb(0xAA, 0xAA, 0xAA), 2}, {qRgb(255, 255, 255), 3},
                 {qRgb(0, 255, 0), 2},        {qRgb(255, 0, 0), 0},       {qRgb(0, 0, 255), 0}};
    for (const auto& c : cases) QCOMPARE(GreyLevelOfColor(c.colour), c.level);
  }

  void screenshotFileLayout() {
    QImage img(3, 2, QImage::Format_RGB32);
    const QRgb g[4] = {qRgb(0, 0, 0), qRgb(0x55, 0x55, 0x55), qRgb(0xAA, 0xAA, 0xAA), qRgb(255, 255, 255)};
    img.setPixel(0, 0, g[1]);
    img.setPixel(1, 0, g[2]);
    img.setPixel(2, 0, g[3]);
    img.setPixel(0, 1, g[3]);
    img.setPixel(1, 1, g[0]);
    img.setPixel(2, 1, g[1]);
    const std::string b = ScreenshotBmp(img);
    // 118 bytes come before the pixels: 14 of file header, 40 of info header and 16 palette
    // entries of 4. Three pixels need 2 bytes, and BMP rows are padded to a multiple of 4, so two
    // rows take 8.
    QCOMPARE(int(b.size()), 118 + 4 * 2);
    // Little-endian, as BMP stores its numbers. Each char passes through uint8_t first, since a
    // signed char above 127 would spread its sign over the upper bytes.
    const auto u32 = [&](size_t at) {
      return unsigned(std::uint8_t(b[at])) | unsigned(std::uint8_t(b[at + 1])) << 8 |
             unsigned(std::uint8_t(b[at + 2])) << 16 | unsigned(std::uint8_t(b[at + 3])) << 24;
    };
    QCOMPARE(b.substr(0, 2), std::string("BM"));
    QCOMPARE(u32(2), 126u);
    QCOMPARE(u32(10), 118u);
    QCOMPARE(u32(14), 40u);
    QCOMPARE(u32(18), 3u);
    QCOMPARE(u32(22), 2u);
    // The field at 28 is 16 bits wide; the mask drops the compression field that begins right
    // after it.
    QCOMPARE(u32(28) & 0xFFFF, 4u);
    QCOMPARE(u32(34), 8u);
    QCOMPARE(u32(46), 16u);
    // Palette entries begin at 54. Entry 2 is the light grey, and entry 4 is the first one past
    // the four greys and must be 0.
    QCOMPARE(u32(54 + 4 * 2), 0x00AAAAAAu);
    QCOMPARE(u32(54 + 4 * 4), 0u);
    // Bottom row first, the left pixel in the high nibble.
    QCOMPARE(std::uint8_t(b[118]), std::uint8_t(0x30));
    // The bottom row has levels 3, 0, 1: 0x30, then 1 with an empty low half, 0x10. Two bytes of
    // padding follow, so the upper row with 1, 2, 3 starts at 122 and reads 0x12, 0x30.
    QCOMPARE(std::uint8_t(b[119]), std::uint8_t(0x10));
    QCOMPARE(std::uint8_t(b[122]), std::uint8_t(0x12));
    QCOMPARE(std::uint8_t(b[123]), std::uint8_t(0x30));
  }

  void screenshotsAreNumberedOnAndNeverReplaced() {
    const fs::path folder = fs::path(dir_->filePath("pics").toStdString());
    QImage img(100, 160, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      Screenshots first(folder);
      QCOMPARE(first.Save(img)->filename().string(), std::string("screenshot001.bmp"));
      QCOMPARE(first.Save(img)->filename().string(), std::string("screenshot002.bmp"));
    }
    // A new object does not know the first one's counter and has to find the highest number in the
    // folder, here 2.
    Screenshots second(folder);  // a later run
    QCOMPARE(second.Save(img)->filename().string(), std::string("screenshot003.bmp"));
    // 998 becomes the highest number, so the third object begins at 999 and its next file wraps
    // round to 000. The numbers 000 to 003 are taken, which leaves 004.
    std::ofstream(folder / "screenshot998.bmp") << "older";
    std::ofstream(folder / "screenshot000.bmp") << "older";
    Screenshots third(folder);
    QCOMPARE(third.Save(img)->filename().string(), std::string("screenshot999.bmp"));
    // After 999 comes 000, which exists, then 001, which exists too.
    QCOMPARE(third.Save(img)->filename().string(), std::string("screenshot004.bmp"));
    QCOMPARE(readAll(folder / "screenshot000.bmp"), std::string("older"));
    // A row of 100 pixels is 50 bytes, padded to 52: 118 + 160 * 52 = 8438.
    QCOMPARE(int(fs::file_size(folder / "screenshot001.bmp")), 8438);
    // Shows that saving leaves no helper file with another extension in the folder.
    for (const auto& e : fs::directory_iterator(folder)) QVERIFY(e.path().extension() == ".bmp");
    // One part of this path is an ordinary file, so the folder cannot be created and Save() has to
    // return nullopt.
    Screenshots nowhere(folder / "screenshot001.bmp" / "sub");  // a folder that cannot be made
    QVERIFY(!nowhere.Save(img));
  }

  void f3WritesTheDisplayAndASecondRunDoesNotOverwrite() {
    fs::path firstFile;
    std::vector<int> firstFrame;
    // Both runs share dir_, since init() runs once per test. The second shell therefore finds the
    // first one's file, as a later start of the program would.
    for (int run = 0; run < 2; ++run) {
      Shell& s = boot();
      // The runs differ in grey and width, so a second file written over the first would show in
      // the comparison at the end.
      GUI_SetColor(run ? 0x000000 : 0x555555);
      GUI_FillRect(5, 5, 60 + run * 20, 90);
      // The screenshot captures the window and not the frame buffer, so the window must have
      // painted the drawing before F3 is pressed.
      QTRY_VERIFY(s.device()->lcd()->shownGeneration() == gui::FrameGeneration());
      QTest::keyClick(s.device(), Qt::Key_F3);
      const fs::path want = s.screenshots().folder() / (run ? "screenshot002.bmp" : "screenshot001.bmp");
      QVERIFY2(fs::exists(want), want.c_str());
      const std::string bytes = readAll(want);
      QCOMPARE(int(bytes.size()), 8438);
      const QImage back = QImage::fromData(QByteArray::fromStdString(bytes), "BMP");
      QCOMPARE(back.size(), QSize(100, 160));
      QCOMPARE(levelsOf(back), frameLevels());
      if (run == 0) {
        firstFile = want;
        firstFrame = frameLevels();
      }
      // Ends the first run before the next boot() builds its shell.
      shell_.reset();
    }
    QCOMPARE(levelsOf(QImage(QString::fromStdString(firstFile.string()))), firstFrame);
  }

  // While the LCD is off the window shows the unlit display, and so does F3; the touch that
  // wakes the remote brings the page back.
  void anLcdThatIsOffIsShownUnlitUntilATouchWakesIt() {
    Shell& s = boot({}, ShellOptions::DefaultController());  // the idle page
    LcdWindow* lcd = s.device()->lcd();
    QTRY_VERIFY(lcd->shownGeneration() == gui::FrameGeneration());
    const auto lit = frameLevels();
    QCOMPARE(levelsOf(shownBy(lcd)), lit);
    // Set up before the display goes off, so that the change cannot slip by ahead of the spy.
    QSignalSpy changed(&FrameWatcher::instance(), &FrameWatcher::changed);
    SysLcdOff();  // as the display-off countdown does
    QTRY_VERIFY(!changed.isEmpty());
    // An unlit display reads as level 3, the lightest grey, at each pixel.
    const std::vector<int> unlit(gui::kWidth * gui::kHeight, 3);
    QCOMPARE(levelsOf(shownBy(lcd)), unlit);
    QCOMPARE(frameLevels(), lit);  // the picture is kept for the wake-up
    QTest::keyClick(s.device(), Qt::Key_F3);
    const fs::path shot = s.screenshots().folder() / "screenshot001.bmp";
    QVERIFY2(fs::exists(shot), shot.c_str());
    QCOMPARE(levelsOf(QImage(QString::fromStdString(shot.string()))), unlit);
    // Forgets the signal of switching off; otherwise the wait after the touch would be satisfied
    // by it.
    changed.clear();
    mouse(lcd, QEvent::MouseButtonPress, QPoint(50, 80), Qt::LeftButton, Qt::LeftButton);
    kernel::Advance(300);
    mouse(lcd, QEvent::MouseButtonRelease, QPoint(50, 80), Qt::LeftButton, Qt::NoButton);
    kernel::Advance(300);
    QVERIFY(SysLcdIsOn());
    QTRY_VERIFY(!changed.isEmpty());
    QCOMPARE(levelsOf(shownBy(lcd)), frameLevels());
    // Guards the comparison above, which an all-light frame buffer would also pass.
    QVERIFY(levelsOf(shownBy(lcd)) != unlit);
  }

  void printScreenTakesOneAndF4F5DoNothingOnTheDevice() {
    Shell& s = boot();
    QTest::keyClick(s.device(), Qt::Key_F4);
    QTest::keyClick(s.device(), Qt::Key_F5);
    // F4 and F5 are named in the frame's File menu for stopping and continuing; pressed on the
    // device they must neither hold the kernel nor write a file.
    QVERIFY(!kernel::Suspended());
    QVERIFY(!fs::exists(s.screenshots().folder() / "screenshot001.bmp"));
    QTest::keyClick(s.device(), Qt::Key_Print);
    QCOMPARE(int(fs::file_size(s.screenshots().folder() / "screenshot001.bmp")), 8438);
    QVERIFY(!fs::exists(s.screenshots().folder() / "screenshot002.bmp"));  // one file per press
  }

  // ---- windows, image, shutdown -------------------------------------------------------------

  void missingOrWrongImageGivesTheIdlePageAndALogLine_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("not an image") << "text";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("none") << "none";
  }

  void missingOrWrongImageGivesTheIdlePageAndALogLine() {
    QFETCH(QString, kind);
    QString path = dir_->filePath("image.bin");
    if (kind == "folder") path = dir_->path();
    // Longer than eight bytes, so the length check lets it through and the header fields have to
    // turn it away.
    if (kind == "text") std::ofstream(path.toStdString()) << "<ConfigurationFile/>\n";
    // Nobody writes to this FIFO, so a reader that opened it could wait for good. That the test
    // goes on at all shows it was left alone.
    if (kind == "fifo") QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    if (kind == "none") path.clear();
    Shell& s = boot(path, ShellOptions::DefaultController());
    QCOMPARE(firmware::CfFailedFlag(), 1);
    QVERIFY(kernel::Running());
    const auto lines = sim::LogLines();
    QVERIFY(!lines.empty());
    // init() emptied the log and start() writes this line before it launches the firmware, so with
    // a skin in place it is the first one.
    QVERIFY2(QString::fromStdString(lines.front()).contains("starts without a configuration"), lines.front().c_str());
    const auto shown = levelsOf(shownBy(s.device()->lcd()));
    QCOMPARE(shown, frameLevels());
    // The comparison above would also hold for two blank pictures; at least one pixel must be
    // darker than level 3.
    QVERIFY2(std::count(shown.begin(), shown.end(), 3) < int(shown.size()), "the idle page is blank");
  }

  // The editor may quote the image path, blanks and all: the quotes are no part of the name.
  void imagePathIsTakenWithOrWithoutQuotes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("quoted");
    QTest::newRow("plain") << "image.bin" << false;
    QTest::newRow("quoted") << "image.bin" << true;
    QTest::newRow("quoted with blanks") << "my image.bin" << true;
  }

  void imagePathIsTakenWithOrWithoutQuotes() {
    QFETCH(QString, name);
    QFETCH(bool, quoted);
    const QString path = dir_->filePath(name);
    // The smallest picture of an image the test needs: a root record, and a settings record from
    // byte 46 to the end at 72. The offsets 46 and 72 fit into the one byte that is set; the rest
    // stays zero.
    std::vector<char> image(72, 0);  // a root and a settings record
    image[cf::CfRootRecord::kVersionMinor] = cf::kVersionMinor;
    image[cf::CfRootRecord::kVersionMajor] = cf::kVersionMajor;
    cf::writeU32(reinterpret_cast<std::uint8_t*>(image.data()), cf::CfRootRecord::kEdition,
                 kEditionTW4800);
    image[cf::CfRootRecord::kSettings] = 46;
    image[cf::CfRootRecord::kEndOfImage] = static_cast<char>(image.size());
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(image.data(), static_cast<std::streamsize>(image.size()));
    // The quotes go in as on the command line and are taken off twice: by start() for its check
    // and log line, and by the firmware's reader. The failed flag of 0 covers the reader, the log
    // line covers the shell.
    boot(quoted ? '"' + path + '"' : path, ShellOptions::DefaultController());
    QCOMPARE(firmware::CfFailedFlag(), 0);
    const auto lines = sim::LogLines();
    QVERIFY(!lines.empty());
    QCOMPARE(QString::fromStdString(lines.front()),
             QString("Configuration image \"%1\".").arg(path));
    QCOMPARE(UnquotedImagePath('"' + path + '"'), path);
  }

  void logColoursLcdViewAndAboutWindows() {
    Shell& s = boot();
    s.showLog();
    QVERIFY(s.logWindow()->isVisible());
    QCOMPARE(s.logWindow()->windowTitle(), QStringLiteral("Log"));
    SimLog("a line of the firmware");
    // Called directly, so the test need not wait for the window's 250 ms timer.
    s.logWindow()->refresh();
    QVERIFY(s.logWindow()->text().contains("a line of the firmware"));
    s.showColors();
    QCOMPARE(s.colorsWindow()->windowTitle(), QStringLiteral("Colors"));
    const QImage colours = shownBy(s.colorsWindow());
    // Swatches start at x = 5 + 60 * i and cover y 5 to 44, so (20, 20) lies in the first, black
    // one and x = 205 in the fourth, white one.
    QCOMPARE(colours.pixel(20, 20), qRgb(0, 0, 0));
    QCOMPARE(colours.pixel(5 + 60 * 3 + 20, 20), qRgb(255, 255, 255));
    s.showLcdView();
    QVERIFY(s.lcdView()->isVisible());
    // Separators are actions without a text and appear as empty strings, so the list checks the
    // grouping as well as the order.
    const QStringList items = [&] {
      QStringList out;
      for (QAction* a : s.deviceMenu()->actions()) out << a->text();
      return out;
    }();
    QCOMPARE(items, (QStringList{"&About", "", "&View", "&Screenshot\tF3", "", "Mi&nimize", "", "&Close\tALT+F4"}));
    // Built but not executed: exec() would wait for somebody to press OK.
    AboutBox about(s.device());
    QCOMPARE(about.windowTitle(), QStringLiteral("About ZEMemulator"));
  }

  void shutdownQuestionNoKeepsRunningYesEndsInOrder() {
    Shell& s = boot({}, ShellOptions::DefaultController());
    QSignalSpy finished(&s, &Shell::finished);
    // The answer is laid ready before the question is put, since nobody is there to press a
    // button. No must leave the kernel running and send no finished signal.
    ui::scriptAnswers({ui::kNo});
    s.requestClose();
    QVERIFY(kernel::Running());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(ui::shownMessages().back().buttons, ui::Buttons::YesNo);
    ui::scriptAnswers({ui::kYes});
    // Taken from the firmware's clock, so the limit below is one second of its virtual time,
    // however fast the machine is.
    const long long t0 = OS_GetTime();
    s.requestClose();
    QCOMPARE(finished.count(), 1);
    QVERIFY(!kernel::Running());
    QVERIFY(!s.device()->isVisible());
    QVERIFY(OS_GetTime() - t0 <= 1000);
    QVERIFY(sim::LogLines().back() == "The firmware has ended.");
  }

  void firmwareRunsOnTheClockChosenForItsStart() {
    // Leaves a stopped kernel behind that last used the real clock. boot() must then stand at
    // exactly the 2700 ms it advanced; a clock carried over from before would hardly show that
    // number.
    kernel::SetClock(kernel::Clock::Real);  // a kernel that ran on the real clock before
    OS_InitKern();
    kernel::Stop();
    kernel::SetClock(kernel::Clock::Virtual);
    boot();
    QCOMPARE(OS_GetTime(), 2700LL);
    QVERIFY(kernel::Running());
  }

  void programEndsInOrderOnATerminatingSignal() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Needs no display, and the pictures folder lies in the test's own directory, so nothing is
    // written into the user's.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_PICTURES_DIR", dir_->filePath("pictures"));
    p.setProcessEnvironment(env);
    p.start(TW4800_EMULATOR, {dir_->filePath("missing.cf")});
    QVERIFY(p.waitForStarted(20000));
    QTest::qWait(200);  // while it starts up or boots
    p.terminate();
    QVERIFY(p.waitForFinished(30000));
    // QProcess reports a crash for a program that a signal kills, so a normal exit with code 0
    // shows that the program handled the signal and left by itself.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
  }

  // Losing the X display (the session ends, the server stops) ends the firmware in order too,
  // not in an abort while its threads run. Needs an X server of its own: Xvfb, and xdotool to
  // see the emulator's window.
  void programEndsInOrderWhenItsDisplayGoesAway() {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotool.isEmpty()) QSKIP("needs Xvfb and xdotool");
    QProcess server;
    // The server picks a free display and writes its number once it takes connections.
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    QVERIFY(server.waitForStarted(20000));
    QByteArray number;
    // The number can arrive in pieces, so it is collected up to the newline. The loop also ends
    // when the server exits or stays silent for 30 seconds, and the check after it tells the two
    // outcomes apart.
    while (!number.endsWith('\n') && server.waitForReadyRead(30000))
      number += server.readAllStandardOutput();
    QVERIFY2(number.endsWith('\n'), number.constData());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_PICTURES_DIR", dir_->filePath("pictures"));
    // A program that exit() ends inside its event loop keeps the X and font libraries' blocks.
    env.insert("LSAN_OPTIONS", "detect_leaks=0");
    QProcess emulator;
    emulator.setProcessEnvironment(env);
    emulator.start(TW4800_EMULATOR, {dir_->filePath("missing.cf")});
    QVERIFY(emulator.waitForStarted(20000));
    QProcess search;
    search.setProcessEnvironment(env);
    // --sync makes xdotool wait until a window of that name exists, so the server is stopped only
    // after the emulator is up.
    search.start(xdotool, {"search", "--sync", "--name", "TW4800 emulator"});
    QVERIFY(search.waitForFinished(60000));
    QCOMPARE(search.exitCode(), 0);
    server.terminate();
    QVERIFY(server.waitForFinished(30000));
    QVERIFY(emulator.waitForFinished(30000));
    const QByteArray errors = emulator.readAllStandardError();
    QCOMPARE(emulator.exitStatus(), QProcess::NormalExit);
    QVERIFY2(errors.contains("the display is gone; the firmware has ended."), errors.constData());
    // The words the GNU C++ runtime prints when a program dies through std::terminate, for
    // instance because a running std::thread is destroyed.
    QVERIFY2(!errors.contains("terminate called"), errors.constData());
  }

#ifdef TW4800_SAMPLE_CONFIG
  // The sample configuration through the translator: its home page on the display, and a
  // click on a button there plays the button's beep.
  void sampleHomePageAnswersAClickOnAButton() {
    const QString data = dir_->filePath("DATA");
    QVERIFY(QDir().mkpath(data + "/Bitmaps"));
    QVERIFY(QFile::copy(TW4800_SAMPLE_CONFIG "/panelsmith.xml", data + "/panelsmith.xml"));
    QVERIFY(QFile::copy(TW4800_SAMPLE_CONFIG "/Bitmaps/tv.bmp", data + "/Bitmaps/tv.bmp"));
    qputenv("XDG_RUNTIME_DIR", dir_->filePath("run").toLocal8Bit());
    QDir().mkpath(dir_->filePath("run"));
    const std::string image = (data + "/panelsmith.cf").toStdString();
    QCOMPARE(int(TW4800_Translate((data + "/panelsmith.xml").toStdString(), image, 1, 0)), 1);
    Shell& s = boot(QString::fromStdString(image), ShellOptions::DefaultController());
    QCOMPARE(firmware::CfFailedFlag(), 0);
    const auto shown = levelsOf(shownBy(s.device()->lcd()));
    QCOMPARE(shown, frameLevels());
    // Pixel (56, 35), as the list runs row by row with 100 pixels each.
    QCOMPARE(shown[35 * 100 + 56], 2);  // inside the "TV" button (grey 2), left of its label
    LcdWindow* lcd = s.device()->lcd();
    // Empties the record of beeps, so that a beep found below comes from this click and not from
    // the boot.
    firmware::hooks::Reset();
    mouse(lcd, QEvent::MouseButtonPress, QPoint(75, 30), Qt::LeftButton, Qt::LeftButton);
    kernel::Advance(300);
    mouse(lcd, QEvent::MouseButtonRelease, QPoint(75, 30), Qt::LeftButton, Qt::NoButton);
    kernel::Advance(500);
    const auto beeps = firmware::hooks::Beeps();
    QVERIFY(std::any_of(beeps.begin(), beeps.end(), [](const firmware::hooks::Beep& b) { return b.frequency == 4000; }));
    // The picture button without a pressed picture: inverted while held, as before once let go
    // and its list (a beep of 2.5 s) has ended.
    kernel::Advance(3000);
    QCoreApplication::processEvents();
    const auto idle = levelsOf(shownBy(lcd));
    mouse(lcd, QEvent::MouseButtonPress, QPoint(25, 40), Qt::LeftButton, Qt::LeftButton);
    kernel::Advance(300);
    QTRY_VERIFY(lcd->shownGeneration() == gui::FrameGeneration());
    // Inverting turns level n into 3 - n, here for pixel (40, 60): the expected value follows from
    // the idle picture and not from a fixed grey.
    QCOMPARE(levelsOf(shownBy(lcd))[60 * 100 + 40], 3 - idle[60 * 100 + 40]);
    mouse(lcd, QEvent::MouseButtonRelease, QPoint(25, 40), Qt::LeftButton, Qt::NoButton);
    kernel::Advance(3000);
    QTRY_VERIFY(lcd->shownGeneration() == gui::FrameGeneration());
    QCOMPARE(levelsOf(shownBy(lcd)), idle);
  }
#endif

  void shutdownEndsADeafFirmwareWithinASecond() {
    // Static, because the firmware keeps using the table after boot() has returned; its run
    // function loops for good, and the stop function does nothing.
    static const firmware::AppControllerOps deaf = {
        [](void** out, int) {
          *out = reinterpret_cast<void*>(1);
          return 0;
        },
        [](void*, int, OS_MAILBOX*, OS_MAILBOX*, OS_MAILBOX*, OS_MAILBOX*) {
          for (;;) OS_Delay(1000);
          return 0;
        },
        [](void*) {},  // the stop is lost
        [](void** c) {
          *c = nullptr;
          return 0;
        }};
    Shell& s = boot({}, &deaf);
    // Fill the mailboxes so that even the stop mail finds no room at first.
    for (int i = 0; i < 40; ++i) {
      const firmware::MainMail m{firmware::EvKeyUp, 0, 1, 0};
      // Posts without waiting, so a full mailbox cannot block the test. Letting the tasks run
      // after each mail hands it on while there is room, until the mails back up.
      OS_PutMailCond(SysMainMailbox(), &m);
      kernel::RunUntilIdle();
    }
    const long long t0 = OS_GetTime();
    // 2 means that tasks were ended by force, the one way out with a controller that does not
    // return. The task must be gone afterwards, and the whole end may take at most a second of
    // firmware time.
    QCOMPARE(s.shutdown(), 2);
    QVERIFY2(OS_GetTime() - t0 <= 1000, qPrintable(QString::number(OS_GetTime() - t0)));
    QVERIFY(!kernel::Running());
    QVERIFY(!OS_IsTask(firmware::AppTaskHandle()));
  }
};

// Supplies a main() with an application object, which the widgets need. The moc output is included
// after it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ShellTest)
#include "shell_test.moc"
