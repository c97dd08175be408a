// The editor driven as a user drives it: start-up, opening, the tree and the canvas, the
// editing commands, drags, saving and closing.
#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QFontInfo>
#include <QtGui/QShortcut>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>

#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "ShellFixture.h"
#include "app/CommandTable.h"
#include "app/MDIBackground.h"
#include "app/MainFrame.h"
#include "app/RecentFileList.h"
#include "app/WndSplash.h"
#include "core/Registry.h"
#include "dialogs/DlgAbout.h"
#include "dialogs/DlgGridBorderSettings.h"
#include "dialogs/DlgWarningDO.h"
#include "dialogs/DlgWelcome.h"
#include "dialogs/EmulatorProcess.h"
#include "documents/DocTW4800.h"
#include "editing/CeSelection.h"
#include "editing/EditingContext.h"
#include "editing/testing/DeviceTextInk.h"
#include "editing/ViewButton.h"
#include "editing/ViewPage.h"
#include "files/Compression.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "pages/PropPgeLabel.h"
#include "sheet/PropShtProperties.h"
#include "tw4800/settings_store.h"
#include "tw4800/testing/TempFolder.h"
#include "tw4800/ui.h"
#include "views/FrameTW4800.h"
#include "views/ScrollViewTW4800.h"
#include "views/TreeViewTW4800.h"

namespace fs = std::filesystem;
using namespace tw4800::editing;

namespace {

// The titles come back raw, with the & of their mnemonics and in the bar's order, so that one
// vector comparison checks wording, mnemonics and order together.
std::vector<QString> menuTitles(QMenuBar* bar) {
  std::vector<QString> out;
  for (QAction* a : bar->actions()) out.push_back(a->text());
  return out;
}

// A missing page counts as -1. A real page holds 0 or more buttons, so an expected count, even 0,
// cannot be met by a page that is gone.
int buttonCount(CFolderPage* page) { return page ? page->GetNrOfWidgets() : -1; }

// The home folder is also a folder of the document and is left out by its type. A document with
// two devices therefore gives 2 here, while its tree shows three top-level items.
int deviceCount(CDocTW4800* doc) {
  int n = 0;
  for (int f = 0; f < doc->GetNrOfFolders(); ++f)
    if (doc->GetFolder(f)->GetFolderType() == kFolderDevice) ++n;
  return n;
}

// Sends a drag move and a drop of `data` at a client point of the canvas.
bool dropOn(CScrollViewTW4800* canvas, const QMimeData& data, QPoint at, Qt::DropActions actions) {
  // The events go to the viewport because a scroll area receives its mouse and drag events there.
  // The drop is sent even when the enter or the move was refused, which a real drag would not do,
  // so the result shows the drop handler's own decision: Qt creates a drop event as ignored, and a
  // handler has to accept it.
  QWidget* vp = canvas->viewport();
  QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
  QApplication::sendEvent(vp, &enter);
  QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
  QApplication::sendEvent(vp, &move);
  QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, {});
  QApplication::sendEvent(vp, &drop);
  return drop.isAccepted();
}

// The mime data is static so that the reference outlives the call and the events that point to it.
// The token is set anew on each call, which replaces the former entry of the same type, so the
// drop carries what the canvas class gives out at that moment.
QMimeData& ourDrag() {
  static QMimeData data;
  data.setData(CScrollViewTW4800::DragMimeType(), CScrollViewTW4800::DragToken());
  return data;
}

}  // namespace

// ---- start-up ----

TEST_F(ShellTest, StartWithoutSettingsShowsTheRegistryMessageAndNoWindow) {
  // InstallSettings has not run, and Start is expected to return false instead of showing an empty
  // editor. m_app has to exist after the refusal, since the frame is asked for through it below.
  EXPECT_FALSE(Start());
  const auto shown = tw4800::ui::shownMessages();
  // ASSERT ends the test at another count. With EXPECT the next line would still index shown[0],
  // even in an empty list. The same pairing guards Documents()[0] in the tests below.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("Could not load information from the registry."), std::string::npos);
  EXPECT_EQ(m_app->GetMainFrame(), nullptr);
  EXPECT_FALSE(fs::exists(m_appDir / "TW4800Setup.log"));
}

TEST_F(ShellTest, StartWithSettingsShowsTheFrameWithoutDocument) {
  ASSERT_TRUE(InstallAndStart());
  EXPECT_TRUE(Frame().isVisible());
  // 128 is the menu and toolbar set of the frame without a document. A document window swaps in
  // 130, and closing the last one brings 128 back.
  EXPECT_EQ(Frame().GetLoadedMenu(), 128);
  EXPECT_EQ(Frame().GetLoadedToolbar(), 128);
  EXPECT_EQ(menuTitles(Frame().menuBar()), (std::vector<QString>{"&File", "&View", "&Tools", "&Options", "&Help"}));
  EXPECT_EQ(Frame().ToolBar()->actions().size(), 8);  // five buttons, three gaps
  EXPECT_TRUE(Documents().empty());
  // The clock panes take their text within a second, as wide as the text.
  QTest::qWait(1100);
  EXPECT_NE(Frame().DatePane()->text(), "Date");
  EXPECT_NE(Frame().TimePane()->text(), "Time");
  // The pane may be at most 16 pixels wider than its text: a date 60 pixels wide allows a pane of
  // 76. A pane that kept a fixed, generous width would fail here.
  EXPECT_LE(Frame().DatePane()->width(), Frame().DatePane()->fontMetrics().horizontalAdvance(Frame().DatePane()->text()) + 16);
  // No handler: disabled; the dialogs' commands are present and disabled.
  for (unsigned id : {kCmdFileSave, kCmdCtrlUp})
    EXPECT_FALSE(Frame().Commands().Query(id).IsEnabled()) << id;
  EXPECT_TRUE(Frame().Commands().Query(kCmdOptionsConnection).IsEnabled());
  // The properties command toggles the sheet, which then follows the selection.
  ASSERT_TRUE(Frame().Commands().Query(kCmdViewProperties).IsEnabled());
  EXPECT_TRUE(Frame().OnCommand(kCmdViewProperties));
  ASSERT_TRUE(Frame().IsPropertiesOpen());
  // Both sides are compared as the interface pointer. The cast matters because a base class of an
  // object with several bases may lie at another address than the object itself.
  EXPECT_EQ(CPanelsmithApp::Instance()->Editing().PropertiesSheet(), static_cast<tw4800::editing::IPropertiesSheet*>(Frame().PropertiesSheet()));
  EXPECT_TRUE(Frame().OnCommand(kCmdViewProperties));
  EXPECT_FALSE(Frame().IsPropertiesOpen());
  // The editing context has to drop its pointer together with the window. A pointer left behind
  // would let later selection changes reach a sheet that is closed.
  EXPECT_EQ(CPanelsmithApp::Instance()->Editing().PropertiesSheet(), nullptr);
  EXPECT_TRUE(Frame().Commands().Query(kCmdFileNew).IsEnabled());
}

namespace {
// Polls for a modal dialog of type D and hands it to `act` once.
template <typename D>
QTimer* WhenModal(std::function<void(D*)> act) {
  // A modal dialog blocks its caller in an event loop of its own, and the timer's ticks are
  // delivered in that loop. So this has to be called before the command that opens the dialog. The
  // caller owns the timer; deleting it ends the polling when the dialog does not come. Another
  // kind of modal window is passed over and the polling goes on.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
      // The timer stops before act runs, because act may process events itself, and a further tick
      // would then hand it the same dialog a second time.
      timer->stop();
      act(d);
    }
  });
  timer->start(10);
  return timer;
}
}  // namespace

TEST_F(ShellTest, WelcomeAtFirstStartOpensTheChosenRecentFileOrANewConfiguration) {
  ASSERT_TRUE(InstallAndStart());
  const fs::path file = m_root / "welcome.zcf";
  ASSERT_TRUE(SaveNewConfiguration(file, 1, 1, 0));
  Stop();
  // The value is written between the two runs, so that the next Start finds it when it decides
  // about the welcome dialog.
  tw4800::SettingsStore().writeDword("Welcome", 1);
  // The timer is armed before Start, since the first-start steps, and with them the dialog, may
  // run before Start returns.
  std::unique_ptr<QTimer> open(WhenModal<tw4800::props::CDlgWelcome>([](tw4800::props::CDlgWelcome* d) {
    d->OpenRadio()->setChecked(true);
    // Rows count from 0, so this is the second row. It has to be the configuration saved above,
    // the one file this test has written, as the name check after the start shows.
    d->OpenList()->setCurrentRow(1);
    d->accept();
  }));
  ASSERT_TRUE(Start());
  // This waits at most 200 times 10 ms, two seconds in all, and ends as soon as a document is
  // there. The count is asserted afterwards, so running out of time shows as a failure.
  for (int i = 0; i < 200 && Documents().empty(); ++i) QTest::qWait(10);
  ASSERT_EQ(Documents().size(), 1u);
  EXPECT_EQ(fs::path(Documents()[0]->GetFileName()), file);
  Stop();
  // The edition's entry gives a new document; an untouched box keeps the dialog coming.
  std::unique_ptr<QTimer> create(WhenModal<tw4800::props::CDlgWelcome>([](tw4800::props::CDlgWelcome* d) { d->accept(); }));
  ASSERT_TRUE(Start());
  for (int i = 0; i < 200 && Documents().empty(); ++i) QTest::qWait(10);
  EXPECT_EQ(Documents().size(), 1u);
  EXPECT_EQ(tw4800::SettingsStore().readDword("Welcome"), std::optional<std::uint32_t>(1));
}

