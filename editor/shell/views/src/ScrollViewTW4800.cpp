/*
 * Connects the page canvas logic to Qt: mouse, key, drag, paint and resize events become calls on
 * CPageCanvas, which in turn gets its scrolling, repainting and dragging from this view. The
 * canvas exists only from OnInitialUpdate on, so the handlers test for it first. A button drag
 * starts in ExecDrag, which waits in a nested event loop until mouseMoveEvent or mouseReleaseEvent
 * ends the wait. The drag then comes back as drag events, and the canvas decides what a drop would
 * do.
 */
#include "views/ScrollViewTW4800.h"

#include <QtCore/QEventLoop>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <unistd.h>

#include "app/CommandTable.h"
#include "core/TraceLog.h"
#include "docview/FrameBase.h"
#include "editing/EditingContext.h"
#include "editing/IPropertiesSheet.h"
#include "views/TreeViewTW4800.h"

using tw4800::editor::Trace;
using namespace tw4800::editing;

namespace {
// When false, ExecDrag returns without waiting for the mouse. A runner set in g_dragRunner comes
// first and replaces the whole drag whatever this flag says.
bool g_modalDrags = true;
std::function<void(CScrollViewTW4800*)> g_dragRunner;
}

void CScrollViewTW4800::SetDragRunner(std::function<void(CScrollViewTW4800*)> runner) { g_dragRunner = std::move(runner); }

const char* CScrollViewTW4800::DragMimeType() { return "application/x-tw4800-button-drag"; }

// Made once from the process id and a random number, then kept for the life of the process. A drag
// from another running copy has the same MIME type but a different token, so IsOurDrag turns it
// down; its button would mean nothing here.
QByteArray CScrollViewTW4800::DragToken() {
  static const QByteArray token =
      QByteArray::number(qint64(::getpid())) + ":" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
  return token;
}

bool CScrollViewTW4800::IsOurDrag(const QMimeData* data) {
  return data && data->hasFormat(DragMimeType()) && data->data(DragMimeType()) == DragToken();
}

void CScrollViewTW4800::SetModalDrags(bool on) { g_modalDrags = on; }

CScrollViewTW4800::CScrollViewTW4800(CFrameBase* frame, CEditingContext& context, QWidget* parent)
    : QAbstractScrollArea(parent), CQtView(frame), m_context(context) {
  Trace("CScrollViewTW4800::CScrollViewTW4800", 40);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  viewport()->setAutoFillBackground(false);
  setMouseTracking(false);
}

// The canvas holds a pointer to this view, so it is destroyed in the body, while the view is still
// whole.
CScrollViewTW4800::~CScrollViewTW4800() {
  Trace("CScrollViewTW4800::~CScrollViewTW4800", 40);
  // The canvas logic clears what points into its pages before they go.
  m_canvas.reset();
}

void CScrollViewTW4800::OnInitialUpdate() {
  Trace("CScrollViewTW4800::OnInitialUpdate", 40);
  // A repeated initial update keeps the existing canvas and its open pages; only the margins and
  // the screen size are set again.
  if (!m_canvas) m_canvas = std::make_unique<CPageCanvas>(m_context, dynamic_cast<CDocBase*>(GetDocument()), this);
  m_canvas->SetTopMargin(40);
  m_canvas->SetLeftMargin(20);
  m_canvas->SetScreenSize(viewport()->width(), viewport()->height());
}

void CScrollViewTW4800::OpenPage(CFolderPage* page) {
  if (m_canvas) m_canvas->OpenPage(page);
}
void CScrollViewTW4800::ClosePage(CFolderPage* page) {
  if (m_canvas) m_canvas->ClosePage(page);
}
void CScrollViewTW4800::CloseAllPages() {
  if (m_canvas) m_canvas->CloseAllPages();
}
int CScrollViewTW4800::GetNrOfOpenPages() const { return m_canvas ? m_canvas->GetNrOfFolders() : 0; }

// Reuses the canvas's own press handling: a press without Ctrl at the viewport corner, which lies
// inside the margins of 20 and 40 while the view is not scrolled.
void CScrollViewTW4800::ClearFromTreeClick() {
  if (m_canvas) m_canvas->OnLButtonDown(0, 0, false);
}

// The view scrolls only vertically, so x is 0.
CPoint CScrollViewTW4800::ScrollPosition() const { return CPoint{0, verticalScrollBar()->value()}; }

