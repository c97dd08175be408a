/*
 * Shows the open pages of one document on a scrollable surface and turns mouse, key and menu input
 * into changes of the model. Views are laid out in canvas coordinates, the host works in client
 * coordinates, and button positions in the model are relative to their page. Selection,
 * clipboards, drag state and undo list belong to the shared context, so most actions first check
 * that the selection lies on this canvas. An edit changes the model, then refreshes the views and
 * the outline, and marks the document modified. A drag runs from BeginDrag through DragOver and
 * Drop to EndDrag, possibly across two canvases.
 */
#include "editing/PageCanvas.h"

#include <QImage>
#include <QPainter>

#include "EditTrace.h"
#include "editing/DropDecisions.h"
#include "editing/EditingContext.h"
#include "editing/EditingDefaults.h"
#include "editing/ICanvasHost.h"
#include "editing/IPropertiesSheet.h"
#include "editing/ViewButton.h"
#include "editing/ViewPage.h"
#include "model/Bitmap.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "res/Resource.h"
#include "tw4800/ui.h"

namespace tw4800::editing {

namespace {

// Type 5 is what OpenPage sets on its views. Other folders, and null, come back as null, so
// callers need one test.
CViewPage* AsPage(CViewFolder* folder) {
  auto* page = dynamic_cast<CViewPage*>(folder);
  return page && page->GetFolderType() == 5 ? page : nullptr;
}

}  // namespace

// The canvas registers its own address with the context and takes it out again in the destructor,
// so it must not be moved in between and the context must outlive this call pair.
CPageCanvas::CPageCanvas(CEditingContext& context, CDocBase* document, ICanvasHost* host)
    : m_context(context), m_pDocument(document), m_pHost(host) {
  Trace("CScrollViewBase::CScrollViewBase");
  m_context.AddCanvas(this);
}

CPageCanvas::~CPageCanvas() {
  Trace("CScrollViewBase::~CScrollViewBase");
  // The page views are still alive in the destructor body. The shared selection and drag state let
  // go of them here, before the member list destroys them.
  for (int i = 0; i < m_Pages.GetNrOfFolders(); ++i) {
    CViewPage* page = AsPage(m_Pages.GetFolder(i));
    if (!page) continue;
    CCeSelection& sel = m_context.Selection();
    if (sel.Page().GetViewPage() == page) sel.UnSelectAll();
    m_context.DragState().ForgetPage(page);
  }
  m_context.RemoveCanvas(this);
}

// ---- layout ----

void CPageCanvas::SetScreenSize(int width, int height) {
  Trace("CScrollViewBase::SetScreenSize - (" + std::to_string(width) + "," +
        std::to_string(height) + ")");
  m_iScreenWidth = width;
  m_iScreenHeight = height;
  if (m_pHost) m_pHost->SetScrollSize(width, height);
}

void CPageCanvas::RepositionPages() {
  Trace("CScrollViewBase::RepositionPages");
  // Pages run from left to right and wrap at the screen width. With margins of 10, a width of 500
  // and pages of 200 by 100, the first spans 10 to 210 and the second 220 to 420. The third would
  // end at 630, so it starts a new row at left 10 and top 10 + 110 = 120.
  Rect run{0, 0, 0, 0};
  run.top = m_iTopMargin;
  for (int i = 0; i < m_Pages.GetNrOfFolders(); ++i) {
    CViewPage* view = AsPage(m_Pages.GetFolder(i));
    if (!view || !view->GetFolderPage()) continue;
    const CDimension d = view->GetFolderPage()->GetDimension();
    run.left = m_iLeftMargin + run.right;
    run.right = run.left + d.GetWidth();
    run.bottom = run.top + d.GetHeight();
    if (run.right > m_iScreenWidth) {
      run.left = m_iLeftMargin;
      run.top = m_iTopMargin + run.bottom;
      run.right = run.left + d.GetWidth();
      run.bottom = run.top + d.GetHeight();
    }
    // Widgets are placed after their page has its new rectangle, because their canvas coordinates
    // depend on it.
    view->SetScrnCoordinates(run.left, run.top, run.right, run.bottom);
    view->UpdateCaptionGeometry();
    view->RepositionWidgets();
  }
  // The width stays as it was, and the height becomes the bottom of the page placed last plus 10,
  // which gives the host its scroll range.
  SetScreenSize(m_iScreenWidth, run.bottom + 10);
}

// The width has to be stored before the layout, which wraps on it. The height passed in is
// replaced by the laid-out height, and the outline follows last because the selected button may
// have moved.
void CPageCanvas::OnSize(int clientWidth, int clientHeight) {
  SetScreenSize(clientWidth, clientHeight);
  RepositionPages();
  UpdateOutline();
}

void CPageCanvas::OnScrolled() {
  Trace("CScrollViewBase::OnScrollBy", 20);
  UpdateOutline();
}

// ---- open pages ----

void CPageCanvas::OpenPage(CFolderPage* page) {
  Trace("CScrollViewTW4800::OpenPage");
  // A page that is already open is left alone, so repeated calls add no second view of it.
  if (!page || IsPageOpen(page) || !m_pDocument) return;
  auto view = std::make_unique<CViewPage>();
  view->SetFolderPage(page);
  view->SetFolderType(5);
  view->SetDocument(m_pDocument);
  // The view gets its widgets before it joins the list, since RepositionPages goes on to place
  // them.
  view->AddAllWidgets();
  m_Pages.AddFolder(std::move(view));
  RepositionPages();
  if (m_pHost) m_pHost->InvalidateAll();
}

void CPageCanvas::ClosePage(const CFolderPage* page) {
  Trace("CScrollViewTW4800::ClosePage");
  // Closing goes through the context, which calls ClosePageView on each canvas and also makes the
  // selection, clipboards and undo list forget the page and its contents. ClosePageView alone
  // affects this canvas and leaves clipboards and undo entries in place.
  if (page) m_context.ForgetModelObject(page);
}

void CPageCanvas::ClosePageView(const CFolderPage* page) {
  Trace("CScrollViewTW4800::ClosePageView");
  if (!page || m_Pages.GetNrOfFolders() == 0) return;
  for (int i = 0; i < m_Pages.GetNrOfFolders(); ++i) {
    CViewPage* view = AsPage(m_Pages.GetFolder(i));
    if (!view || view->GetFolderPage() != page) continue;
    // Selection and drag state compare against the view's address, so they are cleared while the
    // view still exists. The return after the removal matters too: the index and the count are
    // stale by then.
    RemoveSelection(view);
    m_context.DragState().ForgetPage(view);
    m_Pages.RemoveFolder(i);
    RepositionPages();
    if (m_pHost) m_pHost->InvalidateAll();
    return;
  }
}

void CPageCanvas::CloseAllPages() {
  Trace("CScrollViewTW4800::CloseAllPages");
  while (m_Pages.GetNrOfFolders() > 0) {
    // The count shows whether ClosePageView removed anything. If it did not, the entry is removed
    // directly, so each pass shortens the list and the loop ends.
    const int before = m_Pages.GetNrOfFolders();
    CViewPage* view = AsPage(m_Pages.GetFolder(0));
    if (view && view->GetFolderPage()) ClosePageView(view->GetFolderPage());
    if (m_Pages.GetNrOfFolders() == before) {  // not a page view, or no model page
      if (view) {
        RemoveSelection(view);
        m_context.DragState().ForgetPage(view);
      }
      m_Pages.RemoveFolder(0);
      RepositionPages();
      if (m_pHost) m_pHost->InvalidateAll();
    }
  }
}

CViewPage* CPageCanvas::IsPageOpen(const CFolderPage* page) const { return FindViewPage(page); }

// ---- coordinates and lookups ----

CPoint CPageCanvas::RecalculatePoint(int clientX, int clientY) const {
  // From client to canvas coordinates the scroll position is added: scrolled down by 100, client y
  // 20 is canvas y 120. Without a host the two systems coincide.
  const CPoint s = m_pHost ? m_pHost->ScrollPosition() : CPoint{};
  return {clientX + s.x, clientY + s.y};
}

// The opposite direction to RecalculatePoint and ToCanvas: canvas y 120 becomes client y 20 at a
// scroll of 100.
Rect CPageCanvas::RecalculateRect(const Rect& canvasRect) const {
  const CPoint s = m_pHost ? m_pHost->ScrollPosition() : CPoint{};
  return canvasRect.Offset(-s.x, -s.y);
}

Rect CPageCanvas::ToCanvas(const Rect& clientRect) const {
  const CPoint s = m_pHost ? m_pHost->ScrollPosition() : CPoint{};
  return clientRect.Offset(s.x, s.y);
}

// Searches the open pages, so a button on a closed page gives null just as an unknown one does.
CViewButton* CPageCanvas::FindViewButton(const CWidgetButton* button) const {
  if (!button) return nullptr;
  for (int i = 0; i < m_Pages.GetNrOfFolders(); ++i)
    if (CViewPage* page = AsPage(m_Pages.GetFolder(i)))
      if (CViewButton* view = page->FindViewButton(button)) return view;
  return nullptr;
}

CViewPage* CPageCanvas::FindViewPage(const CFolderPage* page) const {
  if (!page) return nullptr;
  for (int i = 0; i < m_Pages.GetNrOfFolders(); ++i)
    if (CViewPage* view = AsPage(m_Pages.GetFolder(i)); view && view->GetFolderPage() == page)
      return view;
  return nullptr;
}

CViewPage* CPageCanvas::FindViewPage(const CViewWidget* widget) const {
  if (!widget) return nullptr;
  // The widget is looked for by address in each page, so the pointer itself is not followed here.
  for (int i = 0; i < m_Pages.GetNrOfFolders(); ++i)
    if (CViewPage* view = AsPage(m_Pages.GetFolder(i)); view && view->IndexOfWidget(widget) >= 0)
      return view;
  return nullptr;
}

// ---- selection ----

bool CPageCanvas::SelectionIsMine() const {
  const CCeSelection& sel = m_context.Selection();
  // The selection is shared by all canvases, so the document is compared first and then the page
  // view.
  if (!m_pDocument || sel.GetDocument() != m_pDocument) return false;
  const CViewPage* page = sel.Page().GetViewPage();
  if (!page) return false;
  bool mine = false;
  // The page address is matched against this canvas's own list before the pointer is followed
  // below.
  for (int i = 0; i < m_Pages.GetNrOfFolders() && !mine; ++i) mine = m_Pages.GetFolder(i) == page;
  if (!mine) return false;
  if (sel.GetSelection() == kSelButton)
    return page->IndexOfWidget(sel.Button().GetViewButton()) >= 0;
  return true;
}

// Works out what lies under a client point and stores it in the shared selection. The page body is
// tested first, then the caption, and a point that hits neither clears the selection. The return
// value is the kind now selected.
int CPageCanvas::SetSelection(int clientX, int clientY) {
  Trace("CScrollViewBase::SetSelection");
  CCeSelection& sel = m_context.Selection();
  if (!m_pDocument) {
    sel.UnSelectAll();
    return sel.GetSelection();
  }
  const CPoint p = RecalculatePoint(clientX, clientY);
  for (int i = 0; i < m_Pages.GetNrOfFolders(); ++i) {
    CViewPage* page = AsPage(m_Pages.GetFolder(i));
    if (!page) continue;
    if (page->GetScrnCoordinates().Contains(p.x, p.y)) {
      // The page is stored for a button hit as well, because later commands take the target page
      // from the selection.
      sel.Page().SetFolderPage(page->GetFolderPage());
      sel.Page().SetViewPage(page);
      // The walk runs from the end of the list, so where widgets overlap the later one wins.
      for (int w = page->GetNrOfWidgets() - 1; w >= 0; --w) {
        CViewWidget* widget = page->GetWidget(w);
        if (!widget || !widget->GetScrnCoordinates().Contains(p.x, p.y)) continue;
        auto* button = dynamic_cast<CViewButton*>(widget);
        if (button && button->GetWidgetType() == kViewWidgetButton) {
          sel.Button().SetWidgetButton(button->GetWidgetButton());
          sel.Button().SetViewButton(button);
          sel.SetSelection(kSelButton, m_pDocument);
          return sel.GetSelection();
        }
        // A hit on a widget that is not a button ends the search, and the click counts as the page
        // body.
        break;
      }
      sel.Button().Clear();
      sel.SetSelection(kSelPageBody, m_pDocument);
      return sel.GetSelection();
    }
    if (page->GetRectCaption().Contains(p.x, p.y)) {
      sel.Page().SetFolderPage(page->GetFolderPage());
      sel.Page().SetViewPage(page);
      sel.Button().Clear();
      // The close box is tested inside the caption, so a part of it outside the caption would not
      // react.
      sel.SetSelection(page->GetRectClose().Contains(p.x, p.y) ? kSelPageClose : kSelPageCaption,
                       m_pDocument);
      return sel.GetSelection();
    }
  }
  sel.UnSelectAll();
  return sel.GetSelection();
}

void CPageCanvas::RemoveSelection(const CViewPage* page) {
  Trace("CScrollViewBase::RemoveSelection");
  if (!m_pDocument || !page) return;
  CCeSelection& sel = m_context.Selection();
  bool clear = false;
  switch (sel.GetSelection()) {
    case kSelButton:
      // Either match is enough, so a button selection goes if its page view or its button view
      // belongs to the page.
      clear = sel.Page().GetViewPage() == page ||
              page->IndexOfWidget(sel.Button().GetViewButton()) >= 0;
      break;
    case kSelPageBody:
    case kSelPageCaption:
    case kSelPageClose:
      clear = sel.Page().GetViewPage() == page;
      break;
    default:
      break;
  }
  if (!clear) return;
  sel.UnSelectAll();
  // With the selection gone, an empty rectangle takes the outline off the screen.
  m_Tracker.DrawRectTracker({}, m_pHost, true);
}

void CPageCanvas::UpdateOutline() {
  // Brings the outline in line with the selection after scrolling, layout or a rebuild. When no
  // button of this canvas is selected, it is erased only if one is still recorded.
  const CCeSelection& sel = m_context.Selection();
  if (sel.GetSelection() == kSelButton && SelectionIsMine() && sel.Button().GetViewButton())
    m_Tracker.DrawRectTracker(sel.Button().GetViewButton()->GetScrnCoordinates(), m_pHost, true);
  else if (!m_Tracker.GetOrinalRectTracker().IsEmpty())
    m_Tracker.DrawRectTracker({}, m_pHost, true);
}

// ---- painting ----

void CPageCanvas::Paint(QPainter& painter) {
  Trace("CScrollViewTW4800::OnDraw", 50);
  const CanvasSettings settings = CanvasSettings::Read();
  const CPoint s = m_pHost ? m_pHost->ScrollPosition() : CPoint{};
  painter.save();
  // Pages draw themselves in canvas coordinates, so the painter is shifted by the scroll position.
  // The dragged rectangle is in client coordinates, which is why it is painted after the restore.
  painter.translate(-s.x, -s.y);
  for (int i = 0; i < m_Pages.GetNrOfFolders(); ++i)
    if (CViewPage* page = AsPage(m_Pages.GetFolder(i))) page->Draw(&painter, settings);
  painter.restore();
  const CDragState& drag = m_context.DragState();
  if (drag.active && drag.imageCanvas == this && !drag.draggedRect.IsEmpty()) {
    const Rect r = drag.draggedRect;
    if (const CBitmap* bitmap = drag.clipboard.GetWidgetBitmap()) {
      // The QImage uses the bitmap's memory without copying it, so the bitmap must stay alive
      // until drawImage returns. The rows are taken as packed, four bytes a pixel.
      const QImage image(reinterpret_cast<const uchar*>(bitmap->GetBits()), bitmap->GetWidth(),
                         bitmap->GetHeight(), bitmap->GetWidth() * 4, QImage::Format_RGB32);
      painter.drawImage(QRect(r.left, r.top, r.Width(), r.Height()), image,
                        QRect(0, 0, std::min(r.Width(), bitmap->GetWidth()),
                              std::min(r.Height(), bitmap->GetHeight())));
    } else {
      painter.save();
      SetDefaultPaintTools(painter);
      DrawGdiRectangle(painter, r);
      painter.restore();
    }
  }
  const CCeSelection& sel = m_context.Selection();
  if (sel.GetSelection() == kSelButton && SelectionIsMine()) m_Tracker.Draw(painter);
}

// ---- mouse and keys ----

int CPageCanvas::OnLButtonDown(int clientX, int clientY, bool ctrl) {
  Trace("CScrollViewTW4800::OnLButtonDown");
  if (!m_pDocument) return m_context.Selection().GetSelection();
  if (m_pHost) m_pHost->ClearTreeSelection();
  // Hit test, outline and drag happen in this order because BeginDrag takes the button from the
  // selection that SetSelection has just made.
  int kind = SetSelection(clientX, clientY);
  CCeSelection& sel = m_context.Selection();
  Rect outline;
  if (kind == kSelButton && sel.Button().GetViewButton())
    outline = sel.Button().GetViewButton()->GetScrnCoordinates();
  if (kind == kSelPageClose) {
    // Closing the view clears the selection, so kind is taken again from the client origin and no
    // longer names the closed page.
    ClosePageView(sel.Page().GetFolderPage());
    kind = SetSelection(0, 0);
  }
  m_Tracker.DrawRectTracker(outline, m_pHost, true);
  // EndDrag clears the drag right after ExecDrag, so the host must return from ExecDrag only when
  // the drag is over.
  if (kind == kSelButton && sel.Button().GetViewButton() && BeginDrag(clientX, clientY, ctrl)) {
    if (m_pHost) m_pHost->ExecDrag();
    EndDrag();
  }
  // The selection is read again because a drop may have changed it; a move to another page clears
  // it.
  return m_context.Selection().GetSelection();
}

// Moves the selected button by one pixel. False means that nothing changed: no button of this
// canvas is selected, or the new place is outside the page or taken.
bool CPageCanvas::OnKeyDown(ArrowKey key) {
  CCeSelection& sel = m_context.Selection();
  if (!m_pDocument || sel.GetSelection() != kSelButton || !SelectionIsMine()) return false;
  CWidgetButton* button = sel.Button().GetWidgetButton();
  CViewButton* view = sel.Button().GetViewButton();
  CViewPage* page = sel.Page().GetViewPage();
  if (!button || !view || !page) return false;
  int dx = 0, dy = 0;
  switch (key) {
    case ArrowKey::Left:
      dx = -1;
      break;
    case ArrowKey::Up:
      dy = -1;
      break;
    case ArrowKey::Right:
      dx = 1;
      break;
    case ArrowKey::Down:
      dy = 1;
      break;
  }
  const Rect r = view->GetScrnCoordinates();
  // The test uses canvas coordinates from the view, while the step itself is applied to the
  // page-relative position in the model. Both systems have the same scale, so dx and dy serve for
  // both.
  if (!IsPositionAllowed(page, view, r.left + dx, r.top + dy)) return false;
  const CPoint pos = button->GetPosition();
  // The undo element holds the position before the step, so it is filled and added before
  // SetPosition.
  auto element = std::make_unique<CUndoRedoElement>();
  element->SetElementType(kUndoPosition);
  element->SetButtonPosition(pos.x, pos.y);
  element->SetWidgetButton(button);
  element->SetDocBase(m_pDocument);
  m_context.UndoRedo().AddElement(std::move(element), false, false);
  button->SetPosition(pos.x + dx, pos.y + dy);
  OnUpdate(nullptr, kHintPosition, nullptr);
  if (IPropertiesSheet* sheet = m_context.PropertiesSheet(); sheet && sheet->IsOpen())
    sheet->SendPropertiesMessage(kPropsPosition);
  m_pDocument->SetModified(true);
  return true;
}

// ---- commands ----

void CPageCanvas::OnEditCopy() {
  Trace("CScrollViewTW4800::OnEditCopy", 10);
  if (m_context.Selection().GetSelection() == kSelButton && SelectionIsMine()) CopyButton();
}

void CPageCanvas::OnEditCut() {
  Trace("CScrollViewTW4800::OnEditCut", 10);
  if (m_context.Selection().GetSelection() != kSelButton || !SelectionIsMine()) return;
  // Copying comes first, since DeleteButton clears the selection that CopyButton reads. If the
  // user then declines to delete a linked button, the copy stays on the clipboard.
  CopyButton();
  DeleteButton();
}

void CPageCanvas::OnEditDelete() {
  Trace("CScrollViewTW4800::OnEditDelete", 10);
  if (m_context.Selection().GetSelection() == kSelButton && SelectionIsMine()) DeleteButton();
}

bool CPageCanvas::CanCopyButton() const {
  return m_context.Selection().GetSelection() == kSelButton && SelectionIsMine() &&
         m_context.Selection().Button().GetWidgetButton();
}

// A selected button or caption is enough, because the new button goes onto the page that the
// selection names. A page that has reached its maximum refuses.
bool CPageCanvas::CanInsertButton() const {
  const CCeSelection& sel = m_context.Selection();
  const int kind = sel.GetSelection();
  if (kind != kSelButton && kind != kSelPageBody && kind != kSelPageCaption) return false;
  if (!SelectionIsMine()) return false;
  const CFolderPage* page = sel.Page().GetFolderPage();
  return page && sel.Page().GetViewPage() && page->GetNrOfWidgets() < page->GetMaxNrOfWidgets();
}

bool CPageCanvas::CanPasteButton() const {
  return CanInsertButton() && m_context.Clipboard().GetClipboardType() == kClipButton;
}

void CPageCanvas::CopyButton() {
  Trace("CScrollViewTW4800::CopyButton");
  CWidgetButton* button = m_context.Selection().Button().GetWidgetButton();
  if (!m_pDocument || !button) return;
  m_context.Clipboard().SetClipboardType(kClipButton);
  m_context.Clipboard().SetWidgetButton(m_pDocument, button);
}

// Removes the selected button from view and model. The source canvas of a drag calls it too, which
// works only while the dragged button is still the selection.
bool CPageCanvas::DeleteButton() {
  Trace("CScrollViewTW4800::DeleteButton");
  CCeSelection& sel = m_context.Selection();
  if (sel.GetSelection() != kSelButton || !m_pDocument || !SelectionIsMine()) return false;
  CWidgetButton* button = sel.Button().GetWidgetButton();
  CViewButton* view = sel.Button().GetViewButton();
  CFolderPage* page = sel.Page().GetFolderPage();
  CViewPage* pageView = sel.Page().GetViewPage();
  if (!button || !view || !page || !pageView) return false;
  // The index is found before anything is changed, so a button that is missing from the page
  // leaves everything as it was.
  int modelIndex = -1;
  for (int i = 0; i < page->GetNrOfWidgets() && modelIndex < 0; ++i)
    if (page->GetWidget(i) == button) modelIndex = i;
  if (modelIndex < 0) return false;
  // Any answer but yes leaves the button and its links untouched.
  if (button->IsLinked() > 0) {
    const int answer = ui::messageBox(std::string(res::ResourceString(kStrButtonLinked)), {},
                                      ui::Buttons::YesNo, ui::Icon::Warning);
    if (answer != ui::kYes) return false;
    button->ClearLinks(page->GetParentFolder(), page);
  }
  // The rectangle is noted now because the view no longer exists when the area is repainted. The 2
  // extra pixels take in the surroundings of the button.
  const Rect noted = view->GetScrnCoordinates().Inflate(2);
  RemoveSelection(pageView);
  m_context.ForgetModelObject(button);  // the view goes, and every reference to the button
  // The model lets go of the button last, after views, selection, clipboards and undo list have
  // dropped their pointers to it.
  const bool removed = page->RemoveWidget(modelIndex);
  if (removed) m_pDocument->SetModified(true);
  InvalidateCanvasRect(noted);
  return removed;
}

void CPageCanvas::OnEditPaste() {
  Trace("CScrollViewTW4800::OnEditPaste", 10);
  if (!CanPasteButton()) return;
  CCeSelection& sel = m_context.Selection();
  // The clipboard hands out a new button that this function owns. PlaceNewButton takes it over.
  auto copy = m_context.Clipboard().GetWidgetButton(m_pDocument);
  if (!copy) return;
  PlaceNewButton(std::move(copy), sel.Page().GetViewPage(), sel.Page().GetFolderPage());
}

void CPageCanvas::OnInsertButton() {
  Trace("CScrollViewTW4800::OnInsertButton", 10);
  if (!CanInsertButton()) return;
  CCeSelection& sel = m_context.Selection();
  auto button = std::make_unique<CWidgetButton>();
  // A provisional position; PlaceNewButton sets the real one.
  button->SetPosition(0, 0);
  button->SetLabel(kNewButtonLabel);
  button->SetButtonType(1);
  button->SetWidgetType(kWidgetButton);
  button->SetDimension(10, 10);
  button->SetDocument(m_pDocument);
  button->SetFontSize(8);
  // A result of -1 means there is no bitmap index to use, and the button is then set up with its
  // colours alone. The same holds for the normal state below.
  const int pressed = m_pDocument->SetBitmap(kResButtonPressed);
  if (pressed != -1) button->SetBitmap(1, pressed, m_pDocument->GetBitmapDimension(pressed));
  button->SetColor(1, 0);
  button->SetColorText(1, 0xFFFFFF);
  const int normal = m_pDocument->SetBitmap(kResButtonNormal);
  if (normal != -1) button->SetBitmap(0, normal, m_pDocument->GetBitmapDimension(normal));
  button->SetColor(0, 0xAAAAAA);
  button->SetColorText(0, 0);
  PlaceNewButton(std::move(button), sel.Page().GetViewPage(), sel.Page().GetFolderPage());
}

bool CPageCanvas::PlaceNewButton(std::unique_ptr<CWidgetButton> button, CViewPage* viewPage,
                                 CFolderPage* page) {
  // A null page also ends here, since FindFreePosition returns nothing for it. The button itself
  // must not be null.
  const std::optional<CPoint> place = FindFreePosition(page, button->GetDimension());
  if (!place) {
    ui::messageBox(std::string(res::ResourceString(kStrNoFreeSpace)), {}, ui::Buttons::Ok,
                   ui::Icon::Information);
    return false;  // the new button goes with its pool references
  }
  button->SetPosition(place->x, place->y);
  // The page takes over ownership from here on. The view is made afterwards by RebuildPage, from
  // the model's widget list.
  page->AddWidget(button.release());
  RebuildPage(viewPage);
  InvalidatePage(viewPage);
  m_pDocument->SetModified(true);
  return true;
}

void CPageCanvas::OnToolsCenterHorz() {
  Trace("CScrollViewTW4800::OnToolsCenterHorz", 10);
  if (m_context.Selection().GetSelection() == kSelButton) CenterButtonHorz();
}

void CPageCanvas::OnToolsCenterVert() {
  Trace("CScrollViewTW4800::OnToolsCenterVert", 10);
  if (m_context.Selection().GetSelection() == kSelButton) CenterButtonVert();
}

bool CPageCanvas::CenterButtonHorz() { return CenterButton(true); }
bool CPageCanvas::CenterButtonVert() { return CenterButton(false); }

// One axis is centred and the other keeps its value. The button stays where it is if the centred
// place is taken or leaves the page.
bool CPageCanvas::CenterButton(bool horizontal) {
  Trace(horizontal ? "CScrollViewTW4800::CenterButtonHorz" : "CScrollViewTW4800::CenterButtonVert");
  CCeSelection& sel = m_context.Selection();
  if (!m_pDocument || sel.GetSelection() != kSelButton || !SelectionIsMine()) return false;
  CWidgetButton* button = sel.Button().GetWidgetButton();
  CViewButton* view = sel.Button().GetViewButton();
  CViewPage* pageView = sel.Page().GetViewPage();
  if (!button || !view || !pageView || !pageView->GetFolderPage()) return false;
  const CDimension pd = pageView->GetFolderPage()->GetDimension();
  const CDimension bd = button->GetDimension();
  CPoint pos = button->GetPosition();
  // Each half is rounded down on its own: a page 240 wide and a button 41 wide give 120 - 20 =
  // 100.
  if (horizontal)
    pos.x = pd.GetWidth() / 2 - bd.GetWidth() / 2;
  else
    pos.y = pd.GetHeight() / 2 - bd.GetHeight() / 2;
  const Rect pr = pageView->GetScrnCoordinates();
  // The page-relative position is shifted by the page's origin, because the test works in canvas
  // coordinates.
  if (!IsPositionAllowed(pageView, view, pr.left + pos.x, pr.top + pos.y)) return false;
  button->SetPosition(pos.x, pos.y);
  // The hint goes out through the document, so its other views hear of the move as well.
  m_pDocument->UpdateAllViews(nullptr, kHintPosition, nullptr);
  m_pDocument->SetModified(true);
  return true;
}

void CPageCanvas::HideButton() {
  Trace("CScrollViewTW4800::HideButton");
  CCeSelection& sel = m_context.Selection();
  if (sel.GetSelection() != kSelButton || !SelectionIsMine()) return;
  CViewButton* view = sel.Button().GetViewButton();
  // DragOver calls this on each mouse move, and the early return keeps the repeats free of
  // repainting.
  if (!view || view->IsHidden()) return;
  // The flag lives in the view alone. TestDrop and the position checks skip hidden widgets, and
  // EndDrag shows them again if the drop did not happen.
  view->SetHidden(true);
  m_Tracker.DrawRectTracker({}, m_pHost, true);
  InvalidateCanvasRect(view->GetScrnCoordinates());
}

std::optional<CPoint> CPageCanvas::FindFreePosition(const CFolderPage* page,
                                                    const CDimension& size) {
  // Scans the page row by row from the top left and returns the first place where the size fits,
  // in page coordinates. Sizes that are negative or larger than the page are refused before the
  // scan.
  if (!page) return std::nullopt;
  const int W = size.GetWidth(), H = size.GetHeight();
  const CDimension pd = page->GetDimension();
  const int PW = pd.GetWidth(), PH = pd.GetHeight();
  if (W < 0 || H < 0 || H > PH || W > PW) return std::nullopt;
  for (int y = 0; y + H <= PH; ++y) {
    for (int x = 0; x + W <= PW;) {
      int next = -1;
      for (int i = 0; i < page->GetNrOfWidgets(); ++i) {
        const CWidget* w = page->GetWidget(i);
        if (!w) continue;
        const CPoint wp = w->GetPosition();
        const CDimension wd = w->GetDimension();
        // Touching edges count as blocked, so at least one pixel stays free. With a widget at x 0
        // and width 20, x 20 is still blocked and 21 is clear.
        const bool clear =
            x + W < wp.x || x > wp.x + wd.GetWidth() || y + H < wp.y || y > wp.y + wd.GetHeight();
        if (!clear) {
          // The search jumps past the blocker instead of trying each column. A blocker reaches at
          // least to x, so next lies beyond x and cannot be negative, which leaves -1 free to mean
          // that nothing is in the way.
          next = wp.x + wd.GetWidth() + 1;
          break;
        }
      }
      if (next < 0) return CPoint{x, y};
      x = std::max(next, x + 1);
    }
  }
  return std::nullopt;
}

namespace {
// The candidate must lie within the page, where equal edges are allowed, and overlap no other
// visible widget. The widget being placed is skipped, as it would otherwise collide with its own
// old place.
bool CandidateAllowed(const CViewPage* page, const CViewWidget* widget, const Rect& candidate) {
  const Rect pr = page->GetScrnCoordinates();
  if (candidate.left < pr.left || candidate.right > pr.right || candidate.top < pr.top ||
      candidate.bottom > pr.bottom || candidate.right < pr.left || candidate.left > pr.right ||
      candidate.bottom < pr.top || candidate.top > pr.bottom)
    return false;
  for (int i = 0; i < page->GetNrOfWidgets(); ++i) {
    const CViewWidget* other = page->GetWidget(i);
    if (!other || other == widget || other->IsHidden()) continue;
    if (other->GetScrnCoordinates().Overlaps(candidate)) return false;
  }
  return true;
}
}  // namespace

// Tests a move: the size stays and x and y are the new canvas position.
bool CPageCanvas::IsPositionAllowed(const CViewPage* page, const CViewWidget* widget, int x,
                                    int y) {
  if (!page || !widget) return false;
  const Rect r = widget->GetScrnCoordinates();
  return CandidateAllowed(page, widget, {x, y, x + r.Width(), y + r.Height()});
}

// Tests a new size: the top left corner stays where it is.
bool CPageCanvas::IsPositionAllowed(const CViewPage* page, const CViewWidget* widget,
                                    const CDimension& size) {
  if (!page || !widget) return false;
  const Rect r = widget->GetScrnCoordinates();
  return CandidateAllowed(page, widget,
                          {r.left, r.top, r.left + size.GetWidth(), r.top + size.GetHeight()});
}

// ---- update hints ----

void CPageCanvas::OnUpdate(CView*, long hint, void* object) {
  Trace("CScrollViewTW4800::OnUpdate");
  CCeSelection& sel = m_context.Selection();
  // SelectionIsMine ensures that the selected view belongs to an open page here, so the cases
  // below may use the view and its page without further checks.
  const bool buttonHere = sel.GetSelection() == kSelButton && SelectionIsMine() &&
                          sel.Button().GetViewButton() &&
                          sel.Button().GetViewButton()->GetWidgetButton();
  CViewButton* view = buttonHere ? sel.Button().GetViewButton() : nullptr;
  auto resize = [&] {
    if (!view) return;
    const Rect r = view->GetScrnCoordinates();
    const CDimension d = view->GetWidgetButton()->GetDimension();
    // The old area is repainted before the view changes, so that a shrinking button leaves no
    // remains. The outline call then takes the new rectangle.
    InvalidateCanvasRect(r);
    view->SetScrnCoordinates(r.left, r.top, r.left + d.GetWidth(), r.top + d.GetHeight());
    m_Tracker.DrawRectTracker(view->GetScrnCoordinates(), m_pHost, true);
  };
  switch (hint) {
    case kHintBitmaps:
    case kHintDimension:
      resize();
      break;
    case kHintLabel:
      switch (sel.GetSelection()) {
        case kSelButton:
          if (view) InvalidateCanvasRect(view->GetScrnCoordinates());
          break;
        case kSelPageBody:
        case kSelPageCaption:
          if (SelectionIsMine()) InvalidateCanvasRect(sel.Page().GetViewPage()->GetRectCaption());
          break;
        case kSelTreePage:
          // A page selected in the tree need not have a view in the selection, so the open view is
          // looked up by its model page.
          if (sel.GetDocument() == m_pDocument)
            if (CViewPage* open = IsPageOpen(sel.Page().GetFolderPage()))
              InvalidateCanvasRect(open->GetRectCaption());
          break;
        default:
          break;
      }
      resize();
      break;
    case kHintPosition:
      if (view) {
        // The old place is repainted first, because RepositionWidgets overwrites the rectangle
        // with the new one.
        InvalidateCanvasRect(view->GetScrnCoordinates());
        sel.Page().GetViewPage()->RepositionWidgets();
        m_Tracker.DrawRectTracker(view->GetScrnCoordinates(), m_pHost, true);
      }
      break;
    case kHintColors:
      if (view) m_Tracker.DrawRectTracker(view->GetScrnCoordinates(), m_pHost, true);
      break;
    case kHintBorder:
    case kHintGrid:
      if (m_pHost) m_pHost->InvalidateAll();
      break;
    case kHintUndoLabel:
    case kHintUndoColors:
      // Undo hints name their object instead of relying on the selection. The cast trusts the
      // sender to pass the type that belongs to the hint, and a button not shown here is ignored.
      if (CViewButton* v = FindViewButton(static_cast<const CWidgetButton*>(object)))
        InvalidateCanvasRect(v->GetScrnCoordinates());
      break;
    case kHintUndoPosition:
    case kHintUndoDimension:
    case kHintUndoBitmapNormal:
      RepositionButton(static_cast<CWidgetButton*>(object));
      break;
    case kHintUndoPageName:
      if (CViewPage* page = FindViewPage(static_cast<const CFolderPage*>(object)))
        InvalidateCanvasRect(page->GetRectCaption());
      break;
    default:
      break;
  }
}

void CPageCanvas::RepositionButton(CWidgetButton* button) {
  CViewButton* view = FindViewButton(button);
  if (!view) return;
  // Old and new rectangle are both needed, the one to erase and the other to draw. A selected
  // button gets its new area through the outline, others by a plain repaint.
  const Rect r0 = view->GetScrnCoordinates();
  if (CViewPage* page = FindViewPage(view)) page->RepositionWidgets();
  const Rect r1 = view->GetScrnCoordinates();
  const CCeSelection& sel = m_context.Selection();
  if (sel.GetSelection() == kSelButton && sel.Button().GetViewButton() == view) {
    m_Tracker.DrawRectTracker(r1, m_pHost, true);
  } else {
    InvalidateCanvasRect(r1);
  }
  InvalidateCanvasRect(r0);
}

// ---- drag and drop ----

bool CPageCanvas::BeginDrag(int clientX, int clientY, bool ctrl) {
  // Prepares the shared drag state from the selected button. False means no drag starts, and the
  // state of the previous one is then left as it was.
  CCeSelection& sel = m_context.Selection();
  if (!m_pDocument || sel.GetSelection() != kSelButton || !SelectionIsMine()) return false;
  CViewButton* view = sel.Button().GetViewButton();
  CWidgetButton* button = sel.Button().GetWidgetButton();
  if (!view || !button || !sel.Page().GetViewPage() || !sel.Page().GetFolderPage()) return false;
  CDragState& drag = m_context.DragState();
  // Reset has to come before the fields are filled, since it clears the offsets, the source
  // pointers and the active flag.
  drag.Reset();
  const Rect r = RecalculateRect(view->GetScrnCoordinates());
  // The offset runs from the pointer to the button's corner: a button at client x 100 grabbed at
  // 112 gives -12. With the pointer at 200, DraggedRectAt then shifts the widget rectangle by 188.
  drag.grabOffsetX = r.left - clientX;
  drag.grabOffsetY = r.top - clientY;
  drag.clipboard.SetClipboardType(kClipButton);
  drag.clipboard.SetWidgetButton(m_pDocument, button);
  drag.sourcePage = sel.Page().GetViewPage();
  drag.sourceCanvas = this;
  drag.copy = ctrl;
  drag.active = true;
  return true;
}

void CPageCanvas::EndDrag() {
  CDragState& drag = m_context.DragState();
  // The image may be on another canvas, so its own host repaints. The rectangle is cleared only
  // after that.
  if (drag.imageCanvas) {
    if (drag.imageCanvas->m_pHost) drag.imageCanvas->m_pHost->InvalidateClient(drag.draggedRect);
    drag.imageCanvas = nullptr;
  }
  drag.draggedRect = {};
  // dragOver tells that DragOver ran and may have hidden the source button. After a successful
  // drop there is nothing to restore: the button was shown again or its view is gone.
  if (!drag.dropped && drag.dragOver) {
    // The move did not happen: every button hidden for it shows again.
    for (int i = 0; i < m_Pages.GetNrOfFolders(); ++i) {
      CViewPage* page = AsPage(m_Pages.GetFolder(i));
      for (int w = 0; page && w < page->GetNrOfWidgets(); ++w)
        if (CViewWidget* widget = page->GetWidget(w); widget && widget->IsHidden()) {
          widget->SetHidden(false);
          InvalidateCanvasRect(widget->GetScrnCoordinates());
        }
    }
    UpdateOutline();
  }
  drag.active = false;
}

std::optional<CPoint> CPageCanvas::GetSnappedPoint(int clientX, int clientY) const {
  const CViewPage* page = FindDropPage(clientX, clientY);
  if (!page) return std::nullopt;
  // The grid is searched in canvas coordinates, and the result goes back to client coordinates
  // because DragOver works with those. Nothing is returned when the dragged rectangle lies on no
  // page.
  const CPoint c = RecalculatePoint(clientX, clientY);
  const std::optional<CPoint> nearest = page->GetNearestGridPoint(c.x, c.y);
  if (!nearest) return std::nullopt;
  const CPoint s = m_pHost ? m_pHost->ScrollPosition() : CPoint{};
  return CPoint{nearest->x - s.x, nearest->y - s.y};
}

CViewPage* CPageCanvas::FindDropPage(int clientX, int clientY) const {
  return tw4800::editing::FindDropPage(
      m_Pages, ToCanvas(m_context.DragState().DraggedRectAt(clientX, clientY)));
}

bool CPageCanvas::IsDropAllowed(int clientX, int clientY) {
  CDragState& drag = m_context.DragState();
  const DropTest test =
      TestDrop(m_Pages, ToCanvas(drag.DraggedRectAt(clientX, clientY)), drag.sourcePage, drag.copy);
  // The target is recorded even when the answer is no.
  drag.targetPage = test.target;
  return test.allowed;
}

// Moves the drag image to the pointer and reports which effect a drop would have there. It runs on
// the canvas under the pointer, which need not be the one where the drag began.
DropEffect CPageCanvas::DragOver(int clientX, int clientY, bool ours) {
  CDragState& drag = m_context.DragState();
  if (!ours || !drag.active || drag.clipboard.GetClipboardType() != kClipButton)
    return DropEffect::None;
  CPoint p{clientX, clientY};
  if (CanvasSettings::Read().Snapping()) {
    const Rect size = drag.clipboard.GetWidgetRect();
    // When snapping, the button is held by its middle: a size of 40 by 20 gives -20 and -10. The
    // offsets are set before GetSnappedPoint, which uses them to find the page.
    drag.grabOffsetX = -(size.Width() / 2);
    drag.grabOffsetY = -(size.Height() / 2);
    if (const std::optional<CPoint> snapped = GetSnappedPoint(p.x, p.y)) p = *snapped;
  }
  // The drag image.
  const Rect next = drag.DraggedRectAt(p.x, p.y);
  // The old image is erased on the canvas that showed it. On this canvas that is skipped when the
  // rectangle has not changed.
  if (drag.imageCanvas && drag.imageCanvas != this && drag.imageCanvas->m_pHost)
    drag.imageCanvas->m_pHost->InvalidateClient(drag.draggedRect);
  else if (drag.imageCanvas == this && m_pHost && next != drag.draggedRect)
    m_pHost->InvalidateClient(drag.draggedRect);
  if (m_pHost) m_pHost->InvalidateClient(next);
  drag.draggedRect = next;
  drag.imageCanvas = this;
  drag.dragOver = true;
  // The source button must be hidden before IsDropAllowed, or it would block places that overlap
  // its old one. A copy leaves the original visible, so there it does block.
  if (!drag.copy && drag.sourceCanvas) drag.sourceCanvas->HideButton();
  if (!IsDropAllowed(p.x, p.y)) return DropEffect::None;
  return drag.copy ? DropEffect::Copy : DropEffect::Move;
}

bool CPageCanvas::Drop(int clientX, int clientY, bool ours) {
  Trace("CScrollViewTW4800::OnDrop");
  CDragState& drag = m_context.DragState();
  if (!m_pDocument || !ours || !drag.active) return false;
  // The rectangle last shown is preferred because it includes the snapping, which the raw pointer
  // position does not.
  const Rect dragged = drag.imageCanvas == this && !drag.draggedRect.IsEmpty()
                           ? drag.draggedRect
                           : drag.DraggedRectAt(clientX, clientY);
  // The test is made again for the final rectangle, so the drop does not depend on the last
  // DragOver answer.
  const DropTest test = TestDrop(m_Pages, ToCanvas(dragged), drag.sourcePage, drag.copy);
  drag.targetPage = test.target;
  const DropAction action = test.allowed ? DecideDrop(drag, ours, test.target) : DropAction::Refuse;
  CViewPage* target = test.target;
  switch (action) {
    case DropAction::Refuse:
      if (m_pHost) m_pHost->InvalidateClient(dragged);
      return false;
    case DropAction::MoveWithinPage: {
      CCeSelection& sel = m_context.Selection();
      CWidgetButton* button = sel.Button().GetWidgetButton();
      CViewButton* view = sel.Button().GetViewButton();
      // The move changes the selected button, so the selection must still name a button on the
      // target page.
      if (sel.GetSelection() != kSelButton || !button || !view || target->IndexOfWidget(view) < 0)
        return false;
      const Rect pr = RecalculateRect(target->GetScrnCoordinates());
      InvalidateCanvasRect(view->GetScrnCoordinates());
      // Both rectangles are in client coordinates, so the difference is the page-relative
      // position: dragged left 150 on a page at 110 gives 40.
      button->SetPosition(dragged.left - pr.left, dragged.top - pr.top);
      target->RepositionWidgets();
      view->SetHidden(false);
      m_Tracker.DrawRectTracker(view->GetScrnCoordinates(), m_pHost, true);
      // This tells EndDrag that the drop succeeded and no hidden button needs to be restored.
      drag.dropped = true;
      if (IPropertiesSheet* sheet = m_context.PropertiesSheet(); sheet && sheet->IsOpen())
        sheet->SendPropertiesMessage(kPropsPosition);
      m_pDocument->SetModified(true);
      InvalidatePage(target);
      return true;
    }
    case DropAction::MoveToOtherPage: {
      // The source canvas deletes the button from its own document, which it marks modified
      // and repaints.
      if (!drag.sourceCanvas->DeleteButton()) {
        // The delete was refused, for instance by the user for a linked button, so nothing is
        // added. Deleting first means that a refused delete cannot leave two buttons behind.
        if (m_pHost) m_pHost->InvalidateClient(dragged);
        return false;
      }
      m_context.Selection().UnSelectAll();
      // TestDrop has already found room on the target page. The button is made from the drag
      // clipboard, so the clipboard must still be able to supply it after the delete.
      return DropAdd(target, dragged);
    }
    case DropAction::AddCopy:
      return DropAdd(target, dragged);
  }
  return false;
}

// Adds a new button from the drag clipboard to the target page, for copies and for moves between
// pages. The document is marked modified only after the button is on the page.
bool CPageCanvas::DropAdd(CViewPage* target, const Rect& dragged) {
  CDragState& drag = m_context.DragState();
  CFolderPage* page = target->GetFolderPage();
  if (!page || page->GetNrOfWidgets() >= page->GetMaxNrOfWidgets()) return false;
  auto copy = drag.clipboard.GetWidgetButton(m_pDocument);
  if (!copy) return false;
  const Rect pr = RecalculateRect(target->GetScrnCoordinates());
  copy->SetPosition(dragged.left - pr.left, dragged.top - pr.top);
  // Ownership passes to the page, and RebuildPage then gives the button its view.
  page->AddWidget(copy.release());
  RebuildPage(target);
  // DragOver and DecideDrop both ask for a button on this clipboard, so emptying its type prevents
  // a second drop from the same drag.
  drag.clipboard.SetClipboardType(kClipNone);
  InvalidatePage(target);
  drag.dropped = true;
  m_pDocument->SetModified(true);
  return true;
}

void CPageCanvas::DragLeave() {
  CDragState& drag = m_context.DragState();
  // Another canvas may have taken over the image already, and then its state must stay. The drag
  // remains active, so the pointer can come back and EndDrag can still restore a hidden button.
  if (drag.imageCanvas == this) {
    if (m_pHost) m_pHost->InvalidateClient(drag.draggedRect);
    drag.imageCanvas = nullptr;
    drag.draggedRect = {};
  }
}

// ---- rebuilding ----

void CPageCanvas::RebuildPage(CViewPage* page) {
  if (!page) return;
  // The views are filled from the model and then placed. The selection holds a pointer to a button
  // view, so it is pointed at the current one before UpdateOutline reads it.
  page->AddAllWidgets();
  page->RepositionWidgets();
  m_context.Selection().RepointButtonView(page);
  UpdateOutline();
}

void CPageCanvas::RemoveButtonView(const CWidgetButton* button) {
  CViewButton* view = FindViewButton(button);
  if (!view) return;
  CViewPage* page = FindViewPage(view);
  CCeSelection& sel = m_context.Selection();
  // Selection and outline are cleared while the view still exists, and its rectangle is read
  // before RemoveWidget takes it off the page.
  if (sel.Button().GetViewButton() == view) {
    sel.UnSelectAll();
    m_Tracker.DrawRectTracker({}, m_pHost, true);
  }
  InvalidateCanvasRect(view->GetScrnCoordinates().Inflate(2));
  if (page) page->RemoveWidget(page->IndexOfWidget(view));
}

void CPageCanvas::InvalidateCanvasRect(const Rect& canvasRect) {
  // An empty rectangle is skipped. Callers pass canvas coordinates; the conversion for the host
  // happens here, so client rectangles go to the host directly instead.
  if (m_pHost && !canvasRect.IsEmpty()) m_pHost->InvalidateClient(RecalculateRect(canvasRect));
}

void CPageCanvas::InvalidatePage(const CViewPage* page) {
  if (!page) return;
  // The page with its caption and frame.
  InvalidateCanvasRect(page->GetScrnCoordinates().United(page->GetRectCaption()).Inflate(2));
}

}  // namespace tw4800::editing
