/*
 * Builds the main window and carries out the commands that belong to it. Menu entries, toolbar
 * buttons and shortcuts share one action or id per command, and m_commands finds the target
 * through CommandRoute(), from the active view outwards to the application. HasCommand(),
 * OnUpdateCommand() and OnCommand() are this window's part in that. Files from the menu, the
 * recent list, the command line and an upload all pass through OpenFile(). Display settings live
 * in the registry, and open documents learn of a change by a numbered hint. OnCreate() has to
 * succeed before the window is used.
 */
#include "app/MainFrame.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtGui/QDesktopServices>
#include <QtGui/QShortcut>
#include <QtGui/QStatusTipEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

#include <clocale>
#include <ctime>
#include <filesystem>

#include "app/CommandTable.h"
#include "app/MDIBackground.h"
#include "app/PanelsmithApp.h"
#include "app/RecentFileList.h"
#include "app/WndSplash.h"
#include "core/Registry.h"
#include "core/TraceLog.h"
#include "device/ProgressHandshake.h"
#include "device/UploadBody.h"
#include "dialogs/DlgAbout.h"
#include "dialogs/DlgConnection.h"
#include "dialogs/DlgGridBorderSettings.h"
#include "dialogs/DlgWelcome.h"
#include "documents/DocTW4800.h"
#include "docview/DocTemplate.h"
#include "docview/FrameBase.h"
#include "editing/EditingContext.h"
#include "files/Factory.h"
#include "files/WorkFolders.h"
#include "gallery/PropShtGallery.h"
#include "pages/UndoEdit.h"
#include "res/Resources.h"
#include "sheet/PropShtProperties.h"
#include "tw4800/cp1252.h"
#include "tw4800/ui.h"
#include "views/DocCommands.h"
#include "views/FrameTW4800.h"

using tw4800::editor::Trace;
namespace setting = tw4800::editor::setting;
namespace fs = std::filesystem;

namespace {

QString qt(const std::string& utf8) { return QString::fromStdString(utf8); }

// Menu bitmaps bound to commands beside the toolbar images.
const std::map<unsigned, int>& menuBitmaps() {
  // The keys are command ids and the values bitmap numbers. An entry has an effect only if no
  // toolbar image was set for the command before.
  static const std::map<unsigned, int> m = {
      {32774, 223}, {32778, 224}, {32783, 136}, {32784, 217}, {32785, 218}, {32786, 221},
      {32781, 219}, {32782, 220}, {32796, 227}, {32795, 228}, {32805, 235}, {32806, 236},
      {32808, 237}, {57650, 133}, {57651, 134}, {57652, 135}, {32813, 238}};
  return m;
}

}  // namespace

CMainFrame::CMainFrame(CPanelsmithApp& app) : QMainWindow(nullptr), m_app(app) {
  setWindowTitle(tw4800::shell::kAppTitle);
  setWindowIcon(CResources::Icon(128));
  // Closing only hides the window; whoever owns the object frees it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The route is worked out anew at each request, since it depends on the window that is active
  // then.
  m_commands.SetRoute([this] { return CommandRoute(); });
}

CMainFrame::~CMainFrame() {
  m_clock.stop();
  // The background is a child and is destroyed after this body. Its subwindows going away could
  // otherwise still signal into a half-destroyed main window.
  if (m_pBackground) disconnect(m_pBackground, nullptr, this, nullptr);
  m_commands.SetRoute(nullptr);
}

// The map is keyed by address. An entry that outlived its document could be handed to a later
// document at the same address.
void CMainFrame::ForgetDocument(const CDocBase* document) { m_docCommands.erase(document); }

// An action is shared by all menus and toolbars that show its command. Only missing parts are
// filled in, so the first text given stays, whichever menu asks later.
QAction* CMainFrame::CommandAction(unsigned id, const std::string& text) {
  QAction* a = m_commands.Action(id);
  if (!text.empty() && a->text().isEmpty()) a->setText(qt(text));
  if (a->statusTip().isEmpty()) a->setStatusTip(qt(tw4800::shell::CommandStatusText(id)));
  // Qt derives a tooltip from the text when none is set, so one equal to the text counts as
  // missing.
  if (a->toolTip().isEmpty() || a->toolTip() == a->text()) {
    const std::string tip = tw4800::shell::CommandTooltip(id);
    if (!tip.empty()) a->setToolTip(qt(tip));
  }
  return a;
}

