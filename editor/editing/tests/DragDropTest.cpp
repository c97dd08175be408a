// Button drags: moves and copies within and between pages and documents, snapping, and drags
// that must change nothing.
#include "editing/testing/EditingFixture.h"
#include "editing/DropDecisions.h"
#include "editing/ViewButton.h"
#include "editing/ViewPage.h"

namespace tw4800::editing::test {
namespace {

class DragDropTest : public EditingTest {
 protected:
  void SetUp() override {
    owned = NewDoc();
    dev = AddDevice(owned->get(), "TV", 2);
    p1 = Page(dev, 0);
    p2 = Page(dev, 1);
    a = AddButton(p1, "a", 10, 10, 20, 10);
    canvas().OpenPage(p1);
    canvas().OpenPage(p2);
  }
  TestDoc& d() { return *owned; }
  CPageCanvas& canvas() { return owned->Canvas(); }
  // The client point at which the dragged image's top-left lands at (x, y) of the page.
  CPoint Target(TestDoc& doc, CFolderPage* page, int x, int y) {
    const Rect pr =
        doc.Canvas().RecalculateRect(doc.Canvas().IsPageOpen(page)->GetScrnCoordinates());
    const CDragState& ds = context.DragState();
    return {pr.left + x - ds.grabOffsetX, pr.top + y - ds.grabOffsetY};
  }
  // Presses on the button's centre and, during the drag, moves to `page` (x, y) of `onto` and
  // drops there. Returns the effect of the last drag-over; `dropped` tells the drop's result.
  DropEffect DragTo(CWidgetButton* button, TestDoc& onto, CFolderPage* page, int x, int y,
                    bool ctrl = false, bool ours = true) {
    DropEffect effect = DropEffect::None;
    const CPoint press = Centre(d(), button);
    d().host.onDrag = [&] {
      const CPoint p = Target(onto, page, x, y);
      effect = onto.Canvas().DragOver(p.x, p.y, ours);
      dropped = onto.Canvas().Drop(p.x, p.y, ours);
    };
    canvas().OnLButtonDown(press.x, press.y, ctrl);
    d().host.onDrag = nullptr;
    return effect;
  }
  std::unique_ptr<TestDoc> owned;
  CFolderDevice* dev = nullptr;
  CFolderPage* p1 = nullptr;
  CFolderPage* p2 = nullptr;
  CWidgetButton* a = nullptr;
  bool dropped = false;
};

TEST_F(DragDropTest, MoveWithinThePage) {
  EXPECT_EQ(DragTo(a, d(), p1, 50, 60), DropEffect::Move);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(p1->GetNrOfWidgets(), 1);
  EXPECT_EQ(a->GetPosition(), (CPoint{50, 60}));
  CViewButton* view = canvas().FindViewButton(a);
  EXPECT_FALSE(view->IsHidden());
  EXPECT_EQ(view->GetScrnCoordinates(), (Rect{70, 100, 90, 110}));
  EXPECT_EQ(context.Selection().Button().GetViewButton(), view);
  EXPECT_EQ(canvas().Tracker().GetOrinalRectTracker(), (Rect{69, 99, 91, 111}));
  EXPECT_TRUE(d()->GetModified());
  EXPECT_EQ(context.UndoRedo().GetNrOfElements(false), 0);  // a drop records nothing
}

TEST_F(DragDropTest, MoveOverItsOwnOldPlaceIsAllowedButNotOntoAnother) {
  AddButton(p1, "b", 60, 60, 20, 10);
  canvas().RebuildPage(canvas().IsPageOpen(p1));
  EXPECT_EQ(DragTo(a, d(), p1, 15, 12), DropEffect::Move);  // overlaps the hidden source only
  EXPECT_EQ(a->GetPosition(), (CPoint{15, 12}));
  EXPECT_EQ(DragTo(a, d(), p1, 65, 62), DropEffect::None);
  EXPECT_FALSE(dropped);
  EXPECT_EQ(a->GetPosition(), (CPoint{15, 12}));
  EXPECT_FALSE(canvas().FindViewButton(a)->IsHidden());  // shown again after the refused drag
}

TEST_F(DragDropTest, CtrlCopiesEvenOntoItsOwnPageButNotOverTheSource) {
  EXPECT_EQ(DragTo(a, d(), p1, 15, 12, true), DropEffect::None);  // the source counts
  EXPECT_EQ(p1->GetNrOfWidgets(), 1);
  EXPECT_EQ(DragTo(a, d(), p1, 50, 60, true), DropEffect::Copy);
  ASSERT_EQ(p1->GetNrOfWidgets(), 2);
  EXPECT_EQ(a->GetPosition(), (CPoint{10, 10}));
  EXPECT_EQ(p1->GetWidget(1)->GetPosition(), (CPoint{50, 60}));
  EXPECT_EQ(context.DragState().clipboard.GetClipboardType(), kClipNone);
  // The selection follows the rebuilt views of its page.
  EXPECT_EQ(context.Selection().Button().GetViewButton(), canvas().FindViewButton(a));
}

TEST_F(DragDropTest, MoveToAnotherPageOfTheSameDocument) {
  EXPECT_EQ(DragTo(a, d(), p2, 5, 6), DropEffect::Move);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(p1->GetNrOfWidgets(), 0);
  ASSERT_EQ(p2->GetNrOfWidgets(), 1);
  EXPECT_EQ(p2->GetWidget(0)->GetPosition(), (CPoint{5, 6}));
  EXPECT_EQ(context.Selection().GetSelection(), kSelNone);
  EXPECT_EQ(canvas().IsPageOpen(p1)->GetNrOfWidgets(), 0);
}

TEST_F(DragDropTest, MoveBetweenDocumentsModifiesAndRepaintsBoth) {
  auto other = NewDoc();
  CFolderPage* far = Page(AddDevice(other->get(), "Radio", 1), 0);
  other->Canvas().OpenPage(far);
  const Rect source = canvas().RecalculateRect(canvas().FindViewButton(a)->GetScrnCoordinates());
  d().host.invalidated.clear();
  EXPECT_EQ(DragTo(a, *other, far, 30, 40), DropEffect::Move);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(p1->GetNrOfWidgets(), 0);
  ASSERT_EQ(far->GetNrOfWidgets(), 1);
  EXPECT_EQ(far->GetWidget(0)->GetDocument(), other->get());
  EXPECT_TRUE(d()->GetModified());
  EXPECT_TRUE((*other)->GetModified());
  EXPECT_TRUE(d().host.Repainted(source));
  EXPECT_EQ(canvas().IsPageOpen(p1)->GetNrOfWidgets(), 0);
}

TEST_F(DragDropTest, ARefusedLinkQuestionKeepsBothPages) {
  CWidgetButton* linker = AddButton(p2, "l", 50, 50);
  AddLink(linker, dev, p1, a);
  canvas().RebuildPage(canvas().IsPageOpen(p2));
  tw4800::ui::scriptAnswers({tw4800::ui::kNo});
  DragTo(a, d(), p2, 5, 6);
  EXPECT_FALSE(dropped);
  EXPECT_EQ(p1->GetNrOfWidgets(), 1);
  EXPECT_EQ(p2->GetNrOfWidgets(), 1);
  EXPECT_EQ(linker->GetNrOfActions(), 1);
  EXPECT_FALSE(canvas().FindViewButton(a)->IsHidden());
}

TEST_F(DragDropTest, AForeignDragChangesNothing) {
  const CPoint press = Centre(d(), a);
  d().host.onDrag = [&] {
    const CPoint p = Target(d(), p2, 5, 6);
    EXPECT_EQ(canvas().DragOver(p.x, p.y, false), DropEffect::None);
    EXPECT_FALSE(canvas().Drop(p.x, p.y, false));
  };
  canvas().OnLButtonDown(press.x, press.y, false);
  EXPECT_EQ(p1->GetNrOfWidgets(), 1);
  EXPECT_EQ(p2->GetNrOfWidgets(), 0);
  EXPECT_FALSE(d()->GetModified());
  // Outside a drag of ours, even our format is refused: the selected button stays.
  ASSERT_EQ(context.Selection().Button().GetWidgetButton(), a);
  const CPoint p = Target(d(), p2, 5, 6);
  EXPECT_EQ(canvas().DragOver(p.x, p.y, true), DropEffect::None);
  EXPECT_FALSE(canvas().Drop(p.x, p.y, true));
  EXPECT_EQ(p1->GetNrOfWidgets(), 1);
  EXPECT_FALSE(canvas().FindViewButton(a)->IsHidden());
}

TEST_F(DragDropTest, ReleasedBeforeTheDragOrOutsideEveryPage) {
  const CPoint press = Centre(d(), a);
  canvas().OnLButtonDown(press.x, press.y, false);  // no drag-over at all
  EXPECT_EQ(context.Selection().Button().GetWidgetButton(), a);
  EXPECT_FALSE(canvas().FindViewButton(a)->IsHidden());
  // Out of the window: a drag-over, the leave, no drop.
  d().host.onDrag = [&] {
    const CPoint p = Target(d(), p1, 95, 10);  // half outside the page
    EXPECT_EQ(canvas().DragOver(p.x, p.y, true), DropEffect::None);
    EXPECT_TRUE(canvas().FindViewButton(a)->IsHidden());
    canvas().DragLeave();
  };
  canvas().OnLButtonDown(press.x, press.y, false);
  EXPECT_EQ(a->GetPosition(), (CPoint{10, 10}));
  EXPECT_FALSE(canvas().FindViewButton(a)->IsHidden());
  EXPECT_FALSE(d()->GetModified());
}

TEST_F(DragDropTest, AFullPageTakesNoCopyOrForeignButton) {
  p2->SetMaxNrOfWidgets(0);
  EXPECT_EQ(DragTo(a, d(), p2, 5, 6), DropEffect::None);
  EXPECT_EQ(p1->GetNrOfWidgets(), 1);
  p1->SetMaxNrOfWidgets(1);
  EXPECT_EQ(DragTo(a, d(), p1, 50, 60, true), DropEffect::None);
  EXPECT_EQ(DragTo(a, d(), p1, 50, 60), DropEffect::Move);  // a move on its page needs no room
}

TEST_F(DragDropTest, TheSourcePageClosedDuringTheDragDropsNothing) {
  const CPoint press = Centre(d(), a);
  d().host.onDrag = [&] {
    const CPoint p = Target(d(), p2, 5, 6);
    EXPECT_EQ(canvas().DragOver(p.x, p.y, true), DropEffect::Move);
    canvas().ClosePageView(p1);              // the close box
    const CPoint q = Target(d(), p2, 5, 6);  // the layout moved the target page
    EXPECT_FALSE(canvas().Drop(q.x, q.y, true));
  };
  canvas().OnLButtonDown(press.x, press.y, false);
  EXPECT_EQ(p1->GetNrOfWidgets(), 1);
  EXPECT_EQ(p2->GetNrOfWidgets(), 0);
}

TEST_F(DragDropTest, SnappingPutsTheCentreOnTheNearestGridPointAlsoAtClientZero) {
  SetSetting("Show Grid", 1);
  SetSetting("Grid Snap", 1);
  CViewPage* view = canvas().IsPageOpen(p1);
  view->CalculateGridPoints(view->GetScrnCoordinates().Inflate(1), 3, 3);  // as a paint would
  // Frame (19, 39, 121, 170): dx 25.5, dy 32.75; the point (70, 104) among them.
  const CPoint grid{70, 104};
  ASSERT_NE(std::find(view->GetGridPoints().begin(), view->GetGridPoints().end(), grid),
            view->GetGridPoints().end());
  // Scrolled so that the grid point lies on the client's top row (client y 0).
  d().host.scroll = {0, grid.y};
  const CPoint press = Centre(d(), a);
  d().host.onDrag = [&] {
    // The mouse two pixels off the point: the button's centre goes onto it.
    EXPECT_EQ(canvas().DragOver(grid.x + 2, 1, true), DropEffect::Move);
    dropped = canvas().Drop(grid.x + 2, 1, true);
  };
  canvas().OnLButtonDown(press.x, press.y, false);
  ASSERT_TRUE(dropped);
  const Rect r = canvas().FindViewButton(a)->GetScrnCoordinates();
  EXPECT_EQ((CPoint{r.left + 10, r.top + 5}), grid);
}

TEST(DropDecisions, OnlyOurActiveButtonDragDrops) {
  CDragState drag;
  CViewPage source, other;
  struct {
    bool ours, active, copy, sourceKnown;
    int clipType;
    const CViewPage* target;
    DropAction expected;
  } const cases[] = {
      {false, true, false, true, kClipButton, &source, DropAction::Refuse},
      {true, false, false, true, kClipButton, &source, DropAction::Refuse},
      {true, true, false, true, kClipFile, &source, DropAction::Refuse},
      {true, true, false, true, kClipButton, nullptr, DropAction::Refuse},
      {true, true, false, true, kClipButton, &source, DropAction::MoveWithinPage},
      {true, true, false, true, kClipButton, &other, DropAction::MoveToOtherPage},
      {true, true, true, true, kClipButton, &source, DropAction::AddCopy},
      {true, true, false, false, kClipButton, &other, DropAction::Refuse},  // source gone
  };
  for (const auto& c : cases) {
    drag.active = c.active;
    drag.copy = c.copy;
    drag.sourcePage = c.sourceKnown ? &source : nullptr;
    drag.sourceCanvas = c.sourceKnown ? reinterpret_cast<CPageCanvas*>(&drag) : nullptr;
    drag.clipboard.SetClipboardType(c.clipType);
    EXPECT_EQ(DecideDrop(drag, c.ours, c.target), c.expected)
        << c.ours << c.active << c.copy << c.sourceKnown << c.clipType;
  }
}

}  // namespace
}  // namespace tw4800::editing::test
