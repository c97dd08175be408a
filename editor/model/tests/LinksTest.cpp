// Link counts and link clearing. The sanitizer build turns any alias left pointing at a freed
// device, page, button or hard key into a failure of these tests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/DocBase.h"
#include "model/testing/ModelFixtures.h"

using namespace model_test;

namespace {

// Home (as a new document builds it) plus devices A and B, each with 2 pages of 2 buttons.
struct Config {
  explicit Config(Edition edition = Edition::TW4800, bool homeAsDevice = false) : doc(edition) {
    CFolder* h = homeAsDevice ? static_cast<CFolder*>(new CFolderDevice) : new CFolderHome;
    h->SetFolderType(kFolderHome);
    h->SetFolderName("Home");
    doc.AddFolder(h);
    auto* overview = new CFolderPage;
    overview->SetFolderType(kFolderPage);
    h->AddFolder(overview);
    auto* ob = new CWidgetButton;
    ob->SetWidgetType(kWidgetButton);
    overview->AddWidget(ob);
    home = h;
    a = AddDevice(doc, "A", 2, 2);
    b = AddDevice(doc, "B", 2, 2);
  }
  TestDoc doc;
  CFolder* home;
  CFolderDevice* a;
  CFolderDevice* b;
};

TEST(Links, AliasesRaiseAndReleaseCounts) {
  Config c;
  CWidgetButton* holder = Button(c.a, 0, 0);
  AddJump(holder, c.b, Page(c.b, 1));
  EXPECT_EQ(c.b->IsLinked(), 1);
  EXPECT_EQ(Page(c.b, 1)->IsLinked(), 1);
  AddButtonLink(holder, c.b, Page(c.b, 0), Button(c.b, 0, 1));
  AddKeyLink(holder, c.b, c.b->GetHardkey(7));
  EXPECT_EQ(c.b->IsLinked(), 3);
  EXPECT_EQ(Button(c.b, 0, 1)->IsLinked(), 1);
  EXPECT_EQ(c.b->GetHardkey(7)->IsLinked(), 1);
  // Deleting the holder gives every count back.
  ASSERT_TRUE(Page(c.a, 0)->RemoveWidget(0));
  EXPECT_EQ(c.b->IsLinked(), 0);
  EXPECT_EQ(Page(c.b, 1)->IsLinked(), 0);
  EXPECT_EQ(Page(c.b, 0)->IsLinked(), 0);
  EXPECT_EQ(Button(c.b, 0, 1)->IsLinked(), 0);
  EXPECT_EQ(c.b->GetHardkey(7)->IsLinked(), 0);
}

TEST(Links, NeighbouringLinksToOneButtonAreBothRemoved) {
  Config c;
  CWidgetButton* target = Button(c.b, 0, 0);
  CWidgetButton* holder = Button(c.a, 0, 0);
  holder->AddAction(new CActionDelay);
  AddButtonLink(holder, c.b, Page(c.b, 0), target);
  AddButtonLink(holder, c.b, Page(c.b, 0), target);
  holder->AddAction(new CActionDelay);
  ASSERT_EQ(target->IsLinked(), 2);
  target->ClearLinks(c.b, Page(c.b, 0));
  EXPECT_EQ(target->IsLinked(), 0);
  EXPECT_EQ(holder->GetNrOfActions(), 2);
  EXPECT_EQ(c.b->IsLinked(), 0);
  EXPECT_EQ(Page(c.b, 0)->IsLinked(), 0);
}

TEST(Links, PageClearingRemovesButtonLinksAndJumps) {
  Config c;
  CFolderPage* page = Page(c.b, 1);
  AddJump(c.a->GetHardkey(9), c.b, page);
  AddButtonLink(Button(c.a, 1, 1), c.b, page, Button(c.b, 1, 0));
  AddJump(Button(c.a, 0, 0), c.a, Page(c.a, 1));  // points elsewhere: stays
  ASSERT_EQ(page->IsLinked(), 2);
  const int holderDeviceCount = c.a->IsLinked();
  page->ClearLinks(c.b);
  EXPECT_EQ(page->IsLinked(), 0);
  EXPECT_EQ(Button(c.b, 1, 0)->IsLinked(), 0);
  EXPECT_EQ(c.b->IsLinked(), 0);
  EXPECT_EQ(c.a->IsLinked(), holderDeviceCount);
  EXPECT_EQ(c.a->GetHardkey(9)->GetNrOfActions(), 0);
  EXPECT_EQ(Button(c.a, 1, 1)->GetNrOfActions(), 0);
  EXPECT_EQ(Button(c.a, 0, 0)->GetNrOfActions(), 1);
  EXPECT_FALSE(AnyAliasPointsAt(c.doc, static_cast<CFolder*>(page)));
  c.b->RemoveFolder(1);
}

TEST(Links, ClearThenDeleteLeavesNoAliasNamingTheButton) {
  Config c;
  CWidgetButton* target = Button(c.a, 1, 1);
  AddButtonLink(Button(c.b, 0, 0), c.a, Page(c.a, 1), target);
  AddButtonLink(c.home->GetHardkey(10), c.a, Page(c.a, 1), target);
  target->ClearLinks(Page(c.a, 1)->GetParentFolder(), Page(c.a, 1));
  ASSERT_TRUE(Page(c.a, 1)->RemoveWidget(1));
  EXPECT_FALSE(AnyAliasPointsAt(c.doc, target));
  EXPECT_EQ(c.a->IsLinked(), 0);
  EXPECT_EQ(Page(c.a, 1)->IsLinked(), 0);
}

TEST(Links, HardkeyClearing) {
  Config c;
  CHardkey* key = c.b->GetHardkey(12);
  AddKeyLink(Button(c.a, 0, 0), c.b, key);
  AddKeyLink(Button(c.b, 1, 1), c.b, key);
  AddKeyLink(Button(c.a, 0, 1), c.b, c.b->GetHardkey(13));  // another key: stays
  key->ClearLinks(c.b);
  EXPECT_EQ(key->IsLinked(), 0);
  EXPECT_EQ(c.b->IsLinked(), 1);
  EXPECT_EQ(Button(c.a, 0, 1)->GetNrOfActions(), 1);
}

TEST(Links, NoEditionDocumentNoClearing) {
  TestDoc base(Edition::None);
  CFolderDevice* a = AddDevice(base, "A", 1, 2);
  AddButtonLink(Button(a, 0, 0), a, Page(a, 0), Button(a, 0, 1));
  Button(a, 0, 1)->ClearLinks(a, Page(a, 0));
  Page(a, 0)->ClearLinks(a);
  a->ClearLinks();
  EXPECT_EQ(Button(a, 0, 0)->GetNrOfActions(), 1);
  EXPECT_EQ(Button(a, 0, 1)->IsLinked(), 1);

  CWidgetButton loose;  // no document at all
  loose.IncreaseLink();
  loose.ClearLinks(nullptr, nullptr);
  EXPECT_EQ(loose.IsLinked(), 1);
}

// A read configuration may name a page or button together with a device that does not hold
// it. Clearing must still find every alias naming the page or button.
TEST(Links, MismatchedDeviceTargetIsStillCleared) {
  Config c;
  CFolderPage* page = Page(c.b, 0);
  CWidgetButton* button = Button(c.b, 0, 1);
  AddJump(Button(c.a, 0, 0), c.a, page);                  // device A, page of B
  AddButtonLink(Button(c.a, 0, 1), c.home, page, button);  // home, button of B
  AddKeyLink(Button(c.a, 1, 0), c.a, c.b->GetHardkey(8));  // device A, key of B

  c.b->ClearLinks();
  EXPECT_FALSE(AnyAliasPointsAt(c.doc, static_cast<CFolder*>(page)));
  EXPECT_FALSE(AnyAliasPointsAt(c.doc, static_cast<CWidget*>(button)));
  EXPECT_FALSE(AnyAliasPointsAt(c.doc, c.b->GetHardkey(8)));
  EXPECT_EQ(c.a->IsLinked(), 0);
  EXPECT_EQ(c.home->IsLinked(), 0);
  ASSERT_TRUE(c.doc.RemoveFolder(2));  // delete B: nothing may name it any more
  EXPECT_EQ(AllAliases(c.doc).size(), 0u);
}

TEST(Links, DeviceClearingRemovesAliasesNamingTheDeviceOnly) {
  Config c;
  // A jump whose device target is B but whose page lies in A.
  AddJump(Button(c.home, 0, 0), c.b, Page(c.a, 0));
  c.b->ClearLinks();
  EXPECT_EQ(Button(c.home, 0, 0)->GetNrOfActions(), 0);
  EXPECT_EQ(Page(c.a, 0)->IsLinked(), 0);
  EXPECT_EQ(c.b->IsLinked(), 0);
}

TEST(Links, StalePointersOfARetargetedAliasAreReset) {
  Config c;
  // A button link retargeted to a hard-key link keeps its old page and button pointers.
  CWidgetButton* holder = Button(c.a, 0, 0);
  CActionAlias* alias = AddButtonLink(holder, c.b, Page(c.b, 1), Button(c.b, 1, 1));
  c.b->DecreaseLink();
  Page(c.b, 1)->DecreaseLink();
  Button(c.b, 1, 1)->DecreaseLink();
  alias->SetAliasType(kAliasHardkeyLink);
  alias->SetFolderDevice(c.a);
  alias->SetHardkey(c.a->GetHardkey(8));
  c.a->IncreaseLink();
  c.a->GetHardkey(8)->IncreaseLink();

  ASSERT_TRUE(c.b->RemoveFolder(1));  // page 1 of B and its buttons go
  ASSERT_EQ(holder->GetNrOfActions(), 1);
  EXPECT_EQ(alias->GetFolderPage(), nullptr);
  EXPECT_EQ(alias->GetWidgetButton(), nullptr);
  EXPECT_EQ(alias->GetHardkey(), c.a->GetHardkey(8));
  ASSERT_TRUE(Page(c.a, 0)->RemoveWidget(0));
  EXPECT_EQ(c.a->GetHardkey(8)->IsLinked(), 0);
}

// Removing a linked target without clearing first must not leave aliases behind that would
// later touch the freed target.
TEST(Links, RemovalWithoutClearingLeavesNoDanglingAlias) {
  struct Case {
    const char* what;
    std::function<void(Config&)> remove;
  };
  const Case cases[] = {
      {"device", [](Config& c) { c.doc.RemoveFolder(2); }},
      {"page", [](Config& c) { c.b->RemoveFolder(0); }},
      {"all pages", [](Config& c) { c.b->RemoveAllFolders(); }},
      {"button", [](Config& c) { Page(c.b, 0)->RemoveWidget(1); }},
      {"all buttons", [](Config& c) { Page(c.b, 0)->RemoveAllWidgets(); }},
      {"hard keys", [](Config& c) { c.b->RemoveAllHardkeys(); }},
  };
  for (const Case& k : cases) {
    Config c;
    AddJump(Button(c.a, 0, 0), c.b, Page(c.b, 0));
    AddButtonLink(c.home->GetHardkey(8), c.b, Page(c.b, 0), Button(c.b, 0, 1));
    AddKeyLink(Button(c.a, 1, 1), c.b, c.b->GetHardkey(9));
    k.remove(c);
    // Deleting the holders afterwards gives counts back only to live targets.
    c.doc.RemoveFolder(1);
    c.home->RemoveAllHardkeys();
    SUCCEED() << k.what;
  }
}

// Aliases inside one folder that point at other parts of the same folder: whatever order the
// folder's parts are deleted in, none may touch a part already freed.
TEST(Links, DeletingAFolderWithInternalLinks) {
  for (bool homeAsDevice : {false, true}) {
    Config c(Edition::TW4800, homeAsDevice);
    AddKeyLink(Button(c.a, 1, 0), c.a, c.a->GetHardkey(5));    // page 1 -> key
    AddButtonLink(c.a->GetHardkey(8), c.a, Page(c.a, 1), Button(c.a, 1, 1));  // key -> page 1
    AddButtonLink(Button(c.a, 1, 1), c.a, Page(c.a, 0), Button(c.a, 0, 0));   // page 1 -> page 0
    AddJump(Button(c.a, 0, 1), c.a, Page(c.a, 1));             // page 0 -> page 1
    AddJump(Button(c.a, 0, 0), c.b, Page(c.b, 1));             // out of A: its counts come back
    AddJump(Button(c.home, 0, 0), c.a, Page(c.a, 0));          // into A from outside
    ASSERT_EQ(c.b->IsLinked(), 1);
    ASSERT_TRUE(c.doc.RemoveFolder(1));
    EXPECT_EQ(c.b->IsLinked(), 0);
    EXPECT_EQ(Page(c.b, 1)->IsLinked(), 0);
    EXPECT_EQ(Button(c.home, 0, 0)->GetNrOfActions(), 0);
    EXPECT_EQ(c.home->IsLinked(), 0);
  }
}

TEST(Links, RemovingAllFoldersOfALiveDocument) {
  Config c;
  AddJump(Button(c.a, 0, 0), c.home, Page(c.home, 0));   // device -> home
  AddJump(Button(c.home, 0, 0), c.b, Page(c.b, 0));      // home -> device
  AddKeyLink(Button(c.b, 1, 1), c.a, c.a->GetHardkey(4));
  c.doc.RemoveAllFolders();
  EXPECT_EQ(c.doc.GetNrOfFolders(), 0);
}

TEST(Links, DestroyingTheDocumentTouchesNoCount) {
  for (Edition e : {Edition::TW4800, Edition::LXA720}) {
    auto c = std::make_unique<Config>(e);
    AddJump(Button(c->b, 0, 0), c->a, Page(c->a, 0));
    AddJump(Button(c->a, 0, 0), c->b, Page(c->b, 0));
    AddButtonLink(c->home->GetHardkey(8), c->b, Page(c->b, 1), Button(c->b, 1, 0));
    AddKeyLink(Button(c->home, 0, 0), c->a, c->a->GetHardkey(11));
    c.reset();  // the sanitizers catch any count lowered on a freed folder
  }
}

TEST(Links, CountsFollowedWithTheHomeFolderOfEitherClass) {
  for (bool homeAsDevice : {false, true}) {
    Config c(Edition::TW4800, homeAsDevice);
    AddJump(Button(c.a, 0, 0), c.home, Page(c.home, 0));
    EXPECT_EQ(c.home->IsLinked(), 1);
    Page(c.home, 0)->ClearLinks(Page(c.home, 0)->GetParentFolder());
    EXPECT_EQ(c.home->IsLinked(), 0);
    EXPECT_EQ(Page(c.home, 0)->GetParentFolder(), c.home);
  }
}

}  // namespace
