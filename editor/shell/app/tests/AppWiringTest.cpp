// The main frame's device and help commands against real neighbours: the upload reads the
// remote double's configuration back over a pseudo-terminal and opens it as a new document;
// help opens our own HTML pages through the desktop services, never a process.
#include "ShellFixture.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QStatusTipEvent>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <fstream>

#include "app/MainFrame.h"
#include "db/GalleryStore.h"
#include "editing/EditingContext.h"
#include "gallery/GalleryDrag.h"
#include "gallery/PropShtGallery.h"
#include "documents/DocTW4800.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "pty_remote.h"
#include "res/Resource.h"
#include "tw4800/settings_store.h"
#include "tw4800/ui.h"

namespace fs = std::filesystem;
using tw4800::testdouble::Faults;
using tw4800::testdouble::PtyRemote;
using tw4800::testdouble::RemoteDouble;

namespace {

// Folders with their names, each page's buttons with label and place: what survives the way
// to the remote and back (the reverse direction names pages anew).
std::vector<std::string> Outline(const CDocTW4800& doc) {
  // Lines follow document order, so two outlines are equal only when folders, pages and buttons
  // also stand in the same order. A folder with one page of two buttons gives four lines: the
  // folder, " page of 2" and one line for each button.
  std::vector<std::string> lines;
  for (int f = 0; f < doc.GetNrOfFolders(); ++f) {
    const CFolder* folder = doc.GetFolder(f);
    lines.push_back("folder " + folder->GetFolderName());
    for (int p = 0; p < folder->GetNrOfFolders(); ++p) {
      const auto* page = dynamic_cast<const CFolderPage*>(folder->GetFolder(p));
      // A child that is no CFolderPage leaves no line.
      if (!page) continue;
      lines.push_back(" page of " + std::to_string(page->GetNrOfWidgets()));
      // Only buttons get a line of their own, while the count above covers all widgets, so a lost
      // widget of another kind still changes the outline.
      for (int w = 0; w < page->GetNrOfWidgets(); ++w)
        if (const auto* b = dynamic_cast<const CWidgetButton*>(page->GetWidget(w)))
          lines.push_back("  " + b->GetLabel() + " at " + std::to_string(b->GetPosition().x) + "," +
                          std::to_string(b->GetPosition().y));
    }
  }
  return lines;
}

// The list grows until clearShown(), so a test that judges a second command by its messages has to
// clear it in between.
std::vector<std::string> Boxes() {
  std::vector<std::string> t;
  for (const auto& m : tw4800::ui::shownMessages()) t.push_back(m.text);
  return t;
}

// A missing folder counts as empty, so a command may either clear its work folder or remove it.
// The error_code overloads keep a file system error from throwing out of the test.
bool IsEmptyFolder(const fs::path& p) {
  std::error_code ec;
  return !fs::exists(p, ec) || fs::is_empty(p, ec);
}

// Records the URLs that the desktop services would open.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  // The handler holds for the whole process, and Qt calls it by the slot's name. This is why the
  // class needs Q_OBJECT and the .moc include at the end.
  UrlRecorder() { QDesktopServices::setUrlHandler("file", this, "open"); }
  // Gives file URLs back to the desktop services; the test of help that no program can show
  // depends on finding no handler.
  ~UrlRecorder() override { QDesktopServices::unsetUrlHandler("file"); }
  std::vector<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.push_back(url); }
};

// Adds a scripted remote behind a pseudo-terminal to the shell fixture. StartRemote() publishes
// the terminal's path in TW4800_COM1, so it has to run before a command that talks to the device.
// Tests without a remote leave both members null.
class AppWiringTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Follows the base SetUp(), which first points XDG_CONFIG_HOME into the test's own folder.
    InstallSettings();  // "Connection" 1
  }
  // The base class stops the editor first, so the terminal does not go away under a running one.
  void TearDown() override {
    ShellTest::TearDown();
    m_pty.reset();
    ::unsetenv("TW4800_COM1");
  }
  void StartRemote(Faults f) {
    // The old terminal refers to the old double, so it has to go before m_remote is replaced.
    m_pty.reset();
    m_remote = std::make_unique<RemoteDouble>(std::move(f));
    m_remote->setLinePacing();
    // Fills 64 KiB, the 65536 bytes that the upload test names as maximum size, with one repeated
    // byte. A configuration read back later therefore comes from a download and not from the
    // initial contents.
    m_remote->setFlash(RemoteDouble::kCfStart, std::vector<std::uint8_t>(64 * 1024, 0x5A));
    m_pty = std::make_unique<PtyRemote>(*m_remote);
    // A failed ASSERT leaves only this function: the caller runs on, with the failure recorded and
    // the variable not set here.
    ASSERT_TRUE(m_pty->ok());
    ::setenv("TW4800_COM1", m_pty->slavePath().c_str(), 1);
  }
  // Declared before m_pty because members are destroyed in reverse order and the terminal holds on
  // to this object.
  std::unique_ptr<RemoteDouble> m_remote;
  std::unique_ptr<PtyRemote> m_pty;
};

}  // namespace

