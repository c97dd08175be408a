/*
 * Holds a document's views in a splitter and settles when the frame may close. A close event asks
 * the document through OnClose, and an accepted close leads to the destructor, which removes the
 * views before it calls the destroyed handler. Toolbars and commands are passed up the parent
 * chain to the nearest CFrameHost.
 */
#include "docview/FrameBase.h"

#include <QtCore/QFile>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QMdiArea>

#include "docview/FrameHost.h"
#include "model/DocBase.h"
#include "tw4800/ui.h"

CFrameBase::CFrameBase(CDocBase* document, QWidget* parent)
    : QMdiSubWindow(parent), m_pDocument(document), m_pSplitter(new QSplitter(Qt::Horizontal)) {
  // Closing deletes the frame instead of hiding it, which is how the destroyed handler comes to
  // run.
  setAttribute(Qt::WA_DeleteOnClose);
  m_pSplitter->setChildrenCollapsible(false);
  setWidget(m_pSplitter);
}

CFrameBase::~CFrameBase() {
  // The views go before the document learns that its frame has gone.
  delete m_pSplitter;
  m_pSplitter = nullptr;
  m_pActiveView = nullptr;
  // Comes last, because the receiver may destroy the document here.
  if (m_onDestroyed) m_onDestroyed(this);
}

void CFrameBase::AddPane(QWidget* view) {
  // The splitter becomes the view's parent and deletes it later. The count below already includes
  // the new view, so the first pane gets stretch 0 and the second 1.
  m_pSplitter->addWidget(view);
  // The first pane keeps its width; the others take what the frame gains.
  m_pSplitter->setStretchFactor(m_pSplitter->count() - 1, m_pSplitter->count() == 1 ? 0 : 1);
}

QWidget* CFrameBase::GetPane(int column) const {
  return m_pSplitter && column < m_pSplitter->count() ? m_pSplitter->widget(column) : nullptr;
}

CFrameHost* CFrameBase::Host() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* host = dynamic_cast<CFrameHost*>(w)) return host;
  return nullptr;
}

bool CFrameBase::RunMainFrameCommand(unsigned id) {
  CFrameHost* host = Host();
  return host && host->RunCommand(id);
}

bool CFrameBase::LoadToolbar(int id) {
  Trace("CFrameBase::LoadToolbar", 40);
  CFrameHost* host = Host();
  if (!host || !host->HasToolbar()) {
    tw4800::ui::messageBox("Enable to access the memory of the mainframe.");
    return false;
  }
  if (!host->LoadToolbar(id)) {
    tw4800::ui::messageBox("Enable to load the toolbar.");
    return false;
  }
  return true;
}

bool CFrameBase::OnClose() {
  Trace("CFrameBase::OnClose", 40);
  if (!m_pDocument) return false;
  if (!m_pDocument->OnFileCloseFromFrame()) return false;
  // The result is ignored: a missing toolbar shows its message but does not stop the close.
  LoadToolbar(128);
  return true;
}

void CFrameBase::closeEvent(QCloseEvent* event) {
  // Once a close has been agreed, a further close event is accepted without asking the document
  // again.
  if (m_bClosing) {
    event->accept();
    return;
  }
  if (!OnClose()) {
    event->ignore();
    return;
  }
  m_bClosing = true;
  QMdiSubWindow::closeEvent(event);
}

void CFrameBase::OnSetFocus() {
  Trace("CFrameBase::OnSetFocus", 40);
  LoadToolbar(GetToolbarId());
}

void CFrameBase::PostClose() {
  // The close runs from the event loop, after the caller has returned, since it can delete this
  // frame and its document. The pointer turns null if the frame goes first.
  QPointer<CFrameBase> self(this);
  QMetaObject::invokeMethod(
      this, [self] {
        if (self) self->close();
      },
      Qt::QueuedConnection);
}

void CFrameBase::OnTitleChanged(const std::string& title) {
  // The title holds the file name as the file system has it, not model text.
  setWindowTitle(QFile::decodeName(QByteArray::fromStdString(title)));
}
