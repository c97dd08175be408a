// The colour, dimension and bitmap pages of a selected button.
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>

#include <fstream>

#include "PropsFixture.h"
#include "editing/IPropertiesSheet.h"
#include "editing/ViewButton.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "pages/PropPgeButtonBitmap.h"
#include "pages/PropPgeButtonColor.h"
#include "pages/PropPgeButtonDimension.h"
#include "pages/UndoEdit.h"
#include "tw4800/ui.h"

namespace tw4800::props::test {

using namespace tw4800::editing;

// Fixture shared by the button page tests. It starts from one page with two buttons on the same
// row: the button under test covers x 10 to 30 and the neighbour x 50 to 70, both from y 10 to 20.
// The gap of 20 between them is what the overlap cases below are measured against. Tests act
// through the sheet's pages and then read the model pointers kept here to see what was changed.
class ButtonPagesTest : public PropsTest {
 protected:
  ButtonPagesTest() {
    device = AddDevice("TV", 1);
    // The numbers are x, y, width and height.
    button = AddButton(Page(device, 0), "Go", 10, 10, 20, 10);
    neighbour = AddButton(Page(device, 0), "N", 50, 10, 20, 10);
    // The pages work on the selected button, so the selection has to be made before a test opens a
    // tab.
    SelectButton(Page(device, 0), button);
  }
  // Types into a dimension field and leaves it.
  void Type(int field, const char* text) {
    CUndoEdit* e = sheet->DimensionPage()->Edit(field);
    // With the old text selected, the typed keys replace it instead of being added to it.
    e->selectAll();
    // Sending an empty string would press no key and leave the old text standing, so an empty
    // entry is made by deleting the selection.
    if (*text)
      QTest::keyClicks(e, text);
    else
      QTest::keyClick(e, Qt::Key_Delete);
    // The handler is called directly, so the check runs without depending on which window really
    // has the focus.
    sheet->DimensionPage()->OnKillfocus(field);
  }
  CFolderDevice* device = nullptr;
  CWidgetButton* button = nullptr;
  CWidgetButton* neighbour = nullptr;
};

// The cases run in order on one button, and each starts from where the last accepted one left it.
// Reordering them changes their outcome.
TEST_F(ButtonPagesTest, PositionAndSizeAreCheckedWhenAFieldIsLeft) {
  sheet->SetActiveTab(kTabDimensions);
  using F = CPropPgeButtonDimension;
  struct Case {
    int field;
    const char* text;
    bool accepted;
  };
  // The button moves to x 0 first. From there x 35 ends at 55, past the neighbour's 50, and a
  // width of 60 ends at 60. Both must come before y 119, because that moves the button below the
  // neighbour's row, where the same values would no longer collide. At height 10, y 119 ends at
  // 129 and is accepted, while y 120 ends at 130 and is refused.
  const Case cases[] = {
      {F::kX, "0", true},    {F::kX, "-1", false},  {F::kX, "81", false},  // 81 + 20 > 100
      {F::kX, "35", false},                                                 // overlaps the neighbour
      {F::kW, "60", false},                                                 // reaches the neighbour
      {F::kY, "119", true},  {F::kY, "120", false}, {F::kW, "0", false},    {F::kW, "25", true},
      {F::kH, "129", false},                                                // crosses the page's foot
      {F::kH, "5", true},
  };
  for (const Case& c : cases) {
    // Messages pile up between cases, so they are cleared for the checks to see this case's own.
    tw4800::ui::clearShown();
    // Position, size and undo count are taken before typing, as the accepted cases keep shifting
    // them.
    const CPoint p = button->GetPosition();
    const CDimension d = button->GetDimension();
    const int undo = context.UndoRedo().GetNrOfElements(false);
    Type(c.field, c.text);
    // A message is the sign of refusal: none may appear for an accepted value and one must for a
    // refused value.
    EXPECT_EQ(tw4800::ui::shownMessages().empty(), c.accepted) << c.field << " " << c.text;
    if (c.accepted) {
      EXPECT_EQ(context.UndoRedo().GetNrOfElements(false), undo + 1) << c.text;
      EXPECT_EQ(sheet->DimensionPage()->Edit(c.field)->text(), c.text);
    } else {
      EXPECT_EQ(tw4800::ui::shownMessages()[0].text, "The given dimensions are not correct");
      EXPECT_EQ(button->GetPosition(), p) << c.text;
      EXPECT_EQ(button->GetDimension().GetWidth(), d.GetWidth()) << c.text;
      EXPECT_EQ(button->GetDimension().GetHeight(), d.GetHeight()) << c.text;
      // The old value is back in the field.
      const int old = c.field == F::kX ? p.x : c.field == F::kY ? p.y : c.field == F::kW ? d.GetWidth() : d.GetHeight();
      EXPECT_EQ(sheet->DimensionPage()->Edit(c.field)->text(), QString::number(old)) << c.text;
    }
  }
  // The four accepted values add up to this: x 0, y 119, width 25, height 5.
  EXPECT_EQ(button->GetPosition(), (CPoint{0, 119}));
  // Width and height in that order.
  EXPECT_EQ(button->GetDimension().GetWidth(), 25);
  EXPECT_EQ(button->GetDimension().GetHeight(), 5);
  // One undo takes back one field. The height returns from 5 to 10, and the page shows it without
  // being reopened.
  ASSERT_TRUE(context.UndoRedo().Undo(sheet.get()));
  EXPECT_EQ(button->GetDimension().GetHeight(), 10);
  EXPECT_EQ(sheet->DimensionPage()->Edit(F::kH)->text(), "10");
}

// Every text is tried in every field, and as all are refused, the button, the undo count and the
// fields must stay at their starting values throughout.
TEST_F(ButtonPagesTest, TextThatIsNoNumberIsRefusedAndRecordsNothing) {
  sheet->SetActiveTab(kTabDimensions);
  using F = CPropPgeButtonDimension;
  // The starting values, in the same order as the fields array below.
  const QString old[] = {"10", "10", "20", "10"};
  const int fields[] = {F::kX, F::kY, F::kW, F::kH};
  // "1x" and "3.5" begin with a valid number, so a parser that stops at the first bad character
  // would take them. "99999999999" is all digits but does not fit a 32-bit integer.
  for (const char* text : {"abc", "", " ", "1x", "--", "3.5", "99999999999"}) {
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::to_string(fields[i]) + " '" + text + "'");
      tw4800::ui::clearShown();
      reports.clear();
      // Building the page may already have marked the document as modified, so the flag is reset
      // to make a later true come from this entry alone.
      doc->SetModified(false);
      Type(fields[i], text);
      ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
      EXPECT_EQ(tw4800::ui::shownMessages()[0].text, "The given dimensions are not correct");
      EXPECT_EQ(sheet->DimensionPage()->Edit(fields[i])->text(), old[i]);
      EXPECT_EQ(context.UndoRedo().GetNrOfElements(false), 0);
      EXPECT_TRUE(reports.empty());
      EXPECT_FALSE(doc->GetModified());
      EXPECT_EQ(button->GetPosition(), (CPoint{10, 10}));
      EXPECT_EQ(button->GetDimension().GetWidth(), 20);
      EXPECT_EQ(button->GetDimension().GetHeight(), 10);
    }
  }
  // The next number typed is taken.
  Type(F::kX, "12");
  // The refusals leave the page usable: x 12 ends at 32, short of the neighbour, and becomes the
  // first undo step.
  EXPECT_EQ(button->GetPosition(), (CPoint{12, 10}));
  EXPECT_EQ(context.UndoRedo().GetNrOfElements(false), 1);
}