// The expected outline is taken from the document that was sent, so the test compares both ends of
// a round trip and needs no fixed text.
TEST_F(AppWiringTest, UploadOpensTheRemotesConfigurationAsNewModifiedDocument) {
  StartRemote(Faults{.maximumSize = "65536"});
  ASSERT_TRUE(Start());
  CDocTW4800* first = MakeConfiguration(2, 2, 3);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(Run(kCmdToolsDownload));
  ASSERT_EQ(Boxes(), std::vector<std::string>{"Download Ok"});
  const auto sent = Outline(*first);
  // Two devices with two pages of three buttons should give 2 + 4 + 12 = 18 lines even without the
  // home folder. The check keeps two nearly empty outlines from passing as equal.
  ASSERT_GT(sent.size(), 8u);

  // Leftovers of an earlier run are neither packed nor opened.
  tw4800::ui::clearShown();
  { std::ofstream(m_appDir / "DATA_UPLOAD" / "panelsmith.zcf") << "old archive"; }
  ASSERT_TRUE(Run(kCmdFileUpload));
  Settle(20);
  EXPECT_TRUE(Boxes().empty());
  const auto docs = Documents();
  ASSERT_EQ(docs.size(), 2u);
  // The order of the documents is not relied on: whichever is not the first one came from the
  // upload.
  CDocTW4800* back = docs[0] == first ? docs[1] : docs[0];
  EXPECT_EQ(back->GetFileName(), "Untitled");
  EXPECT_TRUE(back->GetModified());
  EXPECT_EQ(Outline(*back), sent);
  // Both work folders have to be empty after success as well as after failure; AppUploadFailures
  // checks the same.
  EXPECT_TRUE(IsEmptyFolder(m_appDir / "DATA_UPLOAD"));
  EXPECT_TRUE(IsEmptyFolder(m_appDir / "DATA"));
  EXPECT_EQ(Frame().MessagePane()->text(), "Ready");
}

// One misbehaving remote and what the user gets to see. The name becomes part of the test's name,
// so it may hold only letters, digits and underscores.
struct UploadFailure {
  const char* name;
  Faults faults;
  const char* message;  // the start of the message shown
};

class AppUploadFailures : public AppWiringTest, public ::testing::WithParamInterface<UploadFailure> {};

TEST_P(AppUploadFailures, EndWithTheirMessageAndNoDocument) {
  StartRemote(GetParam().faults);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Run(kCmdFileUpload));
  Settle(20);
  // Start() without arguments opens no document, so one found here would come from the failed
  // upload.
  EXPECT_TRUE(Documents().empty());
  const auto boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  // rfind() with position 0 matches only at the start, which makes this a prefix test. The empty
  // message of "Vanishing" fits any text, so that case only requires that some message was shown.
  EXPECT_EQ(boxes[0].rfind(GetParam().message, 0), 0u) << boxes[0];
  EXPECT_TRUE(IsEmptyFolder(m_appDir / "DATA_UPLOAD"));
  EXPECT_TRUE(IsEmptyFolder(m_appDir / "DATA"));
  EXPECT_EQ(Frame().MessagePane()->text(), "Ready");
}

// The cases fail at different points: no reply at all, a reply that is not accepted, and a remote
// that goes away after three reads.
INSTANTIATE_TEST_SUITE_P(
    Remotes, AppUploadFailures,
    ::testing::Values(
        UploadFailure{"Silent", Faults{.silent = true}, "Device not recognized"},
        UploadFailure{"WrongEdition", Faults{.cannedReply = "ACK\n\rTW4800 Bootloader V2.34 OEM 47201\n\r"},
                      "Device not recognized"},
        UploadFailure{"Vanishing", Faults{.maximumSize = "65536", .vanishAfterReads = 3}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppWiringTest, UploadWithoutPortSaysTheDeviceIsNotRecognized) {
  ::unsetenv("TW4800_COM1");
  // Replaces the 1 from InstallSettings() and has to be written before Start(), so that the editor
  // comes up with it.
  tw4800::SettingsStore().writeDword("Connection", 9, true);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Run(kCmdFileUpload));
  Settle(20);
  EXPECT_TRUE(Documents().empty());
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes()[0].rfind("Device not recognized", 0), 0u);
}

