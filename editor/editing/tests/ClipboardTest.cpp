// The internal clipboard: deep copies in and out, bitmaps, aliases and hard keys.
#include "editing/testing/EditingFixture.h"
#include "model/Bitmap.h"

namespace tw4800::editing::test {
namespace {

// Supplies a button whose four actions report the types 0, 1, 2 and 3 in that order. A paste that
// leaves the alias out therefore shows as 0, 2, 3, which also proves that the rest kept their
// order.
class ClipboardTest : public EditingTest {
 protected:
  // A button with every kind of action, a bitmap on states 0 and 1, and a link to `target`.
  CWidgetButton* RichButton(TestDoc& d, CFolderDevice* dev, CFolderPage* page,
                            CWidgetButton* target) {
    CWidgetButton* b = AddButton(page, "Rich", 1, 2, 20, 10);
    b->SetGID(7);
    b->SetColor(0, 0x112233);
    b->SetColorText(1, 0x445566);
    // SetBitmap takes a resource id and returns an index into this document's bitmaps. The button
    // stores that index, so the number means nothing in another document.
    const int normal = d->SetBitmap(141);
    const int pressed = d->SetBitmap(202);
    // Both bitmaps are 28 x 22 while the button was built as 20 x 10, so a test can tell which of
    // the two a size came from.
    b->SetBitmap(0, normal, d->GetBitmapDimension(normal));
    b->SetBitmap(1, pressed, d->GetBitmapDimension(pressed));
    auto* ir = new CActionIRCode();
    ir->SetActionType(kActionIRCode);
    CCode code;
    code.AddCodeElement(0x42);
    ir->SetCode(code);
    b->AddAction(ir);
    // The alias goes in second, so the tests find it at action index 1. AddLink also raises the
    // target's link count to 1, the base for the later counts.
    AddLink(b, dev, page, target);
    auto* beep = new CActionBeep();
    beep->SetActionType(kActionBeep);
    beep->SetFrequency(440);
    b->AddAction(beep);
    auto* delay = new CActionDelay();
    delay->SetActionType(kActionDelay);
    delay->SetDelay(1.5f);
    b->AddAction(delay);
    return b;
  }
  static std::vector<int> ActionTypes(const CWidgetButton& b) {
    std::vector<int> types;
    for (int i = 0; i < b.GetNrOfActions(); ++i) types.push_back(b.GetAction(i)->GetActionType());
    return types;
  }
};

TEST_F(ClipboardTest, TypeIsCheckedAndCopiesLeaveItAlone) {
  CClipboard& clip = context.Clipboard();
  EXPECT_EQ(clip.GetClipboardType(), kClipNone);
  // The type has its own setter, separate from the calls that store contents. It reports a value
  // it does not accept by returning false.
  EXPECT_FALSE(clip.SetClipboardType(5));
  EXPECT_FALSE(clip.SetClipboardType(-2));
  EXPECT_TRUE(clip.SetClipboardType(kClipFile));
  EXPECT_TRUE(clip.SetClipboardType(kClipNone));
  EXPECT_EQ(clip.GetClipboardType(), kClipNone);
  clip.SetWidgetButton(nullptr, nullptr);  // a null source changes nothing
  EXPECT_EQ(clip.GetDocBase(), nullptr);
  EXPECT_TRUE(clip.GetWidgetRect().IsEmpty());
  EXPECT_EQ(clip.GetWidgetBitmap(), nullptr);
}

// Links and bitmap uses are counted when a button is pasted, not when it is copied in. The target
// starts at 1 from RichButton, so two pastes bring it to 2 and then 3, and the state-0 bitmap's
// references rise in the same way.
TEST_F(ClipboardTest, ButtonPastedIntoItsDocumentSharesBitmapsAndLinks) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CFolderDevice* dev = AddDevice(d.get(), "TV", 1);
  CFolderPage* page = Page(dev, 0);
  CWidgetButton* target = AddButton(page, "T", 60, 60);
  CWidgetButton* b = RichButton(d, dev, page, target);
  CClipboard& clip = context.Clipboard();
  clip.SetClipboardType(kClipButton);
  clip.SetWidgetButton(d.get(), b);
  EXPECT_EQ(clip.GetWidgetRect(), (Rect{0, 0, 28, 22}));  // the state-0 bitmap gave its size
  ASSERT_NE(clip.GetWidgetBitmap(), nullptr);
  EXPECT_EQ(clip.GetWidgetBitmap()->GetWidth(), 28);
  EXPECT_EQ(target->IsLinked(), 1);  // copying in counts nothing