TEST_F(ButtonPagesTest, AColourChangeRecordsAllFourColoursFromBefore) {
  // Index 0 is the released state and 1 the pressed state. The four values all differ, so a record
  // that mixes up text and background, or the two states, is caught.
  button->SetColor(0, 0xFFFFFF);
  button->SetColorText(0, 0x000000);
  button->SetColor(1, 0x555555);
  button->SetColorText(1, 0xAAAAAA);
  sheet->SetActiveTab(kTabColors);
  CPropPgeButtonColor* page = sheet->ColorPage();
  // The popup offers "Default", the document's four greys and "Custom...".
  const QStringList entries = page->PopupEntries(CPropPgeButtonColor::kBackReleased);
  ASSERT_EQ(entries.size(), 6);
  EXPECT_EQ(entries.front(), "Default");
  EXPECT_EQ(entries.back(), "Custom...");
  reports.clear();
  page->ChooseColor(CPropPgeButtonColor::kTextPressed, 0x555555);
  EXPECT_EQ(button->GetColorText(1), 0x555555u);
  EXPECT_EQ(page->Preview(1)->TextColor(), 0x555555u);
  // One choice of colour gives exactly one report.
  EXPECT_EQ(reports, std::vector<int>{6});
  const auto* e = context.UndoRedo().PeekElement(false);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetElementType(), kUndoColors);
  // The first argument picks text (true) or background (false), the second the state. The changed
  // slot must hold 0xAAAAAA, the value from before, while the other three equal what the button
  // still has.
  EXPECT_EQ(e->GetButtonColors(true, 1), 0xAAAAAAu);
  EXPECT_EQ(e->GetButtonColors(true, 0), 0x000000u);
  EXPECT_EQ(e->GetButtonColors(false, 1), 0x555555u);
  EXPECT_EQ(e->GetButtonColors(false, 0), 0xFFFFFFu);
  page->ChooseColor(CPropPgeButtonColor::kBackReleased, 0xAAAAAA);
  EXPECT_EQ(button->GetColor(0), 0xAAAAAAu);
  // Two choices made two steps, undone latest first: the released background, then the pressed
  // text.
  ASSERT_TRUE(context.UndoRedo().Undo(sheet.get()));
  ASSERT_TRUE(context.UndoRedo().Undo(sheet.get()));
  EXPECT_EQ(button->GetColor(0), 0xFFFFFFu);
  EXPECT_EQ(button->GetColorText(1), 0xAAAAAAu);
  // The picker has to follow the undo as well as the button.
  EXPECT_EQ(page->PickerColor(CPropPgeButtonColor::kTextPressed), 0xAAAAAAu);
}