TEST_F(AppWiringTest, HelpOpensTheLocalIndexPageWithoutAProcess) {
  ASSERT_TRUE(Start());
  fs::create_directories(m_appDir / "help");
  for (const auto& page : fs::directory_iterator(TW4800_HELP_SOURCE_DIR))
    fs::copy_file(page.path(), m_appDir / "help" / page.path().filename());
  UrlRecorder recorder;
  ASSERT_TRUE(Run(kCmdHelpContents));
  ASSERT_EQ(recorder.urls.size(), 1u);
  EXPECT_TRUE(recorder.urls[0].isLocalFile());
  // Comparing the whole URL proves that the page comes from the application folder of this test
  // and not from the source folder it was copied from.
  EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(QString::fromStdString((m_appDir / "help" / "index.html").string())));
  EXPECT_TRUE(Boxes().empty());
  // Every page the index names is there.
  for (const char* page : {"mainwindow.html", "editing.html", "device.html", "simulator.html"})
    EXPECT_TRUE(fs::is_regular_file(m_appDir / "help" / page)) << page;
}

// A toolbar prompt shows in pane 0 beside the indicators; a menu's prompt has the whole bar.
TEST_F(AppWiringTest, CommandPromptsWidenPaneZeroOnlyWhileAMenuIsOpen) {
  ASSERT_TRUE(Start());
  Settle(0);
  QStatusBar* bar = Frame().statusBar();
  QAction* save = Frame().Commands().Action(kCmdFileSave);
  ASSERT_NE(save, nullptr);
  ASSERT_FALSE(save->statusTip().isEmpty());
  auto panesShown = [&] {
    return Frame().DatePane()->isVisible() && Frame().TimePane()->isVisible() && Frame().MessagePane()->isVisible();
  };
  save->showStatusText(Frame().ToolBar());
  EXPECT_EQ(Frame().MessagePane()->text(), save->statusTip());
  // QStatusBar hides its ordinary widgets while a temporary message shows, so the prompt has to go
  // into the pane's own text for the date and time to stay visible.
  EXPECT_TRUE(bar->currentMessage().isEmpty());
  EXPECT_TRUE(panesShown());
  // An empty tip is what Qt sends when the pointer leaves an item; the frame answers it by
  // restoring the idle text.
  QStatusTipEvent leave{QString()};
  QApplication::sendEvent(&Frame(), &leave);
  EXPECT_EQ(Frame().MessagePane()->text(), "Ready");

  QMenu* menu = Frame().menuBar()->actions().front()->menu();
  ASSERT_NE(menu, nullptr);
  // popup() returns at once, unlike exec(), so the test goes on while the menu is open.
  menu->popup(Frame().mapToGlobal(QPoint(10, 10)));
  Settle(0);
  ASSERT_EQ(QApplication::activePopupWidget(), menu);
  save->showStatusText(Frame().menuBar());  // as a menu item shows its prompt
  EXPECT_EQ(bar->currentMessage(), save->statusTip());
  EXPECT_FALSE(Frame().DatePane()->isVisible());
  menu->close();
  Settle(0);
  QApplication::sendEvent(&Frame(), &leave);
  EXPECT_TRUE(bar->currentMessage().isEmpty());
  EXPECT_TRUE(panesShown());
}

