// The selection, the outline, the canvas layout and the hit test.
#include "editing/testing/EditingFixture.h"
#include "editing/ViewButton.h"
#include "editing/ViewPage.h"

namespace tw4800::editing::test {
namespace {

// Checks the selection and its outline first on their own, with fake sheets and hosts, then
// through the canvas of a real document. There a click or a page change goes through the canvas,
// which updates the selection in the shared context, and the tests compare that with the views now
// on the canvas. Positions pass through three systems: a button's place on its page, the canvas,
// where the first page normally starts at (20, 40), and the client, which is the canvas minus the
// scroll offset.
class SelectionTest : public EditingTest {};

TEST_F(SelectionTest, RefillsAnOpenSheetByKind) {
  FakeSheet sheet;
  CCeSelection& sel = context.Selection();
  sel.SetPropertiesSheet(&sheet);
  CFolderHome home;
  home.SetFolderName("Home");
  CFolderDevice device;
  device.SetFolderName("TV");
  CFolderPage page;
  page.SetFolderName("P");
  CWidgetButton button;
  // Page, device and button slots are all filled at once, so the kind passed to SetSelection has
  // to decide which one the sheet shows.
  sel.Page().SetFolderPage(&page);
  sel.Device().SetFolderDevice(&device);
  sel.Button().SetWidgetButton(&button);

  // An empty log means the sheet is left as it was, which differs from "clear". For hard keys the
  // folder is filled in before the tab is switched, and the log compares that order too.
  struct {
    int kind;
    bool home;
    std::vector<std::string> log;
  } const cases[] = {
      {kSelNone, false, {"clear"}},
      {kSelButton, false, {"button"}},
      {kSelPageBody, false, {"folder:P"}},
      {kSelPageCaption, false, {"folder:P"}},
      {kSelTreePage, false, {"folder:P"}},
      {kSelTreeDevice, false, {"folder:TV"}},
      {kSelTreeHome, true, {"folder:Home"}},
      {kSelTreeHardkeys, true, {"folder:Home", "tab:3"}},  // home wins over the device
      {kSelTreeHardkeys, false, {"folder:TV", "tab:3"}},
      {kSelPageClose, false, {}},
      {kSelTreeOverview, false, {}},
  };
  for (const auto& c : cases) {
    sheet.log.clear();
    sel.Home().SetFolderHome(c.home ? &home : nullptr);
    sel.SetSelection(c.kind, nullptr);
    EXPECT_EQ(sheet.log, c.log) << c.kind;
  }
  // Hard keys with neither slot still switch the tab.
  sel.Device().Clear();
  // The last table row left the home slot null, so after the device is cleared neither folder is
  // there to show.
  sheet.log.clear();
  sel.SetSelection(kSelTreeHardkeys, nullptr);
  EXPECT_EQ(sheet.log, (std::vector<std::string>{"tab:3"}));
  // A closed sheet hears nothing.
  sheet.open = false;
  sheet.log.clear();
  sel.SetSelection(kSelButton, nullptr);
  sel.UnSelectAll();
  EXPECT_TRUE(sheet.log.empty());
  // The sheet is a local, while the context outlives this test body; without this the selection
  // would keep a pointer to a destroyed sheet.
  sel.SetPropertiesSheet(nullptr);
}

TEST_F(SelectionTest, UnSelectAllKeepsTheHomeSlotButAClosedDocumentClearsIt) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CCeSelection& sel = context.Selection();
  CFolder* home = d->GetFolder(0);
  sel.Home().SetFolderHome(home);
  sel.SetSelection(kSelTreeHome, d.get());
  sel.UnSelectAll();
  EXPECT_EQ(sel.GetSelection(), kSelNone);
  EXPECT_EQ(sel.Home().GetFolderHome(), home);
  // The home folder goes with its document: the slot must not keep it.
  context.RemoveDocument(d.get());
  // The document itself still exists here, so it is RemoveDocument that empties the slot and not
  // the document's destruction.
  EXPECT_EQ(sel.Home().GetFolderHome(), nullptr);
}

TEST_F(SelectionTest, TrackerCoversTheRectangleAndRepaintsOldAndNew) {
  CCeRectTracker tracker;
  FakeCanvasHost host;
  host.scroll = {0, 30};
  EXPECT_TRUE(tracker.GetRectTracker().IsEmpty());
  // The outline is one pixel larger on each side and shifted by the scroll: (10, 50, 30, 60) grows
  // to (9, 49, 31, 61), and minus 30 in y gives (9, 19, 31, 31).
  tracker.DrawRectTracker({10, 50, 30, 60}, &host, true);  // canvas coordinates
  EXPECT_EQ(tracker.GetOrinalRectTracker(), (Rect{9, 19, 31, 31}));
  // Exactly one repaint: the tracker was empty before, so there is no old area to add.
  EXPECT_EQ(host.invalidated, (std::vector<Rect>{{9, 19, 31, 31}}));
  tracker.DrawRectTracker({}, &host, true);
  EXPECT_TRUE(tracker.GetOrinalRectTracker().IsEmpty());
  EXPECT_EQ(host.invalidated.back(), (Rect{9, 19, 31, 31}));  // the old area vanishes
  tracker.DrawRectTracker({1, 1, 5, 5}, nullptr, true);       // no view: nothing
  EXPECT_TRUE(tracker.GetOrinalRectTracker().IsEmpty());
}

class CanvasLayout : public EditingTest {};

TEST_F(CanvasLayout, PagesInRowsThatWrapAtTheClientWidth) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CFolderDevice* dev = AddDevice(d.get(), "TV", 3);
  CPageCanvas& canvas = d.Canvas();
  canvas.RepositionPages();
  // The scroll height is the bottom of the last row plus 10, so without pages just the 10 remain.
  // The width is that of the client.
  EXPECT_EQ(d.host.scrollSize, (CPoint{800, 10}));  // no page open
  for (int i = 0; i < 3; ++i) canvas.OpenPage(Page(dev, i));
  canvas.OpenPage(Page(dev, 0));  // already open: nothing
  ASSERT_EQ(canvas.GetNrOfFolders(), 3);
  canvas.OnSize(260, 300);
  auto rect = [&](int i) { return canvas.GetFolder(i)->GetScrnCoordinates(); };
  // Pages are 100 by 129 with 20 between them. The second ends at 240 and fits into 260; a third
  // beside it would end at 360, so it wraps to y 169 + 40 = 209.
  EXPECT_EQ(rect(0), (Rect{20, 40, 120, 169}));
  EXPECT_EQ(rect(1), (Rect{140, 40, 240, 169}));
  EXPECT_EQ(rect(2), (Rect{20, 209, 120, 338}));
  // The last row ends at 338, and 10 more give 348.
  EXPECT_EQ(d.host.scrollSize, (CPoint{260, 348}));
  // Narrower than one page: every page starts a new row, the first one included.
  canvas.OnSize(100, 300);
  EXPECT_EQ(rect(0), (Rect{20, 209, 120, 338}));
}

