// The page canvas of a TW4800 document, the right pane of its child frame: the open pages
// drawn as the remote shows them, in rows; buttons are selected, moved with the arrow keys and
// dragged within and between open pages (also of other documents). The widget forwards its
// events to the editing layer's canvas logic (CPageCanvas) and implements what that logic asks
// of a widget (ICanvasHost). Drags carry a private MIME type with a token of this process:
// only drags that started in our own canvases are taken.
#pragma once

#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <memory>

#include "docview/QtView.h"
#include "documents/DocTW4800.h"
#include "documents/IPageViewTW4800.h"
#include "editing/PageCanvas.h"
#include "editing/ICanvasHost.h"

class CTreeViewTW4800;
class QMimeData;

namespace tw4800::editing {
class CEditingContext;
}

class CScrollViewTW4800 : public QAbstractScrollArea,
                          public CQtView,
                          public IPageViewTW4800,
                          public tw4800::editing::ICanvasHost {
  Q_OBJECT
 public:
  CScrollViewTW4800(CFrameBase* frame, tw4800::editing::CEditingContext& context, QWidget* parent = nullptr);
  ~CScrollViewTW4800() override;

  const char* GetRuntimeClassName() const override { return "CScrollViewTW4800"; }
  tw4800::editing::CPageCanvas& Canvas() { return *m_canvas; }
  void SetTree(CTreeViewTW4800* tree) { m_pTree = tree; }

  // The MIME type of our button drags, and the data that marks a drag of this process.
  static const char* DragMimeType();
  static QByteArray DragToken();
  // True when the drag's data is one of ours.
  static bool IsOurDrag(const QMimeData* data);
  // Whether a press on a button runs the modal drag (tests drive drags through the events).
  static void SetModalDrags(bool on);
  // Tests play the user's moves of a drag here, in place of the modal drag.
  static void SetDragRunner(std::function<void(CScrollViewTW4800*)> runner);

  // Pages.
  void OpenPage(CFolderPage* page);
  // The tree's click: the canvas's press at the client origin, which clears the selection.
  void ClearFromTreeClick();

  // IPageViewTW4800
  void ClosePage(CFolderPage* page) override;
  void CloseAllPages() override;
  int GetNrOfOpenPages() const override;

  // ICanvasHost
  CPoint ScrollPosition() const override;
  void SetScrollSize(int width, int height) override;
  void InvalidateClient(const tw4800::editing::Rect& clientRect) override;
  void InvalidateAll() override;
  CView* AsView() override { return this; }
  void ClearTreeSelection() override;
  void ExecDrag() override;

  QSize sizeHint() const override { return QSize(100, 100); }

  // CQtView
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, long hint, void* hintObject) override;
  bool OnCommand(unsigned id) override;
  bool HasCommand(unsigned id) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  tw4800::editing::CEditingContext& m_context;
  std::unique_ptr<tw4800::editing::CPageCanvas> m_canvas;
  CTreeViewTW4800* m_pTree = nullptr;
  // The modal wait between the press on a button and the start of its drag.
  QPoint m_pressPoint;
  bool m_bWaitingForDrag = false;
  bool m_bStartDrag = false;
};
