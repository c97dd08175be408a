// Pictures of the editor's windows for the documentation and for looking at: the main window
// with a configuration of two devices, the splash window, the window without a document.
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "ShellFixture.h"
#include "app/CommandTable.h"
#include "app/MDIBackground.h"
#include "app/MainFrame.h"
#include "app/RecentFileList.h"
#include "app/WndSplash.h"
#include "core/Registry.h"
#include "dialogs/DlgWarningDO.h"
#include "documents/DocTW4800.h"
#include "editing/ViewPage.h"
#include "model/Folder.h"
#include "views/FrameTW4800.h"
#include "views/ScrollViewTW4800.h"
#include "views/TreeViewTW4800.h"

namespace fs = std::filesystem;

namespace {
fs::path shots() {
  fs::path dir = TW4800_SCREENSHOT_DIR;
  fs::create_directories(dir);
  return dir;
}
}  // namespace

TEST_F(ShellTest, PicturesOfTheWindows) {
  InstallSettings();
  tw4800::editor::Registry().SaveRegistryValue("Show Grid", 1);
  tw4800::editor::Registry().SaveRegistryValue("Show Border", 1);
  ASSERT_TRUE(Start());
  Frame().resize(1100, 720);
  Settle(1100);
  EXPECT_TRUE(Frame().grab().save(QString::fromStdString((shots() / "main-window-empty.png").string())));

  CDocTW4800* doc = MakeConfiguration(2, 2, 4);
  ASSERT_NE(doc, nullptr);
  // The devices get their names as an undo of a rename would give them (hint 307).
  const char* names[] = {"TV", "Satellite"};
  for (int d = 0; d < 2; ++d) {
    CFolder* device = PageOf(doc, d, 0)->GetParentFolder();
    device->SetFolderName(names[d]);
    doc->UpdateAllViews(nullptr, 307, device);
  }
  ASSERT_TRUE(SaveAs(doc, m_root / "Living room.zcf"));
  EXPECT_EQ(TreeOf(doc)->topLevelItem(1)->text(0), "TV");
  EXPECT_EQ(TreeOf(doc)->topLevelItem(2)->child(0)->text(0), "Hard buttons for Satellite");
  CFrameTW4800* frame = FrameOf(doc);
  frame->showMaximized();
  TreeOf(doc)->expandAll();
  CanvasOf(doc)->CloseAllPages();
  CFolder* home = doc->GetFolder(0);
  CanvasOf(doc)->OpenPage(dynamic_cast<CFolderPage*>(home->GetFolder(0)));
  for (int d = 0; d < 2; ++d)
    for (int p = 0; p < 2; ++p) CanvasOf(doc)->OpenPage(PageOf(doc, d, p));
  ClickButton(doc, ButtonOf(PageOf(doc, 0, 0), 1));
  ClickTreeItem(doc, PageItem(doc, 1, 1));
  Settle(1100);
  EXPECT_TRUE(Frame().grab().save(QString::fromStdString((shots() / "main-window-two-devices.png").string())));

  // The Edit and View menus as they open.
  for (int index : {1, 2}) {
    QMenu* menu = Frame().menuBar()->actions()[index]->menu();
    menu->popup(Frame().mapToGlobal(QPoint(40 + 60 * index, 30)));
    Settle(50);
    EXPECT_TRUE(menu->grab().save(QString::fromStdString((shots() / ("menu-" + std::to_string(index) + ".png")).string())));
    menu->hide();
  }

  // A second document beside it, tiled.
  MakeConfiguration(1, 1, 2);
  Frame().Commands().Execute(kCmdWindowTileVert);
  Settle(100);
  EXPECT_TRUE(Frame().grab().save(QString::fromStdString((shots() / "main-window-tiled.png").string())));
}

// A start whose splash window stays until the test ends it; the frame is not maximised.
class SplashTest : public ShellTest {
 protected:
  bool StartWithLongSplash() {
    InstallSettings();
    CWndSplash::SetDuration(60000);
    m_app = std::make_unique<CPanelsmithApp>();
    CPanelsmithApp::Options options;
    options.qtMessageBoxes = false;
    options.applicationPath = m_appDir;
    options.showMaximized = false;
    return m_app->InitInstance(QStringList(), options);
  }
};

TEST_F(SplashTest, PictureOfTheSplash) {
  ASSERT_TRUE(StartWithLongSplash());
  ASSERT_NE(CWndSplash::Current(), nullptr);
  EXPECT_EQ(CWndSplash::Current()->size(), QSize(450, 300));
  EXPECT_TRUE(CWndSplash::Current()->grab().save(QString::fromStdString((shots() / "splash.png").string())));
  // Keys and clicks do not end it.
  QTest::keyClick(CWndSplash::Current(), Qt::Key_Escape);
  QTest::mouseClick(CWndSplash::Current(), Qt::LeftButton);
  Settle(20);
  EXPECT_NE(CWndSplash::Current(), nullptr);
  CWndSplash::Current()->HideSplashScreen();
  Settle(20);
  EXPECT_EQ(CWndSplash::Current(), nullptr);
}

// The splash window stands in the middle of the main frame, which is shown after it.
TEST_F(SplashTest, TheSplashIsCentredOnTheFrame) {
  ASSERT_TRUE(StartWithLongSplash());
  Settle(20);
  CWndSplash* splash = CWndSplash::Current();
  ASSERT_NE(splash, nullptr);
  const QRect screen = splash->screen()->availableGeometry();
  struct Case {
    const char* what;
    QRect frame;  // empty: where the start put it
  };
  for (const Case& c : {Case{"as started", QRect()}, Case{"moved", QRect(30, 20, 600, 450)}}) {
    SCOPED_TRACE(c.what);
    if (!c.frame.isEmpty()) Frame().setGeometry(c.frame);
    Settle(20);
    ASSERT_NE(Frame().frameGeometry().center(), screen.center());
    const QRect f = Frame().frameGeometry();
    EXPECT_EQ(splash->frameGeometry().topLeft(),
              f.topLeft() + QPoint((f.width() - splash->width()) / 2, (f.height() - splash->height()) / 2))
        << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
  }
  splash->HideSplashScreen();
  Settle(20);
}

TEST_F(ShellTest, PictureOfTheOverviewWarning) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* doc = MakeConfiguration(1, 1, 0);
  ASSERT_NE(doc, nullptr);
  FrameOf(doc)->showMaximized();
  TreeOf(doc)->expandAll();
  Settle(50);
  QTreeWidgetItem* overview = TreeOf(doc)->topLevelItem(0)->child(1);
  ASSERT_NE(overview, nullptr);
  ClickTreeItem(doc, overview);
  // The dialog over the main window, as the user sees it.
  bool saved = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* d = qobject_cast<tw4800::props::CDlgWarningDO*>(QApplication::activeModalWidget());
    if (!d) return;
    timer.stop();
    QTest::qWait(50);
    QImage shot = Frame().grab().toImage();
    QPainter painter(&shot);
    painter.drawPixmap(d->frameGeometry().topLeft() - Frame().frameGeometry().topLeft(), d->grab());
    painter.end();
    saved = shot.save(QString::fromStdString((shots() / "overview-warning.png").string()));
    d->accept();
  });
  timer.start(10);
  Run(kCmdViewOpenPage);
  EXPECT_TRUE(saved);
}