void CScrollViewTW4800::SetScrollSize(int width, int height) {
  (void)width;
  const int page = viewport()->height();
  verticalScrollBar()->setPageStep(page);
  verticalScrollBar()->setSingleStep(20);
  // The last position shows the end of the content: a height of 1000 in a viewport of 400 gives 0
  // to 600. Content shorter than the viewport gives 0 to 0, and the bar hides under the as-needed
  // policy.
  verticalScrollBar()->setRange(0, std::max(0, height - page));
}

void CScrollViewTW4800::InvalidateClient(const Rect& r) {
  if (!r.IsEmpty()) viewport()->update(QRect(r.left, r.top, r.Width(), r.Height()));
}

void CScrollViewTW4800::InvalidateAll() { viewport()->update(); }

void CScrollViewTW4800::ClearTreeSelection() {
  // If an item was current, this runs the tree's OnSelchanged, which empties the application
  // selection. A new selection therefore has to be set after this call, not before it.
  if (m_pTree) m_pTree->SetSelection(nullptr);
}

// Runs a button drag from press to drop and returns when it is over. A release before the start
// distance is reached ends it with no drag at all.
void CScrollViewTW4800::ExecDrag() {
  if (g_dragRunner) {
    // Called through a copy, so the runner may replace itself with SetDragRunner while it is
    // running.
    auto runner = g_dragRunner;
    runner(this);
    return;
  }
  if (!g_modalDrags) return;
  // Wait until the mouse leaves the start distance (the drag starts) or the button is released.
  m_bWaitingForDrag = true;
  m_bStartDrag = false;
  // Each pass sleeps until events arrive. A move past the start distance ends the wait with
  // m_bStartDrag set, a release ends it without. The button state is tested too, so the loop also
  // ends when the release went to another widget. Socket events are held back until the wait is
  // over.
  while (m_bWaitingForDrag && (QGuiApplication::mouseButtons() & Qt::LeftButton))
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeSocketNotifiers);
  m_bWaitingForDrag = false;
  if (!m_bStartDrag) return;
  // The QDrag takes ownership of the data in setMimeData, so it is not deleted here.
  auto* data = new QMimeData;
  data->setData(DragMimeType(), DragToken());
  QDrag drag(this);
  drag.setMimeData(data);
  // The canvases paint the image themselves; the cursor carries no picture.
  QPixmap none(1, 1);
  none.fill(Qt::transparent);
  drag.setPixmap(none);
  // Blocks until the drop or a cancel. Both actions are offered, and dragMoveEvent picks one for
  // each position.
  drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void CScrollViewTW4800::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), Qt::white);
  if (m_canvas) m_canvas->Paint(p);
}

void CScrollViewTW4800::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (m_canvas) m_canvas->OnSize(viewport()->width(), viewport()->height());
}

void CScrollViewTW4800::scrollContentsBy(int, int) {
  Trace("CScrollViewTW4800::OnScrollBy", 20);
  // The canvas hears of the scroll before the repaint is requested, and the whole viewport is
  // redrawn instead of shifting its pixels.
  if (m_canvas) m_canvas->OnScrolled();
  viewport()->update();
}

void CScrollViewTW4800::mousePressEvent(QMouseEvent* event) {
  Activate();
  setFocus(Qt::MouseFocusReason);
  // Other buttons only activate and focus the view.
  if (event->button() != Qt::LeftButton || !m_canvas) return;
  // Stored before the canvas sees the press, because the press may lead to ExecDrag, whose wait
  // measures the mouse travel from this point.
  m_pressPoint = event->position().toPoint();
  // Ctrl together with Shift counts as a plain press.
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::ShiftModifier);
  m_canvas->OnLButtonDown(m_pressPoint.x(), m_pressPoint.y(), ctrl);
}