  const int normal = b->GetBitmap(0);
  for (int round = 1; round <= 2; ++round) {
    std::unique_ptr<CWidgetButton> copy = clip.GetWidgetButton(d.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), b);
    EXPECT_EQ(copy->GetLabel(), "Rich");
    EXPECT_EQ(copy->GetGID(), 7);
    EXPECT_EQ(copy->GetColor(0), 0x112233u);
    EXPECT_EQ(copy->GetColorText(1), 0x445566u);
    EXPECT_EQ(copy->GetDocument(), d.get());
    EXPECT_EQ(ActionTypes(*copy), (std::vector<int>{0, 1, 2, 3}));
    auto* alias = dynamic_cast<CActionAlias*>(copy->GetAction(1));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->GetWidgetButton(), target);
    EXPECT_EQ(target->IsLinked(), 1 + round);
    // The document's own entries, one more use each.
    EXPECT_EQ(copy->GetBitmap(0), normal);
    EXPECT_EQ(d->GetBitmap(normal)->GetRef(), 1 + round);
    // The page takes the copy over, so this round's link and bitmap use still stand when the next
    // round expects one more.
    page->AddWidget(copy.release());
  }
}

// The alias points at a device, page and button of the first document, which have no counterpart
// in the second. It is dropped, and its target's count stays at 1.
TEST_F(ClipboardTest, ButtonPastedIntoAnotherDocumentLeavesAliasesOut) {
  auto owned1 = NewDoc(), owned2 = NewDoc();
  TestDoc &d1 = *owned1, &d2 = *owned2;
  CFolderDevice* dev = AddDevice(d1.get(), "TV", 1);
  CWidgetButton* target = AddButton(Page(dev, 0), "T", 60, 60);
  CWidgetButton* b = RichButton(d1, dev, Page(dev, 0), target);
  CClipboard& clip = context.Clipboard();
  clip.SetClipboardType(kClipButton);
  clip.SetWidgetButton(d1.get(), b);
  // Counted first so that the check does not depend on what a new document already holds. The two
  // faces differ in colour, so they add two entries.
  const int before = d2->GetNrOfBitmaps();
  std::unique_ptr<CWidgetButton> copy = clip.GetWidgetButton(d2.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ActionTypes(*copy), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(target->IsLinked(), 1);
  EXPECT_EQ(d2->GetNrOfBitmaps(), before + 2);
  // Each index is looked up in its own document and the pictures are compared, because the index
  // numbers may differ.
  const CCeBitmap* pasted = d2->GetBitmap(copy->GetBitmap(0));
  ASSERT_NE(pasted, nullptr);
  EXPECT_TRUE(CBitmapSet::Compare(pasted, d1->GetBitmap(b->GetBitmap(0))));
}

TEST_F(ClipboardTest, OneBitmapOnFourStatesIsOnePoolEntry) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CWidgetButton* b = AddButton(Page(AddDevice(d.get(), "TV", 1), 0), "b", 0, 0);
  const int index = d->SetBitmap(141);
  // All four states name the same index, so the clipboard's pool must hold one entry with four
  // references instead of four equal entries.
  for (int s = 0; s < 4; ++s) b->SetBitmap(s, index, d->GetBitmapDimension(index));
  CClipboard& clip = context.Clipboard();
  clip.SetWidgetButton(d.get(), b);
  int entries = 0;
  // Pool slots can be null, so only the filled ones are counted.
  for (int i = 0; i < clip.Pool().GetNrOfBitmaps(); ++i)
    if (const CCeBitmap* bm = clip.Pool().GetBitmap(i)) {
      ++entries;
      EXPECT_EQ(bm->GetRef(), 4);
    }
  EXPECT_EQ(entries, 1);
}