bool CMainFrame::OnCreate() {
  Trace("CMainFrame::OnCreate", 40);
  // The toolbar (128) with tooltips and status prompts.
  m_pToolBar = addToolBar("Toolbar");
  m_pToolBar->setObjectName("Toolbar");
  m_pToolBar->setMovable(false);
  m_pToolBar->setIconSize(QSize(CResources::kButtonWidth, CResources::kButtonHeight));
  // Every command that a toolbar shows gets its image; other commands take their menu bitmap.
  for (int id : {128, 129, 130}) {
    const auto images = CResources::ToolbarImages(id);
    int n = 0;
    for (unsigned c : tw4800::shell::ToolbarResource(id)) {
      // Separators must not advance n, or the images after them would land on the wrong buttons.
      if (c == 0) continue;
      QAction* a = CommandAction(c, "");
      // The icon test lets the first toolbar that shows a command decide its image, in the order
      // 128, 129, 130.
      if (a->icon().isNull() && n < int(images.size())) a->setIcon(QIcon(images[size_t(n)]));
      ++n;
    }
  }
  for (const auto& [c, bitmap] : menuBitmaps()) {
    QAction* a = CommandAction(c, "");
    if (a->icon().isNull()) a->setIcon(QIcon(QPixmap::fromImage(CResources::Bitmap(bitmap))));
  }
  // The toolbar comes after the images, so its buttons already have their icons. Without it the
  // creation stops here.
  if (!LoadToolbar(128)) return false;

  BuildMenus();
  BuildShortcuts();
  // The menus and shortcuts of both sets must exist by now, because LoadMenu() only swaps and
  // enables what the two builders have stored.
  LoadMenu(128);
  InitStatusBar();

  m_pBackground = new CMDIBackground(this);
  m_pBackground->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_pBackground->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(m_pBackground);
  connect(m_pBackground, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

  m_commands.StartIdleUpdates(250);
  // The title follows the active document's title (its " *" mark comes and goes).
  connect(&m_idle, &QTimer::timeout, this, [this] {
    CFrameBase* f = ActiveChild();
    const QString title = f ? QStringLiteral("%1 - %2").arg(tw4800::shell::kAppTitle, f->windowTitle())
                            : QString(tw4800::shell::kAppTitle);
    if (windowTitle() != title) setWindowTitle(title);
  });
  m_idle.start(250);
  resize(1000, 700);
  // The splash window; when it has gone, the first-start steps.
  QPointer<CMainFrame> self(this);
  // The callback comes later, when the window may already be gone, hence the guarded pointer. The
  // welcome step is sent as a command and ends in OnShowWelcome().
  CWndSplash::ShowSplashScreen(this, [self] {
    if (self) self->m_commands.Execute(kCmdShowWelcome);
  });
  return true;
}

// The popups of both sets are made once and kept in m_menus. LoadMenu() later only changes which
// of them hang on the menu bar.
void CMainFrame::BuildMenus() {
  for (int id : {128, 130}) {
    for (const auto& top : tw4800::shell::MenuResource(id)) {
      auto* menu = new QMenu(qt(top.text), this);
      for (const auto& item : top.items) {
        if (item.id == 0) {
          menu->addSeparator();
          continue;
        }
        if (item.id == kCmdRecentFileFirst) {
          // The recent-file entries 57616 to 57619 (the first one stands for an empty list).
          for (unsigned r = kCmdRecentFileFirst; r < kCmdRecentFileFirst + 4; ++r)
            menu->addAction(CommandAction(r, r == kCmdRecentFileFirst ? item.text : ""));
          m_recentMenus.push_back(menu);
          // The list can change while the program runs, so the entries are filled each time the
          // menu is about to open.
          connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillRecentFiles(menu); });
          continue;
        }
        menu->addAction(CommandAction(item.id, item.text));
      }
      m_commands.WatchMenu(menu);
      m_menus[id].push_back(menu);
    }
  }
  // While a menu is open its prompts take the whole status bar (the panes are normal status-bar
  // widgets, which a temporary message covers); other prompts go to pane 0 (event()).
}

bool CMainFrame::event(QEvent* event) {
  // With a popup open the event goes on to QMainWindow, which shows the prompt as a temporary
  // message.
  if (event->type() == QEvent::StatusTip && m_pMessage && !qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    // A temporary message left from a menu would cover pane 0 and hide the new text.
    statusBar()->clearMessage();
    // Qt sends an empty tip when the pointer leaves an action; that brings the idle message back.
    m_pMessage->setText(tip.isEmpty() ? QString(tw4800::shell::kIdleMessage) : tip);
    return true;
  }
  return QMainWindow::event(event);
}

// The popup argument is not needed: the actions are shared, so filling them once serves the menus
// of both sets.
void CMainFrame::FillRecentFiles(QMenu*) {
  const CRecentFileList& list = m_app.RecentFiles();
  for (unsigned r = kCmdRecentFileFirst; r < kCmdRecentFileFirst + 4; ++r) {
    QAction* a = m_commands.Action(r);
    const int index = int(r - kCmdRecentFileFirst);
    const std::string path = list.Get(index);
    if (path.empty()) {
      a->setText("Recent File");
      // In an empty list the first entry stays visible as a greyed placeholder. The other unused
      // ones are hidden.
      a->setVisible(index == 0 && list.Entries().empty());
      a->setEnabled(false);
      continue;
    }
    // Index 0 with the path /home/a.x shows "1 /home/a.x" with the digit as mnemonic. The path is
    // put in last, so a %1 within it is not replaced.
    a->setText(QStringLiteral("&%1 %2").arg(index + 1).arg(QDir::toNativeSeparators(qt(path))));
    a->setVisible(true);
  }
}

void CMainFrame::BuildShortcuts() {
  for (int id : {128, 130}) {
    for (const auto& acc : tw4800::shell::AcceleratorResource(id)) {
      auto* sc = new QShortcut(QKeySequence(acc.key), this);
      sc->setContext(Qt::WindowShortcut);
      // Both sets contain the same keys, and Qt activates neither of two enabled shortcuts with
      // one key. They start disabled until LoadMenu() turns one set on.
      sc->setEnabled(false);
      const unsigned command = acc.id;
      connect(sc, &QShortcut::activated, this, [this, command] { m_commands.Execute(command); });
      m_shortcuts[id].push_back(sc);
    }
  }
}