TEST_F(ButtonPagesTest, BitmapRulesKeepThePressedInsideTheReleased) {
  sheet->SetActiveTab(kTabBitmaps);
  CPropPgeButtonBitmap* page = sheet->BitmapPage();
  const std::string r40 = WriteBmp("r40.bmp", 40, 20, 0xFF);
  const std::string p50 = WriteBmp("p50.bmp", 50, 20, 0x00);
  const std::string p30 = WriteBmp("p30.bmp", 30, 15, 0x00);
  const std::string wide = WriteBmp("wide.bmp", 95, 20, 0x80);
  std::string next;
  // The chooser takes the place of a file dialog. It holds next by reference, so assigning next
  // before each OnImport decides which file is picked.
  page->SetChooser([&next](QWidget*) { return std::optional<std::string>(next); });
  tw4800::ui::clearShown();
  next = r40;
  page->OnImport(0);
  EXPECT_TRUE(tw4800::ui::shownMessages().empty());
  // A state without a bitmap has a negative index.
  ASSERT_GE(button->GetBitmap(0), 0);
  // The button takes the bitmap's width. From x 10 it now ends at 50, exactly where the neighbour
  // begins, so touching edges do not count as an overlap.
  EXPECT_EQ(button->GetDimension().GetWidth(), 40);
  EXPECT_FALSE(page->NoBitmapText(0)->isVisibleTo(page));
  next = p50;
  page->OnImport(1);
  ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
  EXPECT_EQ(tw4800::ui::shownMessages()[0].text,
            "The dimensions of the new bitmap can not be larger than these of the released state bitmap!");
  EXPECT_LT(button->GetBitmap(1), 0);
  next = p30;
  page->OnImport(1);
  EXPECT_GE(button->GetBitmap(1), 0);
  // A released bitmap that would cross the page's edge (x 10 + 95 > 100) is refused.
  tw4800::ui::clearShown();
  // The index is kept to prove that the refused import leaves the same bitmap in place, not merely
  // some bitmap.
  const int released = button->GetBitmap(0);
  next = wide;
  page->OnImport(0);
  ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
  EXPECT_EQ(button->GetBitmap(0), released);
  EXPECT_EQ(button->GetDimension().GetWidth(), 40);
  // W and H are read-only for a button with bitmaps.
  sheet->SetActiveTab(kTabDimensions);
  EXPECT_TRUE(sheet->DimensionPage()->Edit(CPropPgeButtonDimension::kW)->isReadOnly());
  // Removing the released bitmap keeps the button at its size.
  page->OnRemove(0);
  EXPECT_LT(button->GetBitmap(0), 0);
  // The width stays 40 and does not fall to the 30 of the pressed bitmap.
  EXPECT_EQ(button->GetDimension().GetWidth(), 40);
  // Undo brings the released bitmap back.
  ASSERT_TRUE(context.UndoRedo().Undo(sheet.get()));
  EXPECT_GE(button->GetBitmap(0), 0);
}