// The clipboard belongs to the context and outlives any one document. What it stores must
// therefore not lean on the source document's bitmaps or pointers.
TEST_F(ClipboardTest, CopyOwnsItsBitmapsAfterTheSourceIsGone) {
  auto owned2 = NewDoc();
  TestDoc& d2 = *owned2;
  CClipboard& clip = context.Clipboard();
  {
    // Declared in an inner block so that TestDoc's destructor runs before the checks. It takes the
    // document out of the context first and then destroys it.
    auto owned1 = NewDoc();
    TestDoc& d1 = *owned1;
    CFolderDevice* dev = AddDevice(d1.get(), "TV", 1);
    CWidgetButton* target = AddButton(Page(dev, 0), "T", 60, 60);
    CWidgetButton* b = RichButton(d1, dev, Page(dev, 0), target);
    clip.SetClipboardType(kClipButton);
    clip.SetWidgetButton(d1.get(), b);
  }  // the source document closes and is destroyed
  EXPECT_EQ(clip.GetDocBase(), nullptr);
  const CBitmap* shown = clip.GetWidgetBitmap();
  ASSERT_NE(shown, nullptr);
  // The pixel still has the colour of resource 141, so the picture was copied and not merely
  // referred to.
  EXPECT_EQ(shown->GetPixel(3, 3), 0xAAAAAAu);
  std::unique_ptr<CWidgetButton> copy = clip.GetWidgetButton(d2.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ActionTypes(*copy), (std::vector<int>{0, 2, 3}));  // the alias named the closed one
  ASSERT_NE(d2->GetBitmap(copy->GetBitmap(0)), nullptr);
}

// Both aliases are copied in while their targets exist, and both targets are gone by the time of
// the paste. A paste into the same document must therefore check each target again instead of
// relying on the document being the same.
TEST_F(ClipboardTest, AnAliasWhoseTargetWasDeletedIsLeftOut) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CFolderDevice* dev = AddDevice(d.get(), "TV", 2);
  CFolderPage* page = Page(dev, 0);
  CWidgetButton* target = AddButton(page, "T", 60, 60);
  CWidgetButton* b = AddButton(page, "b", 0, 0);
  AddLink(b, dev, page, target);
  AddJump(b, dev, Page(dev, 1));
  CClipboard& clip = context.Clipboard();
  clip.SetClipboardType(kClipButton);
  clip.SetWidgetButton(d.get(), b);
  // The link target goes through the canvas; the jump target behind the editor's back.
  Select(d, target);
  // The target is linked, so deleting it asks a question. The answer must be scripted before
  // DeleteButton, which takes no argument and works on the selection made above.
  tw4800::ui::scriptAnswers({tw4800::ui::kYes});
  ASSERT_TRUE(d.Canvas().DeleteButton());
  // Index 1 is the second page, the jump's target. No canvas command is involved here, so the
  // paste has to notice the loss by itself.
  ASSERT_TRUE(dev->RemoveFolder(1));
  std::unique_ptr<CWidgetButton> copy = clip.GetWidgetButton(d.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetNrOfActions(), 0);
}

