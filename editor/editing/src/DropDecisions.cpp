/*
 * Decides whether and how a dragged button may land. FindDropPage picks the page under the
 * rectangle, TestDrop checks room and overlap there, and DecideDrop turns the drag state into an
 * action. Nothing here changes the model.
 */
#include "editing/DropDecisions.h"

#include "editing/DragState.h"
#include "editing/ViewFolderSet.h"
#include "editing/ViewPage.h"
#include "editing/ViewWidget.h"
#include "model/Folder.h"

namespace tw4800::editing {

// The page must contain the whole rectangle, so one that straddles two pages finds none.
CViewPage* FindDropPage(const CViewFolderSet& pages, const Rect& dragged) {
  if (dragged.IsEmpty()) return nullptr;
  for (int i = 0; i < pages.GetNrOfFolders(); ++i) {
    auto* page = dynamic_cast<CViewPage*>(pages.GetFolder(i));
    if (page && page->GetFolderType() == 5 && page->GetScrnCoordinates().ContainsRect(dragged))
      return page;
  }
  return nullptr;
}

DropTest TestDrop(const CViewFolderSet& pages, const Rect& dragged, const CViewPage* source,
                  bool copy) {
  DropTest test;
  // The target is reported even when the drop is not allowed.
  test.target = FindDropPage(pages, dragged);
  if (!test.target) return test;
  const CFolderPage* model = test.target->GetFolderPage();
  if (!model) return test;
  // A move within its own page adds no widget, so a full page still accepts it.
  if ((test.target != source || copy) && model->GetNrOfWidgets() >= model->GetMaxNrOfWidgets())
    return test;
  for (int i = 0; i < test.target->GetNrOfWidgets(); ++i) {
    const CViewWidget* w = test.target->GetWidget(i);
    // DragOver hides the button being moved, so it does not block its own new place.
    if (!w || w->IsHidden()) continue;
    if (w->GetScrnCoordinates().Overlaps(dragged)) return test;
  }
  test.allowed = true;
  return test;
}

DropAction DecideDrop(const CDragState& drag, bool ours, const CViewPage* target) {
  if (!ours || !drag.active || !target) return DropAction::Refuse;
  if (drag.clipboard.GetClipboardType() != kClipButton) return DropAction::Refuse;
  if (drag.copy) return DropAction::AddCopy;
  // A move needs its source: a source page closed during the drag drops nothing.
  if (!drag.sourcePage || !drag.sourceCanvas) return DropAction::Refuse;
  return target == drag.sourcePage ? DropAction::MoveWithinPage : DropAction::MoveToOtherPage;
}

}  // namespace tw4800::editing