void CScrollViewTW4800::mouseMoveEvent(QMouseEvent* event) {
  // The distance is horizontal plus vertical travel: with a start distance of 10, moving 6 across
  // and 4 down starts the drag. Outside ExecDrag's wait, moves are ignored.
  if (m_bWaitingForDrag &&
      (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
    m_bStartDrag = true;
    m_bWaitingForDrag = false;
  }
}

void CScrollViewTW4800::mouseReleaseEvent(QMouseEvent*) { m_bWaitingForDrag = false; }

void CScrollViewTW4800::mouseDoubleClickEvent(QMouseEvent* event) {
  Trace("CScrollViewTW4800::OnLButtonDblClk", 10);
  // The press part selects as a single press does (and may run a drag of the button).
  QPointer<CScrollViewTW4800> self(this);
  mousePressEvent(event);
  // The event loop of a drag may have deleted this view, so self is tested before any member is
  // used.
  if (!self || event->button() != Qt::LeftButton) return;
  // A closed properties sheet opens on the selection; an open one stays as it is.
  const IPropertiesSheet* sheet = m_context.PropertiesSheet();
  if ((!sheet || !sheet->IsOpen()) && GetFrame())
    GetFrame()->RunMainFrameCommand(kCmdViewProperties);
}

// Arrow keys go to the canvas and are accepted, so the scroll area does not scroll on them; other
// keys keep their usual handling.
void CScrollViewTW4800::keyPressEvent(QKeyEvent* event) {
  if (!m_canvas) return;
  switch (event->key()) {
    case Qt::Key_Left: m_canvas->OnKeyDown(ArrowKey::Left); break;
    case Qt::Key_Up: m_canvas->OnKeyDown(ArrowKey::Up); break;
    case Qt::Key_Right: m_canvas->OnKeyDown(ArrowKey::Right); break;
    case Qt::Key_Down: m_canvas->OnKeyDown(ArrowKey::Down); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}

void CScrollViewTW4800::focusInEvent(QFocusEvent* event) {
  Activate();
  QAbstractScrollArea::focusInEvent(event);
}

void CScrollViewTW4800::dragEnterEvent(QDragEnterEvent* event) {
  // The first drag-over decides (a foreign drag is never accepted).
  if (IsOurDrag(event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void CScrollViewTW4800::dragMoveEvent(QDragMoveEvent* event) {
  const bool ours = IsOurDrag(event->mimeData());
  const QPoint p = event->position().toPoint();
  // The canvas is told of foreign drags as well, with ours false, but the event is refused for
  // them whatever effect it returns.
  const DropEffect effect = m_canvas ? m_canvas->DragOver(p.x(), p.y(), ours) : DropEffect::None;
  if (!ours || effect == DropEffect::None) {
    event->ignore();
    return;
  }
  // The action set here must be confirmed with accept; acceptProposedAction would put the proposed
  // action back in its place.
  event->setDropAction(effect == DropEffect::Copy ? Qt::CopyAction : Qt::MoveAction);
  event->accept();
}

void CScrollViewTW4800::dragLeaveEvent(QDragLeaveEvent* event) {
  if (m_canvas) m_canvas->DragLeave();
  event->accept();
}

void CScrollViewTW4800::dropEvent(QDropEvent* event) {
  const bool ours = IsOurDrag(event->mimeData());
  const QPoint p = event->position().toPoint();
  if (ours && m_canvas && m_canvas->Drop(p.x(), p.y(), ours)) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void CScrollViewTW4800::OnUpdate(CView* sender, long hint, void* object) {
  if (m_canvas) m_canvas->OnUpdate(sender, hint, object);
}

// The tree also claims cut, copy, paste and delete, so the active view matters here; presses and
// focus changes set it through Activate.
bool CScrollViewTW4800::HasCommand(unsigned id) const {
  switch (id) {
    case kCmdEditCut:
    case kCmdEditCopy:
    case kCmdEditPaste:
    case kCmdEditDelete:
    case kCmdInsertButton:
    case kCmdToolsCenterVert:
    case kCmdToolsCenterHorz:
      return true;
    default:
      return false;
  }
}

bool CScrollViewTW4800::OnCommand(unsigned id) {
  if (!HasCommand(id)) return false;
  // Before the canvas exists, a known command is swallowed and reported as handled.
  if (!m_canvas) return true;
  switch (id) {
    case kCmdEditCut: Trace("CScrollViewTW4800::OnEditCut", 10); m_canvas->OnEditCut(); break;
    case kCmdEditCopy: Trace("CScrollViewTW4800::OnEditCopy", 10); m_canvas->OnEditCopy(); break;
    case kCmdEditPaste: Trace("CScrollViewTW4800::OnEditPaste", 10); m_canvas->OnEditPaste(); break;
    case kCmdEditDelete: Trace("CScrollViewTW4800::OnEditDelete", 10); m_canvas->OnEditDelete(); break;
    case kCmdInsertButton: Trace("CScrollViewTW4800::OnInsertButton", 10); m_canvas->OnInsertButton(); break;
    case kCmdToolsCenterVert: m_canvas->OnToolsCenterVert(); break;
    case kCmdToolsCenterHorz: m_canvas->OnToolsCenterHorz(); break;
    default: break;
  }
  return true;
}
