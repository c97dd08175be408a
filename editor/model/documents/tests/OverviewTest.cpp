// The device overview pages.
#include <gtest/gtest.h>

#include "documents/testing/DocumentFixtures.h"

using namespace tw4800::config::test;

namespace {

// Checks where GenerateDeviceOverview puts the device buttons, what they link to, and the bitmaps
// drawn for them. Slots lie in two columns, at x 2 and 52, and five rows 26 apart, so a page takes
// ten narrow or five wide buttons. The tests add devices first, generate, and read the pages back,
// some of them through layout as page and position. Generating again replaces the pages, so link
// counts must return to the same value and jumps to the old pages must go.
struct Placed {
  int page;  // 1-based overview page
  int x, y;
};

// Follows folder order and then widget order, so a comparison also fixes the order in which the
// buttons were made. Without a home folder the result is empty and the size check in the test
// fails.
std::vector<Placed> layout(CDocTW4800& doc) {
  std::vector<Placed> out;
  CFolder* home = doc.GetFolder(0);
  for (int p = 0; home && p < home->GetNrOfFolders(); ++p) {
    auto* page = static_cast<CFolderPage*>(home->GetFolder(p));
    for (int w = 0; w < page->GetNrOfWidgets(); ++w) {
      const CPoint pos = page->GetWidget(w)->GetPosition();
      out.push_back({p + 1, pos.x, pos.y});
    }
  }
  return out;
}

// Serves EXPECT_EQ on a single Placed and, through the comparison of std::vector, on a whole
// layout.
bool operator==(const Placed& a, const Placed& b) { return a.page == b.page && a.x == b.x && a.y == b.y; }

}  // namespace

TEST(DeviceOverview, Layouts) {
  // An empty expect means that only the last button is checked: it must stand first on page 2, at
  // (2, 2).
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<Placed> expect;
  };
  const std::vector<std::string> ten(10, "TV");
  std::vector<std::string> eleven = ten;
  eleven.push_back("AUX");
  const std::vector<std::string> fiveLong(5, "Receiver");
  std::vector<std::string> sixLong = fiveLong;
  sixLong.push_back("Satellite");
  // Nine short names take slots 0 to 8. Slot 9 is the right column of the last row, where the wide
  // "Longname" cannot start, so it goes to page 2.
  const std::vector<std::string> wideAt9 = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "Longname"};
  // A wide button takes a whole row. In TV, Receiver, DVD the first sits at (2, 2), Receiver skips
  // (52, 2) for (2, 28), and DVD can only follow at (2, 54).
  const Case cases[] = {
      {"ten short names fill one page",
       ten,
       {{1, 2, 2}, {1, 52, 2}, {1, 2, 28}, {1, 52, 28}, {1, 2, 54}, {1, 52, 54}, {1, 2, 80}, {1, 52, 80},
        {1, 2, 106}, {1, 52, 106}}},
      {"an eleventh starts page 2", eleven, {}},
      {"wide button moves to the left column", {"TV", "Receiver", "DVD"}, {{1, 2, 2}, {1, 2, 28}, {1, 2, 54}}},
      {"five characters narrow, six wide", {"ABCDE", "ABCDEF"}, {{1, 2, 2}, {1, 2, 28}}},
      {"five long names fill a page", fiveLong, {{1, 2, 2}, {1, 2, 28}, {1, 2, 54}, {1, 2, 80}, {1, 2, 106}}},
      {"a sixth long name starts page 2",
       sixLong,
       {{1, 2, 2}, {1, 2, 28}, {1, 2, 54}, {1, 2, 80}, {1, 2, 106}, {2, 2, 2}}},
      {"a wide button at slot 9 starts a new page", wideAt9, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Env env;
    auto d = newDocument();
    for (const auto& n : c.names) addDevice(**d, n, 1);
    d->doc->GenerateDeviceOverview();
    const auto placed = layout(**d);
    ASSERT_EQ(placed.size(), c.names.size());
    if (!c.expect.empty()) {
      EXPECT_EQ(placed, c.expect);
    } else {
      EXPECT_EQ(placed.back(), (Placed{2, 2, 2}));
      EXPECT_EQ(d->doc->GetFolder(0)->GetFolder(1)->GetFolderName(), "Device Overview 2");
    }
  }
}

TEST(DeviceOverview, ButtonsJumpToTheDevicesFirstPage) {
  Env env;
  auto d = newDocument();
  CFolderDevice* tv = addDevice(**d, "TV", 2);
  addDevice(**d, "Radio123", 0);
  d->doc->GenerateDeviceOverview();
  auto* page = static_cast<CFolderPage*>(d->doc->GetFolder(0)->GetFolder(0));
  ASSERT_EQ(page->GetNrOfWidgets(), 2);
  auto* b = static_cast<CWidgetButton*>(page->GetWidget(0));
  EXPECT_EQ(b->GetLabel(), "TV");
  EXPECT_EQ(b->GetFontSize(), 10);
  EXPECT_EQ(b->GetColorText(0), 0xFFFFFFu);
  EXPECT_EQ(b->GetColor(0), 0x000000u);
  EXPECT_EQ(b->GetColor(1), 0xFFFFFFu);
  EXPECT_EQ(b->GetDimension().GetWidth(), 46);
  EXPECT_EQ(b->GetDimension().GetHeight(), 18);
  ASSERT_EQ(b->GetNrOfActions(), 1);
  auto* jump = static_cast<CActionAlias*>(b->GetAction(0));
  EXPECT_EQ(jump->GetFolderPage(), tv->GetFolder(0));
  // IsLinked returns a count, here 1 for the one jump from the overview button.
  EXPECT_EQ(tv->GetFolder(0)->IsLinked(), 1);
  auto* wide = static_cast<CWidgetButton*>(page->GetWidget(1));
  EXPECT_EQ(wide->GetNrOfActions(), 0);  // a device without pages
  // 96 is the narrow width of 46 plus the column step of 50, so a wide button ends where one in
  // the right column would.
  EXPECT_EQ(wide->GetDimension().GetWidth(), 96);

  // Regenerating gives the count back and raises it again; the old pages were closed.
  d->doc->GenerateDeviceOverview();
  EXPECT_EQ(tv->GetFolder(0)->IsLinked(), 1);
  EXPECT_EQ(d->page.closed.size(), 2u);  // the first page, then the regenerated one
  EXPECT_GE(d->tree.homes, 2);
}

