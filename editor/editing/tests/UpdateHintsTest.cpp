// What the canvas repaints and repositions for each update hint.
#include "editing/testing/EditingFixture.h"
#include "editing/UndoRedo.h"
#include "editing/ViewButton.h"
#include "editing/ViewPage.h"

namespace tw4800::editing::test {
namespace {

// Two 20 x 10 buttons share a page that starts out closed; tests that need views open it
// themselves or select a button.
class UpdateHints : public EditingTest {
 protected:
  void SetUp() override {
    owned = NewDoc();
    dev = AddDevice(owned->get(), "TV", 2);
    page = Page(dev, 0);
    first = AddButton(page, "first", 0, 0, 20, 10);
    second = AddButton(page, "second", 30, 30, 20, 10);
  }
  CPageCanvas& canvas() { return owned->Canvas(); }
  FakeCanvasHost& host() { return owned->host; }
  // Empties the host's record first, so what it holds afterwards was caused by this hint alone.
  // The canvas is called directly, without going through the document.
  void Send(long hint, void* object = nullptr) {
    host().invalidated.clear();
    host().invalidatedAll = 0;
    canvas().OnUpdate(nullptr, hint, object);
  }
  bool Nothing() const {
    return owned->host.invalidated.empty() && owned->host.invalidatedAll == 0;
  }
  std::unique_ptr<TestDoc> owned;
  CFolderDevice* dev = nullptr;
  CFolderPage* page = nullptr;
  CWidgetButton* first = nullptr;
  CWidgetButton* second = nullptr;
};

TEST_F(UpdateHints, ObjectsThatAreNotOpenChangeNothing) {
  Send(kHintInitial);
  EXPECT_TRUE(Nothing());
  for (long hint : {301L, 302L, 303L, 304L, 305L}) {
    // With the page closed the button has no view, so hints that name it must pass without any
    // repaint.
    Send(hint, second);
    EXPECT_TRUE(Nothing()) << hint;
  }
  Send(306, page);
  EXPECT_TRUE(Nothing());
  Send(307, dev);
  EXPECT_TRUE(Nothing());
}

TEST_F(UpdateHints, AReplayedMoveRepositionsAnyButtonOfItsPage) {
  canvas().OpenPage(page);
  second->SetPosition(60, 70);
  // The model has moved but the view has not been told, so this is still the old place, (50, 70,
  // 70, 80) on the page.
  const Rect before =
      canvas().RecalculateRect(canvas().FindViewButton(second)->GetScrnCoordinates());
  Send(kHintUndoPosition, second);
  const Rect after = canvas().FindViewButton(second)->GetScrnCoordinates();
  // The page's corner is at (20, 40): 20 + 60 = 80 and 40 + 70 = 110, plus the 20 x 10 size. Both
  // old and new place need a repaint, or the button's old image would stay on screen.
  EXPECT_EQ(after, (Rect{80, 110, 100, 120}));
  EXPECT_TRUE(host().Repainted(before));
  EXPECT_TRUE(host().Repainted(canvas().RecalculateRect(after)));
  // A label or colour replay repaints the button where it is.
  Send(kHintUndoLabel, first);
  EXPECT_TRUE(host().Repainted(
      canvas().RecalculateRect(canvas().FindViewButton(first)->GetScrnCoordinates())));
  Send(kHintUndoPageName, page);
  EXPECT_TRUE(host().Repainted(canvas().IsPageOpen(page)->GetRectCaption()));
}

TEST_F(UpdateHints, SizeAndPositionOfTheSelectedButton) {
  Select(*owned, second);
  second->SetDimension(40, 15);
  // This hint names no object; the canvas applies it to the selected button.
  Send(kHintDimension);
  EXPECT_EQ(canvas().FindViewButton(second)->GetScrnCoordinates(), (Rect{50, 70, 90, 85}));
  // The tracker lies one pixel outside the button on each side and has to follow its new size.
  EXPECT_EQ(canvas().Tracker().GetOrinalRectTracker(), (Rect{49, 69, 91, 86}));
  second->SetPosition(31, 30);
  Send(kHintPosition);
  EXPECT_EQ(canvas().FindViewButton(second)->GetScrnCoordinates(), (Rect{51, 70, 91, 85}));
  Send(kHintGrid);
  EXPECT_EQ(host().invalidatedAll, 1);
}

TEST_F(UpdateHints, ALabelChangeOfATreePageRepaintsItsCaptionOnlyWhenOpen) {
  CCeSelection& sel = context.Selection();
  sel.Page().SetFolderPage(page);
  // The selection is set directly, which leaves the page closed on the canvas.
  sel.SetSelection(kSelTreePage, owned->get());
  Send(kHintLabel);
  EXPECT_TRUE(Nothing());
  canvas().OpenPage(page);
  Send(kHintLabel);
  EXPECT_TRUE(
      host().Repainted(canvas().RecalculateRect(canvas().IsPageOpen(page)->GetRectCaption())));
}

}  // namespace
}  // namespace tw4800::editing::test