// A menu number without stored shortcuts gives an empty list.
std::vector<QShortcut*> CMainFrame::ActiveShortcuts() const {
  auto it = m_shortcuts.find(m_iMenu);
  return it == m_shortcuts.end() ? std::vector<QShortcut*>() : it->second;
}

void CMainFrame::LoadMenu(int id) {
  if (m_iMenu == id) return;
  m_iMenu = id;
  // The popups belong to this window, so clear() takes them off the bar without deleting them and
  // they can come back.
  menuBar()->clear();
  for (QMenu* m : m_menus[id]) menuBar()->addMenu(m);
  for (auto& [set, list] : m_shortcuts)
    for (QShortcut* sc : list) sc->setEnabled(set == id);
}

// Returns false without a toolbar or buttons, and true without any work if the set is already
// shown.
bool CMainFrame::LoadToolbar(int id) {
  Trace("CMainFrame::LoadToolbar", 40);
  if (!m_pToolBar) return false;
  const auto& buttons = tw4800::shell::ToolbarResource(id);
  if (buttons.empty()) return false;
  if (m_iToolbar == id) return true;
  m_pToolBar->clear();
  const auto images = CResources::ToolbarImages(id);
  int n = 0;
  for (unsigned c : buttons) {
    if (c == 0) {
      m_pToolBar->addSeparator();
      continue;
    }
    QAction* a = CommandAction(c, "");
    m_pToolBar->addAction(a);
    if (n < int(images.size()) && a->icon().isNull()) a->setIcon(QIcon(images[size_t(n)]));
    ++n;
  }
  m_iToolbar = id;
  // The new buttons get their enabled and checked states now rather than at the next idle update.
  m_commands.UpdateAll();
  return true;
}

void CMainFrame::InitStatusBar() {
  QStatusBar* bar = statusBar();
  m_pMessage = new QLabel(tw4800::shell::kIdleMessage);
  m_pCap = new QLabel("CAP");
  m_pNum = new QLabel("NUM");
  m_pScrl = new QLabel("SCRL");
  m_pDate = new QLabel(tw4800::shell::kDatePaneText);
  m_pTime = new QLabel(tw4800::shell::kTimePaneText);
  // The stretch of 1 gives the message pane all the width that the fixed panes leave.
  bar->addWidget(m_pMessage, 1);
  for (QLabel* l : {m_pCap, m_pNum, m_pScrl, m_pDate, m_pTime}) {
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    bar->addWidget(l);
  }
  // Lock-key states are not readable here: the panes show their names greyed.
  for (QLabel* l : {m_pCap, m_pNum, m_pScrl}) l->setEnabled(false);
  // The first tick comes after one second; until then the date and time panes show their initial
  // texts.
  connect(&m_clock, &QTimer::timeout, this, &CMainFrame::OnUpdateDateTime);
  m_clock.start(1000);
}

// The form of the date follows the program's current locale. strftime() returns 0 if the result
// does not fit, which becomes an empty string.
std::string CMainFrame::FormatDate(std::time_t when) {
  char buf[128];
  std::tm tm{};
  localtime_r(&when, &tm);
  return std::strftime(buf, sizeof buf, "%x", &tm) ? std::string(buf) : std::string();
}

std::string CMainFrame::FormatTime(std::time_t when) {
  char buf[128];
  std::tm tm{};
  localtime_r(&when, &tm);
  return std::strftime(buf, sizeof buf, "%X", &tm) ? std::string(buf) : std::string();
}

void CMainFrame::OnUpdateDateTime() {
  Trace("CMainFrame::OnUpdateDate", 50);
  Trace("CMainFrame::OnUpdateTime", 50);
  const std::time_t now = std::time(nullptr);
  for (auto [pane, text] : {std::pair{m_pDate, FormatDate(now)}, std::pair{m_pTime, FormatTime(now)}}) {
    // strftime() writes bytes in the locale's encoding, which need not be UTF-8.
    const QString t = QString::fromLocal8Bit(text.c_str());
    pane->setText(t);
    // As wide as its text (plus the frame and a small margin).
    pane->setFixedWidth(pane->fontMetrics().horizontalAdvance(t) + 2 * pane->frameWidth() + 8);
    pane->setEnabled(true);
  }
}

CFrameBase* CMainFrame::ActiveChild() const {
  if (!m_pBackground) return nullptr;
  QMdiSubWindow* w = m_pBackground->activeSubWindow();
  // While another window or a dialog has the focus there may be no active subwindow, but the
  // current one is still known. Without this step commands would lose their document then.
  if (!w) w = m_pBackground->currentSubWindow();
  // The cast gives null for a subwindow of another kind as well as for no window at all.
  return dynamic_cast<CFrameBase*>(w);
}

CDocBase* CMainFrame::ActiveDocument() const {
  CFrameBase* f = ActiveChild();
  return f ? f->GetActiveDocument() : nullptr;
}

// Three cases: a frame brings in menu 130, the end of the last subwindow restores toolbar and menu
// 128, and a null window with others still open changes neither. The last happens when the focus
// merely leaves the area.
void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window) {
  auto* frame = dynamic_cast<CFrameBase*>(window);
  if (frame) {
    frame->OnSetFocus();
    LoadMenu(130);
    setWindowTitle(QStringLiteral("%1 - %2").arg(tw4800::shell::kAppTitle, frame->windowTitle()));
  } else if (m_pBackground && m_pBackground->subWindowList().isEmpty()) {
    LoadToolbar(128);
    LoadMenu(128);
    setWindowTitle(tw4800::shell::kAppTitle);
  }
  m_commands.UpdateAll();
}