TEST_F(ShellTest, HelpAboutShowsTheAboutBox) {
  ASSERT_TRUE(InstallAndStart());
  ASSERT_TRUE(Frame().Commands().Query(kCmdAppAbout).IsEnabled());
  // The callback fills title while OnCommand is still held up by the dialog. If no About box
  // comes, title stays empty and the comparison fails. The timer is declared after title and is
  // therefore destroyed first, so its callback cannot write to a string that is gone.
  QString title;
  std::unique_ptr<QTimer> t(WhenModal<tw4800::props::CDlgAbout>([&](tw4800::props::CDlgAbout* d) {
    title = d->windowTitle() + "|" + d->ProductName();
    d->accept();
  }));
  EXPECT_TRUE(Frame().OnCommand(kCmdAppAbout));
  EXPECT_EQ(title, QString("About TW4800 Setup|TW4800 Setup"));
}

TEST_F(ShellTest, WithoutSplashTheFirstStartStepsDoNotRun) {
  ASSERT_TRUE(InstallAndStart());
  const fs::path file = m_root / "one.zcf";
  ASSERT_TRUE(SaveNewConfiguration(file, 1, 1, 0));
  Stop();
  // /Embedding switches the splash off but leaves the file argument in force. The file is readable
  // and was just saved, so the empty document list comes from the first-start steps not running,
  // not from a file that would not open.
  ASSERT_TRUE(Start({QString::fromStdString(file.string()), "/Embedding"}));
  EXPECT_TRUE(Documents().empty());
}

TEST_F(ShellTest, SplashThatCannotBeShownStillRunsTheFirstStartSteps) {
  ASSERT_TRUE(InstallAndStart());
  const fs::path file = m_root / "one.zcf";
  ASSERT_TRUE(SaveNewConfiguration(file, 1, 1, 0));
  Stop();
  // The id is set before Start, where the splash is made. The steps that normally follow the
  // splash must not depend on its picture, or the file on the command line would stay closed.
  CWndSplash::SetPictureId(9999);  // no such picture
  ASSERT_TRUE(Start({QString::fromStdString(file.string())}));
  // QTRY_COMPARE keeps handling events until the document is there, by default for five seconds at
  // most, so the test does not depend on the steps being finished when Start returns.
  QTRY_COMPARE(Documents().size(), size_t(1));
}

// ---- opening ----

TEST_F(ShellTest, CommandLineFileOpensWithTreeAndCanvas) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* made = MakeConfiguration(2, 2, 2);
  const fs::path file = m_root / "two devices.zcf";
  ASSERT_TRUE(SaveAs(made, file));
  // The description is kept as a string because made belongs to the editor that the next line
  // stops, and the pointer may not be used after that.
  const std::string expected = Describe(*made);  // the save regenerated the overview pages
  Stop();

  ASSERT_TRUE(Start({QString::fromStdString(file.string())}));
  ASSERT_EQ(Documents().size(), 1u);
  CDocTW4800* doc = Documents()[0];
  EXPECT_EQ(Describe(*doc), expected);
  EXPECT_EQ(Frame().GetLoadedMenu(), 130);
  EXPECT_EQ(Frame().GetLoadedToolbar(), 130);
  CTreeViewTW4800* tree = TreeOf(doc);
  // Three items are the home item and the two devices. Below a device, the hard-buttons entry
  // comes first and its pages follow, so two pages make three children.
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  EXPECT_EQ(CTreeViewTW4800::ImageOf(tree->topLevelItem(0)), 0);
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "New Device");
  EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), "Hard buttons for New Device");
  EXPECT_EQ(tree->topLevelItem(1)->childCount(), 3);
  // A double-click opens the page on the canvas.
  QTreeWidgetItem* page = PageItem(doc, 1, 0);
  // The branches have to be open before the rectangle is taken. An item inside a collapsed branch
  // has an empty rectangle, and its centre would send the click to some other place.
  tree->expandAll();
  Settle(0);
  const QPoint at = tree->visualItemRect(page).center();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
  Settle(0);
  EXPECT_EQ(tree->currentItem(), page);
  EXPECT_EQ(CanvasOf(doc)->GetNrOfOpenPages(), 1);
  // The open-page command on the next page.
  ClickTreeItem(doc, PageItem(doc, 1, 1));
  EXPECT_EQ(m_app->Editing().Selection().GetSelection(), kSelTreePage);
  Run(kCmdViewOpenPage);
  EXPECT_EQ(CanvasOf(doc)->GetNrOfOpenPages(), 2);
  // Opening the same archive again brings the open document forward.
  EXPECT_EQ(Frame().OpenFile(file.string(), false), CMainFrame::OpenResult::Opened);
  // OpenFile answers Opened for an archive that is already open too, so its result cannot tell the
  // two cases apart. The document count shows that no second copy was loaded.
  EXPECT_EQ(Documents().size(), 1u);
}

TEST_F(ShellTest, ArchivesThatCannotOpenAreReported) {
  ASSERT_TRUE(InstallAndStart());
  const fs::path missing = m_root / "missing.zcf";
  // A file that is not there gives FileError. An archive that exists but yields no document gives
  // Failed instead, and the two differ in the recent-file list: the entry stays after the first
  // and goes after the second.
  EXPECT_EQ(Frame().OpenFile(missing.string(), false), CMainFrame::OpenResult::FileError);
  EXPECT_TRUE(Documents().empty());
  EXPECT_EQ(tw4800::ui::shownMessages().size(), 1u);
}

// ---- editing on the canvas ----

TEST_F(ShellTest, ButtonCommandsThroughMenusAndShortcuts) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* doc = MakeConfiguration(1, 2, 1);
  ASSERT_NE(doc, nullptr);
  CFolderPage* first = PageOf(doc, 0, 0);
  CFolderPage* second = PageOf(doc, 0, 1);
  ASSERT_EQ(buttonCount(first), 1);
  // MakeConfiguration leaves the pages it made open on the canvas. The clicks below need that,
  // since a button's place on the canvas is taken from its view on an open page.
  ASSERT_EQ(CanvasOf(doc)->GetNrOfOpenPages(), 2);
  CWidgetButton* button = ButtonOf(first, 0);
  EXPECT_EQ(button->GetPosition(), (CPoint{0, 0}));  // the free place of an empty page

  // Select, copy with the shortcut, paste onto the same page: one more, one pixel clear.
  ClickButton(doc, button);
  ASSERT_EQ(m_app->Editing().Selection().GetSelection(), kSelButton);
  Key("Ctrl+C");
  Key("Ctrl+V");
  ASSERT_EQ(buttonCount(first), 2);
  // The first button sits at x 0, so its width is also its right edge. A button 40 wide requires
  // the copy to start at 41 or more.
  EXPECT_GT(ButtonOf(first, 1)->GetPosition().x, button->GetDimension().GetWidth());

  // Arrow keys move the selected button and are undone and redone.
  ClickButton(doc, button);
  const CPoint before = button->GetPosition();
  CanvasOf(doc)->setFocus();
  QTest::keyClick(CanvasOf(doc), Qt::Key_Down);
  Settle(0);
  EXPECT_EQ(button->GetPosition().y, before.y + 1);
  Run(kCmdEditUndo);
  // The position is read through the same pointer as before, so undo and redo have to change this
  // button in place. Were it replaced by a new object, the pointer held here would no longer
  // belong to the page.
  EXPECT_EQ(button->GetPosition(), before);
  Run(kCmdEditRedo);
  EXPECT_EQ(button->GetPosition().y, before.y + 1);

  // Centring: horizontally it would overlap the copy, so it stays; vertically it moves.
  ClickButton(doc, button);
  Run(kCmdToolsCenterHorz);
  EXPECT_EQ(button->GetPosition().x, 0);
  Run(kCmdToolsCenterVert);
  // Both halves are integer divisions. 129 / 2 gives 64, so a button 31 high has to end up at 64 -
  // 15 = 49.
  EXPECT_EQ(button->GetPosition().y, 129 / 2 - button->GetDimension().GetHeight() / 2);

  // Cut leaves it on the clipboard; paste it onto the second page; delete there.
  ClickButton(doc, ButtonOf(first, 1));
  Key("Ctrl+X");
  EXPECT_EQ(buttonCount(first), 1);
  // 2 is the clipboard type after a button was cut. A copied device gives 0, which the tree test
  // checks.
  EXPECT_EQ(m_app->Editing().Clipboard().GetClipboardType(), 2);
  // Despite its name, IsPageOpen returns the view of the page, or nullptr when the page is not
  // open. The view's coordinates then go through RecalculateRect, which gives the rectangle that
  // client points are compared with and clicks are taken from.
  auto* pv = CanvasOf(doc)->Canvas().IsPageOpen(second);
  const auto r = CanvasOf(doc)->Canvas().RecalculateRect(pv->GetScrnCoordinates());
  // The lower left corner, two pixels inside, is free of the page's button, which lies at the top.
  // The click therefore selects the page body and makes this page the target of the paste.
  ClickCanvas(doc, r.left + 2, r.bottom - 2);
  EXPECT_EQ(m_app->Editing().Selection().GetSelection(), kSelPageBody);
  Key("Ctrl+V");
  // The page already had one button from MakeConfiguration, and the pasted one comes behind it,
  // which is why index 1 is the one deleted next.
  EXPECT_EQ(buttonCount(second), 2);
  ClickButton(doc, ButtonOf(second, 1));
  Key("Del");
  EXPECT_EQ(buttonCount(second), 1);
  EXPECT_TRUE(doc->GetModified());

  // Ctrl+P pastes only in the set without a document (130 binds Ctrl+V).
  bool ctrlPBound = false;
  for (QShortcut* sc : Frame().ActiveShortcuts()) ctrlPBound |= sc->key() == QKeySequence("Ctrl+P");
  EXPECT_FALSE(ctrlPBound);
}

