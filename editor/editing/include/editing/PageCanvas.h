// The logic of one document's page canvas: the open pages and their layout, hit testing,
// painting, the button commands (copy, cut, paste, delete, insert, centring, arrow-key moves),
// the update hints, and the drag-and-drop decisions. The shell's canvas widget owns one, gives
// it an ICanvasHost, and forwards paint, mouse, key, size, scroll, drag and command events.
// Everything here runs without a widget or a mouse, so tests drive it directly.
//
// Coordinates: canvas (from the top-left of the whole scrollable area; the view objects keep
// these), client (from the visible top-left; mouse, invalidation, outline, drag image) and
// page (a button's model position). canvas = client + scroll position.
#pragma once

#include <optional>

#include "editing/CeRectTracker.h"
#include "editing/Rect.h"
#include "editing/ViewFolderSet.h"

class CDimension;
class CDocBase;
class CFolderPage;
class CView;
class CWidgetButton;
class QPainter;

namespace tw4800::editing {

class CEditingContext;
class CViewButton;
class CViewPage;
class CViewWidget;
class ICanvasHost;

// Update hints the canvas acts on (the 300s come from undo and redo).
enum CanvasHint : long {
  kHintInitial = 0,
  kHintBitmaps = 101,
  kHintLabel = 102,
  kHintPosition = 103,
  kHintDimension = 104,
  kHintColors = 105,
  kHintBorder = 200,
  kHintGrid = 201,
};

// Arrow keys of the canvas.
enum class ArrowKey { Left, Up, Right, Down };

// Drop effects of a drag over.
enum class DropEffect { None = 0, Copy = 1, Move = 2 };

class CPageCanvas {
 public:
  // Top margin 40, left margin 20 (the edition's values). Registers with the context.
  CPageCanvas(CEditingContext& context, CDocBase* document, ICanvasHost* host);
  ~CPageCanvas();
  CPageCanvas(const CPageCanvas&) = delete;
  CPageCanvas& operator=(const CPageCanvas&) = delete;

  CDocBase* GetDocument() const { return m_pDocument; }
  CEditingContext& Context() const { return m_context; }
  ICanvasHost* Host() const { return m_pHost; }

  // ---- layout ----
  void SetLeftMargin(int margin) { m_iLeftMargin = margin; }
  void SetTopMargin(int margin) { m_iTopMargin = margin; }
  int GetLeftMargin() const { return m_iLeftMargin; }
  int GetTopMargin() const { return m_iTopMargin; }
  // Stores the client width and the scroll height and sets the host's scroll size.
  void SetScreenSize(int width, int height);
  int GetScreenWidth() const { return m_iScreenWidth; }
  int GetScreenHeight() const { return m_iScreenHeight; }
  // Lays the open pages out in rows (left margin apart, a new row top margin below the
  // bottom the wrapping page would have had), places their buttons, and sets the scroll
  // height to the last bottom + 10.
  void RepositionPages();
  // The widget's size changed: new screen size, layout, outline.
  void OnSize(int clientWidth, int clientHeight);
  // The widget scrolled: the outline follows its button.
  void OnScrolled();

  // ---- open pages ----
  int GetNrOfFolders() const { return m_Pages.GetNrOfFolders(); }
  CViewFolder* GetFolder(int index) const { return m_Pages.GetFolder(index); }
  // Opens the page at the end of the list (nothing for null, an open page or no document).
  void OpenPage(CFolderPage* page);
  // The page is about to be deleted (the document's and the tree's call, through
  // IPageViewTW4800): its view closes on every canvas, and every reference to it and its
  // buttons (selection, clipboard aliases, undo elements, drag state) is dropped.
  void ClosePage(const CFolderPage* page);
  // Closes this canvas's view of the page only (the close box); a selection, drag or outline on
  // it is cleared first.
  void ClosePageView(const CFolderPage* page);
  void CloseAllPages();
  CViewPage* IsPageOpen(const CFolderPage* page) const;

  // ---- coordinates and lookups ----
  CPoint RecalculatePoint(int clientX, int clientY) const;  // client -> canvas
  Rect RecalculateRect(const Rect& canvasRect) const;       // canvas -> client
  Rect ToCanvas(const Rect& clientRect) const;              // client -> canvas
  CViewButton* FindViewButton(const CWidgetButton* button) const;
  CViewPage* FindViewPage(const CFolderPage* page) const;
  CViewPage* FindViewPage(const CViewWidget* widget) const;