// The order is the priority: view, document, frame, this window, application. The nearer targets
// come first, so they can take a command before the general ones.
std::vector<CCmdTarget*> CMainFrame::CommandRoute() {
  std::vector<CCmdTarget*> route;
  CFrameBase* frame = ActiveChild();
  if (frame && !frame->isHidden()) {
    if (auto* view = dynamic_cast<CCmdTarget*>(frame->GetActiveView())) route.push_back(view);
    if (auto* doc = dynamic_cast<CDocTW4800*>(frame->GetActiveDocument())) {
      auto& target = m_docCommands[doc];
      // The command target of a document is made at first use and owned by m_docCommands. The
      // route holds a bare pointer to it, which ForgetDocument() makes invalid.
      if (!target) target = std::make_unique<CDocCommands>(doc, m_app.Editing());
      route.push_back(target.get());
    }
    route.push_back(frame);
  }
  route.push_back(this);
  route.push_back(&m_app);
  return route;
}

// Tells whether this window handles the command at all. Whether it is enabled at the moment is a
// separate matter for OnUpdateCommand().
bool CMainFrame::HasCommand(unsigned id) const {
  switch (id) {
    case kCmdFileNew:
    case kCmdFileOpen:
    case kCmdFileExit:
    case kCmdFileUpload:
    case kCmdToolsGallery:
    case kCmdToolsGrid:
    case kCmdToolsBorder:
    case kCmdToolsGridSnap:
    case kCmdEditUndo:
    case kCmdEditRedo:
    case kCmdHelpContents:
    case kCmdShowWelcome:
    case kCmdAppAbout:
    case kCmdOptionsConnection:
    case kCmdViewProperties:
    case kCmdOptionsGridBorder:
    case kCmdViewToolbar:
    case kCmdViewStatusBar:
      return true;
    case kCmdWindowCascade:
    case kCmdWindowTileHorz:
    case kCmdWindowTileVert:
    case kCmdWindowArrange:
      // The window commands exist only with at least one subwindow, which also means that
      // OnCommand() can use m_pBackground without a test.
      return m_pBackground && !m_pBackground->subWindowList().isEmpty();
    default:
      break;
  }
  // A recent-file id counts only while a file stands behind it; an unused one is left to the rest
  // of the route.
  if (id >= kCmdRecentFileFirst && id <= kCmdRecentFileLast) return !m_app.GetRecentFile(id).empty();
  return false;
}

// Returns true if the state was set here and false for ids this window does not describe, among
// them some that it does carry out.
bool CMainFrame::OnUpdateCommand(CCmdUI& ui) {
  auto& reg = tw4800::editor::Registry();
  const unsigned id = ui.GetID();
  if (id >= kCmdRecentFileFirst && id <= kCmdRecentFileLast) {
    // Unused entries stay hidden, except the greyed placeholder of an empty list; the idle
    // update and the menu's own update run this too, after the list has filled the texts.
    const CRecentFileList& list = m_app.RecentFiles();
    const int index = int(id - kCmdRecentFileFirst);
    const bool used = !list.Get(index).empty();
    if (!used && !(index == 0 && list.Entries().empty())) ui.Remove();
    ui.Enable(used);
    return true;
  }
  switch (id) {
    case kCmdToolsGrid:
      Trace("CMainFrame::OnUpdateToolsGrid", 50);
      ui.SetCheck(reg.IsOn(setting::kShowGrid));
      ui.Enable(true);
      return true;
    case kCmdToolsBorder:
      Trace("CMainFrame::OnUpdateToolsBorder", 50);
      ui.SetCheck(reg.IsOn(setting::kShowBorder));
      ui.Enable(true);
      return true;
    case kCmdToolsGridSnap:
      Trace("CMainFrame::OnUpdateToolsGridSnap", 50);
      ui.SetCheck(reg.IsOn(setting::kGridSnap));
      // Snapping can be switched only while the grid is shown. The check mark still tells the
      // stored value.
      ui.Enable(reg.IsOn(setting::kShowGrid));
      return true;
    case kCmdToolsGallery:
      Trace("CMainFrame::OnUpdateToolsGallery", 50);
      ui.Remove();
      ui.Enable(true);
      return true;
    case kCmdEditUndo:
      Trace("CMainFrame::OnUpdateEditUndo", 50);
      ui.Remove();
      // The argument picks the stack: false counts the undo steps, true the redo steps.
      ui.Enable(m_app.Editing().UndoRedo().GetNrOfElements(false) > 0);
      return true;
    case kCmdEditRedo:
      Trace("CMainFrame::OnUpdateEditRedo", 50);
      ui.Remove();
      ui.Enable(m_app.Editing().UndoRedo().GetNrOfElements(true) > 0);
      return true;
    case kCmdViewProperties:
      ui.SetCheck(IsPropertiesOpen());
      ui.Enable(true);
      return true;
    case kCmdOptionsGridBorder:
      Trace("CMainFrame::OnUpdateOptionsGrid", 50);
      ui.SetCheck(IsGridBorderOpen());
      ui.Enable(true);
      return true;
    case kCmdViewToolbar:
      // isHidden() tells the bar's own setting, where isVisible() would also be false while the
      // main window itself is not shown.
      ui.SetCheck(m_pToolBar && !m_pToolBar->isHidden());
      ui.Enable(true);
      return true;
    case kCmdViewStatusBar:
      ui.SetCheck(!statusBar()->isHidden());
      ui.Enable(true);
      return true;
    default:
      return false;
  }
}