TEST_F(ButtonPagesTest, BitmapsAreCheckedBeforeTheButtonChangesAndUndoRestoresItsSize) {
  sheet->SetActiveTab(kTabBitmaps);
  CPropPgeButtonBitmap* page = sheet->BitmapPage();
  std::string next;
  page->SetChooser([&next](QWidget*) { return std::optional<std::string>(next); });
  const char* larger =
      "The dimensions of the new bitmap can not be larger than these of the released state bitmap!";
  const char* smaller =
      "The dimensions of the new bitmap can not be smaller than these of the pressed state bitmap!";
  const char* outside =
      "The dimensions of the new bitmap are not contained within the current page!";
  // The button (10, 10) 20 x 10 has no bitmaps; its neighbour lies at (50, 10).
  struct Case {
    int state;
    int width, height;
    const char* message;  // null: accepted
    int buttonWidth, buttonHeight;
    bool released, pressed;  // which states have a bitmap afterwards
  };
  // The cases build on each other. With the button at x 10, a width of 45 ends at 55, past the
  // neighbour's 50. The two "smaller" cases each miss the pressed 30 x 12 in one direction, first
  // width and then height. The last one, 40 wide, ends at 50 and would fit on the page, so its
  // message can come only from the comparison with the released 35 x 12.
  const Case cases[] = {
      {1, 45, 10, outside, 20, 10, false, false},   // would reach the neighbour
      {1, 30, 125, outside, 20, 10, false, false},  // would cross the page's foot
      {1, 30, 12, nullptr, 30, 12, false, true},    // the button takes the pressed size
      {0, 25, 12, smaller, 30, 12, false, true},   {0, 30, 11, smaller, 30, 12, false, true},
      {0, 35, 12, nullptr, 35, 12, true, true},    {1, 40, 12, larger, 35, 12, true, true},
  };
  // Counts the imports that went through, which is also the undo count expected after each case.
  // It ends at 2.
  int accepted = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + ": " + std::to_string(c.width) + " x " +
                 std::to_string(c.height));
    next = WriteBmp("b" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".bmp",
                    c.width, c.height, 0x40);
    tw4800::ui::clearShown();
    reports.clear();
    doc->SetModified(false);
    page->OnImport(c.state);
    if (c.message) {
      ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
      EXPECT_EQ(tw4800::ui::shownMessages()[0].text, c.message);
      EXPECT_TRUE(reports.empty());
      EXPECT_FALSE(doc->GetModified());
    } else {
      EXPECT_TRUE(tw4800::ui::shownMessages().empty());
      EXPECT_EQ(reports, std::vector<int>{kPropsBitmaps});
      ++accepted;
    }
    EXPECT_EQ(button->GetDimension().GetWidth(), c.buttonWidth);
    EXPECT_EQ(button->GetDimension().GetHeight(), c.buttonHeight);
    EXPECT_EQ(button->GetBitmap(0) >= 0, c.released);
    EXPECT_EQ(button->GetBitmap(1) >= 0, c.pressed);
    // Only a change is an undo step.
    EXPECT_EQ(context.UndoRedo().GetNrOfElements(false), accepted);
  }
  // Undo of the released bitmap, then of the pressed one: the button is as it was, on the
  // canvas too.
  ASSERT_TRUE(context.UndoRedo().Undo(sheet.get()));
  EXPECT_LT(button->GetBitmap(0), 0);
  ASSERT_TRUE(context.UndoRedo().Undo(sheet.get()));
  EXPECT_LT(button->GetBitmap(1), 0);
  // The size is the one from before the first accepted import, not the 30 x 12 or 35 x 12 in
  // between.
  EXPECT_EQ(button->GetDimension().GetWidth(), 20);
  EXPECT_EQ(button->GetDimension().GetHeight(), 10);
  // The canvas keeps its own rectangle for the button, so it is checked apart from the model.
  EXPECT_EQ(doc.Canvas().FindViewButton(button)->GetScrnCoordinates().Width(), 20);
  // Redo puts back what the undo found: the pressed bitmap and the size that the undo of the
  // released bitmap left (35 x 12), then the released bitmap.
  ASSERT_TRUE(context.UndoRedo().Redo(sheet.get()));
  EXPECT_GE(button->GetBitmap(1), 0);
  EXPECT_EQ(button->GetDimension().GetWidth(), 35);
  EXPECT_EQ(button->GetDimension().GetHeight(), 12);
  EXPECT_EQ(doc.Canvas().FindViewButton(button)->GetScrnCoordinates().Width(), 35);
  ASSERT_TRUE(context.UndoRedo().Redo(sheet.get()));
  EXPECT_GE(button->GetBitmap(0), 0);
  EXPECT_EQ(button->GetDimension().GetWidth(), 35);
}