// Every menu command that a help page names ("Menu > Item") is an item that the menu shows.
TEST_F(AppWiringTest, HelpPagesNameOnlyTheMenuItemsThatAreShown) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Run(kCmdFileNew));
  Settle(0);
  std::map<QString, QStringList> shown;  // menu title -> the texts of its shown items
  auto plain = [](QString text) {  // "Grid && Border Settings...\tX" -> "Grid & Border Settings"
    // The order matters: "&&" is parked as \x01 before the single "&" marks are removed, otherwise
    // "Grid && Border" would lose its ampersand too.
    text = text.section('\t', 0, 0).replace("&&", "\x01").remove('&').replace("\x01", "&");
    while (text.endsWith('.') || text.endsWith(' ')) text.chop(1);
    return text;
  };
  for (QAction* top : Frame().menuBar()->actions()) {
    QMenu* menu = top->menu();
    if (!menu) continue;
    // Lets the handlers bring the items up to date as on a real opening, without showing the menu;
    // aboutToHide below completes the pair.
    emit menu->aboutToShow();
    const QString title = plain(top->text());
    for (QAction* a : menu->actions())
      if (a->isVisible() && !a->isSeparator()) shown[title] << plain(a->text());
    emit menu->aboutToHide();
  }
  ASSERT_TRUE(shown.count("Tools"));
  // Captures the one capitalised word before " > ", so "Tools > Gallery" yields "Tools".
  const QRegularExpression path(QStringLiteral("([A-Z][a-z]+) > "));
  int named = 0;
  for (const auto& entry : fs::directory_iterator(TW4800_HELP_SOURCE_DIR)) {
    QFile file(QString::fromStdString(entry.path().string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(file.readAll()));
    // Tags are gone and runs of white space are single blanks, so an item name that is set in bold
    // or broken over two lines still matches.
    const QString text = doc.toPlainText().simplified();
    for (auto m = path.globalMatch(text); m.hasNext();) {
      const auto match = m.next();
      // A title that no menu has yields an empty list here, and the expectation below then fails.
      const QStringList items = shown[match.captured(1)];
      const bool known = std::any_of(items.begin(), items.end(), [&](const QString& item) {
        const QString rest = text.mid(match.capturedEnd());
        // The item has to end at a word boundary: "Save" fits "File > Save." but not "File >
        // Saves".
        return rest.startsWith(item) && (rest.size() == item.size() || !rest[item.size()].isLetterOrNumber());
      });
      EXPECT_TRUE(known) << entry.path().filename().string() << ": " << text.mid(match.capturedStart(), 60).toStdString();
      ++named;
    }
  }
  // Without this the test would pass when the pattern matches nothing in the pages.
  EXPECT_GT(named, 0);
}

TEST_F(AppWiringTest, HelpThatNoProgramCanShowNamesItsFile) {
  ASSERT_TRUE(Start());
  fs::create_directories(m_appDir / "help");
  for (const auto& page : fs::directory_iterator(TW4800_HELP_SOURCE_DIR))
    fs::copy_file(page.path(), m_appDir / "help" / page.path().filename());
  // No handler: the offscreen platform opens no URL.
  ASSERT_FALSE(QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString((m_appDir / "help" / "index.html").string()))));
  ASSERT_TRUE(Run(kCmdHelpContents));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("No program could show the help pages"), std::string::npos);
  EXPECT_NE(Boxes()[0].find((m_appDir / "help" / "index.html").string()), std::string::npos);
}

// SetUp() creates no help folder, so the pages are missing unless a test copies them.
TEST_F(AppWiringTest, HelpWithoutItsPagesSaysSoAndOpensNothing) {
  ASSERT_TRUE(Start());
  UrlRecorder recorder;
  ASSERT_TRUE(Run(kCmdHelpContents));
  EXPECT_TRUE(recorder.urls.empty());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("help pages were not found"), std::string::npos);
}

TEST_F(AppWiringTest, GalleryUsesTheApplicationFolderAndTheEditingDragState) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(tw4800::db::CGalleryStore::DefaultFolder(), m_appDir / "Gallery" / "Bitmaps");
  EXPECT_EQ(CPropShtGallery::GetPathBitmaps(), (m_appDir / "Gallery" / "Bitmaps").string() + "/");
  // Compares addresses: the gallery and the editing code have to share one clipboard object, and
  // equal copies would not do.
  EXPECT_EQ(&tw4800::gallery::DragClipboard(), &m_app->Editing().DragState().clipboard);
}

TEST_F(AppWiringTest, GalleryWithoutItsDataSourceSaysSoAndTheEditorGoesOn) {
  // A private data-source list that names no gallery.
  { std::ofstream(m_root / "odbc.ini") << "[Other]\nDriver=none\n"; }
  ::setenv("ODBCINI", (m_root / "odbc.ini").c_str(), 1);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Run(kCmdToolsGallery));
  Settle(20);
  const auto boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("Could not open the database."), std::string::npos) << boxes[0];
  // The same sheet comes to the front on a second command; the editor still edits.
  CPropShtGallery* sheet = Frame().GallerySheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(Run(kCmdToolsGallery));
  EXPECT_EQ(Frame().GallerySheet(), sheet);
  fs::create_directories(TW4800_SCREENSHOT_DIR);
  EXPECT_TRUE(sheet->grab().save(QStringLiteral(TW4800_SCREENSHOT_DIR "/gallery-without-source.png")));
  EXPECT_NE(MakeConfiguration(1, 1, 1), nullptr);
  sheet->close();
  Settle(20);
  // The frame has to forget the closed sheet, or a later gallery command would reach for a window
  // that is gone.
  EXPECT_EQ(Frame().GallerySheet(), nullptr);
  ::unsetenv("ODBCINI");
}

#include "AppWiringTest.moc"
