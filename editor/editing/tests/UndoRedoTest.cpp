// Undo and redo: the stacks, the replay of every kind, and elements whose target went away.
#include "editing/testing/EditingFixture.h"
#include "editing/ViewButton.h"
#include "model/Bitmap.h"

namespace tw4800::editing::test {
namespace {

// Records the hints its document sends.
class HintLog : public CView {
 public:
  // Hints are kept in arrival order with the object they name, so a test can check both the order
  // and the number of notifications. The sending view is ignored.
  void OnUpdate(CView*, long hint, void* object) override { hints.emplace_back(hint, object); }
  std::vector<std::pair<long, void*>> hints;
};

// Each test starts with one document holding a device, a page and a button labelled "1" at (0, 0),
// 20 x 10. The undo store belongs to the context, not to the document, so elements of several
// documents can share it.
class UndoRedoTest : public EditingTest {
 protected:
  void SetUp() override {
    owned = NewDoc();
    (*owned)->AddView(&log);
    dev = AddDevice(owned->get(), "TV", 1);
    page = Page(dev, 0);
    button = AddButton(page, "1", 0, 0, 20, 10);
  }
  // The log is declared after the document and is therefore destroyed before it. Taking it off the
  // view list here keeps the document from closing with a pointer to a destroyed view. A test must
  // leave owned set, because it is dereferenced here.
  void TearDown() override { (*owned)->RemoveView(&log); }
  TestDoc& d() { return *owned; }
  CUndoRedo& store() { return context.UndoRedo(); }
  // What a label page does before it changes the label.
  void ChangeLabel(const std::string& to) {
    auto e = std::make_unique<CUndoRedoElement>();
    e->SetElementType(kUndoLabel);
    // The element must take the label before SetLabel below overwrites it: this old text is what
    // Undo puts back.
    e->SetButtonLabel(button->GetLabel());
    e->SetWidgetButton(button);
    store().AddElement(std::move(e), false, false);
    button->SetLabel(to);
  }
  std::unique_ptr<TestDoc> owned;
  HintLog log;
  CFolderDevice* dev = nullptr;
  CFolderPage* page = nullptr;
  // ChangeLabel records and edits whatever this points at, so some tests aim it at another button
  // first.
  CWidgetButton* button = nullptr;
};

TEST_F(UndoRedoTest, ThreeLabelsBackAndForth) {
  ChangeLabel("12");
  ChangeLabel("123");
  ChangeLabel("1234");
  // The three elements hold "1", "12" and "123", and the newest is replayed first, so the labels
  // come back in reverse order.
  for (const char* expected : {"123", "12", "1"}) {
    EXPECT_TRUE(store().Undo());
    EXPECT_EQ(button->GetLabel(), expected);
  }
  EXPECT_FALSE(store().Undo());
  // The argument picks the stack: true counts the redo elements, false the undo elements. Each
  // Undo moved one element across, hence three here and none left to undo.
  EXPECT_EQ(store().GetNrOfElements(true), 3);
  for (const char* expected : {"12", "123", "1234"}) {
    EXPECT_TRUE(store().Redo());
    EXPECT_EQ(button->GetLabel(), expected);
  }
  EXPECT_FALSE(store().Redo());
  EXPECT_EQ(store().GetNrOfElements(false), 3);
}

TEST_F(UndoRedoTest, ANewChangeEmptiesTheRedoStack) {
  ChangeLabel("a");
  ChangeLabel("b");
  store().Undo();
  // The button now reads "a", and the one redo element would bring back "b". The next change has
  // to discard it, or Redo would overwrite "c" with a label from an abandoned branch.
  ASSERT_EQ(store().GetNrOfElements(true), 1);
  ChangeLabel("c");
  EXPECT_EQ(store().GetNrOfElements(true), 0);
  EXPECT_FALSE(store().Redo());
  EXPECT_EQ(button->GetLabel(), "c");
}

TEST_F(UndoRedoTest, TheOldestOfFiftyOneIsDropped) {
  for (int i = 1; i <= 51; ++i) {
    auto e = std::make_unique<CUndoRedoElement>();
    e->SetElementType(kUndoLabel);
    e->SetButtonLabel(button->GetLabel());
    e->SetWidgetButton(button);
    // The return value is the index of the new element, 0 to 49 for the first fifty. The 51st
    // gives -1, yet it is stored: the oldest element makes room for it.
    EXPECT_EQ(store().AddElement(std::move(e), false, false), i <= 50 ? i - 1 : -1) << i;
    button->SetLabel(std::to_string(i + 1));  // "2" ... "52"
  }
  // Element i holds label i, and after the drop elements 2 to 51 remain. Fifty undos therefore end
  // at "2"; had the 51st been refused instead, they would end at "1".
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(store().Undo());
  EXPECT_EQ(button->GetLabel(), "2");
  EXPECT_FALSE(store().Undo());
}

// One row per element kind: record saves the old value in the element, change edits the model, and
// read turns the value into text so that all kinds can be compared alike.
struct KindCase {
  const char* name;
  int kind;
  std::function<void(CUndoRedoElement&, TestDoc&, CWidgetButton*, CFolderPage*, CFolderDevice*)>
      record;
  std::function<void(TestDoc&, CWidgetButton*, CFolderPage*, CFolderDevice*)> change;
  std::function<std::string(TestDoc&, CWidgetButton*, CFolderPage*, CFolderDevice*)> read;
  // An undoHint of 0 means that no hint may be sent; a redoHint of 0 leaves the redo hint
  // unchecked. The two differ only for the pressed bitmap, with 301 on undo and 305 on redo.
  long undoHint, redoHint;
  int message, tab;
};

// Identifies a bitmap by its top-left pixel instead of its index, since a replay may store it
// under another index. An index without an entry reads "dangling", so a stale reference can't pass
// for "none" or for a picture.
std::string BitmapName(TestDoc& d, CWidgetButton* b, int state) {
  const int index = b->GetBitmap(state);
  if (index == -1) return "none";
  const CCeBitmap* bm = d->GetBitmap(index);
  return bm ? std::to_string(bm->GetBitmap()->GetPixel(0, 0)) : "dangling";
}

TEST_F(UndoRedoTest, EveryKindUndoesAndRedoesWithItsHintMessageAndTab) {
  // The two indices are kept so that the bitmap rows below can look up the dimension they hand to
  // the button.
  const int face = d()->SetBitmap(141);
  const int pressedFace = d()->SetBitmap(202);
  const KindCase cases[] = {
      {"label", kUndoLabel,
       [](auto& e, auto&, auto* b, auto*, auto*) { e.SetButtonLabel(b->GetLabel()); },
       [](auto&, auto* b, auto*, auto*) { b->SetLabel("new"); },
       [](auto&, auto* b, auto*, auto*) { return b->GetLabel(); }, 301, 301, 3, 0},
      {"font", kUndoFontSize,
       [](auto& e, auto&, auto* b, auto*, auto*) { e.SetButtonFontSize(b->GetFontSize()); },
       [](auto&, auto* b, auto*, auto*) { b->SetFontSize(12); },
       [](auto&, auto* b, auto*, auto*) { return std::to_string(b->GetFontSize()); }, 301, 301, 3,
       0},
      {"position", kUndoPosition,
       [](auto& e, auto&, auto* b, auto*, auto*) {
         e.SetButtonPosition(b->GetPosition().x, b->GetPosition().y);
       },
       [](auto&, auto* b, auto*, auto*) { b->SetPosition(30, 40); },
       [](auto&, auto* b, auto*, auto*) {
         return std::to_string(b->GetPosition().x) + "," + std::to_string(b->GetPosition().y);
       },
       302, 302, 5, 7},
      {"size", kUndoDimension,
       [](auto& e, auto&, auto* b, auto*, auto*) { e.SetButtonDimension(b->GetDimension()); },
       [](auto&, auto* b, auto*, auto*) { b->SetDimension(33, 44); },
       [](auto&, auto* b, auto*, auto*) { return std::to_string(b->GetDimension().GetWidth()); },
       303, 303, 5, 7},
      {"colours", kUndoColors,
       [](auto& e, auto&, auto* b, auto*, auto*) {
         // The flag separates text colours (true) from button colours (false). Both states of both
         // are recorded, although the change below touches only one of each.
         for (int s : {1, 0}) e.SetButtonColors(true, s, b->GetColorText(s));
         for (int s : {1, 0}) e.SetButtonColors(false, s, b->GetColor(s));
       },
       [](auto&, auto* b, auto*, auto*) {
         b->SetColorText(1, 0x10);
         b->SetColor(0, 0x20);
       },
       [](auto&, auto* b, auto*, auto*) {
         // Reads just the two colours that the change sets, so the value after it is "16/32".
         return std::to_string(b->GetColorText(1)) + "/" + std::to_string(b->GetColor(0));
       },
       304, 304, 6, 4},
      {"pressed bitmap", kUndoBitmapPressed,
       [](auto& e, auto& d, auto* b, auto*, auto*) {
         // Index -1 means the button has no bitmap for this state. It is recorded as a null bitmap
         // and never used for a lookup.
         e.SetButtonBitmap(1, b->GetBitmap(1) == -1 ? nullptr : d->GetBitmap(b->GetBitmap(1)));
       },
       [pressedFace](auto& d, auto* b, auto*, auto*) {
         b->SetBitmap(1, d->SetBitmap(202), d->GetBitmapDimension(pressedFace));
       },
       [](auto& d, auto* b, auto*, auto*) { return BitmapName(d, b, 1); }, 301, 305, 2, 1},
      {"normal bitmap", kUndoBitmapNormal,
       [](auto& e, auto& d, auto* b, auto*, auto*) {
         e.SetButtonBitmap(0, b->GetBitmap(0) == -1 ? nullptr : d->GetBitmap(b->GetBitmap(0)));
       },
       [face](auto& d, auto* b, auto*, auto*) {
         b->SetBitmap(0, d->SetBitmap(141), d->GetBitmapDimension(face));
       },
       [](auto& d, auto* b, auto*, auto*) { return BitmapName(d, b, 0); }, 305, 305, 2, 1},
      {"page name", kUndoPageName,
       [](auto& e, auto&, auto*, auto* p, auto*) { e.SetFolderPageName(p->GetFolderName()); },
       [](auto&, auto*, auto* p, auto*) { p->SetFolderName("Renamed"); },
       [](auto&, auto*, auto* p, auto*) { return p->GetFolderName(); }, 306, 306, 3, 0},
      {"device name", kUndoDeviceName,
       [](auto& e, auto&, auto*, auto*, auto* v) { e.SetFolderDeviceName(v->GetFolderName()); },
       [](auto&, auto*, auto*, auto* v) { v->SetFolderName("Radio"); },
       [](auto&, auto*, auto*, auto* v) { return v->GetFolderName(); }, 307, 307, 3, 0},
      {"version", kUndoVersion,
       [](auto& e, auto& d, auto*, auto*, auto*) {
         e.SetCFSegHeaderVersionString(d->GetSysProps().GetCCFSegHeader().GetVersionString());
       },
       [](auto& d, auto*, auto*, auto*) {
         // The header is edited in a local copy, so it must be set back to reach the document. The
         // time-outs below work the same way.
         CCFSegHeader h = d->GetSysProps().GetCCFSegHeader();
         h.SetVersionString("v2");
         d->GetSysProps().SetCCFSegHeader(h);
       },
       [](auto& d, auto*, auto*, auto*) {
         return d->GetSysProps().GetCCFSegHeader().GetVersionString();
       },
       0, 0, 7, 6},
      {"time-outs", kUndoTimeouts,
       [](auto& e, auto& d, auto*, auto*, auto*) {
         // One element carries both time-outs, so a single Undo must restore the pair; after the
         // change it reads "99/77".
         e.SetCFSettingLCDTimeout(d->GetSysProps().GetCCFSettings().GetLCDTimeOut());
         e.SetCFSettingLCDBacklightTimeout(d->GetSysProps().GetCCFSettings().GetBackLightTimeOut());
       },
       [](auto& d, auto*, auto*, auto*) {
         CCFSettings s = d->GetSysProps().GetCCFSettings();
         s.SetLCDTimeOut(99);
         s.SetBackLightTimeOut(77);
         d->GetSysProps().SetCCFSettings(s);
       },
       [](auto& d, auto*, auto*, auto*) {
         return std::to_string(d->GetSysProps().GetCCFSettings().GetLCDTimeOut()) + "/" +
                std::to_string(d->GetSysProps().GetCCFSettings().GetBackLightTimeOut());
       },
       0, 0, 8, 5},
  };
  FakeSheet sheet;
  // Each row ends in its redone state, and the next row starts from there. Its own element is then
  // the newest, so Undo replays that one and not one of an earlier row.
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = c.read(d(), button, page, dev);
    auto e = std::make_unique<CUndoRedoElement>();
    ASSERT_TRUE(e->SetElementType(c.kind));
    c.record(*e, d(), button, page, dev);
    // All the targets are set whatever the kind, so the object in the hint shows which of them the
    // replay picked.
    e->SetWidgetButton(button);
    e->SetFolderPage(page);
    e->SetFolderDevice(dev);
    e->SetDocBase(d().get());
    store().AddElement(std::move(e), false, false);
    c.change(d(), button, page, dev);
    const std::string after = c.read(d(), button, page, dev);
    // If the change had no effect, the comparisons after Undo and Redo would pass without proving
    // anything.
    ASSERT_NE(before, after);

    // Cleared after the change, so that the modified flag, the hints and the sheet log seen below
    // come from Undo alone.
    d()->SetModified(false);
    log.hints.clear();
    sheet.log.clear();
    ASSERT_TRUE(store().Undo(&sheet));
    EXPECT_EQ(c.read(d(), button, page, dev), before);
    EXPECT_TRUE(d()->GetModified());
    // A name replay reports the page or the device it renamed, and the other kinds that send a
    // hint report the button.
    void* object = c.kind == kUndoPageName     ? static_cast<void*>(page)
                   : c.kind == kUndoDeviceName ? static_cast<void*>(dev)
                                               : static_cast<void*>(button);
    if (c.undoHint) {
      EXPECT_EQ(log.hints, (std::vector<std::pair<long, void*>>{{c.undoHint, object}}));
    } else {
      EXPECT_TRUE(log.hints.empty());
    }
    // The sheet must get exactly two calls, the message before the tab.
    EXPECT_EQ(sheet.log, (std::vector<std::string>{"msg:" + std::to_string(c.message),
                                                   "tab:" + std::to_string(c.tab)}));
    log.hints.clear();
    ASSERT_TRUE(store().Redo(&sheet));
    EXPECT_EQ(c.read(d(), button, page, dev), after);
    if (c.redoHint) {
      // Only the first redo hint is compared; at() throws and fails the test if none was sent.
      EXPECT_EQ(log.hints.at(0).first, c.redoHint);
    }
  }
}

TEST_F(UndoRedoTest, UndoOfANormalBitmapToNoneKeepsTheSizeAndReleasesTheEntry) {
  auto e = std::make_unique<CUndoRedoElement>();
  e->SetElementType(kUndoBitmapNormal);
  // A null bitmap records that the button had none, so Undo has to take the new one away.
  e->SetButtonBitmap(0, nullptr);
  e->SetWidgetButton(button);
  store().AddElement(std::move(e), false, false);
  const int face = d()->SetBitmap(141);
  button->SetBitmap(0, face, d()->GetBitmapDimension(face));  // 28 x 22
  ASSERT_EQ(d()->GetBitmap(face)->GetRef(), 1);
  ASSERT_TRUE(store().Undo());
  EXPECT_EQ(button->GetBitmap(0), -1);
  // The button was 20 wide before the bitmap. Undoing a bitmap does not bring the old size back;
  // that has its own element kind.
  EXPECT_EQ(button->GetDimension().GetWidth(), 28);
  EXPECT_EQ(d()->GetBitmap(face), nullptr);  // its last reference went
  // The redo element holds its own copy of the bitmap.
  ASSERT_TRUE(store().Redo());
  // The document's entry was released by Undo, so Redo has to add the picture again. The new index
  // is not fixed, only that there is one.
  ASSERT_NE(button->GetBitmap(0), -1);
  EXPECT_EQ(BitmapName(d(), button, 0), std::to_string(0xAAAAAAu));
}

TEST_F(UndoRedoTest, ElementsOfADeletedButtonOrAClosedDocumentNeverReplay) {
  ChangeLabel("a");
  CWidgetButton* other = AddButton(page, "o", 50, 50);
  {
    // Recorded by hand because ChangeLabel works on the fixture's button, not on this one.
    auto e = std::make_unique<CUndoRedoElement>();
    e->SetElementType(kUndoLabel);
    e->SetButtonLabel("o");
    e->SetWidgetButton(other);
    store().AddElement(std::move(e), false, false);
    other->SetLabel("o2");
  }
  ASSERT_EQ(store().GetNrOfElements(false), 2);
  // Deleted on the canvas: its elements go at once.
  Select(d(), button);
  ASSERT_TRUE(d().Canvas().DeleteButton());
  ASSERT_EQ(store().GetNrOfElements(false), 1);
  EXPECT_EQ(store().PeekElement(false)->GetWidgetButton(), other);
  // Deleted behind the editor's back: the replay finds it gone and drops the element.
  ASSERT_TRUE(page->RemoveWidget(0));
  // With the first button deleted, the other one was widget 0. Its element fails to replay and is
  // not moved to the redo stack either, so both stacks end empty.
  EXPECT_FALSE(store().Undo());
  EXPECT_EQ(store().GetNrOfElements(false), 0);
  EXPECT_EQ(store().GetNrOfElements(true), 0);
}

TEST_F(UndoRedoTest, RegeneratedOverviewPagesTakeTheirButtonsAlong) {
  // The document builds its overview page with a button per device, then builds it again: it
  // closes the old pages on its canvas before it deletes them.
  d()->GenerateDeviceOverview();
  CFolderPage* overview = Page(d()->GetFolder(0), 0);
  ASSERT_GT(overview->GetNrOfWidgets(), 0);
  auto* tile = dynamic_cast<CWidgetButton*>(overview->GetWidget(0));
  Select(d(), tile);
  // Aims ChangeLabel at the tile, so that the undo store holds an element whose button the next
  // overview build deletes.
  button = tile;
  ChangeLabel("renamed");
  context.Clipboard().SetClipboardType(kClipButton);
  CWidgetButton* jumper = AddButton(page, "j", 50, 50);
  AddLink(jumper, d()->GetFolder(0), overview, tile);
  context.Clipboard().SetWidgetButton(d().get(), jumper);
  // The old tile is now referred to by an open page, the selection, an undo element and a copied
  // link. Afterwards overview and tile are stale pointers and must not be dereferenced.
  d()->GenerateDeviceOverview();
  EXPECT_EQ(d().Canvas().IsPageOpen(overview), nullptr);
  EXPECT_EQ(context.Selection().GetSelection(), kSelNone);
  EXPECT_EQ(store().GetNrOfElements(false), 0);
  EXPECT_FALSE(store().Undo());
  // The copied link named the old tile: a paste leaves it out.
  std::unique_ptr<CWidgetButton> pasted = context.Clipboard().GetWidgetButton(d().get());
  // The link was the button's one action. The button itself is still pasted, just without it.
  EXPECT_EQ(pasted->GetNrOfActions(), 0);
}

TEST_F(UndoRedoTest, AClosedDocumentTakesItsElementsAlong) {
  auto second = NewDoc();
  // Keeps hold of the first document's button, since the fixture pointer moves to the second
  // document below.
  CWidgetButton* mine = button;
  ChangeLabel("a");
  button = AddButton(Page(AddDevice(second->get(), "R", 1), 0), "k", 0, 0);
  ChangeLabel("k2");
  ASSERT_EQ(store().GetNrOfElements(false), 2);
  second.reset();  // closes: its element goes, ours stays
  ASSERT_EQ(store().GetNrOfElements(false), 1);
  // The newer element left with its document, so the older one is now on top and replays as usual.
  EXPECT_TRUE(store().Undo());
  EXPECT_EQ(mine->GetLabel(), "1");
}

}  // namespace
}  // namespace tw4800::editing::test
