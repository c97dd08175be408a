// The tree's editing commands on the model: where devices and pages go, deleting with the link
// question, what gets selected next, and copy, cut and paste within and between documents.
#include "editing/testing/EditingFixture.h"
#include "editing/TreeEditing.h"
#include "res/Resource.h"

namespace tw4800::editing::test {
namespace {

// Runs the tree commands on a document that holds home, TV with three pages and Radio with one. A
// command takes a TreeItem, which names its folder and page by raw pointer, and most answer with
// whether the model changed and which item to select next; Copy gives a plain yes or no. Each
// Tree() call builds a new CTreeEditing, so what has to last between commands, above all the
// clipboard, lives in the shared context. That is also how a copy reaches a second document.
class TreeEditingTest : public EditingTest {
 protected:
  void SetUp() override {
    owned = NewDoc();
    tv = AddDevice(doc(), "TV", 3);
    radio = AddDevice(doc(), "Radio", 1);
    home = doc()->GetFolder(0);
  }
  CDocTW4800* doc() { return owned->get(); }
  CTreeEditing Tree() { return CTreeEditing(context, doc()); }
  std::vector<std::string> TopNames() {
    std::vector<std::string> names;
    for (int i = 0; i < doc()->GetNrOfFolders(); ++i)
      names.push_back(doc()->GetFolder(i)->GetFolderName());
    return names;
  }
  static std::vector<std::string> PageNames(CFolder* device) {
    std::vector<std::string> names;
    for (int i = 0; i < device->GetNrOfFolders(); ++i)
      names.push_back(device->GetFolder(i)->GetFolderName());
    return names;
  }
  // Serves for home as well: TreeItemFor sets the kind from the folder's place in the document.
  TreeItem DeviceItem(CFolder* f) { return TreeItemFor(doc(), f); }
  // The index is resolved when called, so after a delete or cut the same number can name a
  // different page.
  TreeItem PageItem(CFolder* device, int i) { return TreeItemFor(doc(), device->GetFolder(i)); }