bool CMainFrame::OnCommand(unsigned id) {
  // An id that passes this test is reported as handled, even if its handler then finds nothing to
  // do.
  if (!HasCommand(id)) return false;
  switch (id) {
    case kCmdFileNew: OnFileNew(); break;
    case kCmdFileOpen: OnFileOpen(); break;
    case kCmdFileExit: OnFileExit(); break;
    case kCmdFileUpload: OnFileUpload(); break;
    case kCmdToolsGallery: OnToolsGallery(); break;
    case kCmdToolsGrid: OnToolsGrid(); break;
    case kCmdToolsBorder: OnToolsBorder(); break;
    case kCmdToolsGridSnap: OnToolsGridSnap(); break;
    case kCmdEditUndo: OnEditUndo(); break;
    case kCmdEditRedo: OnEditRedo(); break;
    case kCmdHelpContents: OnHelpContents(); break;
    case kCmdOptionsConnection: {
      Trace("CMainFrame::OnOptionsConnection", 10);
      CDlgConnection dialog(nullptr);
      dialog.exec();
      break;
    }
    case kCmdShowWelcome: OnShowWelcome(); break;
    case kCmdAppAbout: {
      Trace("CMainFrame::OnAppAbout", 10);
      tw4800::props::CDlgAbout dialog(this);
      dialog.exec();
      break;
    }
    case kCmdViewProperties: OnViewProperties(); break;
    case kCmdOptionsGridBorder: OnOptionsGridBorder(); break;
    // This uses the same isHidden() test as the check mark, so the mark and the toggle agree.
    case kCmdViewToolbar: m_pToolBar->setVisible(m_pToolBar->isHidden()); break;
    case kCmdViewStatusBar: statusBar()->setVisible(statusBar()->isHidden()); break;
    case kCmdWindowCascade: m_pBackground->cascadeSubWindows(); break;
    case kCmdWindowTileHorz: TileWindows(true); break;
    case kCmdWindowTileVert: TileWindows(false); break;
    case kCmdWindowArrange: break;  // nothing is minimised to icons here
    default:
      if (id >= kCmdRecentFileFirst && id <= kCmdRecentFileLast) OnRecentFileSelect(id);
      break;
  }
  return true;
}

// Horizontal tiling stacks rows of full width: three windows in a 900 by 600 area become 900 by
// 200 at y 0, 200 and 400. The division rounds down, so fewer pixels than there are windows can
// stay free at the edge.
void CMainFrame::TileWindows(bool horizontal) {
  const auto windows = m_pBackground->subWindowList();
  if (windows.isEmpty()) return;
  const QSize area = m_pBackground->viewport()->size();
  const int n = int(windows.size());
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* w = windows[i];
    // A maximised or minimised window has to return to its normal state before a new geometry
    // applies to it.
    w->showNormal();
    if (horizontal) {
      const int h = area.height() / n;
      w->setGeometry(0, i * h, area.width(), h);
    } else {
      const int wd = area.width() / n;
      w->setGeometry(i * wd, 0, wd, area.height());
    }
  }
}

void CMainFrame::OnFileNew() {
  Trace("CMainFrame::OnFileNew", 10);
  m_app.OpenNewDocument("TW4800");
}

void CMainFrame::OnFileOpen() {
  Trace("CMainFrame::OnFileOpen", 10);
  const auto path = m_app.PromptOpenFileName();
  // A cancelled prompt gives no path, and nothing is opened.
  if (path) OpenFile(*path, false);
}

// The name, type and version are checked before a document is made, so a refused file leaves no
// empty window behind. With asUntitled the content is loaded but the document does not stay tied
// to the file. FileError is kept apart from Failed because OnRecentFileSelect() treats the two
// differently.
CMainFrame::OpenResult CMainFrame::OpenFile(const std::string& path, bool asUntitled) {
  Trace("CMainFrame::OpenFile", 40);
  // A name the document would not take opens nothing, rather than the untitled file.
  if (!CDocBase::AcceptsFileName(path)) {
    Trace("CMainFrame::OpenFile, failure => file name refused: " + path, 0);
    tw4800::ui::messageBox(tw4800::res::FormatResourceString(kStrFileNameTooLong, path), {},
                           tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Error);
    return OpenResult::Failed;
  }
  CFactory factory;
  const int type = factory.GetDocumentType(path);
  if (type == -1 && !factory.GetLastError().empty()) {
    // The file cannot be read as an archive at all: the error ends the command.
    tw4800::ui::messageBox(factory.GetLastError(), {}, tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Error);
    return OpenResult::FileError;
  }
  // Type 1 is the only one that opens. A type of -1 without an error text also ends here, with the
  // message about the wrong type.
  if (type != 1) {
    tw4800::ui::messageBox(std::string(tw4800::res::ResourceString(kStrWrongFileType)));
    return OpenResult::Failed;
  }
  if (const int major = factory.GetDocumentVersionMajor(path); major != 1) {
    // Another format version opens nothing and shows nothing; the trace log tells why.
    Trace("CMainFrame::OpenFile, failure => format version " + std::to_string(major) +
              " is not read: " + path,
          0);
    return OpenResult::Failed;
  }
  // The same archive open twice would make two documents that overwrite each other's saves:
  // the open one comes to the front instead.
  if (!asUntitled) {
    std::error_code ec;
    // Links and ".." are resolved, so /a/../b/x and /b/x count as the same file.
    const fs::path wanted = fs::weakly_canonical(path, ec);
    for (CDocBase* doc : m_app.GetDocTemplate()->GetDocuments()) {
      std::error_code ec2;
      // "Untitled" stands for no file and is never compared. If either path cannot be resolved,
      // the two count as different.
      if (doc->GetFileName() != "Untitled" && fs::weakly_canonical(doc->GetFileName(), ec2) == wanted && !ec && !ec2) {
        if (CFrameBase* f = m_app.GetDocTemplate()->GetFrame(doc)) {
          m_pBackground->setActiveSubWindow(f);
          f->raise();
        }
        return OpenResult::Opened;
      }
    }
  }
  CDocBase* doc = m_app.GetDocTemplate()->OpenDocumentFile(true);
  auto* tw = dynamic_cast<CDocTW4800*>(doc);
  if (!tw) return OpenResult::Failed;
  // LoadFile() takes no path and so needs the name set first. If either step fails, the new
  // document is closed again.
  if (!tw->SetFileName(path) || !tw->LoadFile()) {
    tw4800::ui::messageBox(std::string(tw4800::res::ResourceString(kStrOpenFailed)), {}, tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Warning);
    m_app.GetDocTemplate()->CloseDocument(doc);
    return OpenResult::Failed;
  }
  if (asUntitled) {
    // The name is replaced after loading, so that a later save does not go to the uploaded
    // archive. The document is marked modified because OnFileUpload() clears its work folders
    // right afterwards.
    tw->SetFileName("Untitled");
    tw->SetModified(true);
  } else {
    m_app.AddToRecentFileList(tw->GetFileName());
  }
  return OpenResult::Opened;
}

