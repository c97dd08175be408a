/*
 * Runs the whole editor inside the test process against a throwaway folder, drives it with
 * commands, clicks and keys, and reads its documents back. SetUp() makes the folders and the
 * environment, InstallSettings() belongs before Start(), and the helpers that reach the frame or a
 * document need a running editor. The input helpers end in Settle(), so that queued events are
 * handled before a test looks at the result. Stop() may be followed by another Start() within one
 * test, on the same folders.
 */
#include "ShellFixture.h"
#include "app/CommandTable.h"
#include "app/MDIBackground.h"
#include "app/RecentFileList.h"
#include "editing/ViewPage.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

#include "app/MainFrame.h"
#include "app/WndSplash.h"
#include "docview/DocTemplate.h"
#include "documents/DocTW4800.h"
#include "editing/ViewButton.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "tw4800/settings_store.h"
#include "tw4800/ui.h"
#include "views/FrameTW4800.h"
#include "views/ScrollViewTW4800.h"
#include "views/TreeViewTW4800.h"

namespace fs = std::filesystem;

namespace {
// Qt allows one application object per process, so the tests share this one and it is not deleted.
// The arguments are static because QApplication keeps referring to them, and the platform has to
// be set before it is constructed.
QApplication& qapp() {
  static int argc = 1;
  static char name[] = "shell_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}
}  // namespace

void ShellTest::SetUp() {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp() writes the final name over the X characters, hence the modifiable string. An empty
  // TMPDIR counts as unset.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tw4800-shell-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  m_root = pattern;
  m_appDir = m_root / "app";
  m_configDir = m_root / "config";
  fs::create_directories(m_appDir / "DATA");
  fs::create_directories(m_appDir / "DATA_UPLOAD");
  fs::create_directories(m_configDir);
  // With a runtime folder of its own, the editor's instance lock does not meet that of an editor
  // running elsewhere.
  fs::create_directories(m_root / "run");
  ::chmod((m_root / "run").c_str(), 0700);
  ::setenv("XDG_CONFIG_HOME", m_configDir.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (m_root / "run").c_str(), 1);
  qapp();
  // The message list, the scripted answers and the splash settings outlive a single test, so each
  // one starts by resetting them.
  tw4800::ui::setHeadlessEcho(false);
  tw4800::ui::clearShown();
  tw4800::ui::scriptAnswers({});
  CWndSplash::SetDuration(10);
  CWndSplash::SetPictureId(102);
  CScrollViewTW4800::SetModalDrags(false);
}

// The editor stops before its folders go. A failed removal is ignored and does not fail the test.
void ShellTest::TearDown() {
  Stop();
  std::error_code ec;
  fs::remove_all(m_root, ec);
}

void ShellTest::InstallSettings() {
  tw4800::SettingsStore store;
  for (const auto& [name, value] : std::vector<std::pair<const char*, std::uint32_t>>{
           {"Log Level", 0}, {"Welcome", 0}, {"Show Grid", 0}, {"Show Border", 0}, {"Grid Columns", 4},
           {"Grid Rows", 6}, {"Border Margin", 4}, {"Warning DO", 1}, {"Connection", 1}})
    store.writeDword(name, value, true);
}

// toStdString() yields UTF-8, so a file name that is not valid UTF-8 has to go through
// StartWithBytes().
bool ShellTest::Start(const QStringList& args) {
  std::vector<std::string> bytes;
  for (const QString& a : args) bytes.push_back(a.toStdString());
  return StartWithBytes(bytes);
}

// After a failed InitInstance() m_app stays set, and Stop() still cleans it up.
bool ShellTest::StartWithBytes(const std::vector<std::string>& args) {
  m_app = std::make_unique<CPanelsmithApp>();
  CPanelsmithApp::Options options;
  options.qtMessageBoxes = false;
  options.applicationPath = m_appDir;
  options.showMaximized = false;
  if (!m_app->InitInstance(args, options)) return false;
  Frame().resize(1000, 700);
  // The splash window goes, then the first-start steps run.
  for (int i = 0; i < 100 && CWndSplash::Current(); ++i) QTest::qWait(10);
  // The wait above ends after 100 rounds of 10 ms, about a second, even if the splash window is
  // still there.
  Settle(50);
  return true;
}

bool ShellTest::InstallAndStart() {
  InstallSettings();
  return Start();
}

// Does nothing without an editor, so TearDown() may follow a test that has already stopped it.
void ShellTest::Stop() {
  if (!m_app) return;
  m_app->ExitInstance();
  m_app.reset();
  Settle(0);
}

// The second round handles what the first round or the wait has posted, even with 0 ms.
void ShellTest::Settle(int ms) {
  QApplication::processEvents();
  if (ms > 0) QTest::qWait(ms);
  QApplication::processEvents();
}

CMainFrame& ShellTest::Frame() const { return *m_app->GetMainFrame(); }

std::vector<CDocTW4800*> ShellTest::Documents() const {
  std::vector<CDocTW4800*> out;
  for (CDocBase* d : m_app->GetDocTemplate()->GetDocuments())
    if (auto* t = dynamic_cast<CDocTW4800*>(d)) out.push_back(t);
  return out;
}

// Null when the document has no frame of this type. TreeOf() and CanvasOf() use the result
// unchecked, so they need a document with an open frame.
CFrameTW4800* ShellTest::FrameOf(CDocTW4800* doc) const {
  return dynamic_cast<CFrameTW4800*>(m_app->GetDocTemplate()->GetFrame(doc));
}
CTreeViewTW4800* ShellTest::TreeOf(CDocTW4800* doc) const { return FrameOf(doc)->Tree(); }
CScrollViewTW4800* ShellTest::CanvasOf(CDocTW4800* doc) const { return FrameOf(doc)->Canvas(); }

// Tells whether the command was executed, not whether it achieved anything: help that only reports
// missing pages still returns true.
bool ShellTest::Run(unsigned id) {
  const bool ran = Frame().Commands().Execute(id);
  Settle(0);
  return ran;
}

void ShellTest::CloseDocument() {
  Run(kCmdFileClose);
  Settle(20);
}

void ShellTest::Key(const char* sequence) {
  const QKeySequence seq(sequence);
  // Without a focused widget the keys go to the main frame.
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &Frame();
  QTest::keySequence(target, seq);
  Settle(0);
}

void ShellTest::ClickTreeItem(CDocTW4800* doc, QTreeWidgetItem* item) {
  CTreeViewTW4800* tree = TreeOf(doc);
  m_app->GetDocTemplate()->GetFrame(doc)->setFocus();
  Frame().Background()->setActiveSubWindow(FrameOf(doc));
  // The item's rectangle is in viewport coordinates, so an item scrolled out of view would put the
  // click outside the viewport.
  tree->scrollToItem(item);
  const QRect r = tree->visualItemRect(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
  Settle(0);
}

QTreeWidgetItem* ShellTest::DeviceItem(CDocTW4800* doc, int device) const {
  // Top-level item 0 is the home folder, so device 0 is item 1.
  return TreeOf(doc)->topLevelItem(device + 1);
}

QTreeWidgetItem* ShellTest::PageItem(CDocTW4800* doc, int device, int page) const {
  QTreeWidgetItem* d = DeviceItem(doc, device);
  // A device's first child is its hard buttons entry, so page 0 is child 1.
  return d ? d->child(page + 1) : nullptr;
}

void ShellTest::ClickCanvas(CDocTW4800* doc, int x, int y, bool ctrl) {
  Frame().Background()->setActiveSubWindow(FrameOf(doc));
  QTest::mouseClick(CanvasOf(doc)->viewport(), Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier, QPoint(x, y));
  Settle(0);
}

void ShellTest::ClickButton(CDocTW4800* doc, CWidgetButton* button, bool ctrl) {
  CScrollViewTW4800* canvas = CanvasOf(doc);
  auto* view = canvas->Canvas().FindViewButton(button);
  ASSERT_NE(view, nullptr);
  // The view's coordinates are converted to the canvas first; a result from 10 to 50 across is
  // then clicked at 30.
  const auto r = canvas->Canvas().RecalculateRect(view->GetScrnCoordinates());
  ClickCanvas(doc, (r.left + r.right) / 2, (r.top + r.bottom) / 2, ctrl);
}

CDocTW4800* ShellTest::MakeConfiguration(int devices, int pages, int buttons) {
  const auto before = Documents().size();
  // Anything but exactly one more document counts as failure.
  if (!Run(kCmdFileNew) || Documents().size() != before + 1) return nullptr;
  CDocTW4800* doc = Documents().back();
  for (int d = 0; d < devices; ++d) {
    // Select the last device (or home) and insert a device after it.
    ClickTreeItem(doc, TreeOf(doc)->topLevelItem(TreeOf(doc)->topLevelItemCount() - 1));
    Run(kCmdInsertDevice);
    for (int p = 0; p < pages; ++p) {
      // The device is selected again for each page, so that the insertion does not depend on what
      // the previous one left selected.
      ClickTreeItem(doc, DeviceItem(doc, d));
      Run(kCmdInsertPage);
    }
  }
  for (int d = 0; d < devices; ++d)
    for (int p = 0; p < pages && buttons > 0; ++p) {
      // Pages are opened only when buttons are wanted. With 2 devices, 2 pages and 3 buttons this
      // opens 4 pages and inserts 12 buttons.
      CFolderPage* page = PageOf(doc, d, p);
      CanvasOf(doc)->OpenPage(page);
      Settle(0);
      auto* pv = CanvasOf(doc)->Canvas().IsPageOpen(page);
      const auto r = CanvasOf(doc)->Canvas().RecalculateRect(pv->GetScrnCoordinates());
      for (int b = 0; b < buttons; ++b) {
        ClickCanvas(doc, r.left + 1, r.bottom - 2);  // the page body
        Run(kCmdInsertButton);
      }
    }
  return doc;
}

bool ShellTest::SaveAs(CDocTW4800* doc, const fs::path& path) {
  // The hook answers in place of the file dialog. It is taken out again below, so that a later
  // save does not reuse this path.
  m_app->SetSaveFileNameHook([path](const SaveFileDialogSpec&) { return std::optional<std::string>(path.string()); });
  Frame().Background()->setActiveSubWindow(FrameOf(doc));
  Settle(0);
  const bool ran = Run(kCmdFileSaveAs);
  m_app->SetSaveFileNameHook(nullptr);
  // The command alone proves little: the document must also be unmodified and the file must exist.
  return ran && !doc->GetModified() && fs::exists(path);
}

bool ShellTest::SaveNewConfiguration(const fs::path& path, int devices, int pages, int buttons) {
  CDocTW4800* doc = MakeConfiguration(devices, pages, buttons);
  return doc && SaveAs(doc, path);
}

CTreeViewTW4800* ShellTest::ExpandedTree(CDocTW4800* doc) {
  CTreeViewTW4800* tree = TreeOf(doc);
  tree->expandAll();
  Settle(0);
  return tree;
}

CFolderPage* PageOf(CDocTW4800* doc, int device, int page) {
  int seen = -1;
  for (int f = 0; f < doc->GetNrOfFolders(); ++f) {
    CFolder* folder = doc->GetFolder(f);
    // The counter moves only for device folders, so the home folder does not shift the index. With
    // home, TV and Satellite, device 1 is reached when Satellite raises it from 0 to 1.
    if (folder && folder->GetFolderType() == kFolderDevice && ++seen == device)
      return dynamic_cast<CFolderPage*>(folder->GetFolder(page));
  }
  return nullptr;
}

CWidgetButton* ButtonOf(CFolderPage* page, int index) {
  // Passes a null page on, so PageOf() can be nested in the call; a widget that is no button also
  // gives null.
  return page ? dynamic_cast<CWidgetButton*>(page->GetWidget(index)) : nullptr;
}

// Unlike the outline in the wiring test, this includes folder types, page names and button sizes,
// so a difference in any of them shows when two texts are compared.
std::string Describe(const CDocTW4800& doc) {
  std::ostringstream out;
  for (int f = 0; f < doc.GetNrOfFolders(); ++f) {
    CFolder* folder = doc.GetFolder(f);
    if (!folder) continue;
    out << "folder " << folder->GetFolderType() << " '" << folder->GetFolderName() << "'\n";
    for (int p = 0; p < folder->GetNrOfFolders(); ++p) {
      auto* page = dynamic_cast<CFolderPage*>(folder->GetFolder(p));
      if (!page) continue;
      out << "  page '" << page->GetFolderName() << "'\n";
      for (int w = 0; w < page->GetNrOfWidgets(); ++w) {
        auto* b = dynamic_cast<CWidgetButton*>(page->GetWidget(w));
        if (!b) continue;
        out << "    button '" << b->GetLabel() << "' " << b->GetPosition().x << "," << b->GetPosition().y << " "
            << b->GetDimension().GetWidth() << "x" << b->GetDimension().GetHeight() << "\n";
      }
    }
  }
  return out.str();
}