  std::unique_ptr<TestDoc> owned;
  CFolderDevice* tv = nullptr;
  CFolderDevice* radio = nullptr;
  CFolder* home = nullptr;
};

TEST_F(TreeEditingTest, ItemsDescribeTheModel) {
  EXPECT_EQ(DeviceItem(home).kind, TreeItemKind::Home);
  EXPECT_EQ(DeviceItem(tv), (TreeItem{TreeItemKind::Device, tv, nullptr}));
  EXPECT_EQ(PageItem(tv, 1), (TreeItem{TreeItemKind::DevicePage, tv, Page(tv, 1)}));
  EXPECT_EQ(PageItem(home, 0).kind, TreeItemKind::HomePage);
  // Belongs to no folder of the document, so there is nothing to describe and the kind is None.
  CFolderPage stray;
  EXPECT_EQ(TreeItemFor(doc(), &stray).kind, TreeItemKind::None);
}

TEST_F(TreeEditingTest, InsertDeviceGoesAfterTheSelectedFolder) {
  // `at` is the expected index in Home, TV, Radio, so 3 means after the last folder.
  struct {
    TreeItem selected;
    int at;
  } const cases[] = {
      {{}, 3},                // nothing selected: last
      {DeviceItem(home), 1},  // home: first device
      {DeviceItem(tv), 2},    // right after the device
      {PageItem(tv, 0), 3},   // a page: last
      {{TreeItemKind::Hardkeys, tv, nullptr}, 3},
  };
  for (const auto& c : cases) {
    auto fresh = NewDoc();
    CDocTW4800* d = fresh->get();
    CFolder* t = AddDevice(d, "TV", 1);
    AddDevice(d, "Radio", 1);
    TreeItem sel = c.selected;
    // The table's pointers belong to the fixture's document and act as markers here. Each row runs
    // on a fresh document, so they are exchanged for that document's own folders before use;
    // otherwise the command would be given folders it does not contain.
    if (sel.folder == home) sel.folder = d->GetFolder(0);
    if (sel.folder == tv) sel.folder = t;
    if (sel.page) sel.page = Page(t, 0);
    TreeEditResult r = CTreeEditing(context, d).InsertDevice(sel);
    ASSERT_TRUE(r.changed);
    EXPECT_EQ(d->GetFolder(c.at)->GetFolderName(), "New Device") << c.at;
    EXPECT_EQ(r.select, (TreeItem{TreeItemKind::Device, d->GetFolder(c.at), nullptr}));
    EXPECT_EQ(d->GetFolder(c.at)->GetDimension().GetHeight(), 129);
    EXPECT_GT(d->GetFolder(c.at)->GetNrOfHardkeys(), 0);  // the edition's keys
    EXPECT_TRUE(d->GetModified());
  }
  // Two in a row: both "New Device".
  Tree().InsertDevice({});
  Tree().InsertDevice({});
  EXPECT_EQ(TopNames(),
            (std::vector<std::string>{"Home", "TV", "Radio", "New Device", "New Device"}));
}

TEST_F(TreeEditingTest, InsertPageGoesByTheSelectedItem) {
  // TV starts with P1, P2 and P3, so the last place is index 3.
  TreeEditResult r = Tree().InsertPage(DeviceItem(tv));  // last
  EXPECT_EQ(r.select.page, Page(tv, 3));
  r = Tree().InsertPage(PageItem(tv, 0));  // right after it
  EXPECT_EQ(r.select.page, Page(tv, 1));
  // Goes in front of everything: P1, New Page, P2, P3, New Page becomes the six names compared
  // below.
  r = Tree().InsertPage({TreeItemKind::Hardkeys, tv, nullptr});  // first
  EXPECT_EQ(r.select, (TreeItem{TreeItemKind::DevicePage, tv, Page(tv, 0)}));
  EXPECT_EQ(PageNames(tv),
            (std::vector<std::string>{"New Page", "P1", "New Page", "P2", "P3", "New Page"}));
  EXPECT_EQ(Page(tv, 0)->GetMaxNrOfWidgets(), 50);
  // Home, its pages and its hard keys take no page.
  const int homePages = home->GetNrOfFolders();
  EXPECT_FALSE(Tree().InsertPage(DeviceItem(home)).changed);
  EXPECT_FALSE(Tree().InsertPage(PageItem(home, 0)).changed);
  EXPECT_FALSE(Tree().InsertPage({TreeItemKind::Hardkeys, home, nullptr}).changed);
  EXPECT_FALSE(Tree().InsertPage({}).changed);
  // The refusals are checked on the model too, and not by the returned flag alone.
  EXPECT_EQ(home->GetNrOfFolders(), homePages);
}

TEST_F(TreeEditingTest, DeleteSelectsTheNextItemOfTheModelAfterwards) {
  // A page in the middle: the one after it; the last page: the one before; the only page: its
  // device.
  CFolderPage* p3 = Page(tv, 2);
  // p3 was fetched by pointer beforehand because the indices shift: once P2 is gone, P3 moves from
  // index 2 to 1.
  TreeEditResult r = Tree().Delete(PageItem(tv, 1));
  ASSERT_TRUE(r.changed);
  EXPECT_EQ(r.select, (TreeItem{TreeItemKind::DevicePage, tv, p3}));
  // The same index now names P3, the last page, so the selection falls back to P1.
  r = Tree().Delete(PageItem(tv, 1));
  EXPECT_EQ(r.select, (TreeItem{TreeItemKind::DevicePage, tv, Page(tv, 0)}));
  r = Tree().Delete(PageItem(tv, 0));
  EXPECT_EQ(r.select, (TreeItem{TreeItemKind::Device, tv, nullptr}));
  EXPECT_EQ(tv->GetNrOfFolders(), 0);
  // Devices: the next one, else the one before (home for the first and only).
  r = Tree().Delete(DeviceItem(tv));
  // TV stood before Radio, so Radio is next. Deleting Radio afterwards leaves no later folder, and
  // the folder before it is home.
  EXPECT_EQ(r.select, (TreeItem{TreeItemKind::Device, radio, nullptr}));
  r = Tree().Delete(DeviceItem(radio));
  EXPECT_EQ(r.select.kind, TreeItemKind::Home);
  EXPECT_EQ(TopNames(), (std::vector<std::string>{"Home"}));
  // Home, its pages and hard keys cannot be deleted.
  EXPECT_FALSE(Tree().Delete(DeviceItem(home)).changed);
  EXPECT_FALSE(Tree().Delete(PageItem(home, 0)).changed);
  EXPECT_FALSE(Tree().Delete({TreeItemKind::Hardkeys, home, nullptr}).changed);
}

TEST_F(TreeEditingTest, DeletingADeviceClosesItsPagesAndForgetsThem) {
  CWidgetButton* b = AddButton(Page(tv, 0), "b", 0, 0);
  // Select also opens the button's page, so with the two calls below three pages are open, two of
  // them TV's.
  Select(*owned, b);
  owned->Canvas().OpenPage(Page(tv, 1));
  owned->Canvas().OpenPage(Page(radio, 0));
  auto e = std::make_unique<CUndoRedoElement>();
  e->SetElementType(kUndoLabel);
  // The element holds a pointer to a button that goes with the device. It has to leave the undo
  // stack in the same deletion, or a later undo would follow a dead pointer.
  e->SetWidgetButton(b);
  context.UndoRedo().AddElement(std::move(e), false, false);
  ASSERT_TRUE(Tree().Delete(DeviceItem(tv)).changed);
  EXPECT_EQ(owned->Canvas().GetNrOfFolders(), 1);  // only the radio's page is left open
  EXPECT_EQ(context.Selection().GetSelection(), kSelNone);
  EXPECT_EQ(context.UndoRedo().GetNrOfElements(false), 0);
}

TEST_F(TreeEditingTest, ALinkedPageAsksFirst) {
  CWidgetButton* jumper = AddButton(Page(radio, 0), "j", 0, 0);
  // The jump sits on Radio's page and so outlives the deleted page; its action is what would be
  // left pointing nowhere.
  AddJump(jumper, tv, Page(tv, 1));
  tw4800::ui::scriptAnswers({tw4800::ui::kNo});
  EXPECT_FALSE(Tree().Delete(PageItem(tv, 1)).changed);
  EXPECT_EQ(tv->GetNrOfFolders(), 3);
  EXPECT_EQ(jumper->GetNrOfActions(), 1);
  ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
  EXPECT_EQ(tw4800::ui::shownMessages()[0].text, tw4800::res::ResourceString(kStrPageLinked));
  // After No even the modified flag is unset, so the question has to come before the first change
  // to the document.
  EXPECT_FALSE(doc()->GetModified());
  tw4800::ui::scriptAnswers({tw4800::ui::kYes});
  EXPECT_TRUE(Tree().Delete(PageItem(tv, 1)).changed);
  EXPECT_EQ(tv->GetNrOfFolders(), 2);
  // Yes removes the action along with its target, so the count drops from 1 to 0 while the button
  // stays.
  EXPECT_EQ(jumper->GetNrOfActions(), 0);
}

TEST_F(TreeEditingTest, ALinkedDeviceAsksFirst) {
  CWidgetButton* target = AddButton(Page(tv, 0), "t", 0, 0);
  CWidgetButton* linker = AddButton(Page(radio, 0), "l", 0, 0);
  // The link names a button on one of TV's pages and not the device itself; that is enough to make
  // deleting the device ask.
  AddLink(linker, tv, Page(tv, 0), target);
  tw4800::ui::scriptAnswers({tw4800::ui::kNo});
  EXPECT_FALSE(Tree().Delete(DeviceItem(tv)).changed);
  EXPECT_EQ(TopNames(), (std::vector<std::string>{"Home", "TV", "Radio"}));
  // One question for the whole device, with the text for devices instead of the one for pages.
  ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
  EXPECT_EQ(tw4800::ui::shownMessages()[0].text, tw4800::res::ResourceString(kStrDeviceLinked));
  tw4800::ui::scriptAnswers({tw4800::ui::kYes});
  EXPECT_TRUE(Tree().Delete(DeviceItem(tv)).changed);
  EXPECT_EQ(TopNames(), (std::vector<std::string>{"Home", "Radio"}));
  EXPECT_EQ(linker->GetNrOfActions(), 0);
}

TEST_F(TreeEditingTest, CutOfAHomeItemChangesNothing) {
  // Just a marker, with no button behind it: a refused cut that had already written to the
  // clipboard would change this type.
  context.Clipboard().SetClipboardType(kClipButton);
  EXPECT_FALSE(Tree().Cut(DeviceItem(home)).changed);
  EXPECT_FALSE(Tree().Cut(PageItem(home, 0)).changed);
  EXPECT_EQ(context.Clipboard().GetClipboardType(), kClipButton);
  // A button on the clipboard pastes nothing in the tree.
  EXPECT_FALSE(Tree().Paste(DeviceItem(tv)).changed);
}

TEST_F(TreeEditingTest, CopiedDevicePastesWithPagesAndHardKeysIntoAnotherDocument) {
  AddButton(Page(tv, 2), "b", 0, 0);
  tv->GetHardkey(0)->SetHardkeyLabel("Power");
  ASSERT_TRUE(Tree().Copy(DeviceItem(tv)));
  auto second = NewDoc();
  // A second editor on another document but with the same context, so it sees what the first one
  // copied.
  CTreeEditing other(context, second->get());
  TreeEditResult r = other.Paste(PageItem((*second)->GetFolder(0), 0));  // a home page: last
  ASSERT_TRUE(r.changed);
  CFolder* pasted = (*second)->GetFolder((*second)->GetNrOfFolders() - 1);
  EXPECT_EQ(r.select.folder, pasted);
  EXPECT_EQ(pasted->GetFolderName(), "TV");
  EXPECT_EQ(PageNames(pasted), (std::vector<std::string>{"P1", "P2", "P3"}));
  EXPECT_EQ(Page(pasted, 2)->GetNrOfWidgets(), 1);
  // New devices get the edition's own keys, so the changed label shows that the keys came from the
  // copied device.
  EXPECT_EQ(pasted->GetHardkey(0)->GetHardkeyLabel(), "Power");
  EXPECT_TRUE((*second)->GetModified());
  // Copying and pasting elsewhere leave the source document unmodified.
  EXPECT_FALSE(doc()->GetModified());
  // Again: a further copy.
  ASSERT_TRUE(other.Paste({}).changed);
  // Home and the two pasted devices make three: pasting does not use up the clipboard.
  EXPECT_EQ((*second)->GetNrOfFolders(), 3);
  // Tree commands record no undo steps, neither for the copy nor for the two pastes.
  EXPECT_EQ(context.UndoRedo().GetNrOfElements(false), 0);
}

TEST_F(TreeEditingTest, PageCutInOneDocumentPastesIntoAnother) {
  CWidgetButton* b = AddButton(Page(tv, 0), "b", 0, 0);
  // Points from P1 to P2, so the cut page takes along a jump whose target stays behind in the
  // first document.
  AddJump(b, tv, Page(tv, 1));
  ASSERT_TRUE(Tree().Cut(PageItem(tv, 0)).changed);
  auto second = NewDoc();
  // Has no pages, so the pasted one must arrive at index 0.
  CFolderDevice* far = AddDevice(second->get(), "Far", 0);
  TreeEditResult r = CTreeEditing(context, second->get()).Paste(TreeItemFor(second->get(), far));
  ASSERT_TRUE(r.changed);
  ASSERT_EQ(far->GetNrOfFolders(), 1);
  EXPECT_EQ(r.select.page, Page(far, 0));
  EXPECT_EQ(Page(far, 0)->GetFolderName(), "P1");
  ASSERT_EQ(Page(far, 0)->GetNrOfWidgets(), 1);
  auto* pasted = dynamic_cast<CWidgetButton*>(Page(far, 0)->GetWidget(0));
  EXPECT_EQ(pasted->GetNrOfActions(), 0);  // the jump named the first document's page
  // Index 0 of TV is now P2, the former target. Cutting P1 must also have released the link that
  // its jump held on P2.
  EXPECT_EQ(Page(tv, 0)->IsLinked(), 0);
}

TEST_F(TreeEditingTest, CutPageAndPasteAfterAnotherPage) {
  ASSERT_TRUE(Tree().Cut(PageItem(tv, 0)).changed);
  EXPECT_EQ(PageNames(tv), (std::vector<std::string>{"P2", "P3"}));
  // After the cut, index 0 is P2. The pasted page goes right behind it, to index 1, and becomes
  // the selection.
  TreeEditResult r = Tree().Paste(PageItem(tv, 0));
  ASSERT_TRUE(r.changed);
  EXPECT_EQ(PageNames(tv), (std::vector<std::string>{"P2", "P1", "P3"}));
  EXPECT_EQ(r.select, (TreeItem{TreeItemKind::DevicePage, tv, Page(tv, 1)}));
}

TEST_F(TreeEditingTest, AStaleItemIsNeverFollowed) {
  // Both items are taken before the deletion and keep their raw pointers afterwards. A command can
  // tell that they are stale by comparing them with the folders still in the document, but not by
  // reading through them.
  const TreeItem device = DeviceItem(tv);
  const TreeItem page = PageItem(tv, 1);
  // Fills the clipboard with a page, so that CanPaste below is refused because of the stale item
  // and not for want of content.
  ASSERT_TRUE(Tree().Copy(page));
  ASSERT_TRUE(Tree().Delete(device).changed);  // both items now name deleted folders
  // The deletion above set the flag; resetting it lets the final check notice a change made by one
  // of the refused commands.
  doc()->SetModified(false);
  for (const TreeItem& item : {device, page}) {
    EXPECT_FALSE(Tree().Copy(item));
    EXPECT_FALSE(Tree().Delete(item).changed);
    EXPECT_FALSE(Tree().InsertPage(item).changed);
    EXPECT_FALSE(Tree().CanPaste(item));
    EXPECT_FALSE(Tree().Paste(item).changed);
  }
  EXPECT_FALSE(doc()->GetModified());
  EXPECT_EQ(TopNames(), (std::vector<std::string>{"Home", "Radio"}));
}

}  // namespace
}  // namespace tw4800::editing::test