void CMainFrame::OnRecentFileSelect(unsigned id) {
  Trace("CMainFrame::OnRecentFileSelect", 10);
  const std::string path = m_app.GetRecentFile(id);
  if (path.empty()) return;
  // Only Failed takes the entry off the list. A file that could not be read as an archive stays in
  // it.
  if (OpenFile(path, false) == OpenResult::Failed) m_app.RemoveFromRecentFileList(id);
}

// A file from the command line takes the place of the welcome dialog. The tool windows are
// restored in either case.
void CMainFrame::OnShowWelcome() {
  Trace("CMainFrame::OnShowWelcome", 40);
  const std::string file = m_app.GetCommandLineFile();
  if (!file.empty()) {
    OpenFile(file, false);
  } else if (tw4800::editor::Registry().IsOn(setting::kWelcome)) {
    tw4800::props::CDlgWelcome dialog([this](unsigned id) { return m_app.GetRecentFile(id); }, this);
    if (dialog.exec() == QDialog::Accepted) {
      if (dialog.m_nChoice == 1) m_app.OpenNewDocument("TW4800");
      else if (dialog.m_nChoice == 0) m_app.OpenNewDocument("LXA720");  // no template: nothing opens
      else if (!dialog.m_strFile.empty()) OpenFile(dialog.m_strFile, false);
    }
  }
  // The tool windows that were open when the last run ended open again.
  auto& reg = tw4800::editor::Registry();
  // OnViewProperties() is a toggle, so without the second test it would close a sheet that is
  // already open.
  if (reg.IsOn(setting::kPropertiesOpenOnStart) && !IsPropertiesOpen()) OnViewProperties();
  if (reg.IsOn(setting::kGridBorderOpenOnStart) && !IsGridBorderOpen()) OnOptionsGridBorder();
}

// The hint tells the views what has changed: 201 stands for the grid and 200 for the border,
// whether the change came from a menu toggle or from the settings window.
void CMainFrame::UpdateAllDocuments(long hint) {
  for (CDocBase* doc : m_app.GetDocTemplate()->GetDocuments()) doc->UpdateAllViews(nullptr, hint, nullptr);
}

void CMainFrame::OnToolsGrid() {
  Trace("CMainFrame::OnToolsGrid", 10);
  tw4800::editor::Registry().ToggleRegistryValue(setting::kShowGrid);
  UpdateAllDocuments(201);
}

void CMainFrame::OnToolsBorder() {
  Trace("CMainFrame::OnToolsBorder", 10);
  tw4800::editor::Registry().ToggleRegistryValue(setting::kShowBorder);
  UpdateAllDocuments(200);
}

void CMainFrame::OnToolsGridSnap() {
  Trace("CMainFrame::OnToolsGridSnap", 10);
  // Only the stored value changes here; no hint goes to the documents.
  tw4800::editor::Registry().ToggleRegistryValue(setting::kGridSnap);
}

void CMainFrame::OnEditUndo() {
  Trace("CMainFrame::OnEditUndo", 50);
  // The sheet passed along is null while the properties are closed.
  m_app.Editing().UndoRedo().Undo(m_app.Editing().PropertiesSheet());
}

void CMainFrame::OnEditRedo() {
  Trace("CMainFrame::OnEditRedo", 50);
  m_app.Editing().UndoRedo().Redo(m_app.Editing().PropertiesSheet());
}

