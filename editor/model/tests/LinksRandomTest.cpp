// Random edits of a linked configuration: after every step each link count equals the number
// of live aliases naming the object, and (under the sanitizers) nothing touches freed memory.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "model/DocBase.h"
#include "model/testing/ModelFixtures.h"

using namespace model_test;

namespace {

// A snapshot of raw pointers, valid until the next edit removes something. Owners are stored
// beside each object because ClearLinks and the alias helpers need them.
struct Targets {
  std::vector<CFolder*> tops;
  std::vector<std::pair<CFolder*, CFolderPage*>> pages;  // with their top-level folder
  std::vector<std::tuple<CFolder*, CFolderPage*, CWidgetButton*>> buttons;
  std::vector<std::pair<CFolder*, CHardkey*>> keys;
};

// Walks the whole document from the top-level folders down. The casts are not checked: each
// subfolder is taken to be a page and each widget a button, which holds for everything this test
// builds.
Targets Collect(CDocBase& doc) {
  Targets t;
  for (int i = 0; i < doc.GetNrOfFolders(); ++i) {
    CFolder* top = doc.GetFolder(i);
    t.tops.push_back(top);
    for (int p = 0; p < top->GetNrOfFolders(); ++p) {
      auto* page = dynamic_cast<CFolderPage*>(top->GetFolder(p));
      t.pages.emplace_back(top, page);
      for (int w = 0; w < page->GetNrOfWidgets(); ++w)
        t.buttons.emplace_back(top, page, dynamic_cast<CWidgetButton*>(page->GetWidget(w)));
    }
    for (int k = 0; k < top->GetNrOfHardkeys(); ++k) t.keys.emplace_back(top, top->GetHardkey(k));
  }
  return t;
}

void ExpectCountsMatchAliases(CDocBase& doc, const Targets& t, int step) {
  // Keyed by address. The casts to CFolder and CWidget make the alias side and the lookup side use
  // the same base pointer, since the address of a base part may differ from that of the whole
  // object. Counts under a null key are read by none of the loops below.
  std::map<const void*, int> expected;
  for (CActionAlias* a : AllAliases(doc)) {
    // A jump counts for its device and page, a button link for device, page and button, and a hard
    // key link for device and key. One button link plus one jump to the same page must give 2 for
    // the device, 2 for the page and 1 for the button.
    switch (a->GetAliasType()) {
      case kAliasJump:
        ++expected[a->GetFolderDevice()];
        ++expected[static_cast<CFolder*>(a->GetFolderPage())];
        break;
      case kAliasButtonLink:
        ++expected[a->GetFolderDevice()];
        ++expected[static_cast<CFolder*>(a->GetFolderPage())];
        ++expected[static_cast<CWidget*>(a->GetWidgetButton())];
        break;
      case kAliasHardkeyLink:
        ++expected[a->GetFolderDevice()];
        ++expected[a->GetHardkey()];
        break;
    }
  }
  // Looking up an absent key yields 0, so objects that no alias names are checked as well and must
  // report no links.
  for (CFolder* f : t.tops) ASSERT_EQ(f->IsLinked(), expected[f]) << "step " << step;
  for (auto& [top, page] : t.pages) ASSERT_EQ(page->IsLinked(), expected[static_cast<CFolder*>(page)]) << "step " << step;
  for (auto& [top, page, b] : t.buttons) ASSERT_EQ(b->IsLinked(), expected[static_cast<CWidget*>(b)]) << "step " << step;
  for (auto& [top, k] : t.keys) ASSERT_EQ(k->IsLinked(), expected[k]) << "step " << step;
}

TEST(LinksRandom, CountsStayExactThroughRandomEdits) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    // The generator's sequence is fixed by the C++ standard, and plain remainders are used instead
    // of library distributions, so a failing seed and step can be repeated anywhere.
    std::mt19937 rng(seed);
    // n must not be 0, as it is a divisor. The callers test their lists for being empty first.
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    auto doc = std::make_unique<TestDoc>();
    auto* home = new CFolderHome;
    home->SetFolderType(kFolderHome);
    // The home folder goes in first and keeps index 0, which the removal of top-level folders
    // below relies on.
    doc->AddFolder(home);
    for (int d = 0; d < 3; ++d) AddDevice(*doc, "D" + std::to_string(d), 2, 3);
    for (int step = 0; step < 150; ++step) {
      Targets t = Collect(*doc);
      // Values 0 to 4 add an alias, so links build up faster than the other five operations take
      // them away.
      const int op = static_cast<int>(rng() % 10);
      if (op < 5 && !t.buttons.empty()) {
        // A new alias on a random button or hard key; its device may be any top-level folder,
        // as in a configuration read from a file.
        CFolder* device = t.tops[pick(t.tops.size())];
        // About a third of the new aliases are meant for a hard key. Key links are the exception
        // and go on the button in either case.
        const bool onKey = !t.keys.empty() && rng() % 3 == 0;
        CWidgetButton* holderButton = std::get<2>(t.buttons[pick(t.buttons.size())]);
        CHardkey* holderKey = onKey ? t.keys[pick(t.keys.size())].second : nullptr;
        const int kind = static_cast<int>(rng() % 3);
        if (kind == 0 && !t.pages.empty()) {
          CFolderPage* page = t.pages[pick(t.pages.size())].second;
          if (holderKey) AddJump(holderKey, device, page);
          else AddJump(holderButton, device, page);
        } else if (kind == 1) {
          auto [top, page, b] = t.buttons[pick(t.buttons.size())];
          if (holderKey) AddButtonLink(holderKey, device, page, b);
          else AddButtonLink(holderButton, device, page, b);
        } else if (!t.keys.empty()) {
          AddKeyLink(holderButton, device, t.keys[pick(t.keys.size())].second);
        }
      } else if (op == 5 && !t.buttons.empty()) {
        auto [top, page, b] = t.buttons[pick(t.buttons.size())];
        if (b->GetNrOfActions() > 0) b->RemoveAction(static_cast<int>(pick(size_t(b->GetNrOfActions()))));
      } else if (op == 6 && !t.buttons.empty()) {
        auto [top, page, b] = t.buttons[pick(t.buttons.size())];
        // Half of the removals clear the links first and the other half remove a button that
        // aliases still name. The counts have to be right both ways.
        if (rng() % 2) b->ClearLinks(top, page);
        for (int w = 0; w < page->GetNrOfWidgets(); ++w)
          if (page->GetWidget(w) == b) page->RemoveWidget(w);
      } else if (op == 7 && !t.pages.empty()) {
        auto [top, page] = t.pages[pick(t.pages.size())];
        // Removing a page also destroys its buttons and the aliases on them, so the counts of
        // objects elsewhere must fall too.
        if (rng() % 2) page->ClearLinks(top);
        for (int p = 0; p < top->GetNrOfFolders(); ++p)
          if (top->GetFolder(p) == page) top->RemoveFolder(p);
      } else if (op == 8 && t.tops.size() > 1) {
        // Picks from index 1 upwards, so the home folder stays. A new device then replaces the
        // removed one, which keeps the number of top-level folders at four.
        const size_t i = 1 + pick(t.tops.size() - 1);
        if (rng() % 2) t.tops[i]->ClearLinks();
        doc->RemoveFolder(static_cast<int>(i));
        AddDevice(*doc, "N" + std::to_string(step), 2, 2);
      } else if (op == 9 && !t.keys.empty()) {
        auto [top, k] = t.keys[pick(t.keys.size())];
        k->ClearLinks(top);
      }
      // Collected again because the edit may have destroyed objects that t still points to.
      ExpectCountsMatchAliases(*doc, Collect(*doc), step);
      // A fatal failure inside the helper returns from the helper alone, so the test has to stop
      // itself here.
      if (::testing::Test::HasFatalFailure()) return;
    }
    // Odd seeds empty the document before destroying it and even seeds leave that to its
    // destructor, so both ways of tearing down folders with live links are covered.
    if (seed % 2) doc->RemoveAllFolders();
    doc.reset();
  }
}

}  // namespace
