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

// The device argument is part of every match: an alias whose device target is another folder
// is not removed by the clearing, whatever else it names.
TEST(Links, ClearingMatchesTheDeviceArgument) {
  struct Case {
    const char* what;
    std::function<void(Config&)> clear;
    int removed;  // aliases of the holders that go
  };
  const Case cases[] = {
      {"page, its device", [](Config& c) { Page(c.b, 0)->ClearLinks(c.b); }, 2},
      {"page, another device", [](Config& c) { Page(c.b, 0)->ClearLinks(c.a); }, 0},
      {"button, its device", [](Config& c) { Button(c.b, 0, 1)->ClearLinks(c.b, Page(c.b, 0)); }, 1},
      {"button, another device", [](Config& c) { Button(c.b, 0, 1)->ClearLinks(c.a, Page(c.b, 0)); }, 0},
      {"button, another page", [](Config& c) { Button(c.b, 0, 1)->ClearLinks(c.b, Page(c.b, 1)); }, 0},
      {"key, its device", [](Config& c) { c.b->GetHardkey(9)->ClearLinks(c.b); }, 1},
      {"key, another device", [](Config& c) { c.b->GetHardkey(9)->ClearLinks(c.a); }, 0},
      {"device", [](Config& c) { c.b->ClearLinks(); }, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Config c;
    AddJump(Button(c.a, 0, 0), c.b, Page(c.b, 0));
    AddButtonLink(c.home->GetHardkey(8), c.b, Page(c.b, 0), Button(c.b, 0, 1));
    AddKeyLink(Button(c.a, 1, 1), c.b, c.b->GetHardkey(9));
    k.clear(c);
    EXPECT_EQ(3 - static_cast<int>(AllAliases(c.doc).size()), k.removed);
    EXPECT_EQ(c.b->IsLinked(), 3 - k.removed);
  }
}

// The scan ends once the target's count is 0: with correct counts nothing can match later.
// Here a second link that no count covers shows where the scan stops.
TEST(Links, ScanEndsWhenTheCountReachesZero) {
  auto uncountedLink = [](auto* holder, CFolder* device, CFolderPage* page, CWidgetButton* target) {
    AddAlias(holder, kAliasButtonLink, {device, page, target, nullptr}, false);
  };
  struct Case {
    const char* what;
    bool secondInKeysOfTheSameFolder;
    bool firstInKeys;
    bool secondRemoved;
  };
  const Case cases[] = {
      {"second in a later folder", false, false, false},
      {"second among the keys of the folder where the count ended", true, false, true},
      {"both among the keys: the scan ends at once", true, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Config c;
    CWidgetButton* target = Button(c.b, 1, 0);
    if (k.firstInKeys) AddButtonLink(c.a->GetHardkey(4), c.b, Page(c.b, 1), target);
    else AddButtonLink(Button(c.a, 0, 0), c.b, Page(c.b, 1), target);
    if (k.secondInKeysOfTheSameFolder) uncountedLink(c.a->GetHardkey(6), c.b, Page(c.b, 1), target);
    else uncountedLink(Button(c.b, 0, 0), c.b, Page(c.b, 1), target);
    target->ClearLinks(c.b, Page(c.b, 1));
    EXPECT_EQ(AllAliases(c.doc).size(), k.secondRemoved ? 0u : 1u);
  }
}

// Aliases that the clearing's match rules do not cover can come from a read file: a device
// target that does not hold the page, button or key, or a missing target. Their counts stay
// raised after the clearing, and deleting the objects removes them so that none is left
// naming a freed object (the sanitizer build checks the later deaths of the holders).
TEST(Links, AliasesTheClearingMissesDoNotOutliveTheirTargets) {
  auto incomplete = [](auto* holder, int type, CFolder* device, CWidgetButton* button) {
    AddAlias(holder, type, {device, nullptr, button, nullptr}, true);
  };
  struct Case {
    const char* what;
    std::function<void(Config&)> make;
  };
  const Case cases[] = {
      {"jump with another device", [](Config& c) { AddJump(Button(c.a, 0, 0), c.a, Page(c.b, 0)); }},
      {"button link with the home folder",
       [](Config& c) { AddButtonLink(Button(c.a, 0, 1), c.home, Page(c.b, 0), Button(c.b, 0, 1)); }},
      {"key link with another device", [](Config& c) { AddKeyLink(Button(c.a, 1, 0), c.a, c.b->GetHardkey(8)); }},
      {"jump without its page", [&](Config& c) { incomplete(Button(c.a, 1, 1), kAliasJump, c.b, nullptr); }},
      {"button link without its page",
       [&](Config& c) { incomplete(c.home->GetHardkey(8), kAliasButtonLink, c.b, Button(c.b, 1, 1)); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Config c;
    k.make(c);
    c.b->ClearLinks();  // as the tree does before it deletes a linked device
    EXPECT_EQ(AllAliases(c.doc).size(), 1u);  // the match rules leave it
    std::vector<const void*> insideB = {c.b, static_cast<CFolder*>(Page(c.b, 0)), static_cast<CFolder*>(Page(c.b, 1)),
                                        static_cast<CWidget*>(Button(c.b, 0, 1)),
                                        static_cast<CWidget*>(Button(c.b, 1, 1)), c.b->GetHardkey(8)};
    ASSERT_TRUE(c.doc.RemoveFolder(2));
    for (const void* p : insideB) EXPECT_FALSE(AnyAliasPointsAt(c.doc, p));
    EXPECT_EQ(AllAliases(c.doc).size(), 0u);
    c.doc.RemoveFolder(1);  // the holders go: no count is lowered on a freed object
    c.home->RemoveAllHardkeys();
  }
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