TEST_F(ShellTest, TreeCommandsOnDevicesAndPagesWithinAndBetweenDocuments) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* a = MakeConfiguration(2, 1, 1);
  CDocTW4800* b = MakeConfiguration(1, 1, 0);
  // Both pointers are asserted because the rest of the test goes through them without asking
  // again.
  ASSERT_TRUE(a && b);
  ASSERT_EQ(deviceCount(a), 2);

  // Copy a device of A, paste it into B (with its page and button).
  ClickTreeItem(a, DeviceItem(a, 0));
  Run(kCmdEditCopy);
  EXPECT_EQ(m_app->Editing().Clipboard().GetClipboardType(), 0);
  ClickTreeItem(b, DeviceItem(b, 0));
  Run(kCmdEditPaste);
  ASSERT_EQ(deviceCount(b), 2);
  // The pasted device comes behind the one B had, so it has index 1. Its button is counted as
  // well, because a paste of the device's name alone would pass the check above.
  EXPECT_EQ(buttonCount(PageOf(b, 1, 0)), 1);
  EXPECT_EQ(TreeOf(b)->topLevelItemCount(), 3);
  // A still has its own button: the copy takes nothing out of the source document.
  EXPECT_EQ(buttonCount(PageOf(a, 0, 0)), 1);

  // A button copied on A's canvas pastes onto B's page.
  CanvasOf(a)->OpenPage(PageOf(a, 0, 0));
  CanvasOf(b)->OpenPage(PageOf(b, 0, 0));
  Settle(0);
  ClickButton(a, ButtonOf(PageOf(a, 0, 0), 0));
  Key("Ctrl+C");
  {
    // Paste works on the current selection. Without this click the selection would still be A's
    // button, and the paste would put a second one on A's page, as it does in the shortcut test
    // above.
    auto* pv = CanvasOf(b)->Canvas().IsPageOpen(PageOf(b, 0, 0));
    const auto r = CanvasOf(b)->Canvas().RecalculateRect(pv->GetScrnCoordinates());
    ClickCanvas(b, r.left + 2, r.bottom - 2);
  }
  Key("Ctrl+V");
  EXPECT_EQ(buttonCount(PageOf(b, 0, 0)), 1);
  EXPECT_EQ(buttonCount(PageOf(a, 0, 0)), 1);
  // Starting again without open pages gives the count after the deletion below its meaning: the
  // one page opened there is the one that has to go.
  CanvasOf(a)->CloseAllPages();
  CanvasOf(b)->CloseAllPages();

  // Cut a page of A and paste it after B's first page.
  ClickTreeItem(a, PageItem(a, 1, 0));
  Run(kCmdEditCut);
  // The page leaves A at the cut and not first at the paste. PageOf gives nullptr for an index the
  // device no longer has.
  EXPECT_EQ(PageOf(a, 1, 0), nullptr);
  ClickTreeItem(b, PageItem(b, 0, 0));
  Run(kCmdEditPaste);
  EXPECT_NE(PageOf(b, 0, 1), nullptr);

  // Delete a device: its item goes, the selection follows a remaining item of the model.
  CanvasOf(a)->OpenPage(PageOf(a, 0, 0));
  ClickTreeItem(a, DeviceItem(a, 0));
  Run(kCmdEditDelete);
  EXPECT_EQ(deviceCount(a), 1);
  // The page that was opened belonged to the deleted device. A view of it left on the canvas would
  // draw from a page that is no longer in the model.
  EXPECT_EQ(CanvasOf(a)->GetNrOfOpenPages(), 0);
  const auto& sel = m_app->Editing().Selection();
  // Which item is selected after the deletion is left open. If it is a device, its folder has to
  // be one the document still holds; the pointers are only compared and not followed, so a stale
  // one shows as a failure and not as a crash.
  if (sel.GetSelection() == kSelTreeDevice) {
    bool held = false;
    for (int f = 0; f < a->GetNrOfFolders(); ++f) held |= a->GetFolder(f) == (CFolder*)sel.Device().GetFolderDevice();
    EXPECT_TRUE(held);
  }
  EXPECT_TRUE(a->GetModified());
  EXPECT_TRUE(b->GetModified());
}

TEST_F(ShellTest, ClosingADocumentClearsTheHomeSlot) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* doc = MakeConfiguration(1, 1, 0);
  ClickTreeItem(doc, TreeOf(doc)->topLevelItem(0));
  ASSERT_NE(m_app->Editing().Selection().Home().GetFolderHome(), nullptr);
  // With the document marked unmodified the Close command has no reason to ask about saving, so no
  // scripted answer is needed.
  doc->SetModified(false);
  CloseDocument();
  EXPECT_TRUE(Documents().empty());
  // The selection's home slot points to a folder owned by the document. It has to be empty once
  // the document is closed, or the next user of the selection would follow a pointer to a folder
  // that is gone.
  EXPECT_EQ(m_app->Editing().Selection().Home().GetFolderHome(), nullptr);
  EXPECT_EQ(Frame().GetLoadedToolbar(), 128);
  EXPECT_EQ(Frame().GetLoadedMenu(), 128);
}

// ---- drag and drop ----

TEST_F(ShellTest, DragsWithinAndBetweenPagesAndDocuments) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* a = MakeConfiguration(1, 2, 1);
  CDocTW4800* b = MakeConfiguration(1, 1, 0);
  CFolderPage* src = PageOf(a, 0, 0);
  CFolderPage* other = PageOf(a, 0, 1);
  CFolderPage* far = PageOf(b, 0, 0);
  CanvasOf(b)->OpenPage(far);
  Settle(0);
  // Making the configurations marked both documents modified. The flags are cleared so that the
  // checks below speak of the drags alone.
  a->SetModified(false);
  b->SetModified(false);

  // The drag runs inside the press: the test plays the user's moves there.
  std::function<void()> moves;
  // The runner is set on the class and serves each canvas. It refers to moves by reference, so
  // each step only assigns new moves, and with moves empty a press drops nothing. It has to be
  // taken off before the test returns, because moves is a local variable.
  CScrollViewTW4800::SetDragRunner([&](CScrollViewTW4800*) { if (moves) moves(); });
  CScrollViewTW4800* ca = CanvasOf(a);
  // The page has to be open on that canvas: the view returned by IsPageOpen is followed without a
  // check.
  auto pageRect = [](CScrollViewTW4800* c, CFolderPage* p) {
    return c->Canvas().RecalculateRect(c->Canvas().IsPageOpen(p)->GetScrnCoordinates());
  };

  // Within the page: the button moves 30 down.
  CWidgetButton* button = ButtonOf(src, 0);
  const auto start = ca->Canvas().RecalculateRect(ca->Canvas().FindViewButton(button)->GetScrnCoordinates());
  // The press grabs the button 2 pixels below its top edge and the drop is 32 below it. The
  // difference of 30 is the move, so the button goes from y 0 to y 30; the grab offset must not be
  // added to it.
  moves = [&] { EXPECT_TRUE(dropOn(ca, ourDrag(), QPoint(start.left + 2, start.top + 32), Qt::MoveAction)); };
  ClickCanvas(a, start.left + 2, start.top + 2);
  EXPECT_EQ(button->GetPosition().y, 30);
  EXPECT_TRUE(a->GetModified());

  // A foreign drag is refused and deletes nothing.
  moves = nullptr;
  QMimeData foreign;
  foreign.setText("button");
  // The mime type is the right one and only the token differs. The refusal thus has to come from
  // comparing the token, not from the type being unknown.
  foreign.setData(CScrollViewTW4800::DragMimeType(), "12345:deadbeef");
  const auto target = pageRect(ca, other);
  const QPoint free(target.left + 40, target.top + 60);  // below the page's own button
  ASSERT_EQ(buttonCount(other), 1);
  EXPECT_FALSE(dropOn(ca, foreign, free, Qt::MoveAction));
  EXPECT_EQ(buttonCount(src), 1);
  EXPECT_EQ(buttonCount(other), 1);

  // To the other page of the same document: moved.
  const auto now = ca->Canvas().RecalculateRect(ca->Canvas().FindViewButton(button)->GetScrnCoordinates());
  moves = [&] { EXPECT_TRUE(dropOn(ca, ourDrag(), free, Qt::MoveAction)); };
  ClickCanvas(a, now.left + 2, now.top + 2);
  EXPECT_EQ(buttonCount(src), 0);
  EXPECT_EQ(buttonCount(other), 2);

  // With Ctrl to the other document: copied; without: moved, both documents modified.
  a->SetModified(false);
  // The moved button stands behind the page's own button, at index 1. It is fetched from the page
  // again instead of using the older pointer, as the move may have put another object there.
  CWidgetButton* moved = ButtonOf(other, 1);
  const auto at = ca->Canvas().RecalculateRect(ca->Canvas().FindViewButton(moved)->GetScrnCoordinates());
  const auto farRect = pageRect(CanvasOf(b), far);
  moves = [&] { EXPECT_TRUE(dropOn(CanvasOf(b), ourDrag(), QPoint(farRect.left + 2, farRect.top + 2), Qt::CopyAction)); };
  ClickCanvas(a, at.left + 2, at.top + 2, true);
  EXPECT_EQ(buttonCount(other), 2);
  EXPECT_EQ(buttonCount(far), 1);
  // A copy changes the target document alone, so the source stays unmodified. The move below
  // changes both.
  EXPECT_FALSE(a->GetModified());
  EXPECT_TRUE(b->GetModified());
  // The drop point is another one than for the copy, whose button now covers the corner at 2, 2.
  // The source rectangle is still good, because the copy left the button where it was.
  moves = [&] { EXPECT_TRUE(dropOn(CanvasOf(b), ourDrag(), QPoint(farRect.left + 40, farRect.top + 60), Qt::MoveAction)); };
  ClickCanvas(a, at.left + 2, at.top + 2);
  EXPECT_EQ(buttonCount(other), 1);
  EXPECT_EQ(buttonCount(far), 2);
  EXPECT_TRUE(a->GetModified());
  // The source canvas no longer draws the moved button.
  EXPECT_EQ(ca->Canvas().IsPageOpen(other)->GetNrOfWidgets(), 1);

  // The source page closed during the drag: the drop takes nothing from it.
  CWidgetButton* last = ButtonOf(far, 0);
  CScrollViewTW4800* cb = CanvasOf(b);
  const auto lr = cb->Canvas().RecalculateRect(cb->Canvas().FindViewButton(last)->GetScrnCoordinates());
  // These moves close the page that the drag started from and then drop. The drop's result is not
  // looked at; the two counts below show that nothing was taken from the closed page and nothing
  // was added to the target.
  moves = [&] {
    cb->ClosePage(far);
    dropOn(ca, ourDrag(), QPoint(target.left + 70, target.top + 100), Qt::MoveAction);
  };
  ClickCanvas(b, lr.left + 2, lr.top + 2);
  EXPECT_EQ(buttonCount(far), 2);
  EXPECT_EQ(buttonCount(other), 1);
  CScrollViewTW4800::SetDragRunner(nullptr);
}