void CMainFrame::OnHelpContents() {
  Trace("CMainFrame::OnHelpContents", 10);
  // The help pages lie beside the program; the desktop's browser shows them (no shell involved).
  const fs::path help = fs::path(m_app.GetApplicationPathText()) / "help" / "index.html";
  std::error_code ec;
  // This form reports an error through ec instead of throwing, and a missing file simply gives
  // false.
  if (!fs::is_regular_file(help, ec)) {
    tw4800::ui::messageBox("The help pages were not found:\n" + help.string(), {}, tw4800::ui::Buttons::Ok,
                           tw4800::ui::Icon::Warning);
    return;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(help.string()))))
    tw4800::ui::messageBox(tw4800::res::FormatResourceString(kStrHelpNotShown, help.string()), {},
                           tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Warning);
}

// The sheet object is kept after closing, so its existence alone does not mean that it is open.
bool CMainFrame::IsPropertiesOpen() const { return m_pProperties && m_pProperties->isVisible(); }

void CMainFrame::OpenProperties() {
  auto& editing = m_app.Editing();
  if (!m_pProperties) {
    m_pProperties = std::make_unique<tw4800::props::CPropShtProperties>(
        editing, [this](int code) { return OnModelessProperties(code); }, this);
    // The sink is set once, together with the sheet. Its commands go straight to OnCommand() of
    // this window and not along the command route.
    tw4800::props::CUndoEdit::SetCommandSink([this](unsigned id) { OnCommand(id); });
  }
  // The editing context and the selection each hold a pointer to the sheet, and both must be set
  // before the selection is repeated below. CloseProperties() clears both again.
  editing.SetPropertiesSheet(m_pProperties.get());
  editing.Selection().SetPropertiesSheet(m_pProperties.get());
  m_pProperties->show();
  m_pProperties->raise();
  // The current selection fills it, as a new selection would.
  auto& sel = editing.Selection();
  const int kind = sel.GetSelection();
  CDocBase* doc = sel.GetDocument();
  switch (kind) {
    case tw4800::editing::kSelButton:
    case tw4800::editing::kSelPageBody:
    case tw4800::editing::kSelPageCaption:
    case tw4800::editing::kSelTreePage:
    case tw4800::editing::kSelTreeDevice:
    // Selecting the same thing once more makes the selection fill the sheet that has just been
    // registered.
    case tw4800::editing::kSelTreeHome: sel.SetSelection(kind, doc); break;
    case tw4800::editing::kSelTreeHardkeys:
      // The hard keys belong either to a device or to the home folder. The sheet is filled only if
      // exactly one of them is set; with both or neither just the tab changes.
      if (sel.Device().GetFolderDevice() && !sel.Home().GetFolderHome())
        m_pProperties->SetSelection(sel.Device().GetFolderDevice(), doc);
      else if (sel.Home().GetFolderHome() && !sel.Device().GetFolderDevice())
        m_pProperties->SetSelection(sel.Home().GetFolderHome(), doc);
      m_pProperties->SetActiveTab(tw4800::editing::kTabHardkeys);
      break;
    case 3: break;
    default: m_pProperties->ClearSelection(false); break;
  }
}

// Both pointers are cleared before the sheet gets its closing message, so the selection no longer
// reaches it while it closes.
void CMainFrame::CloseProperties() {
  auto& editing = m_app.Editing();
  editing.SetPropertiesSheet(nullptr);
  editing.Selection().SetPropertiesSheet(nullptr);
  if (m_pProperties && m_pProperties->isVisible()) m_pProperties->OwnMessageHandler(kPropsClosed);
}

void CMainFrame::OnViewProperties() {
  Trace("CMainFrame::OnViewProperties", 10);
  if (IsPropertiesOpen()) CloseProperties();
  else OpenProperties();
}

void CMainFrame::ShowPropertiesTab(int tab) {
  if (!IsPropertiesOpen()) OpenProperties();
  // The tab is chosen last, because OpenProperties() may itself switch to the hard-keys tab.
  m_pProperties->SetActiveTab(tab);
}

void CMainFrame::OnFileUpload() {
  Trace("CMainFrame::OnFileUpload", 10);
  if (m_pMessage) {
    m_pMessage->setText("Uploading...");
    // repaint() draws at once; an ordinary update would wait for the event loop.
    m_pMessage->repaint();
  }
  {
    std::lock_guard lock(m_progressMutex);
    // A path left from an earlier upload would otherwise be opened again if this one stores none.
    m_uploadArchive.clear();
  }
  if (tw4800::device::RunProgressDialog(PROG_UPLOAD, nullptr, this)) {
    fs::path archive;
    {
      std::lock_guard lock(m_progressMutex);
      // The path is copied under the lock and used outside it, so the mutex is not held while
      // OpenFile() loads or shows a message.
      archive = m_uploadArchive;
    }
    if (!archive.empty()) OpenFile(archive.string(), true);
  }
  // The cleaning has to follow OpenFile(), which reads the archive from disk. It is done after a
  // failed or cancelled upload too.
  tw4800::config::cleanUpDir(tw4800::config::dataUploadFolder());
  tw4800::config::cleanUpDir(tw4800::config::dataFolder());
  if (m_pMessage) m_pMessage->setText(tw4800::shell::kIdleMessage);
}

bool CMainFrame::OnStartUpload() {
  fs::path archive;
  // The mutex must not be held here: the callback takes it in SetProgressText(), and the upload
  // would block on its own progress text.
  const bool ok = tw4800::device::RunUpload([this](std::string text) { SetProgressText(std::move(text)); }, archive);
  std::lock_guard lock(m_progressMutex);
  // A failed upload stores an empty path, which OnFileUpload() takes as nothing to open.
  m_uploadArchive = ok ? archive : fs::path();
  return ok;
}