// The kinds of contents are stored side by side but share one bitmap pool. Copying a page empties
// the pool of the device's bitmap, while the stored device keeps both its pages.
TEST_F(ClipboardTest, PageCopyEmptiesThePoolAndLeavesTheStoredDevice) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CFolderDevice* dev = AddDevice(d.get(), "TV", 2);
  CWidgetButton* b = AddButton(Page(dev, 1), "b", 0, 0);
  const int index = d->SetBitmap(202);
  // Gives the device copy a bitmap, so that the pool has something to lose when the page is
  // copied.
  b->SetBitmap(0, index, d->GetBitmapDimension(index));
  CClipboard& clip = context.Clipboard();
  clip.SetClipboardType(kClipDevice);
  clip.SetFolderDevice(d.get(), dev);
  EXPECT_EQ(clip.StoredDevice().GetNrOfFolders(), 2);
  clip.SetClipboardType(kClipPage);
  clip.SetFolderPage(d.get(), Page(dev, 0));  // a page without bitmaps
  EXPECT_EQ(clip.StoredDevice().GetNrOfFolders(), 2);
  for (int i = 0; i < clip.Pool().GetNrOfBitmaps(); ++i)
    EXPECT_EQ(clip.Pool().GetBitmap(i), nullptr);
  std::unique_ptr<CFolderPage> page = clip.GetFolderPage(d.get());
  EXPECT_EQ(page->GetFolderName(), "P1");
  EXPECT_EQ(page->GetMaxNrOfWidgets(), 50);
}

// Pasting a device takes three steps in a fixed order: GetFolderDevice returns it without hard
// keys, AddFolder has the document supply them, and PasteHardkeys fills in those with matching
// ids. Before AddFolder there would be no keys to fill.
TEST_F(ClipboardTest, HardKeysTravelWithADeviceByTheirIds) {
  auto owned1 = NewDoc(), owned2 = NewDoc();
  TestDoc &d1 = *owned1, &d2 = *owned2;
  CFolderDevice* dev = AddDevice(d1.get(), "TV", 1);
  ASSERT_GT(dev->GetNrOfHardkeys(), 2);
  CHardkey* key = dev->GetHardkey(1);
  key->SetHardkeyLabel("Vol+");
  key->SetGID(9);
  // A name unlike the default one shows whether the paste carries names over. The stored copy does
  // keep it, so it is PasteHardkeys that leaves the target's name alone.
  key->SetHardkeyName("Renamed");
  auto* beep = new CActionBeep();
  beep->SetActionType(kActionBeep);
  key->AddAction(beep);
  CClipboard& clip = context.Clipboard();
  clip.SetClipboardType(kClipDevice);
  clip.SetFolderDevice(d1.get(), dev);
  EXPECT_EQ(clip.StoredDevice().GetHardkey(1)->GetHardkeyName(), "Renamed");

  std::unique_ptr<CFolderDevice> pasted = clip.GetFolderDevice(d2.get());
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->GetNrOfHardkeys(), 0);  // the document gives it its keys
  // The document takes ownership in AddFolder, and the plain pointer stays usable for the checks
  // that follow.
  CFolderDevice* raw = pasted.release();
  ASSERT_GE(d2->AddFolder(raw), 0);
  // Read before PasteHardkeys, so that the later comparison would notice a changed name.
  const std::string name = raw->GetHardkey(1)->GetHardkeyName();
  clip.PasteHardkeys(d2.get(), raw);
  CHardkey* into = raw->GetHardkey(1);
  EXPECT_EQ(into->GetHardkeyID(), key->GetHardkeyID());
  EXPECT_EQ(into->GetHardkeyLabel(), "Vol+");
  EXPECT_EQ(into->GetGID(), 9);
  EXPECT_EQ(into->GetNrOfActions(), 1);
  EXPECT_EQ(into->GetHardkeyName(), name);  // names stay the target's
  EXPECT_EQ(raw->GetNrOfFolders(), 1);

  // A folder without a key of that id keeps its keys.
  CFolderPage bare;
  clip.PasteHardkeys(d2.get(), &bare);
  EXPECT_EQ(bare.GetNrOfHardkeys(), 0);
}

}  // namespace
}  // namespace tw4800::editing::test