// ---- saving and closing ----

TEST_F(ShellTest, SaveReopenGivesTheSameConfiguration) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* doc = MakeConfiguration(2, 2, 3);
  const fs::path file = m_root / "saved.zcf";
  ASSERT_TRUE(SaveAs(doc, file));
  // The description is taken after the save, because saving regenerates the overview pages. One
  // taken before could differ from what the file holds.
  const std::string before = Describe(*doc);
  EXPECT_EQ(m_app->RecentFiles().Get(0), file.string());
  CloseDocument();
  ASSERT_TRUE(Documents().empty());
  ASSERT_EQ(Frame().OpenFile(file.string(), false), CMainFrame::OpenResult::Opened);
  ASSERT_EQ(Documents().size(), 1u);
  EXPECT_EQ(Describe(*Documents()[0]), before);
  // Loading fills the model, but it must not count as an edit. Otherwise closing a file that was
  // merely looked at would ask about saving.
  EXPECT_FALSE(Documents()[0]->GetModified());
  // Saved again unchanged: equal again.
  const fs::path again = m_root / "again.zcf";
  // The second round starts from a loaded document instead of one made by commands, so it catches
  // what is lost only when read data is written out again.
  ASSERT_TRUE(SaveAs(Documents()[0], again));
  CloseDocument();
  ASSERT_EQ(Frame().OpenFile(again.string(), false), CMainFrame::OpenResult::Opened);
  EXPECT_EQ(Describe(*Documents()[0]), before);
}

TEST_F(ShellTest, ClosingWithUnsavedChangesFollowsTheAnswers) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* first = MakeConfiguration(1, 0, 0);
  CDocTW4800* second = MakeConfiguration(1, 0, 0);
  ASSERT_TRUE(first->GetModified() && second->GetModified());
  // No for the first, Cancel for the second: the first goes, the second stays, the editor runs.
  tw4800::ui::scriptAnswers({tw4800::ui::kNo, tw4800::ui::kCancel});
  EXPECT_FALSE(Frame().close());
  // The refused close has still closed the first document. Settle lets its window finish going
  // away before the documents are counted.
  Settle(20);
  ASSERT_EQ(Documents().size(), 1u);
  EXPECT_EQ(Documents()[0], second);
  EXPECT_TRUE(Frame().isVisible());
  // Yes saves (the dialog answers a name), then the editor closes.
  const fs::path file = m_root / "on close.zcf";
  // The document has no file name yet, so the Yes leads on to the save dialog, which the hook
  // answers. Without a name from there, the save could not go ahead.
  m_app->SetSaveFileNameHook([&](const SaveFileDialogSpec&) { return std::optional<std::string>(file.string()); });
  tw4800::ui::scriptAnswers({tw4800::ui::kYes});
  EXPECT_TRUE(Frame().close());
  EXPECT_TRUE(Documents().empty());
  EXPECT_TRUE(fs::exists(file));
}

// ---- switches and registered messages ----

namespace {
// Counts the hints that reach a document's views.
struct HintSpy : CView {
  // The hints are kept in the order of arrival. Comparing the whole list catches a hint sent twice
  // as well as one that is missing.
  std::vector<long> hints;
  void OnUpdate(CView*, long hint, void*) override { hints.push_back(hint); }
};
}  // namespace

TEST_F(ShellTest, GridBorderAndSnapSwitchesToggleSettingsAndTellEveryDocument) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* a = MakeConfiguration(1, 1, 0);
  CDocTW4800* b = MakeConfiguration(1, 1, 0);
  HintSpy spyA, spyB;
  a->AddView(&spyA);
  b->AddView(&spyB);
  auto& reg = m_app->Settings();
  struct Case {
    unsigned command;
    const char* setting;
    long hint;  // 0: no view is told
  };
  for (const Case& c : {Case{kCmdToolsGrid, "Show Grid", 201}, Case{kCmdToolsBorder, "Show Border", 200},
                        Case{kCmdToolsGridSnap, "Grid Snap", 0}}) {
    SCOPED_TRACE(c.setting);
    spyA.hints.clear();
    spyB.hints.clear();
    // The state before the command is read and not assumed, so each row holds whether the
    // setting's default is on or off.
    const bool before = reg.IsOn(c.setting);
    Run(c.command);
    EXPECT_NE(reg.IsOn(c.setting), before);
    EXPECT_EQ(Frame().Commands().Query(c.command).IsChecked(), !before);
    // A hint of 0 in the table stands for an empty list, not for a hint with the value 0: the snap
    // switch changes nothing that a view draws.
    const std::vector<long> expected = c.hint ? std::vector<long>{c.hint} : std::vector<long>{};
    EXPECT_EQ(spyA.hints, expected);
    // Only one of the two documents can be the active one, so equal lists show that the hint is
    // not limited to the active document.
    EXPECT_EQ(spyB.hints, expected);
  }
  // Snap-to-Grid is enabled only while the grid shows; its check mark stays.
  Run(kCmdToolsGrid);
  // The loop had switched the grid on, and this second run of the command switches it off again.
  EXPECT_FALSE(reg.IsOn("Show Grid"));
  EXPECT_FALSE(Frame().Commands().Query(kCmdToolsGridSnap).IsEnabled());
  EXPECT_TRUE(Frame().Commands().Query(kCmdToolsGridSnap).IsChecked());

  // The properties message: no selection document, nothing; else modified and hint 99 + code.
  a->SetModified(false);
  m_app->Editing().Selection().UnSelectAll();
  spyA.hints.clear();
  EXPECT_EQ(Frame().OnModelessProperties(CMainFrame::kPropsLabel), 1);
  EXPECT_TRUE(spyA.hints.empty());
  ClickTreeItem(a, DeviceItem(a, 0));
  // The list is cleared after the click, as selecting the device may send hints of its own that do
  // not belong to the message.
  spyA.hints.clear();
  EXPECT_EQ(Frame().OnModelessProperties(CMainFrame::kPropsLabel), 1);
  // 102 is 99 + 3, the code of the label message being 3. The call returned 1 without a selection
  // as well, so the hint and the modified flag are what tell the two cases apart.
  EXPECT_EQ(spyA.hints, std::vector<long>{102});
  EXPECT_TRUE(a->GetModified());
  // The grid-and-border message: columns and rows redraw the grid, the margin the border.
  spyB.hints.clear();
  Frame().OnModelessGridBorderSettings(CMainFrame::kGridColumns);
  Frame().OnModelessGridBorderSettings(CMainFrame::kBorderMargin);
  Frame().OnModelessGridBorderSettings(9);
  // Two hints for three messages: the code 9 is unknown and has to pass without telling the views
  // anything.
  EXPECT_EQ(spyB.hints, (std::vector<long>{201, 200}));
  // The spies live on this test's stack. They have to leave the documents before it returns, or
  // closing a document would call a view that is gone.
  a->RemoveView(&spyA);
  b->RemoveView(&spyB);
}

TEST_F(ShellTest, RecentFilesOpenAndAFileErrorKeepsTheEntry) {
  ASSERT_TRUE(InstallAndStart());
  const fs::path kept = m_root / "kept.zcf";
  ASSERT_TRUE(SaveNewConfiguration(kept, 1, 1, 0));
  CloseDocument();
  ASSERT_EQ(m_app->GetRecentFile(kCmdRecentFileFirst), kept.string());
  // Ids just before the first entry and four beyond it give an empty string, so a caller can ask
  // with an id outside the list without a check of its own.
  EXPECT_EQ(m_app->GetRecentFile(kCmdRecentFileFirst - 1), "");
  EXPECT_EQ(m_app->GetRecentFile(kCmdRecentFileFirst + 4), "");
  ASSERT_TRUE(Run(kCmdRecentFileFirst));
  EXPECT_EQ(Documents().size(), 1u);
  CloseDocument();
  // The file went: the error is reported and the entry stays.
  fs::remove(kept);
  // Messages from the steps before are dropped, so the count of 1 below belongs to this attempt
  // alone.
  tw4800::ui::clearShown();
  Run(kCmdRecentFileFirst);
  EXPECT_TRUE(Documents().empty());
  EXPECT_EQ(tw4800::ui::shownMessages().size(), 1u);
  EXPECT_EQ(m_app->GetRecentFile(kCmdRecentFileFirst), kept.string());
}

