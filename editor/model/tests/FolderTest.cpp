/*
 * Checks how folders, pages and hard keys are built and owned. A folder gets its hard keys when it
 * is added to a set, and the choice of table depends on the edition of its document and on its
 * folder type, so type and document have to be set before AddFolder. Sets take over the folders
 * they are given, and the tests do not delete those themselves. Further tests cover which objects
 * receive the document pointer, how a page finds its parent and which values the setters refuse.
 */
#include <gtest/gtest.h>

#include <memory>

#include "model/DocBase.h"
#include "model/testing/ModelFixtures.h"

using namespace model_test;

namespace {

// Class and type are chosen separately, so a CFolderDevice can carry the home type. homeClass has
// no effect on pages. The type is set here, before the caller adds the folder, because the hard
// keys are chosen at that moment.
std::unique_ptr<CFolder> MakeFolder(int type, bool homeClass = false) {
  std::unique_ptr<CFolder> f;
  if (type == kFolderPage) f = std::make_unique<CFolderPage>();
  else if (homeClass) f = std::make_unique<CFolderHome>();
  else f = std::make_unique<CFolderDevice>();
  f->SetFolderType(type);
  return f;
}

TEST(HardkeyStep, EditionDecidesTheTable) {
  struct Case {
    const char* what;
    Edition edition;
    int type;
    bool homeClass;
    int keys;
  };
  // The third row shows that the type number decides and not the class. Pages, unused types and
  // documents without an edition get no keys at all.
  const Case cases[] = {
      {"TW4800 device", Edition::TW4800, kFolderDevice, false, 20},
      {"TW4800 home (CFolderHome)", Edition::TW4800, kFolderHome, true, 20},
      {"TW4800 home read from a file (CFolderDevice of type 0)", Edition::TW4800, kFolderHome, false, 20},
      {"LXA720 device", Edition::LXA720, kFolderDevice, false, 18},
      {"TW4800 page", Edition::TW4800, kFolderPage, false, 0},
      {"base document", Edition::None, kFolderDevice, false, 0},
      {"unused folder type 6", Edition::TW4800, 6, false, 0},
  };
  for (const Case& c : cases) {
    TestDoc doc(c.edition);
    // release() hands the folder to the document, which destroys it together with itself.
    CFolder* f = MakeFolder(c.type, c.homeClass).release();
    doc.AddFolder(f);
    EXPECT_EQ(f->GetNrOfHardkeys(), c.keys) << c.what;
    for (int i = 0; i < f->GetNrOfHardkeys(); ++i) EXPECT_EQ(f->GetHardkey(i)->GetDocument(), &doc) << c.what;
  }
}

TEST(HardkeyStep, TablesInOrder) {
  TestDoc tw(Edition::TW4800), lxa(Edition::LXA720);
  CFolder* a = MakeFolder(kFolderDevice).release();
  CFolder* b = MakeFolder(kFolderDevice).release();
  tw.AddFolder(a);
  lxa.AddFolder(b);
  // Index 17 is the eighteenth key and differs between the editions: Exit with 0x3913 in one
  // table, f-key with 0x3912 in the other. It is also the last key of the 18-key table.
  CHardkey* exit = a->GetHardkey(17);
  EXPECT_EQ(exit->GetHardkeyName(), "Exit");
  EXPECT_EQ(exit->GetHardkeyID(), 0x3913);
  CHardkey* fkey = b->GetHardkey(17);
  EXPECT_EQ(fkey->GetHardkeyName(), "f-key");
  EXPECT_EQ(fkey->GetHardkeyID(), 0x3912);
  EXPECT_TRUE(fkey->IsProgrammable());
  // Positions count from 1, so the loop subtracts 1 to get the index. Type 1 appears on the mode,
  // device and middle buttons and type 0 on the other rows.
  const struct {
    int pos;
    const char* name;
    int type;
    bool programmable;
  } rows[] = {{1, "Backlight", 0, false},          {2, "Page Up", 0, false},
              {3, "Page Down", 0, false},          {4, "Mode button", 1, false},
              {5, "Hard button midleft", 1, true}, {6, "Hard button midright", 1, true},
              {7, "Device button", 1, false},      {8, "Volume +", 0, true},
              {20, "Status", 0, true}};
  for (const auto& r : rows) {
    CHardkey* k = a->GetHardkey(r.pos - 1);
    EXPECT_EQ(k->GetHardkeyName(), r.name);
    EXPECT_EQ(k->GetHardkeyType(), r.type) << r.name;
    EXPECT_EQ(k->IsProgrammable(), r.programmable) << r.name;
    // New keys start without a label, and -1 stands for no GID and no function.
    EXPECT_EQ(k->GetHardkeyLabel(), "");
    EXPECT_EQ(k->GetGID(), -1);
    EXPECT_EQ(k->GetFunctionID().GetFunctionId(), -1);
  }
}

TEST(HardkeyStep, NoDocumentNoKeysAndSecondTableAppends) {
  // A bare set has no document and so no edition to choose a table by, which leaves the folder
  // without keys.
  CFolderSet set;
  auto* orphan = new CFolderDevice;
  orphan->SetFolderType(kFolderDevice);
  set.AddFolder(orphan);
  EXPECT_EQ(orphan->GetNrOfHardkeys(), 0);

  TestDoc doc;
  auto* device = new CFolderDevice;
  device->SetFolderType(kFolderDevice);
  device->SetDocument(&doc);
  // The first 20 keys are added by hand and AddFolder then appends its own 20 without checking for
  // existing ones. Index 20 is therefore the first key of the second round.
  CFolderSet::AddHardkeysTW4800(device);
  doc.AddFolder(device);
  EXPECT_EQ(device->GetNrOfHardkeys(), 40);
  EXPECT_EQ(device->GetHardkey(20)->GetHardkeyName(), "Backlight");
}

// Valid types run from 0 to 6, and -1 means not set yet. A refused value leaves the earlier type
// in place.
TEST(Folder, FolderTypeRange) {
  CFolderDevice f;
  EXPECT_EQ(f.GetFolderType(), -1);
  EXPECT_TRUE(f.SetFolderType(2));
  EXPECT_FALSE(f.SetFolderType(7));
  EXPECT_FALSE(f.SetFolderType(-1));
  EXPECT_EQ(f.GetFolderType(), 2);
  EXPECT_TRUE(f.SetFolderType(6));
  EXPECT_TRUE(f.SetFolderType(0));
}

TEST(Folder, OwningSetRules) {
  CFolderHome home;
  EXPECT_EQ(home.AddFolder(nullptr), -1);
  EXPECT_FALSE(home.InserFolderAt(0, nullptr));
  CFolder* pages[3];
  for (auto& p : pages) {
    p = new CFolderPage;
    home.AddFolder(p);
  }
  EXPECT_EQ(home.GetFolder(-1), nullptr);
  EXPECT_EQ(home.GetFolder(3), nullptr);
  EXPECT_FALSE(home.RemoveFolder(3));
  EXPECT_EQ(home.GetNrOfFolders(), 3);
  auto* first = new CFolderPage;
  // The order is now first, pages[0], pages[1], pages[2]. Removing index 1 drops pages[0], which
  // must not be used afterwards, and moves pages[1] into its place.
  EXPECT_TRUE(home.InserFolderAt(0, first));
  EXPECT_EQ(home.GetFolder(0), first);
  EXPECT_EQ(home.GetFolder(1), pages[0]);
  EXPECT_TRUE(home.RemoveFolder(1));
  EXPECT_EQ(home.GetFolder(1), pages[1]);
  EXPECT_EQ(home.GetNrOfFolders(), 3);
  auto* last = new CFolderPage;
  EXPECT_TRUE(home.InserFolderAt(99, last));  // beyond the end: appended, no empty slots
  EXPECT_EQ(home.GetNrOfFolders(), 4);
  EXPECT_EQ(home.GetFolder(3), last);
  home.RemoveAllFolders();
  EXPECT_EQ(home.GetNrOfFolders(), 0);
}

TEST(Folder, SetDocumentChangesNothingBelow) {
  TestDoc doc, other;
  CFolderDevice* device = AddDevice(doc, "TV", 1, 1);
  // Changes the pointer of this one folder; its pages, buttons and hard keys keep the document
  // they were given when they were added.
  device->SetDocument(&other);
  EXPECT_EQ(device->GetDocument(), &other);
  EXPECT_EQ(Page(device, 0)->GetDocument(), &doc);
  EXPECT_EQ(Button(device, 0, 0)->GetDocument(), &doc);
  EXPECT_EQ(device->GetHardkey(0)->GetDocument(), &doc);
  // other is declared last and so destroyed first. Without this step the device would still point
  // to it while doc destroys its folders.
  device->SetDocument(&doc);
}

// Pages and buttons receive the document as they join a parent that has one. Pages of a device get
// no hard keys of their own.
TEST(Folder, ChildrenTakeTheParentsDocument) {
  TestDoc doc;
  CFolderDevice* device = AddDevice(doc, "TV", 2, 1);
  EXPECT_EQ(Page(device, 1)->GetDocument(), &doc);
  EXPECT_EQ(Button(device, 1, 0)->GetDocument(), &doc);
  EXPECT_EQ(Page(device, 1)->GetNrOfHardkeys(), 0);
}

TEST(Folder, DimensionTakesWidthFirst) {
  CFolderPage p;
  p.SetDimension(100, 129);
  EXPECT_EQ(p.GetDimension().GetWidth(), 100);
  EXPECT_EQ(p.GetDimension().GetHeight(), 129);
  p.SetPosition(3, 4);
  EXPECT_EQ(p.GetPosition(), (CPoint{3, 4}));
}

// A page is matched to the top-level folder that holds it, so having a document is not enough: a
// loose page gets null. In a document without an edition the answer is null even for a page that
// is held.
TEST(FolderPage, ParentFolder) {
  TestDoc doc;
  CFolderDevice* a = AddDevice(doc, "A", 2, 0);
  CFolderDevice* b = AddDevice(doc, "B", 2, 0);
  EXPECT_EQ(Page(a, 1)->GetParentFolder(), a);
  EXPECT_EQ(Page(b, 0)->GetParentFolder(), b);

  CFolderPage loose;  // document set, but no top-level folder holds it
  loose.SetDocument(&doc);
  EXPECT_EQ(loose.GetParentFolder(), nullptr);
  CFolderPage none;
  EXPECT_EQ(none.GetParentFolder(), nullptr);

  TestDoc base(Edition::None);
  CFolderDevice* c = AddDevice(base, "C", 1, 0);
  EXPECT_EQ(Page(c, 0)->GetParentFolder(), nullptr);
}

TEST(FolderPage, MaximaAcceptAnyValue) {
  CFolderPage p;
  EXPECT_EQ(p.GetMaxNrOfWidgets(), 0);
  EXPECT_EQ(p.GetMaxSizeKB(), 0);
  p.SetMaxNrOfWidgets(50);
  // No range check is made, so even a negative size is stored and returned.
  p.SetMaxSizeKB(-3);
  EXPECT_EQ(p.GetMaxNrOfWidgets(), 50);
  EXPECT_EQ(p.GetMaxSizeKB(), -3);
  EXPECT_EQ(p.AddWidget(nullptr), -1);
  EXPECT_FALSE(p.RemoveWidget(0));
}

TEST(Hardkey, SettersAndActions) {
  TestDoc doc;
  CHardkey k;
  EXPECT_EQ(k.GetHardkeyType(), -1);
  EXPECT_FALSE(k.SetHardkeyType(2));
  EXPECT_TRUE(k.SetHardkeyType(1));
  EXPECT_EQ(k.AddAction(nullptr), -1);
  auto* d = new CActionDelay;
  k.SetDocument(&doc);
  EXPECT_EQ(k.AddAction(d), 0);
  EXPECT_EQ(d->GetDocument(), &doc);
  auto* other = new CActionDelay;
  // Null and an index past the end are both refused. A refused action still belongs to the caller,
  // which is why other can be passed again in the next call.
  EXPECT_FALSE(k.SetAction(0, nullptr));
  EXPECT_FALSE(k.SetAction(1, other));
  EXPECT_TRUE(k.SetAction(0, other));  // d stays alive: the caller keeps it
  EXPECT_EQ(k.GetAction(0), other);
  // SetAction lets go of the replaced action without destroying it, so the caller has to.
  // RemoveAction below needs no such delete for other.
  delete d;
  EXPECT_FALSE(k.RemoveAction(1));
  EXPECT_TRUE(k.RemoveAction(0));
  EXPECT_EQ(k.GetNrOfActions(), 0);
}

}  // namespace