TEST_F(ButtonPagesTest, AGalleryFileThatDoesNotLoadIsReportedAndChangesNothing) {
  sheet->SetActiveTab(kTabBitmaps);
  CPropPgeButtonBitmap* page = sheet->BitmapPage();
  const std::string garbage = (dir.path() / "garbage.bmp").string();
  // The text starts with the letters that open a BMP file, so looking at the signature alone would
  // not reject it. The temporary stream closes at the end of the statement, which puts the content
  // on disk before the import reads it.
  std::ofstream(garbage, std::ios::binary) << "BM this is no bitmap";
  const std::string truncated = (dir.path() / "half.bmp").string();
  {
    const std::string whole = tw4800::editing::test::MakeBmp(20, 10, 0x808080);
    // Half of a valid bitmap: it begins correctly and ends too early.
    std::ofstream(truncated, std::ios::binary) << whole.substr(0, whole.size() / 2);
  }
  struct Case {
    std::string path;
    const char* reason;  // a part of the message
  };
  const Case cases[] = {
      {garbage, "not a bitmap"},
      {truncated, "not a bitmap"},
      {(dir.path() / "missing.bmp").string(), "No such file"},
      {dir.path().string(), "not a bitmap"},  // a folder
  };
  // The document's bitmap count from before, to show that a failed load adds nothing to it.
  const int pool = doc->GetNrOfBitmaps();
  for (int state : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(state) + " " + c.path);
      page->SetChooser([&c](QWidget*) { return std::optional<std::string>(c.path); });
      tw4800::ui::clearShown();
      reports.clear();
      doc->SetModified(false);
      page->OnImport(state);
      ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
      const std::string text = tw4800::ui::shownMessages()[0].text;
      // The message must name both the file and the cause. Only parts are compared, as the full
      // text differs with the path.
      EXPECT_NE(text.find(c.path), std::string::npos) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
      EXPECT_TRUE(reports.empty());
      EXPECT_FALSE(doc->GetModified());
      EXPECT_EQ(context.UndoRedo().GetNrOfElements(false), 0);
      EXPECT_LT(button->GetBitmap(0), 0);
      EXPECT_LT(button->GetBitmap(1), 0);
      EXPECT_EQ(button->GetDimension().GetWidth(), 20);
      EXPECT_EQ(doc->GetNrOfBitmaps(), pool);
    }
  }
}

TEST(BitmapPreview, LargeBitmapsAreScaledIntoTheAreaKeepingProportions) {
  struct Case {
    QSize bitmap;
    QRect area;
    QRect expected;
  };
  // A bitmap that is too large shrinks until its tighter side fits: 50 x 200 is bound by the
  // height, giving 50 * 45 / 200 = 11.25, cut to 11. The expected offsets match half the area less
  // half the drawn size, each half truncated on its own: 75 - 5 = 70. Halving the difference
  // instead, (150 - 11) / 2, would give 69.
  const Case cases[] = {
      {{200, 50}, {0, 0, 150, 45}, {0, 4, 150, 37}},     // 150 * 50 / 200 = 37.5, truncated
      {{40, 20}, {0, 0, 150, 45}, {55, 12, 40, 20}},     // drawn at its own size, centred
      {{50, 200}, {0, 0, 150, 45}, {70, 0, 11, 45}},
  };
  for (const Case& c : cases) EXPECT_EQ(CPropPgeButtonBitmap::FitRect(c.bitmap, c.area), c.expected);
}

}  // namespace tw4800::props::test