// The recent-file entries of the open File menu, as the user sees them: visible texts and
// whether each can be chosen.
std::vector<std::pair<QString, bool>> shownRecentEntries(QMenuBar* bar) {
  std::vector<std::pair<QString, bool>> out;
  QMenu* file = bar->actions().front()->menu();
  // The signal is what a menu sends before it opens, and the entries are brought up to date in
  // answer to it. Sending it directly does that without popping up a menu, which would wait for
  // the user.
  emit file->aboutToShow();
  for (QAction* a : file->actions()) {
    // An item's data holds its command id. Separators and other items without data become 0, which
    // lies outside the range of the recent files and is passed over.
    const unsigned id = a->data().isValid() ? a->data().toUInt() : 0;
    if (id >= kCmdRecentFileFirst && id <= kCmdRecentFileLast && a->isVisible()) out.emplace_back(a->text(), a->isEnabled());
  }
  return out;
}

TEST_F(ShellTest, RecentFileMenuShowsOnlyUsedEntriesOrOnePlaceholder) {
  ASSERT_TRUE(InstallAndStart());
  using Entries = std::vector<std::pair<QString, bool>>;
  // With no recent file, one entry stays visible as a placeholder and cannot be chosen. The first
  // saved file takes its place instead of being added below it.
  EXPECT_EQ(shownRecentEntries(Frame().menuBar()), (Entries{{"Recent File", false}}));
  const fs::path kept = m_root / "kept.zcf";
  ASSERT_TRUE(SaveNewConfiguration(kept, 1, 1, 0));
  CloseDocument();
  // The expected text is the mnemonic number followed by the path, such as "&1 /folder/kept.zcf".
  const Entries one{{QStringLiteral("&1 %1").arg(QString::fromStdString(kept.string())), true}};
  EXPECT_EQ(shownRecentEntries(Frame().menuBar()), one);
  // The idle update of every command keeps it so.
  Frame().Commands().UpdateAll();
  std::vector<QString> visible;
  for (QAction* a : Frame().menuBar()->actions().front()->menu()->actions())
    if (a->isVisible() && a->text() == "Recent File") visible.push_back(a->text());
  EXPECT_TRUE(visible.empty());
}

// ---- tree selection, menus, background ----

TEST_F(ShellTest, TreeItemsSetTheSelectionKindAndSlots) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* doc = MakeConfiguration(1, 1, 0);
  // The rows below the home and device items have to be expanded, since a click needs an item that
  // is visible.
  CTreeViewTW4800* tree = ExpandedTree(doc);
  const auto& sel = m_app->Editing().Selection();
  QTreeWidgetItem* home = tree->topLevelItem(0);
  struct Case {
    QTreeWidgetItem* item;
    int kind;
    bool homeSlot, deviceSlot;
  };
  for (const Case& c : {Case{home, kSelTreeHome, true, false}, Case{DeviceItem(doc, 0), kSelTreeDevice, false, true},
                        Case{PageItem(doc, 0, 0), kSelTreePage, false, false},
                        Case{home->child(0), kSelTreeHardkeys, true, false},
                        Case{DeviceItem(doc, 0)->child(0), kSelTreeHardkeys, false, true},
                        Case{home->child(1), kSelTreeOverview, false, false}}) {
    SCOPED_TRACE(c.item->text(0).toStdString());
    ClickTreeItem(doc, c.item);
    EXPECT_EQ(sel.GetSelection(), c.kind);
    EXPECT_EQ(sel.GetDocument(), doc);
    // The hard-keys rows of the home and of a device share one selection kind, so the kind does
    // not tell which one was clicked. The filled slot does, and exactly one of the two may be
    // filled.
    if (c.kind == kSelTreeHardkeys) {
      EXPECT_EQ(sel.Home().GetFolderHome() != nullptr, c.homeSlot);
      EXPECT_EQ(sel.Device().GetFolderDevice() != nullptr, c.deviceSlot);
    }
    if (c.kind == kSelTreePage) {
      EXPECT_EQ(sel.Page().GetFolderPage(), PageOf(doc, 0, 0));
    }
  }
  // A click on the canvas clears the tree's selection.
  ClickCanvas(doc, 2, 2);
  EXPECT_EQ(tree->currentItem(), nullptr);
  EXPECT_EQ(sel.GetSelection(), kSelNone);
}

TEST_F(ShellTest, DoubleClickOnHardKeysOpensTheClosedPropertiesSheetOnTheKeys) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* doc = MakeConfiguration(1, 1, 0);
  CTreeViewTW4800* tree = ExpandedTree(doc);
  QTreeWidgetItem* keys = DeviceItem(doc, 0)->child(0);
  ASSERT_EQ(CTreeViewTW4800::ImageOf(keys), 3);
  ASSERT_FALSE(Frame().IsPropertiesOpen());
  // The first click of a double-click selects the item (QTest sends the double-click alone).
  auto doubleClick = [&] {
    ClickTreeItem(doc, keys);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(keys).center());
    Settle(0);
  };
  doubleClick();
  ASSERT_TRUE(Frame().IsPropertiesOpen());
  // The editing context knows the sheet by its interface alone. The cast back to the concrete
  // class gives nullptr for another kind of sheet, which the next line catches before the title is
  // read.
  auto* sheet = dynamic_cast<tw4800::props::CPropShtProperties*>(m_app->Editing().PropertiesSheet());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->windowTitle(), "Device Properties");
  // An open sheet stays open (the double-click does not toggle it).
  doubleClick();
  EXPECT_TRUE(Frame().IsPropertiesOpen());
}

TEST_F(ShellTest, DoubleClickOnTheCanvasOpensTheClosedPropertiesSheetOnTheSelection) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* doc = MakeConfiguration(1, 1, 1);
  ASSERT_NE(doc, nullptr);
  CWidgetButton* button = ButtonOf(PageOf(doc, 0, 0), 0);
  ASSERT_NE(button, nullptr);
  CScrollViewTW4800* canvas = CanvasOf(doc);
  const auto r = canvas->Canvas().RecalculateRect(
      canvas->Canvas().FindViewButton(button)->GetScrnCoordinates());
  const QPoint onButton((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  const QPoint onPage(r.left + 1, r.bottom + 20);  // the page body below the button
  struct Case {
    const char* what;
    QPoint at;
    bool openBefore;
    const char* title;
  };
  for (const Case& c : {Case{"button, sheet closed", onButton, false, "Button Properties"},
                        Case{"button, sheet open", onButton, true, "Button Properties"},
                        Case{"page body, sheet closed", onPage, false, "Page Properties"}}) {
    SCOPED_TRACE(c.what);
    // The command toggles, so it runs only when the state differs from the one the row needs. The
    // first row leaves the sheet open, the second uses it like that, and the third has to close it
    // first.
    if (Frame().IsPropertiesOpen() != c.openBefore) Run(kCmdViewProperties);
    ASSERT_EQ(Frame().IsPropertiesOpen(), c.openBefore);
    // The first press of a double-click selects (QTest sends the double-click alone).
    ClickCanvas(doc, c.at.x(), c.at.y());
    QTest::mouseDClick(canvas->viewport(), Qt::LeftButton, {}, c.at);
    Settle(0);
    ASSERT_TRUE(Frame().IsPropertiesOpen());
    EXPECT_EQ(Frame().PropertiesSheet()->windowTitle(), QString(c.title));
  }
  // The last row clicked the page body. Opening the sheet must not have changed that selection.
  EXPECT_EQ(m_app->Editing().Selection().GetSelection(), kSelPageBody);
}

TEST_F(ShellTest, DeviceSettingsOpensThePropertiesSheetOnTheSelectedDevice) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* doc = MakeConfiguration(1, 1, 0);
  ASSERT_NE(doc, nullptr);
  CTreeViewTW4800* tree = ExpandedTree(doc);
  struct Case {
    const char* what;
    QTreeWidgetItem* item;
    bool enabled;
  };
  // The device row has to stay last: the command below acts on the selection that this loop leaves
  // behind.
  for (const Case& c :
       {Case{"home", tree->topLevelItem(0), false},
        Case{"hard keys", DeviceItem(doc, 0)->child(0), false},
        Case{"page", PageItem(doc, 0, 0), false}, Case{"device", DeviceItem(doc, 0), true}}) {
    SCOPED_TRACE(c.what);
    ClickTreeItem(doc, c.item);
    EXPECT_EQ(Frame().Commands().Query(kCmdToolsDefBrand).IsEnabled(), c.enabled);
  }
  ASSERT_FALSE(Frame().IsPropertiesOpen());
  ASSERT_TRUE(Run(kCmdToolsDefBrand));
  ASSERT_TRUE(Frame().IsPropertiesOpen());
  auto* sheet = Frame().PropertiesSheet();
  EXPECT_EQ(sheet->windowTitle(), "Device Properties");
  // The TW4800 device set has no Settings page: the sheet stays on its first tab.
  EXPECT_EQ(sheet->ActivePage(), static_cast<tw4800::props::CPropPage*>(sheet->LabelPage()));
  // Run again, the sheet stays open.
  ASSERT_TRUE(Run(kCmdToolsDefBrand));
  EXPECT_TRUE(Frame().IsPropertiesOpen());
  // The second run acts on a sheet that is already open. A plain toggle would have closed it here,
  // as the View command does.
  EXPECT_EQ(sheet->ActivePage(), static_cast<tw4800::props::CPropPage*>(sheet->LabelPage()));
}

