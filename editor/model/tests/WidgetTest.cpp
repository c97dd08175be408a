/*
 * Checks buttons, panels and the set that holds widgets: which values the setters accept, what the
 * getters return for a bad state or index, and how bitmap references are given back. The pool in
 * the document counts the references, and a button gives back its own when it is deleted inside
 * that document. A button outside a document leaves the pool alone.
 */
#include <gtest/gtest.h>

#include "model/DocBase.h"
#include "model/testing/ModelFixtures.h"

using namespace model_test;

namespace {

CDimension Dim(int w, int h) {
  CDimension d;
  d.SetWidth(w);
  d.SetHeight(h);
  return d;
}

TEST(Widget, FontSizes) {
  CWidgetButton b;
  EXPECT_EQ(b.GetFontSize(), -1);
  for (int ok : {8, 10, 12, 13}) EXPECT_TRUE(b.SetFontSize(ok)) << ok;
  // A refused size leaves the last accepted one, here 13. Even -1, the unset value, cannot be set
  // again.
  for (int bad : {11, 0, 9, -1}) EXPECT_FALSE(b.SetFontSize(bad)) << bad;
  EXPECT_EQ(b.GetFontSize(), 13);
  EXPECT_FALSE(b.SetWidgetType(4));
  EXPECT_TRUE(b.SetWidgetType(3));
  EXPECT_FALSE(b.SetButtonType(2));
  EXPECT_TRUE(b.SetButtonType(1));
}

TEST(Widget, StateBitmapsAndSize) {
  CWidgetButton b;
  EXPECT_TRUE(b.SetBitmap(0, 4, Dim(40, 20)));
  EXPECT_EQ(b.GetDimension().GetWidth(), 40);
  EXPECT_EQ(b.GetDimension().GetHeight(), 20);
  // The second state brings its own size, but the widget keeps the 40 x 20 that came with state 0.
  EXPECT_TRUE(b.SetBitmap(1, 5, Dim(99, 99)));
  EXPECT_EQ(b.GetDimension().GetWidth(), 40);
  EXPECT_EQ(b.GetBitmap(0), 4);
  EXPECT_EQ(b.GetBitmap(1), 5);
  EXPECT_EQ(b.GetBitmap(2), -1);
}

TEST(Widget, StatesOutsideTheirRange) {
  CWidgetButton button;
  CWidgetPanel panel;
  CWidget* w[] = {&button, &panel};
  struct Case {
    CWidget* widget;
    int state;
    bool valid;
  };
  // A button has states 0 to 3, a panel only state 0, so the same state 1 would be valid for one
  // and is refused by the other.
  const Case cases[] = {{w[0], 0, true},  {w[0], 3, true},  {w[0], 4, false},
                        {w[0], -1, false}, {w[1], 0, true}, {w[1], 1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.widget->SetColor(c.state, 0xAAAAAA), c.valid) << c.state;
    EXPECT_EQ(c.widget->SetColorText(c.state, 0xFFFFFF), c.valid) << c.state;
    EXPECT_EQ(c.widget->SetBitmap(c.state, 7, Dim(1, 1)), c.valid) << c.state;
    EXPECT_EQ(c.widget->GetColor(c.state), c.valid ? 0xAAAAAAu : 0u) << c.state;
    EXPECT_EQ(c.widget->GetColorText(c.state), c.valid ? 0xFFFFFFu : 0u) << c.state;
    // A missing bitmap reads as -1 because 0 is a real pool index; colours read as 0 instead.
    EXPECT_EQ(c.widget->GetBitmap(c.state), c.valid ? 7 : -1) << c.state;
  }
}

TEST(Widget, DeletingAButtonReleasesItsBitmapReferences) {
  TempDir dir;
  TestDoc doc;
  // Pool indexes 0..7 from eight different pictures.
  for (int i = 0; i < 8; ++i) {
    // The width 4 + i makes each picture different, so the pool cannot merge them and index i
    // belongs to file i.
    const std::string file = dir.write("b" + std::to_string(i) + ".bmp", MakeBmp(Pattern(4 + i, 3), 24));
    ASSERT_EQ(doc.SetBitmap(file), i);
  }
  // Button states 3, -1, 3, 7: index 3 is referenced twice more, index 7 once more.
  const std::string f3 = dir.path() / "b3.bmp";
  const std::string f7 = dir.path() / "b7.bmp";
  // Setting a known file returns its old index and adds a reference: index 3 goes from 1 to 3,
  // index 7 from 1 to 2.
  ASSERT_EQ(doc.SetBitmap(f3), 3);
  ASSERT_EQ(doc.SetBitmap(f3), 3);
  ASSERT_EQ(doc.SetBitmap(f7), 7);
  CFolderDevice* device = AddDevice(doc, "TV", 1, 0);
  auto* b = new CWidgetButton;
  Page(device, 0)->AddWidget(b);
  // The widget's setter only stores the index and raises no count, as the counts checked below
  // show. The references it will give back must therefore be taken from the pool beforehand.
  b->SetBitmap(0, 3, doc.GetBitmapDimension(3));
  b->SetBitmap(2, 3, CDimension());
  b->SetBitmap(3, 7, CDimension());
  ASSERT_EQ(doc.GetBitmap(3)->GetRef(), 3);
  ASSERT_EQ(doc.GetBitmap(7)->GetRef(), 2);
  // Deletion gives back one reference per state that names a bitmap: two for index 3 (3 to 1) and
  // one for index 7 (2 to 1). State 1 holds -1 and releases nothing.
  ASSERT_TRUE(Page(device, 0)->RemoveWidget(0));
  EXPECT_EQ(doc.GetBitmap(3)->GetRef(), 1);
  EXPECT_EQ(doc.GetBitmap(7)->GetRef(), 1);
}

TEST(Widget, WithoutDocumentNothingIsReleased) {
  TempDir dir;
  TestDoc doc;
  ASSERT_EQ(doc.SetBitmap(dir.write("a.bmp", MakeBmp(Pattern(2, 2), 8))), 0);
  {
    CWidgetButton loose;
    // Names pool index 0, but the button belongs to no document, so its destruction must leave
    // that count at 1.
    loose.SetBitmap(0, 0, CDimension());
    auto* d = new CActionDelay;
    loose.AddAction(d);
    EXPECT_EQ(d->GetDocument(), nullptr);
  }
  EXPECT_EQ(doc.GetBitmap(0)->GetRef(), 1);
}

TEST(WidgetSet, OwningSetRules) {
  CWidgetSet set;
  EXPECT_EQ(set.AddWidget(nullptr), -1);
  auto* a = new CWidgetButton;
  auto* b = new CWidgetButton;
  EXPECT_EQ(set.AddWidget(a), 0);
  EXPECT_EQ(set.AddWidget(b), 1);
  EXPECT_EQ(set.GetWidget(2), nullptr);
  EXPECT_FALSE(set.RemoveWidget(-1));
  EXPECT_TRUE(set.RemoveWidget(0));
  // Removal moves the later widgets down: b was at index 1 and is now at 0, so an index kept from
  // before is stale.
  EXPECT_EQ(set.GetWidget(0), b);
  set.RemoveAllWidgets();
  EXPECT_EQ(set.GetNrOfWidgets(), 0);
}

}  // namespace
