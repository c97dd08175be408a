// The canvas's button commands: free place, position check, arrow keys, insert, paste, copy,
// cut, delete and centring, within one document and between two.
#include "editing/testing/EditingFixture.h"
#include "editing/ViewButton.h"
#include "editing/ViewPage.h"
#include "model/Bitmap.h"
#include "res/Resource.h"

namespace tw4800::editing::test {
namespace {

CDimension Dim(int w, int h) {
  CDimension d;
  d.SetWidth(w);
  d.SetHeight(h);
  return d;
}

struct Box {
  int x, y, w, h;
};

TEST(FreePosition, ScansRowsAndKeepsOnePixelClear) {
  struct {
    std::vector<Box> widgets;
    CDimension size;
    std::optional<CPoint> expected;
  } const cases[] = {
      {{}, Dim(20, 10), CPoint{0, 0}},
      {{}, Dim(100, 129), CPoint{0, 0}},  // as large as the page: only empty
      {{{0, 0, 1, 1}}, Dim(100, 129), std::nullopt},
      {{}, Dim(101, 10), std::nullopt},                // wider than the page
      {{}, Dim(10, 130), std::nullopt},                // higher than the page
      {{{0, 0, 20, 10}}, Dim(20, 10), CPoint{21, 0}},  // touching is not clear
      {{{0, 0, 20, 10}, {21, 0, 20, 10}}, Dim(20, 10), CPoint{42, 0}},
      {{{0, 0, 90, 10}}, Dim(20, 10), CPoint{0, 11}},  // no room in the rows it blocks
      {{{30, 0, 10, 10}, {0, 0, 20, 10}}, Dim(20, 10), CPoint{41, 0}},  // jumps land in a later one
  };
  for (const auto& c : cases) {
    CFolderPage page;
    page.SetDimension(100, 129);
    for (const Box& b : c.widgets) {
      auto* w = new CWidgetButton();
      w->SetPosition(b.x, b.y);
      w->SetDimension(b.w, b.h);
      page.AddWidget(w);
    }
    EXPECT_EQ(CPageCanvas::FindFreePosition(&page, c.size), c.expected) << c.widgets.size();
  }
  EXPECT_EQ(CPageCanvas::FindFreePosition(nullptr, Dim(1, 1)), std::nullopt);
}

class CanvasEditing : public EditingTest {
 protected:
  void SetUp() override {
    owned = NewDoc();
    dev = AddDevice(owned->get(), "TV", 2);
    page = Page(dev, 0);
  }
  TestDoc& d() { return *owned; }
  CPageCanvas& canvas() { return owned->Canvas(); }
  // Selects the body of the page (opened first).
  void SelectBody(TestDoc& doc, CFolderPage* p) {
    doc.Canvas().OpenPage(p);
    const Rect r = doc.Canvas().RecalculateRect(doc.Canvas().IsPageOpen(p)->GetScrnCoordinates());
    ASSERT_EQ(doc.Canvas().SetSelection(r.right - 1, r.bottom - 1), kSelPageBody);
  }
  std::unique_ptr<TestDoc> owned;
  CFolderDevice* dev = nullptr;
  CFolderPage* page = nullptr;
};

TEST_F(CanvasEditing, PositionCheckAllowsTouchingAndIgnoresHiddenButtons) {
  CWidgetButton* a = AddButton(page, "a", 10, 10, 20, 10);
  AddButton(page, "b", 40, 10, 20, 10);
  canvas().OpenPage(page);
  CViewPage* view = canvas().IsPageOpen(page);
  CViewButton* va = canvas().FindViewButton(a);
  const Rect pr = view->GetScrnCoordinates();  // (20, 40, 120, 169)
  struct {
    int x, y;
    bool allowed;
  } const moves[] = {
      {pr.left, pr.top, true},  // on the page's corner
      {pr.right - 20, pr.bottom - 10, true},
      {pr.right - 19, pr.top, false},  // one pixel over the right edge
      {pr.left - 1, pr.top, false},
      {pr.left + 20, pr.top + 10, true},   // touches b's left edge
      {pr.left + 21, pr.top + 10, false},  // overlaps b
  };
  for (const auto& m : moves)
    EXPECT_EQ(CPageCanvas::IsPositionAllowed(view, va, m.x, m.y), m.allowed) << m.x << "," << m.y;
  view->GetWidget(1)->SetHidden(true);
  EXPECT_TRUE(CPageCanvas::IsPositionAllowed(view, va, pr.left + 21, pr.top + 10));
  view->GetWidget(1)->SetHidden(false);
  EXPECT_TRUE(CPageCanvas::IsPositionAllowed(view, va, Dim(30, 10)));  // up to b
  EXPECT_FALSE(CPageCanvas::IsPositionAllowed(view, va, Dim(31, 10)));
  EXPECT_FALSE(CPageCanvas::IsPositionAllowed(nullptr, va, 0, 0));
}

TEST_F(CanvasEditing, ArrowKeysMoveOnePixelAndRecordTheOldPosition) {
  FakeSheet sheet;
  context.SetPropertiesSheet(&sheet);
  CWidgetButton* a = AddButton(page, "a", 0, 10, 20, 10);
  AddButton(page, "b", 21, 10, 20, 10);
  Select(d(), a);
  EXPECT_FALSE(canvas().OnKeyDown(ArrowKey::Left));  // the page edge
  EXPECT_FALSE(d()->GetModified());
  EXPECT_EQ(context.UndoRedo().GetNrOfElements(false), 0);
  EXPECT_TRUE(canvas().OnKeyDown(ArrowKey::Down));
  EXPECT_TRUE(canvas().OnKeyDown(ArrowKey::Right));   // now touching b: allowed
  EXPECT_FALSE(canvas().OnKeyDown(ArrowKey::Right));  // onto b: refused
  EXPECT_EQ(a->GetPosition(), (CPoint{1, 11}));
  EXPECT_EQ(canvas().FindViewButton(a)->GetScrnCoordinates(), (Rect{21, 51, 41, 61}));
  EXPECT_EQ(canvas().Tracker().GetOrinalRectTracker(),
            (Rect{20, 50, 42, 62}));  // the outline follows
  EXPECT_TRUE(d()->GetModified());
  EXPECT_EQ(sheet.log.back(), "msg:4");
  ASSERT_EQ(context.UndoRedo().GetNrOfElements(false), 2);
  const CUndoRedoElement* top = context.UndoRedo().PeekElement(false);
  EXPECT_EQ(top->GetElementType(), kUndoPosition);
  EXPECT_EQ(top->GetButtonPosition(), (CPoint{0, 11}));
  EXPECT_EQ(top->GetWidgetButton(), a);
  context.SetPropertiesSheet(nullptr);
}

TEST_F(CanvasEditing, InsertPlacesANewButtonAtTheFirstFreePlace) {
  CWidgetButton* first = nullptr;
  SelectBody(d(), page);
  canvas().OnInsertButton();
  ASSERT_EQ(page->GetNrOfWidgets(), 1);
  first = dynamic_cast<CWidgetButton*>(page->GetWidget(0));
  EXPECT_EQ(first->GetLabel(), "New");
  EXPECT_EQ(first->GetPosition(), (CPoint{0, 0}));
  EXPECT_EQ(first->GetDimension().GetWidth(), 28);  // the face bitmap's size
  EXPECT_EQ(first->GetColor(0), 0xAAAAAAu);
  EXPECT_EQ(first->GetColorText(1), 0xFFFFFFu);
  EXPECT_NE(first->GetBitmap(0), -1);
  EXPECT_NE(first->GetBitmap(1), -1);
  EXPECT_TRUE(d()->GetModified());
  EXPECT_EQ(context.Selection().GetSelection(), kSelPageBody);  // the new button is not selected
  canvas().OnInsertButton();
  ASSERT_EQ(page->GetNrOfWidgets(), 2);
  EXPECT_EQ(page->GetWidget(1)->GetPosition(), (CPoint{29, 0}));
  EXPECT_EQ(canvas().IsPageOpen(page)->GetNrOfWidgets(), 2);
}

TEST_F(CanvasEditing, InsertOnAFullOrCrowdedPage) {
  page->SetMaxNrOfWidgets(1);
  CWidgetButton* big = AddButton(page, "big", 0, 0, 100, 129);
  Select(d(), big);  // insert works from a selected button's page too
  const int normal = d()->SetBitmap(141);
  const int refs = d()->GetBitmap(normal)->GetRef();
  canvas().OnInsertButton();  // full: nothing, no message
  EXPECT_TRUE(tw4800::ui::shownMessages().empty());
  page->SetMaxNrOfWidgets(50);
  canvas().OnInsertButton();  // room, but no free place
  EXPECT_EQ(page->GetNrOfWidgets(), 1);
  ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
  EXPECT_EQ(tw4800::ui::shownMessages()[0].text, tw4800::res::ResourceString(kStrNoFreeSpace));
  EXPECT_EQ(d()->GetBitmap(normal)->GetRef(), refs);  // the discarded button gave its bitmaps back
  EXPECT_FALSE(d()->GetModified());
}

TEST_F(CanvasEditing, CopyPasteOnTheSamePageKeepsTheSelectionAlive) {
  CWidgetButton* a = AddButton(page, "a", 0, 0, 20, 10);
  Select(d(), a);
  EXPECT_TRUE(canvas().CanCopyButton());
  EXPECT_FALSE(canvas().CanPasteButton());
  canvas().OnEditCopy();
  EXPECT_EQ(context.Clipboard().GetClipboardType(), kClipButton);
  canvas().OnEditPaste();
  canvas().OnEditPaste();  // the clipboard keeps its button
  ASSERT_EQ(page->GetNrOfWidgets(), 3);
  EXPECT_EQ(page->GetWidget(1)->GetPosition(), (CPoint{21, 0}));
  EXPECT_EQ(page->GetWidget(2)->GetPosition(), (CPoint{42, 0}));
  // The page's views were rebuilt: the selection names the live view of its button.
  EXPECT_EQ(context.Selection().Button().GetWidgetButton(), a);
  EXPECT_EQ(context.Selection().Button().GetViewButton(), canvas().FindViewButton(a));
  EXPECT_TRUE(canvas().OnKeyDown(ArrowKey::Down));
}

TEST_F(CanvasEditing, CutAndPasteBetweenTwoDocuments) {
  auto other = NewDoc();
  CFolderPage* target = Page(AddDevice(other->get(), "Radio", 1), 0);
  CWidgetButton* a = AddButton(page, "a", 5, 5, 20, 10);
  auto* ir = new CActionIRCode();
  ir->SetActionType(kActionIRCode);
  a->AddAction(ir);
  Select(d(), a);
  canvas().OnEditCut();
  EXPECT_EQ(page->GetNrOfWidgets(), 0);
  EXPECT_EQ(canvas().IsPageOpen(page)->GetNrOfWidgets(), 0);
  EXPECT_TRUE(d()->GetModified());
  EXPECT_EQ(context.Selection().GetSelection(), kSelNone);
  // Paste in the other document, whose canvas has its page body selected.
  SelectBody(*other, target);
  EXPECT_FALSE(canvas().CanPasteButton());  // the selection is not on the first canvas
  other->Canvas().OnEditPaste();
  ASSERT_EQ(target->GetNrOfWidgets(), 1);
  auto* pasted = dynamic_cast<CWidgetButton*>(target->GetWidget(0));
  EXPECT_EQ(pasted->GetLabel(), "a");
  EXPECT_EQ(pasted->GetDocument(), other->get());
  EXPECT_EQ(pasted->GetNrOfActions(), 1);
  EXPECT_TRUE((*other)->GetModified());
  EXPECT_NE(other->Canvas().FindViewButton(pasted), nullptr);
}

TEST_F(CanvasEditing, DeletingALinkedButtonAsksFirst) {
  CWidgetButton* linked = AddButton(page, "linked", 0, 0);
  CWidgetButton* linker = AddButton(Page(dev, 1), "linker", 0, 0);
  AddLink(linker, dev, page, linked);
  Select(d(), linked);
  const Rect client =
      canvas().RecalculateRect(canvas().FindViewButton(linked)->GetScrnCoordinates());

  tw4800::ui::scriptAnswers({tw4800::ui::kNo});
  canvas().OnEditCut();  // No: the button stays, its copy is on the clipboard
  EXPECT_EQ(page->GetNrOfWidgets(), 1);
  EXPECT_EQ(linker->GetNrOfActions(), 1);
  EXPECT_EQ(context.Clipboard().GetClipboardType(), kClipButton);
  EXPECT_EQ(context.Clipboard().StoredButton().GetLabel(), "linked");
  ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
  EXPECT_EQ(tw4800::ui::shownMessages()[0].text, tw4800::res::ResourceString(kStrButtonLinked));
  EXPECT_FALSE(d()->GetModified());

  tw4800::ui::scriptAnswers({tw4800::ui::kYes});
  d().host.invalidated.clear();
  canvas().OnEditDelete();
  EXPECT_EQ(page->GetNrOfWidgets(), 0);
  EXPECT_EQ(linker->GetNrOfActions(), 0);  // the link went with it
  EXPECT_TRUE(d()->GetModified());
  EXPECT_TRUE(d().host.Repainted(client.Inflate(2)));
  EXPECT_EQ(context.Selection().GetSelection(), kSelNone);
}

TEST_F(CanvasEditing, CentringMovesOnlyToAFreePlace) {
  CWidgetButton* a = AddButton(page, "a", 0, 0, 20, 10);
  CWidgetButton* blocker = AddButton(page, "b", 0, 55, 10, 20);
  Select(d(), a);
  canvas().OnToolsCenterHorz();
  EXPECT_EQ(a->GetPosition(), (CPoint{40, 0}));
  EXPECT_EQ(canvas().FindViewButton(a)->GetScrnCoordinates().left, 60);  // views follow hint 103
  EXPECT_TRUE(d()->GetModified());
  blocker->SetPosition(40, 55);
  canvas().RebuildPage(canvas().IsPageOpen(page));
  canvas().OnToolsCenterVert();  // (40, 59) would overlap the blocker
  EXPECT_EQ(a->GetPosition(), (CPoint{40, 0}));
  EXPECT_EQ(context.UndoRedo().GetNrOfElements(false), 0);  // centring records nothing
}

}  // namespace
}  // namespace tw4800::editing::test