TEST_F(ShellTest, GridAndBorderItemIsCheckedWhileItsWindowIsOpen) {
  ASSERT_TRUE(InstallAndStart());
  // The state is queried afresh at each call, and the lambda also checks that the item stays
  // enabled in each state the test goes through.
  auto checked = [&] {
    const CCmdUI ui = Frame().Commands().Query(kCmdOptionsGridBorder);
    EXPECT_TRUE(ui.IsEnabled());
    return ui.IsChecked();
  };
  EXPECT_FALSE(checked());
  Run(kCmdOptionsGridBorder);
  ASSERT_TRUE(Frame().IsGridBorderOpen());
  EXPECT_TRUE(checked());
  Run(kCmdOptionsGridBorder);
  ASSERT_FALSE(Frame().IsGridBorderOpen());
  EXPECT_FALSE(checked());
  // Closed by its own close box.
  Run(kCmdOptionsGridBorder);
  EXPECT_TRUE(checked());
  // This close does not pass through the command. The check mark has to come from the window's
  // state, as a flag flipped by the command would still say open.
  Frame().GridBorderWindow()->close();
  Settle(0);
  EXPECT_FALSE(checked());
  // With a document window too.
  MakeConfiguration(1, 0, 0);
  // The document window has brought in its own menu set, and the check mark has to work for the
  // item in that set too.
  Run(kCmdOptionsGridBorder);
  EXPECT_TRUE(checked());
}

TEST_F(ShellTest, MenusOfTheDocumentWindowAndTheirPrompts) {
  ASSERT_TRUE(InstallAndStart());
  MakeConfiguration(1, 0, 0);
  EXPECT_EQ(menuTitles(Frame().menuBar()), (std::vector<QString>{"&File", "&Edit", "&View", "&Insert", "&Tools",
                                                                  "&Options", "&Window", "&Help"}));
  // Undo, Redo and Gallery remove their items whenever their menu shows.
  for (QAction* top : Frame().menuBar()->actions()) {
    QMenu* menu = top->menu();
    // The items are removed in answer to aboutToShow, so the signal is sent to each menu before
    // its items are looked at.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    for (QAction* a : menu->actions()) {
      const unsigned id = a->data().toUInt();
      if (id == kCmdEditUndo || id == kCmdEditRedo || id == kCmdToolsGallery) {
        EXPECT_FALSE(a->isVisible()) << id;
      }
    }
  }
  // Prompts: the status text before the line break, the tooltip after it.
  struct Case {
    unsigned id;
    const char* status;
    const char* tip;
  };
  for (const Case& c : {Case{kCmdFileNew, "Create a new configuration", "New"},
                        Case{kCmdFileUpload, "Upload a configuration from the remote control", "Upload (Ctrl+U)"},
                        Case{kCmdOptionsConnection, "Allows you to configure the connection with your Tavelo.", ""}}) {
    QAction* a = Frame().Commands().FindAction(c.id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->statusTip(), c.status);
    // A command without a tip is skipped because QAction falls back to the item's own text when no
    // tooltip is set, so an empty string would not come back.
    if (*c.tip) {
      EXPECT_EQ(a->toolTip(), c.tip);
    }
  }
  EXPECT_EQ(Frame().ToolBar()->actions().size(), 28);  // toolbar 130: 20 buttons, 8 gaps
}

TEST(MDIBackground, PictureSitsInTheMiddleTruncatingTowardZero) {
  struct Case {
    QSize client;
    QPoint at;
  };
  // The place is half the difference of the sizes: 100 - 29 = 71 gives 35, and 100 - 27 = 73 gives
  // 36. In a client of 10 x 10 the differences are -19 and -17, giving -9 and -8; rounding down
  // would give -10 and -9.
  for (const Case& c : {Case{{29, 27}, {0, 0}}, Case{{100, 100}, {35, 36}}, Case{{30, 28}, {0, 0}},
                        Case{{31, 29}, {1, 1}}, Case{{10, 10}, {-9, -8}}})
    EXPECT_EQ(CMDIBackground::PicturePosition(c.client, {29, 27}), c.at) << c.client.width() << "x" << c.client.height();
}

TEST_F(ShellTest, NewDocumentsByEditionWordAndTheSimulatorEndsWithTheEditor) {
  ASSERT_TRUE(InstallAndStart());
  // An edition word the editor does not handle is refused and leaves no empty document behind.
  EXPECT_FALSE(m_app->OpenNewDocument("LXA720"));
  EXPECT_TRUE(Documents().empty());
  EXPECT_TRUE(m_app->OpenNewDocument("TW4800"));
  ASSERT_EQ(Documents().size(), 1u);
  EXPECT_EQ(Documents()[0]->GetFileName(), "Untitled");

  // The simulator runs without a shell, in its folder, with exactly the planned environment.
  tw4800::device::EmulatorLaunch launch;
  launch.program = "/bin/sh";
  // The shell writes its environment to a file and then becomes sleep through exec. The process id
  // stays the same, so the id read below is that of the long-running program and not of a shell
  // waiting for it.
  launch.arguments = {"-c", "env > env.txt; exec sleep 30"};
  launch.workingFolder = m_root;
  launch.environment = {{"Emulator", "1"}};
  ASSERT_TRUE(m_app->Emulator().Start(launch));
  EXPECT_TRUE(m_app->Emulator().IsRunning());
  // The shell creates the file before env writes to it, so its existence alone is not enough; the
  // size shows that text has arrived.
  QTRY_VERIFY(fs::exists(m_root / "env.txt") && fs::file_size(m_root / "env.txt") > 0);
  std::ifstream env(m_root / "env.txt");
  std::string all((std::istreambuf_iterator<char>(env)), {});
  EXPECT_NE(all.find("Emulator=1"), std::string::npos);
  // XDG_CONFIG_HOME is not in the launch's list, so it must not turn up in the child either: the
  // list replaces the editor's environment and is not added to it.
  EXPECT_EQ(all.find("XDG_CONFIG_HOME"), std::string::npos);
  // The id is read while the program runs, as Stop ends the process that it is asked from.
  const auto pid = static_cast<pid_t>(m_app->Emulator().Process()->processId());
  // kill with the id 0 addresses the caller's own process group, so the check after the stop would
  // say nothing about the simulator with an id of 0.
  ASSERT_GT(pid, 0);
  Documents()[0]->SetModified(false);
  Stop();  // the exit ends it
  // Signal 0 delivers nothing and only asks whether the process exists. A child that has ended but
  // was not waited for would still count as existing, so this also shows that the editor has
  // collected it.
  EXPECT_NE(::kill(pid, 0), 0);
}

// ---- tool windows across restarts ----

TEST_F(ShellTest, ToolWindowsOpenAtTheNextStartAsTheLastRunLeftThem) {
  InstallSettings();
  tw4800::SettingsStore store;
  struct Case {
    const char* name;
    bool properties, gridBorder;  // open when the run ends
    bool exitCommand;             // Exit (32809) or the close box
    std::uint32_t propertiesOnStart, gridBorderOnStart;
  };
  // The two windows follow different rules. The properties sheet is stored as open only when the
  // close box ends the run, and Exit stores 0 for it. The grid-and-border window is stored as it
  // was, either way. "Both open" with Exit therefore gives 0 and 1.
  for (const Case& c : {Case{"close box, sheet open", true, false, false, 1, 0},
                        Case{"Exit, sheet open", true, false, true, 0, 0},
                        Case{"close box, grid-and-border open", false, true, false, 0, 1},
                        Case{"Exit, grid-and-border open", false, true, true, 0, 1},
                        Case{"close box, both open", true, true, false, 1, 1},
                        Case{"Exit, both open", true, true, true, 0, 1},
                        Case{"close box, none open", false, false, false, 0, 0}}) {
    SCOPED_TRACE(c.name);
    // 2 is not "on": nothing opens at this start, and the close must write its own values.
    for (const char* name : {"Properties open on start", "Gallery open on start", "GridBorder open on start"})
      store.writeDword(name, 2);
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Frame().IsPropertiesOpen());
    EXPECT_FALSE(Frame().IsGridBorderOpen());
    if (c.properties) Run(kCmdViewProperties);
    if (c.gridBorder) Run(kCmdOptionsGridBorder);
    ASSERT_EQ(Frame().IsPropertiesOpen(), c.properties);
    ASSERT_EQ(Frame().IsGridBorderOpen(), c.gridBorder);
    if (c.exitCommand) Run(kCmdFileExit);
    else EXPECT_TRUE(Frame().close());
    Settle(0);
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_FALSE(Frame().IsPropertiesOpen());
    EXPECT_FALSE(Frame().IsGridBorderOpen());
    EXPECT_EQ(store.readDword("Properties open on start"), std::optional<std::uint32_t>(c.propertiesOnStart));
    EXPECT_EQ(store.readDword("GridBorder open on start"), std::optional<std::uint32_t>(c.gridBorderOnStart));
    EXPECT_EQ(store.readDword("Gallery open on start"), std::optional<std::uint32_t>(0));
    Stop();
    // The next run in the same settings folder.
    ASSERT_TRUE(Start());
    // Only a stored 1 opens the window at the next start, so this run has to show what the last
    // one wrote.
    EXPECT_EQ(Frame().IsPropertiesOpen(), c.propertiesOnStart == 1);
    EXPECT_EQ(Frame().IsGridBorderOpen(), c.gridBorderOnStart == 1);
    if (Frame().IsPropertiesOpen()) {
      // Reopened at start with nothing selected: the no-properties page.
      EXPECT_EQ(Frame().PropertiesSheet()->windowTitle(), QString("Properties"));
    }
    Stop();
  }
}