  // ---- selection ----
  // The hit test at a client point: sets the application selection (button, page body,
  // caption, close box or nothing) and returns its kind.
  int SetSelection(int clientX, int clientY);
  // Clears a selection (and the outline) that lies on the page.
  void RemoveSelection(const CViewPage* page);
  CCeRectTracker& Tracker() { return m_Tracker; }
  // The outline around the selected button of this canvas, or none.
  void UpdateOutline();

  // ---- painting ----
  // Every open page in list order (canvas coordinates shifted by the scroll position), then
  // the drag image of a drag over this canvas, then the selection outline.
  void Paint(QPainter& painter);

  // ---- mouse and keys ----
  // Left press at a client point: tree selection dropped, hit test, outline; a close box
  // closes its page; a button starts a drag (ctrl: the drag copies). Returns the kind.
  int OnLButtonDown(int clientX, int clientY, bool ctrl);
  // Moves the selected button one pixel (recorded for undo) when the place is allowed.
  // True when it moved.
  bool OnKeyDown(ArrowKey key);

  // ---- commands ----
  // Each acts only for a selection on this canvas's document of the kind it needs.
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnEditDelete();
  void OnInsertButton();
  void OnToolsCenterHorz();
  void OnToolsCenterVert();
  // Command enabling: a button of this canvas is selected / a page of it has room and (for
  // paste) the clipboard holds a button.
  bool CanCopyButton() const;
  bool CanPasteButton() const;
  bool CanInsertButton() const;

  // A deep copy of the selected model button onto the application clipboard (type 2).
  void CopyButton();
  // Deletes the selected button of this canvas (asks first when buttons link to it); true
  // when it was deleted. The document is marked modified and its area repainted.
  bool DeleteButton();
  bool CenterButtonHorz();
  bool CenterButtonVert();
  // Hides the selected button's view and empties the outline (drag over).
  void HideButton();

  // A free place for `size` on the page (page coordinates), one pixel clear of every widget,
  // row by row from the top and left to right; nullopt when there is none.
  static std::optional<CPoint> FindFreePosition(const CFolderPage* page, const CDimension& size);
  // The widget moved to canvas point (x, y) stays wholly inside the page and overlaps no other
  // visible widget of it (touching is allowed).
  static bool IsPositionAllowed(const CViewPage* page, const CViewWidget* widget, int x, int y);
  // The widget at its place with a new size.
  static bool IsPositionAllowed(const CViewPage* page, const CViewWidget* widget,
                                const CDimension& size);

  // ---- update hints ----
  void OnUpdate(CView* sender, long hint, void* object);

  // ---- drag and drop (client points) ----
  // Prepares a drag of the selected button from the press point: false when none can start.
  bool BeginDrag(int clientX, int clientY, bool ctrl);
  // The end of the modal drag: a source that was hidden without a drop is shown again.
  void EndDrag();
  // `ours`: the drag carries our private format. A foreign drag gets no drop, and changes
  // nothing.
  DropEffect DragOver(int clientX, int clientY, bool ours);
  // True when the drop was taken. A foreign drag, or one without a button of ours, is refused
  // and deletes nothing.
  bool Drop(int clientX, int clientY, bool ours);
  void DragLeave();
  // The grid point nearest to the dragged button's centre on the page under it, in client
  // coordinates; nullopt without such a page or grid.
  std::optional<CPoint> GetSnappedPoint(int clientX, int clientY) const;
  CViewPage* FindDropPage(int clientX, int clientY) const;
  bool IsDropAllowed(int clientX, int clientY);

  // Rebuilds the page view's button views from the model and places them; the selection
  // follows its model button to the new view.
  void RebuildPage(CViewPage* page);
  // Removes the view of the model button from its open page (selection and outline cleared
  // when on it); nothing when the button is not shown here.
  void RemoveButtonView(const CWidgetButton* button);

 private:
  friend class CEditingContext;
  void InvalidateCanvasRect(const Rect& canvasRect);
  void InvalidatePage(const CViewPage* page);
  bool PlaceNewButton(std::unique_ptr<CWidgetButton> button, CViewPage* viewPage,
                      CFolderPage* page);
  bool SelectionIsMine() const;
  bool CenterButton(bool horizontal);
  void RepositionButton(CWidgetButton* button);
  bool DropAdd(CViewPage* target, const Rect& dragged);

  CEditingContext& m_context;
  CDocBase* m_pDocument;
  ICanvasHost* m_pHost;
  CViewFolderSet m_Pages;
  CCeRectTracker m_Tracker;
  int m_iLeftMargin = 20;
  int m_iTopMargin = 40;
  int m_iScreenWidth = 0;
  int m_iScreenHeight = 0;
};

}  // namespace tw4800::editing
