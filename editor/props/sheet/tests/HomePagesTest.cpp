// The general and settings pages of the home folder.
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>

#include "PropsFixture.h"
#include "editing/IPropertiesSheet.h"
#include "model/SystemProperties.h"
#include "pages/PropPgeLXA720General.h"
#include "pages/PropPgeLXA720Settings.h"
#include "tw4800/ui.h"

namespace tw4800::props::test {

using namespace tw4800::editing;

class HomePagesTest : public PropsTest {
 protected:
  CSysPropsLXA720& Props() { return *doc->GetEditionSysProps(); }
  // Writes a changed copy of the settings straight into the model. No page is involved, so nothing
  // limits the values and no undo step is added: 200 and 0 stay as they are.
  void SetStored(int lcd, int backlight) {
    CCFSettings s = Props().GetCCFSettings();
    s.SetLCDTimeOut(lcd);
    s.SetBackLightTimeOut(backlight);
    Props().SetCCFSettings(s);
  }
  // The folder has to be selected first: Activate looks the page up among the sheet's current
  // tabs, and the home pages are there only while the home folder is selected.
  void Show(CPropPage* page) {
    SelectFolder(Home(), kSelTreeHome);
    Activate(page);
  }
};

TEST_F(HomePagesTest, VersionKeystrokesKeepTheHeaderAndUndoOneByOne) {
  CCFSegHeader header = Props().GetCCFSegHeader();
  header.SetVersionString("v1");
  Props().SetCCFSegHeader(header);
  const double created = Props().GetCCFSegHeader().GetCreationTime().GetDays();
  Show(sheet->GeneralPage());
  QLineEdit* edit = sheet->GeneralPage()->VersionEdit();
  EXPECT_EQ(edit->text(), "v1");
  // Puts the cursor behind "v1" with nothing selected, so that the keys append to the text instead
  // of replacing it.
  edit->end(false);
  // Reset after the direct change of the header, so that the flag below can only come from the
  // keystrokes.
  doc->SetModified(false);
  QTest::keyClicks(edit, ".2b");
  EXPECT_EQ(Props().GetCCFSegHeader().GetVersionString(), "v1.2b");
  EXPECT_TRUE(doc->GetModified());
  // Only the version changed: the creation time is the one from before.
  EXPECT_EQ(Props().GetCCFSegHeader().GetCreationTime().GetDays(), created);
  // Three keys made three undo steps. They come back last first, and the field has to follow the
  // model at each of them.
  for (const char* expected : {"v1.2", "v1.", "v1"}) {
    ASSERT_TRUE(context.UndoRedo().Undo(sheet.get()));
    EXPECT_EQ(Props().GetCCFSegHeader().GetVersionString(), expected);
    EXPECT_EQ(edit->text(), expected);
  }
  EXPECT_EQ(edit->maxLength(), 19);
}

// Filling the fields must not count as an edit: 200 is shown as 120 and 0 as 1, but the model
// keeps both numbers until the user types.
TEST_F(HomePagesTest, StoredTimeOutsOutsideTheRangeShowClampedAndStayStored) {
  SetStored(200, 0);
  Show(sheet->SettingsPage());
  EXPECT_EQ(sheet->SettingsPage()->LcdEdit()->text(), "120");
  EXPECT_EQ(sheet->SettingsPage()->BacklightEdit()->text(), "1");
  EXPECT_EQ(Props().GetCCFSettings().GetLCDTimeOut(), 200);
  EXPECT_EQ(Props().GetCCFSettings().GetBackLightTimeOut(), 0);
}

TEST_F(HomePagesTest, TypingTimeOutsAppliesEachValidKeystrokeAndRefusesOutOfRange) {
  SetStored(30, 10);
  Show(sheet->SettingsPage());
  CPropPgeLXA720Settings* page = sheet->SettingsPage();
  const int before = context.UndoRedo().GetNrOfElements(false);
  tw4800::ui::clearShown();
  page->BacklightEdit()->setText("");
  QTest::keyClicks(page->BacklightEdit(), "6");
  EXPECT_EQ(Props().GetCCFSettings().GetBackLightTimeOut(), 6);
  QTest::keyClicks(page->BacklightEdit(), "0");
  EXPECT_EQ(Props().GetCCFSettings().GetBackLightTimeOut(), 60);
  EXPECT_EQ(Props().GetCCFSettings().GetLCDTimeOut(), 60);  // raised with it
  QTest::keyClicks(page->BacklightEdit(), "0");              // 600: refused
  ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
  EXPECT_EQ(tw4800::ui::shownMessages()[0].text, "Please enter an integer between 1 and 120.");
  EXPECT_EQ(page->BacklightEdit()->text(), "60");
  EXPECT_EQ(Props().GetCCFSettings().GetBackLightTimeOut(), 60);
  // The keystrokes giving 6 and 60 are recorded; emptying the field and the refused 600 add no
  // step.
  EXPECT_EQ(context.UndoRedo().GetNrOfElements(false) - before, 2);
  // Undo restores the values from before each keystroke and refreshes the page.
  ASSERT_TRUE(context.UndoRedo().Undo(sheet.get()));
  EXPECT_EQ(Props().GetCCFSettings().GetBackLightTimeOut(), 6);
  // The step to 60 had changed both time-outs, and one undo takes both back: the backlight to 6
  // and the LCD from 60 to 30.
  EXPECT_EQ(Props().GetCCFSettings().GetLCDTimeOut(), 30);
  EXPECT_EQ(page->BacklightEdit()->text(), "6");
}

TEST_F(HomePagesTest, DraggingTheLcdSliderPullsTheBacklightAndRecordsOneStepAtTheEnd) {
  SetStored(30, 10);
  Show(sheet->SettingsPage());
  CPropPgeLXA720Settings* page = sheet->SettingsPage();
  const int before = context.UndoRedo().GetNrOfElements(false);
  // With the slider held down, the moves below count as one drag that ends when it is released.
  page->LcdSlider()->setSliderDown(true);
  // The backlight may not outlast the LCD. It starts at 10, so it is pulled along once the LCD
  // value falls below that, and both end at 5.
  for (int v = 29; v >= 5; --v) {
    page->LcdSlider()->setSliderPosition(v);
  }
  EXPECT_EQ(page->BacklightEdit()->text(), "5");
  EXPECT_EQ(Props().GetCCFSettings().GetLCDTimeOut(), 30);  // untouched while dragging
  page->LcdSlider()->setSliderDown(false);
  EXPECT_EQ(context.UndoRedo().GetNrOfElements(false) - before, 1);
  EXPECT_EQ(Props().GetCCFSettings().GetLCDTimeOut(), 5);
  EXPECT_EQ(Props().GetCCFSettings().GetBackLightTimeOut(), 5);
  // The one step holds the values from before the drag, 30 and 10, and none of those passed on the
  // way. Without that, undo would stop halfway.
  const auto* e = context.UndoRedo().PeekElement(false);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetCFSettingLCDTimeout(), 30);
  EXPECT_EQ(e->GetCFSettingLCDBacklightTimeout(), 10);
}

}  // namespace tw4800::props::test