TEST_F(ShellTest, ToolWindowsReopenAfterACommandLineFileAndStayWhenTheCloseIsCancelled) {
  ASSERT_TRUE(InstallAndStart());
  const fs::path file = m_root / "tools.zcf";
  ASSERT_TRUE(SaveNewConfiguration(file, 1, 0, 0));
  Stop();
  tw4800::SettingsStore store;
  // The values are set after Stop, because a run that closes stores its own values under these
  // names.
  store.writeDword("Properties open on start", 1);
  store.writeDword("GridBorder open on start", 1);
  ASSERT_TRUE(Start({QString::fromStdString(file.string())}));
  ASSERT_EQ(Documents().size(), 1u);
  EXPECT_TRUE(Frame().IsPropertiesOpen());
  EXPECT_TRUE(Frame().IsGridBorderOpen());
  // The loaded document selected its home folder (a device-class folder of type 0 when read).
  EXPECT_EQ(Frame().PropertiesSheet()->windowTitle(), QString("TW4800 Properties"));
  // A refused close (Cancel for the modified document) closes no tool window and stores nothing.
  store.writeDword("Properties open on start", 2);
  store.writeDword("GridBorder open on start", 2);
  Documents()[0]->SetModified(true);
  tw4800::ui::scriptAnswers({tw4800::ui::kCancel});
  EXPECT_FALSE(Frame().close());
  Settle(0);
  EXPECT_TRUE(Frame().isVisible());
  EXPECT_TRUE(Frame().IsPropertiesOpen());
  EXPECT_TRUE(Frame().IsGridBorderOpen());
  EXPECT_EQ(store.readDword("Properties open on start"), std::optional<std::uint32_t>(2));
  EXPECT_EQ(store.readDword("GridBorder open on start"), std::optional<std::uint32_t>(2));
  // The flag is cleared so that the end of the test meets no question about saving.
  Documents()[0]->SetModified(false);
}

// The configuration tree shows a device named with a device symbol as the canvas draws it.
TEST_F(ShellTest, TheTreeShowsDeviceTextAsTheCanvasDoes) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* doc = MakeConfiguration(1, 1, 0);
  // Folder 0 is the home folder, so the first device is folder 1. The top-level items of the tree
  // have the same order.
  CFolder* device = doc->GetFolder(1);
  ASSERT_NE(device, nullptr);
  // The literal is split because a \x escape takes in as many hex digits as follow it. Written in
  // one piece, the 1 would become part of the escape before it.
  device->SetFolderName("TV\x8F\xAD" "1");
  CTreeViewTW4800* tree = TreeOf(doc);
  // The name was changed directly in the model, which the tree has not been told about. The tree
  // is filled again, and the item is looked up after that, since the earlier items do not outlast
  // the refill.
  tree->PopulateTree();
  // A selected row is drawn with a highlight that would count as ink in the picture, so the
  // selection and the current item are both taken away.
  tree->clearSelection();
  tree->setCurrentItem(nullptr);
  Settle(0);
  // QFontInfo reports the font that is really used, not the one asked for, so a missing font that
  // was quietly replaced shows here.
  EXPECT_EQ(QFontInfo(tree->font()).family(), "TaveloZEM");
  QTreeWidgetItem* item = tree->topLevelItem(1);
  ASSERT_NE(item, nullptr);
  item->setIcon(0, QIcon());  // the text alone
  EXPECT_EQ(tw4800::editing::test::InkOf(tree->viewport()->grab().toImage(), tree->visualItemRect(item)),
            tw4800::editing::test::CanvasInkOf("TV\x8F\xAD" "1"));
}

// ---- the device-overview warning ----

TEST_F(ShellTest, OverviewPagesOpenAfterTheWarningUntilItIsSwitchedOff) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* doc = MakeConfiguration(1, 1, 0);
  CTreeViewTW4800* tree = ExpandedTree(doc);
  QTreeWidgetItem* overview = tree->topLevelItem(0)->child(1);
  ASSERT_NE(overview, nullptr);
  ASSERT_EQ(CTreeViewTW4800::ImageOf(overview), 4);
  // The same page is reached in two ways. In the model it is the first folder of the home folder;
  // in the tree it is the second child of the home item, as the hard-keys entry comes before it.
  auto* page = dynamic_cast<CFolderPage*>(doc->GetFolder(0)->GetFolder(0));
  ASSERT_NE(page, nullptr);
  tw4800::SettingsStore store;

  enum class Open { DoubleClick, Command };
  enum class Answer { Escape, Ok, UntickAndOk };
  struct Step {
    const char* name;
    Open open;
    Answer answer;
    bool warned;
    std::uint32_t settingAfter;
  };
  // The steps build on each other through the stored setting. The third one switches the warning
  // off, and the last two depend on finding it so.
  for (const Step& s : {Step{"Esc keeps the warning", Open::DoubleClick, Answer::Escape, true, 1},
                        Step{"OK with the box ticked keeps it", Open::Command, Answer::Ok, true, 1},
                        Step{"OK with the box unticked switches it off", Open::DoubleClick, Answer::UntickAndOk, true, 0},
                        Step{"switched off: double-click is silent", Open::DoubleClick, Answer::Ok, false, 0},
                        Step{"switched off: the command is silent", Open::Command, Answer::Ok, false, 0}}) {
    SCOPED_TRACE(s.name);
    // The page is closed before each step, so that finding it open at the end is the work of this
    // step and not of the one before.
    CanvasOf(doc)->CloseAllPages();
    Settle(0);
    ASSERT_EQ(CanvasOf(doc)->Canvas().IsPageOpen(page), nullptr);
    int shown = 0;
    bool ticked = false, openBefore = true;
    std::unique_ptr<QTimer> answer(WhenModal<tw4800::props::CDlgWarningDO>([&](tw4800::props::CDlgWarningDO* d) {
      ++shown;
      ticked = d->ShowAgainBox()->isChecked();
      // This is read while the dialog is up, and so shows whether the page had been opened before
      // the user answered.
      openBefore = CanvasOf(doc)->Canvas().IsPageOpen(page) != nullptr;
      if (s.answer == Answer::Escape) {
        QTest::keyClick(d, Qt::Key_Escape);
        return;
      }
      if (s.answer == Answer::UntickAndOk) d->ShowAgainBox()->setChecked(false);
      d->accept();
    }));
    ClickTreeItem(doc, overview);
    if (s.open == Open::Command) {
      EXPECT_TRUE(Run(kCmdViewOpenPage));
    } else {
      QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(overview).center());
    }
    Settle(30);
    EXPECT_EQ(shown, s.warned ? 1 : 0);
    if (s.warned) {
      EXPECT_TRUE(ticked);
      EXPECT_FALSE(openBefore);  // the warning comes before the page
    }
    // The page opens after each of the answers, Esc included. The dialog is a notice and not a
    // question, and Esc merely leaves the setting as it was.
    EXPECT_NE(CanvasOf(doc)->Canvas().IsPageOpen(page), nullptr);
    EXPECT_EQ(store.readDword("Warning DO"), std::optional<std::uint32_t>(s.settingAfter));
  }
  // Pages of devices never warn.
  store.writeDword("Warning DO", 1);
  int shown = 0;
  std::unique_ptr<QTimer> count(WhenModal<tw4800::props::CDlgWarningDO>([&](tw4800::props::CDlgWarningDO* d) {
    ++shown;
    d->accept();
  }));
  ClickTreeItem(doc, PageItem(doc, 0, 0));
  EXPECT_TRUE(Run(kCmdViewOpenPage));
  Settle(30);
  EXPECT_EQ(shown, 0);
  EXPECT_NE(CanvasOf(doc)->Canvas().IsPageOpen(PageOf(doc, 0, 0)), nullptr);
}

// ---- saving and the command line ----

TEST_F(ShellTest, ASaveBeyondTheFileSizeLimitIsReportedAndKeepsTheOldFile) {
  ASSERT_TRUE(InstallAndStart());
  const fs::path file = m_root / "limited.zcf";
  ASSERT_TRUE(SaveNewConfiguration(file, 2, 3, 4));
  const std::string before = tw4800::testing::readText(file);
  // The saved file is well above the limit of 512 bytes set below, so saving the slightly changed
  // document has to run into that limit.
  ASSERT_GT(before.size(), 1024u);
  CDocTW4800* doc = Documents()[0];
  doc->GetFolder(1)->SetFolderName("Changed");
  doc->SetModified(true);
  tw4800::ui::clearShown();
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without special rights.
  small.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // This save alone runs under the limit, which holds for the whole process and so also for a log
  // or test report being written to a file. A write beyond it raises SIGXFSZ, which ends a process
  // that neither ignores nor handles it, so a reported error also shows that the signal is dealt
  // with.
  Key("Ctrl+S");
  ::setrlimit(RLIMIT_FSIZE, &old);
  const auto shown = tw4800::ui::shownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("The configuration could not be saved to " + file.string()),
            std::string::npos);
  EXPECT_TRUE(doc->GetModified());
  // The comparison is made inside EXPECT_TRUE so that a failure does not print two binary
  // archives.
  EXPECT_TRUE(tw4800::testing::readText(file) == before);
  // The folder is searched for leftovers, since a failed save must not leave its half-written
  // temporary file beside the old one.
  for (const auto& e : fs::directory_iterator(m_root))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(ShellTest, SavingAnUntitledDocumentWithCtrlSAddsItToTheRecentFiles) {
  ASSERT_TRUE(InstallAndStart());
  CDocTW4800* doc = MakeConfiguration(1, 1, 1);
  const fs::path file = m_root / "first save.zcf";
  m_app->SetSaveFileNameHook(
      [file](const SaveFileDialogSpec&) { return std::optional<std::string>(file.string()); });
  // The document has no name yet, so the shortcut leads to the save dialog, and the hook above
  // answers it.
  Key("Ctrl+S");
  m_app->SetSaveFileNameHook(nullptr);
  EXPECT_FALSE(doc->GetModified());
  EXPECT_EQ(m_app->GetRecentFile(kCmdRecentFileFirst), file.string());
  // A save under the name it has leaves the list alone.
  const fs::path other = m_root / "other.zcf";
  ASSERT_TRUE(SaveNewConfiguration(other, 1, 1, 0));
  ASSERT_EQ(m_app->GetRecentFile(kCmdRecentFileFirst), other.string());
  // Saving the other configuration left that one active. The shortcut works on the active
  // document, so the first one has to be brought forward again.
  Frame().Background()->setActiveSubWindow(FrameOf(doc));
  doc->SetModified(true);
  Key("Ctrl+S");
  // The plain save neither moves the first file to the front nor enters it a second time: the
  // order stays other, first, and the third place is empty.
  EXPECT_EQ(m_app->GetRecentFile(kCmdRecentFileFirst), other.string());
  EXPECT_EQ(m_app->GetRecentFile(kCmdRecentFileFirst + 1), file.string());
  EXPECT_EQ(m_app->GetRecentFile(kCmdRecentFileFirst + 2), "");
}