TEST_F(CanvasLayout, HitTestFindsButtonsBodiesCaptionsAndCloseBoxes) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CFolderDevice* dev = AddDevice(d.get(), "TV", 2);
  CFolderPage* p1 = Page(dev, 0);
  // On the canvas the two buttons cover (30, 50, 60, 70) and (40, 55, 70, 75), so they share the
  // area from (40, 55) to (60, 70).
  CWidgetButton* under = AddButton(p1, "under", 10, 10, 30, 20);
  CWidgetButton* over = AddButton(p1, "over", 20, 15, 30, 20);
  CPageCanvas& canvas = d.Canvas();
  canvas.OpenPage(p1);
  canvas.OpenPage(Page(dev, 1));
  d.host.scroll = {0, 5};  // canvas = client + (0, 5)
  CCeSelection& sel = context.Selection();

  struct {
    int x, y;  // client
    int kind;
    const CWidgetButton* button;
  } const cases[] = {
      {35, 50, kSelButton, under},  // canvas (35, 55): only the first button
      {45, 60, kSelButton, over},   // where they overlap the later one wins
      {100, 100, kSelPageBody, nullptr},
      {120, 100, kSelNone, nullptr},  // the right edge lies outside
      {50, 164, kSelNone, nullptr},   // the bottom edge lies outside
      {60, 28, kSelPageCaption, nullptr},
      {110, 28, kSelPageClose, nullptr},
      {130, 10, kSelNone, nullptr},  // the gap beside the captions
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canvas.SetSelection(c.x, c.y), c.kind) << c.x << "," << c.y;
    // For rows without a button this expects null, so a click elsewhere must also empty the slot
    // that an earlier row filled.
    EXPECT_EQ(sel.Button().GetWidgetButton(), c.button) << c.x << "," << c.y;
    if (c.kind != kSelNone) {
      EXPECT_EQ(sel.Page().GetFolderPage(), p1);
    }
    if (c.kind == kSelButton) {
      EXPECT_EQ(sel.Button().GetViewButton(), canvas.FindViewButton(c.button));
    }
  }
  // The second button is not the page's first widget: its page is still found.
  EXPECT_EQ(canvas.FindViewPage(canvas.FindViewButton(over)), canvas.IsPageOpen(p1));
}

