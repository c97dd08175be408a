// Random sequences of editing steps over two documents (fixed seeds): after every step the
// selection, the undo store and the clipboard name only live objects, and nothing follows a
// deleted one (the sanitizers would tell).
#include <random>

#include "editing/testing/EditingFixture.h"
#include "editing/TreeEditing.h"
#include "editing/ViewButton.h"
#include "editing/ViewPage.h"

namespace tw4800::editing::test {
namespace {

// Each step picks one of two documents and one action, then compares the selection with the views
// that exist. Pages and Buttons gather their pointers from the model again at each use, so a
// pointer collected before a deletion is not carried into a later step. Selection, clipboard and
// undo stacks sit in the shared context, so a step on one document can meet references into the
// other. At the end the stacks are played out, and one document is closed before the clipboard is
// used once more.
class RandomEditing : public EditingTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  // Returns null for an empty list. That test has to come first, because size() - 1 would wrap to
  // the largest size_t. Both bounds of the distribution are inclusive: three entries give 0 to 2.
  template <class T>
  static T* Pick(std::mt19937& rng, const std::vector<T*>& from) {
    if (from.empty()) return nullptr;
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
  }
  static std::vector<CFolderPage*> Pages(CDocTW4800* doc) {
    std::vector<CFolderPage*> out;
    for (int i = 0; i < doc->GetNrOfFolders(); ++i)
      for (int j = 0; j < doc->GetFolder(i)->GetNrOfFolders(); ++j)
        if (auto* p = dynamic_cast<CFolderPage*>(doc->GetFolder(i)->GetFolder(j))) out.push_back(p);
    return out;
  }
  // Buttons of closed pages are included, so a caller that needs a place on the canvas asks
  // FindViewButton first.
  static std::vector<CWidgetButton*> Buttons(CDocTW4800* doc) {
    std::vector<CWidgetButton*> out;
    for (CFolderPage* p : Pages(doc))
      for (int k = 0; k < p->GetNrOfWidgets(); ++k)
        if (auto* b = dynamic_cast<CWidgetButton*>(p->GetWidget(k))) out.push_back(b);
    return out;
  }
  // Examines button selections; other kinds pass unchecked. If the selection's document is not in
  // `docs`, found stays false and the check fails. The view is looked up anew from the model
  // button, so a pointer kept from before a rebuild differs and is caught.
  void CheckInvariants(const std::vector<TestDoc*>& docs) {
    const CCeSelection& sel = context.Selection();
    if (sel.GetSelection() == kSelButton) {
      bool found = false;
      for (TestDoc* d : docs)
        if (d->get() == sel.GetDocument()) {
          CViewButton* view = d->Canvas().FindViewButton(sel.Button().GetWidgetButton());
          found = view && view == sel.Button().GetViewButton();
        }
      ASSERT_TRUE(found) << "the selection names a dead button view";
    }
  }
};

TEST_P(RandomEditing, StepsNeverLeaveADanglingReference) {
  std::mt19937 rng(GetParam());
  auto one = NewDoc(), two = NewDoc();
  std::vector<TestDoc*> docs{one.get(), two.get()};
  for (TestDoc* d : docs) {
    for (int i = 0; i < 2; ++i) {
      CFolderDevice* dev = AddDevice(d->get(), "D" + std::to_string(i), 2);
      for (int j = 0; j < 2; ++j) {
        CWidgetButton* b = AddButton(Page(dev, j), "b", 5, 5 + 20 * j, 20, 10);
        // The two pages of a device link to each other's "t" button, so deleting one page meets a
        // link from the other. Page 0 has its "b" at y 5, page 1 at y 25, clear of the target at y
        // 40.
        AddLink(b, dev, Page(dev, 1 - j), AddButton(Page(dev, 1 - j), "t", 40, 40, 20, 10));
      }
    }
  }
  for (int step = 0; step < 600; ++step) {
    TestDoc& d = *docs[rng() % 2];
    CPageCanvas& canvas = d.Canvas();
    CTreeEditing tree(context, d.get());
    tw4800::ui::scriptAnswers({rng() % 2 ? tw4800::ui::kYes : tw4800::ui::kNo});
    switch (rng() % 20) {
      case 0:
      case 19:
        if (CFolderPage* p = Pick(rng, Pages(d.get()))) canvas.OpenPage(p);
        break;
      case 1:
        if (CFolderPage* p = Pick(rng, Pages(d.get()))) canvas.ClosePageView(p);
        break;
      case 2:
      case 3:
      case 14:
        if (CWidgetButton* b = Pick(rng, Buttons(d.get())))
          if (canvas.FindViewButton(b)) {
            const CPoint c = Centre(d, b);
            canvas.SetSelection(c.x, c.y);
          }
        break;
      case 4:
        canvas.OnEditCopy();
        canvas.OnEditPaste();
        break;
      case 5:
        canvas.OnEditCut();
        break;
      case 6:
        canvas.OnInsertButton();
        break;
      case 7:
        canvas.OnKeyDown(static_cast<ArrowKey>(rng() % 4));
        break;
      case 8:
        if (rng() % 2)
          context.UndoRedo().Undo();
        else
          context.UndoRedo().Redo();
        break;
      case 9:
        if (CFolderPage* p = Pick(rng, Pages(d.get())); p && rng() % 2)
          tree.Delete(TreeItemFor(d.get(), p));
        break;
      case 10:
        // The count is tested before it serves as a modulus: with home alone, rng() % 0 would be
        // undefined. Folder 0, the home folder, is left out: three folders give index 1 or 2.
        if (d->GetNrOfFolders() > 1 && rng() % 3 == 0) {
          CFolder* f = d->GetFolder(1 + static_cast<int>(rng() % (d->GetNrOfFolders() - 1)));
          if (rng() % 2)
            tree.Copy(TreeItemFor(d.get(), f));
          else
            tree.Cut(TreeItemFor(d.get(), f));
        }
        break;
      case 11:
        tree.Paste(TreeItemFor(d.get(), d->GetFolder(d->GetNrOfFolders() - 1)));
        break;
      case 12:
      case 15: {
        // A drag to a random point of a random open page of either document.
        TestDoc& onto = *docs[rng() % 2];
        CWidgetButton* b = Pick(rng, Buttons(d.get()));
        // An empty canvas has to leave here, since its page count is the modulus of the next
        // statement.
        if (!b || !canvas.FindViewButton(b) || onto.Canvas().GetNrOfFolders() == 0) break;
        auto* target = dynamic_cast<CViewPage*>(
            onto.Canvas().GetFolder(static_cast<int>(rng() % onto.Canvas().GetNrOfFolders())));
        const Rect pr = onto.Canvas().RecalculateRect(target->GetScrnCoordinates());
        const int x = pr.left + static_cast<int>(rng() % 100),
                  y = pr.top + static_cast<int>(rng() % 129);
        const bool ours = rng() % 4 != 0;
        // The callback runs inside OnLButtonDown, while the drag is active. Half the drags end
        // without a drop, which must also leave the selection intact. It captures locals of this
        // block by reference and therefore is reset before the block ends.
        d.host.onDrag = [&] {
          onto.Canvas().DragOver(x, y, ours);
          if (rng() % 2) onto.Canvas().Drop(x, y, ours);
        };
        const CPoint c = Centre(d, b);
        canvas.OnLButtonDown(c.x, c.y, rng() % 3 == 0);
        d.host.onDrag = nullptr;
        break;
      }
      case 16:
        if (CFolderPage* p = Pick(rng, Pages(d.get()))) tree.InsertPage(TreeItemFor(d.get(), p));
        break;
      case 17:
        // With nothing selected the new device goes last, so the last folder in the next statement
        // is this empty device.
        tree.InsertDevice({});
        tree.Paste(TreeItemFor(d.get(), d->GetFolder(d->GetNrOfFolders() - 1)));
        break;
      case 18:
        if (CFolderPage* p = Pick(rng, Pages(d.get())))
          if (canvas.IsPageOpen(p)) {
            const Rect r = canvas.RecalculateRect(canvas.IsPageOpen(p)->GetScrnCoordinates());
            // The right and bottom edges lie outside a page, so one less is its last pixel. Unless
            // a button covers that corner, the insert and the paste start from a selected page
            // body.
            canvas.SetSelection(r.right - 1, r.bottom - 1);
            canvas.OnInsertButton();
            canvas.OnEditPaste();
          }
        break;
      case 13: {
        // A label change as the label page records it.
        const CCeSelection& sel = context.Selection();
        if (sel.GetSelection() != kSelButton || sel.GetDocument() != d.get()) break;
        auto e = std::make_unique<CUndoRedoElement>();
        e->SetElementType(kUndoLabel);
        // The old label has to be stored before SetLabel below overwrites it, or undo would have
        // nothing to return to.
        e->SetButtonLabel(sel.Button().GetWidgetButton()->GetLabel());
        e->SetWidgetButton(sel.Button().GetWidgetButton());
        context.UndoRedo().AddElement(std::move(e), false, false);
        sel.Button().GetWidgetButton()->SetLabel("s" + std::to_string(step));
        break;
      }
    }
    // A failed ASSERT inside CheckInvariants leaves that function alone; this wrapper also ends
    // the test at the failing step.
    ASSERT_NO_FATAL_FAILURE(CheckInvariants(docs)) << "step " << step;
  }
  // Everything left on the stacks replays without touching a deleted object.
  while (context.UndoRedo().GetNrOfElements(false) > 0) context.UndoRedo().Undo();
  while (context.UndoRedo().GetNrOfElements(true) > 0) context.UndoRedo().Redo();
  two.reset();  // a closed document: the rest still pastes and replays
  one->Canvas().CloseAllPages();
  // Document two is gone and document one has no open page, so the clipboard has to supply the
  // button without either.
  auto pasted = context.Clipboard().GetWidgetButton(one->get());
  EXPECT_NE(pasted, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditing, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace tw4800::editing::test