TEST(DeviceOverview, JumpsToOverviewPagesDoNotSurvive) {
  Env env;
  auto d = newDocument();
  CFolderDevice* tv = addDevice(**d, "TV", 1);
  d->doc->GenerateDeviceOverview();
  CFolder* home = d->doc->GetFolder(0);
  auto* overview = static_cast<CFolderPage*>(home->GetFolder(0));
  addJump(tv->GetHardkey(7), home, overview);
  EXPECT_EQ(tv->GetHardkey(7)->GetNrOfActions(), 1);
  // The page that hardkey 7 jumps to is replaced here. The action has to go with it, or it would
  // keep pointing at a page no longer in the document.
  d->doc->GenerateDeviceOverview();
  EXPECT_EQ(tv->GetHardkey(7)->GetNrOfActions(), 0);
  EXPECT_EQ(home->IsLinked(), 0);
}

TEST(DeviceOverview, DevicesBeforeTheHomeFolderStayInsideTheSlotTable) {
  Env env;
  auto d = newDocument();
  // Move the home folder behind twelve devices with long names.
  for (int i = 0; i < 12; ++i) addDevice(**d, "Device" + std::to_string(i), 1);
  CFolder* home = d->doc->GetFolder(0);
  // A folder made by hand needs its document, type and name set before it is added; the type marks
  // it as the home folder.
  auto* moved = new CFolderHome();
  moved->SetDocument(d->doc.get());
  moved->SetFolderType(kFolderHome);
  moved->SetFolderName("Home");
  ASSERT_NE(home, nullptr);
  // Removing folder 0 moves the devices down to 0 to 11, and AddFolder then appends the new home
  // folder as number 12, behind them.
  d->doc->RemoveFolder(0);
  d->doc->AddFolder(moved);
  d->doc->GenerateDeviceOverview();
  CFolder* last = d->doc->GetFolder(d->doc->GetNrOfFolders() - 1);
  ASSERT_EQ(last->GetNrOfFolders(), 3);  // 5 + 5 + 2 wide buttons
  EXPECT_EQ(last->GetFolder(0)->GetFolderName(), "Device Overview 1");
  EXPECT_EQ(last->GetFolder(2)->GetFolderName(), "Device Overview 3");
  EXPECT_EQ(static_cast<CFolderPage*>(last->GetFolder(2))->GetNrOfWidgets(), 2);

  // Without any home folder the pages are dropped and the counts given back.
  auto bare = newDocument();
  bare->doc->RemoveFolder(0);
  CFolderDevice* only = addDevice(**bare, "TV", 1);
  bare->doc->GenerateDeviceOverview();
  // The device page exists but no overview button links to it, so its count is 0 rather than 1.
  EXPECT_EQ(only->GetFolder(0)->IsLinked(), 0);
}

TEST(DeviceOverview, OverviewBitmapsAreDrawnAsDescribed) {
  for (int id : {265, 266, 267, 268}) {
    SCOPED_TRACE(id);
    const auto bmp = tw4800::config::OverviewBitmapResource(id);
    ASSERT_TRUE(bmp.has_value());
    const int w = id == 266 || id == 268 ? 96 : 46;
    auto px = [&](int x, int y) {  // grey value of a pixel (rows stored bottom-up)
      // BMP rows are padded to a multiple of 4 bytes: 46 pixels take 138 bytes and are stored in
      // 140, while 96 pixels take 288 and need no padding.
      const int stride = (w * 3 + 3) & ~3;
      // The pixels follow 54 bytes of headers. Row 0 here is the top of the 18 rows, which is
      // stored last, hence 17 - y. One of the three colour bytes is enough for a grey.
      return static_cast<unsigned char>((*bmp)[54 + (17 - y) * stride + x * 3]);
    };
    EXPECT_EQ(px(0, 0), 0xFF);
    EXPECT_EQ(px(w - 1, 17), 0xFF);
    EXPECT_EQ(px(0, 5), 0x00);       // outline
    EXPECT_EQ(px(w - 1, 5), 0x00);   // shadow
    EXPECT_EQ(px(5, 17), 0x00);      // shadow
    EXPECT_EQ(px(5, 5), id >= 267 ? 0x55 : 0xAA);
  }
  // An id that is not an overview bitmap gives an empty result, not a blank picture.
  EXPECT_FALSE(tw4800::config::OverviewBitmapResource(141).has_value());
}