TEST_F(CanvasLayout, ClosingAPageClearsASelectionOnIt) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CFolderDevice* dev = AddDevice(d.get(), "TV", 1);
  CWidgetButton* b = AddButton(Page(dev, 0), "b", 10, 10);
  CPageCanvas& canvas = d.Canvas();
  // The page is opened again in each round because the round before closed it. A selected button
  // and a selected caption both refer to the page's view and both have to go with it.
  for (int kind : {kSelButton, kSelPageCaption}) {
    canvas.OpenPage(Page(dev, 0));
    if (kind == kSelButton)
      Select(d, b);
    else
      ASSERT_EQ(canvas.SetSelection(60, 30), kSelPageCaption);
    canvas.ClosePageView(Page(dev, 0));
    EXPECT_EQ(context.Selection().GetSelection(), kSelNone) << kind;
    EXPECT_EQ(context.Selection().Page().GetViewPage(), nullptr);
  }
}

TEST_F(CanvasLayout, ClickOnTheCloseBoxClosesThePageAndSelectsNothing) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CFolderDevice* dev = AddDevice(d.get(), "TV", 1);
  d.Canvas().OpenPage(Page(dev, 0));
  // The hit test alone reports kSelPageClose for this box; the button press acts on it, closes the
  // page and reports kSelNone, and no drag starts.
  EXPECT_EQ(d.Canvas().OnLButtonDown(110, 30, false), kSelNone);
  EXPECT_EQ(d.Canvas().GetNrOfFolders(), 0);
  EXPECT_EQ(d.host.treeCleared, 1);
  EXPECT_EQ(d.host.drags, 0);
}

TEST_F(CanvasLayout, ARebuildKeepsTheSelectionOnTheLiveView) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CFolderDevice* dev = AddDevice(d.get(), "TV", 1);
  CWidgetButton* b = AddButton(Page(dev, 0), "b", 10, 10);
  Select(d, b);
  CViewPage* page = d.Canvas().IsPageOpen(Page(dev, 0));
  d.Canvas().RebuildPage(page);
  // Looked up after the rebuild, since the views from before it may no longer be used.
  CViewButton* live = d.Canvas().FindViewButton(b);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(context.Selection().GetSelection(), kSelButton);
  EXPECT_EQ(context.Selection().Button().GetViewButton(), live);
  // The arrow keys then move the live view, not a deleted one.
  EXPECT_TRUE(d.Canvas().OnKeyDown(ArrowKey::Right));
  // The page starts at 20 and the button at 10 within it; one press of the arrow adds a single
  // pixel, giving 31.
  EXPECT_EQ(live->GetScrnCoordinates().left, 20 + 11);
}

}  // namespace
}  // namespace tw4800::editing::test