// The text is returned as a copy made under the lock, since SetProgressText() may replace it at
// any moment.
std::string CMainFrame::GetProgressText() const {
  std::lock_guard lock(m_progressMutex);
  return m_strProgressText;
}

void CMainFrame::SetProgressText(std::string text) {
  std::lock_guard lock(m_progressMutex);
  m_strProgressText = std::move(text);
}

int CMainFrame::OnModelessProperties(int code) {
  Trace("CMainFrame::OnModelessProperties", 50);
  if (code == kPropsClosed) {
    // The sheet was closed by its close box: it no longer follows the selection.
    m_app.Editing().SetPropertiesSheet(nullptr);
    m_app.Editing().Selection().SetPropertiesSheet(nullptr);
    return 1;
  }
  // Codes in this range report an edit made in the sheet. The document is marked modified, and the
  // views get 99 plus the code as hint, so each kind of edit has its own number. Without a
  // selected document nothing happens.
  if (code >= kPropsBitmaps && code <= kPropsColors) {
    if (CDocBase* doc = m_app.Editing().Selection().GetDocument()) {
      doc->SetModified(true);
      doc->UpdateAllViews(nullptr, 99 + code, nullptr);
    }
  }
  return 1;
}

bool CMainFrame::IsGridBorderOpen() const { return m_pGridBorder && m_pGridBorder->isVisible(); }

// A toggle like that of the properties. The window is made at the first use, then only hidden and
// shown again.
void CMainFrame::OnOptionsGridBorder() {
  Trace("CMainFrame::OnOptionsGridBorder", 10);
  if (IsGridBorderOpen()) {
    m_pGridBorder->OwnMessageHandler(kGridBorderClosed);
    return;
  }
  if (!m_pGridBorder)
    m_pGridBorder = std::make_unique<tw4800::props::CDlgGridBorderSettings>(
        [this](int code) { return OnModelessGridBorderSettings(code); }, this);
  m_pGridBorder->show();
}

int CMainFrame::OnModelessGridBorderSettings(int code) {
  Trace("CMainFrame::OnModelessGridBorderSettings", 50);
  // These are the same hints as those of the menu toggles, so the views redraw in the same way.
  if (code == kGridColumns || code == kGridRows) UpdateAllDocuments(201);
  else if (code == kBorderMargin) UpdateAllDocuments(200);
  return 1;
}

int CMainFrame::OnModelessGallery(int code) {
  Trace("CMainFrame::OnModelessGallery", 50);
  // Only the pointer is dropped here, and the sheet is not deleted by it. The next
  // OnToolsGallery() then makes a new one.
  if (code == CPropShtGallery::kCloseGallery) m_pGallery.clear();
  return 1;
}

void CMainFrame::OnToolsGallery() {
  Trace("CMainFrame::OnToolsGallery", 10);
  // At most one gallery is open: a second call brings the existing sheet to the front.
  if (m_pGallery) {
    m_pGallery->show();
    m_pGallery->raise();
    m_pGallery->activateWindow();
    return;
  }
  // The sheet opens the gallery connection itself; without its data source it says so and
  // the editor goes on.
  auto* sheet = new CPropShtGallery("Gallery", this);
  QPointer<CMainFrame> self(this);
  sheet->onModelessClosed = [self](int code) {
    if (self) self->OnModelessGallery(code);
  };
  sheet->Create();
  m_pGallery = sheet;
}

void CMainFrame::ActivateFromInstance() {
  // show() alone would leave a minimised window minimised.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

// The first document that refuses stops the loop, and those closed before it stay closed.
bool CMainFrame::CloseAllDocuments() {
  for (CDocBase* doc : m_app.GetDocTemplate()->GetDocuments()) {
    if (!doc->OnFileCloseFromFrame()) return false;
    // The document has agreed to close by now, so its modified mark is dropped before
    // CloseDocument().
    doc->SetModified(false);
    m_app.GetDocTemplate()->CloseDocument(doc);
  }
  return true;
}

void CMainFrame::OnFileExit() {
  Trace("CMainFrame::OnFileExit", 10);
  // The sheet closes first, so that Exit stores it as not open; the grid-and-border window
  // is left to the close, as with the close box.
  if (IsPropertiesOpen()) CloseProperties();
  // closeEvent() can still refuse if a document does not close. The program then goes on with the
  // properties sheet closed.
  close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  Trace("CMainFrame::OnClose", 10);
  // The documents are asked before any tool window closes or any setting is written, so a refusal
  // leaves those as they were.
  if (!CloseAllDocuments()) {
    event->ignore();
    return;
  }
  // The tool windows close; what was open opens again at the next start.
  auto& reg = tw4800::editor::Registry();
  // The state is read before the sheet closes, because afterwards it would always be stored as not
  // open. The grid-and-border window below follows the same order.
  const bool properties = IsPropertiesOpen();
  if (properties) CloseProperties();
  reg.SaveRegistryValue(setting::kPropertiesOpenOnStart, properties ? 1 : 0);
  // The gallery is stored as not open whatever its state.
  reg.SaveRegistryValue(setting::kGalleryOpenOnStart, 0);
  const bool gridBorder = IsGridBorderOpen();
  if (gridBorder) m_pGridBorder->OwnMessageHandler(kGridBorderClosed);
  reg.SaveRegistryValue(setting::kGridBorderOpenOnStart, gridBorder ? 1 : 0);
  event->accept();
}