TEST(CommandLine, OnlyTheClassLibrarysSwitchesAreSwitches) {
  // A relative file name is expected back as a full path from the current folder, so the table
  // builds its expectations from that.
  const QString here = QDir::currentPath();
  struct Case {
    QStringList args;
    QString file;
    bool splash;
  };
  // A leading slash or dash does not make a switch by itself. "/p" is one: it gives no file and
  // hides the splash. "/unreg" is not in the set and is taken as an absolute path, and
  // "-other.zcf" as a relative file name. Of two files the first one counts.
  const std::vector<Case> cases = {
      {{"/home/me/nosuch.zcf"}, "/home/me/nosuch.zcf", true},
      {{"/nonexistent/run"}, "/nonexistent/run", true},
      {{"/Embedding"}, "", false},
      {{"-automation", "/tmp/a b.zcf"}, "/tmp/a b.zcf", false},
      {{"/p"}, "", false},
      {{"/unreg"}, "/unreg", true},
      {{"-nosplash"}, "", false},
      {{"-other.zcf"}, here + "/-other.zcf", true},
      {{"rel.zcf", "second.zcf"}, here + "/rel.zcf", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args.join(' ').toStdString());
    const auto line = CPanelsmithApp::ParseCommandLine(k.args);
    EXPECT_EQ(line.file, k.file.toStdString());
    EXPECT_EQ(line.showSplash, k.splash);
  }
}

TEST_F(ShellTest, AMissingAbsoluteCommandLineFileIsReported) {
  InstallSettings();
  // Start still succeeds: a file that cannot be opened is reported, and the editor goes on without
  // a document.
  ASSERT_TRUE(Start(QStringList{"/nonexistent/dir/nosuch.zcf"}));
  EXPECT_TRUE(Documents().empty());
  const auto shown = tw4800::ui::shownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("nosuch.zcf"), std::string::npos);
}

// A configuration the user keeps under the editor's own archive name in DATA outlives the
// simulator launch (Ctrl+E), which empties DATA, and the editor's end.
TEST_F(ShellTest, AConfigurationKeptAsDataPanelsmithZcfOutlivesTheSimulatorAndTheEnd) {
  ASSERT_TRUE(InstallAndStart());
  const fs::path kept = m_appDir / "DATA" / "panelsmith.zcf";
  ASSERT_TRUE(SaveNewConfiguration(kept, 1, 2, 3));
  const std::string saved = tw4800::testing::readText(kept);
  // An empty text would make the comparisons below pass if the file could not be read at any of
  // the three moments, so it is ruled out first.
  ASSERT_FALSE(saved.empty());
  tw4800::ui::clearShown();
  EXPECT_TRUE(Run(kCmdToolsEmulator));
  Settle();
  EXPECT_TRUE(tw4800::testing::readText(kept) == saved);
  ASSERT_EQ(Documents().size(), 1u);
  // The launch writes an archive of its own, but the document has to keep the user's path and its
  // unmodified state.
  EXPECT_EQ(Documents()[0]->GetFileName(), kept.string());
  EXPECT_FALSE(Documents()[0]->GetModified());
  Stop();
  EXPECT_TRUE(tw4800::testing::readText(kept) == saved);
  // It opens again.
  ASSERT_TRUE(Start({QString::fromStdString(kept.string())}));
  ASSERT_EQ(Documents().size(), 1u);
  EXPECT_EQ(Documents()[0]->GetFileName(), kept.string());
}

TEST_F(ShellTest, ASettingsFileThatCanOnlyBeReadStartsTheEditorAnythingElseIsReported) {
  struct Case {
    const char* name;
    bool starts;
  };
  const Case cases[] = {{"read-only", true}, {"folder", false}, {"random bytes", false}, {"missing", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The settings are written anew for each row, as the row before has removed them at its end.
    InstallSettings();
    const fs::path file = CRegistry().GetSettingsFile();
    if (std::string(k.name) == "read-only") {
      // This has to come before the permissions change, after which the store could no longer be
      // written.
      tw4800::SettingsStore().writeDword("Log Level", 0);
      fs::permissions(file, fs::perms(0444));
    } else {
      // The three other rows start without the file. "missing" needs nothing more, and the other
      // two put something unreadable as settings in its place.
      fs::remove(file);
      if (std::string(k.name) == "folder")
        fs::create_directory(file);
      else if (std::string(k.name) == "random bytes")
        tw4800::testing::writeText(file, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    }
    tw4800::ui::clearShown();
    EXPECT_EQ(Start(), k.starts);
    const auto shown = tw4800::ui::shownMessages();
    if (k.starts) {
      EXPECT_TRUE(shown.empty());
      EXPECT_TRUE(Frame().isVisible());
      // The editor is stopped before its log is read, so that the run is complete by then.
      Stop();
      // The trace log says why nothing is kept; the file stays as it was.
      EXPECT_NE(tw4800::testing::readText(m_appDir / "TW4800Setup.log").find("will not be kept"),
                std::string::npos);
      EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0444));
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].text.find("The application is not installed properly!"),
                std::string::npos);
      EXPECT_EQ(m_app->GetMainFrame(), nullptr);
      // The first application has to be gone before another is made below, because a process can
      // hold one QApplication at a time.
      Stop();
      // The program ends with a failure status.
      CPanelsmithApp app;
      CPanelsmithApp::Options options;
      // The message box stays headless in this run too. A real one would wait for a click that
      // nobody gives.
      options.qtMessageBoxes = false;
      options.applicationPath = m_appDir;
      EXPECT_EQ(app.Run({}, options), 1);
    }
    std::error_code ec;
    // The error code is there for the "missing" row, where changing the permissions of a file that
    // does not exist would otherwise throw. remove_all then copes with a file, a folder or nothing
    // at all.
    fs::permissions(file, fs::perms(0600), ec);
    fs::remove_all(file);
  }
}

// Archives that open nothing: another edition or no comment and a load failure are reported, a
// format version the editor does not read opens nothing without a word (the trace log says
// why); each leaves no document, and its recent-file entry goes.
TEST_F(ShellTest, ArchivesThatOpenNothingLeaveNoDocumentAndNoRecentEntry) {
  ASSERT_TRUE(InstallAndStart());
  struct Case {
    const char* name;
    std::string comment;
    bool withXml;
    const char* message;  // nullptr: none
    const char* trace;    // in the trace log, nullptr: nothing asked
  };
  // The rows differ in the archive comment and in whether the configuration entry is there.
  // Type:001 is the edition this editor opens. A comment without a version line counts as major
  // version -1, and like version 2 it ends without a message. The last row passes both checks and
  // fails at the load.
  const Case cases[] = {
      {"other edition", "Type:000\nVersion:001.000\n", true,
       "This file type cannot be opened by this editor.", nullptr},
      {"no comment", "", true, "This file type cannot be opened by this editor.", nullptr},
      {"newer major version", "Type:001\nVersion:002.000\n", true, nullptr,
       "format version 2 is not read"},
      {"unreadable major version", "Type:001\n", true, nullptr, "format version -1 is not read"},
      {"does not load", "Type:001\nVersion:001.000\n", false, "Could not open the requested file!",
       nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const fs::path file = m_root / (std::string(k.name) + ".zcf");
    // The archive always gets this harmless entry, so it is a valid archive even in the row that
    // leaves the configuration out.
    std::vector<CCompression::MemoryEntry> entries = {{"readme.txt", "not a configuration"}};
    if (k.withXml)
      entries.push_back({"panelsmith.xml", "<ConfigurationFile></ConfigurationFile>\n"});
    ASSERT_TRUE(CCompression().Pack(entries, file.string(), k.comment));
    // The file was not saved by the editor, so it is entered by hand. That puts it first, where
    // the command below picks it up.
    m_app->AddToRecentFileList(file.string());
    tw4800::ui::clearShown();
    Run(kCmdRecentFileFirst);
    EXPECT_TRUE(Documents().empty());
    // The messages are taken before OpenFile runs a second time below, as that attempt may report
    // again.
    const auto shown = tw4800::ui::shownMessages();
    if (k.message) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, k.message);
    } else {
      EXPECT_TRUE(shown.empty());
    }
    // The first entry is compared with this file and not with an empty string, which checks just
    // that this file's entry has gone.
    EXPECT_NE(m_app->GetRecentFile(kCmdRecentFileFirst), file.string());
    EXPECT_EQ(Frame().OpenFile(file.string(), false), CMainFrame::OpenResult::Failed);
    if (k.trace) {
      // One log collects the lines of the rows. The two texts looked for name different versions,
      // 2 and -1, so a line from one row cannot satisfy the other.
      EXPECT_NE(tw4800::testing::readText(m_appDir / "TW4800Setup.log").find(k.trace),
                std::string::npos);
    }
  }
}
