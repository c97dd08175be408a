// The sheet's page sets, tabs, refresh requests and position.
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QLineEdit>

#include "PropsFixture.h"
#include "core/Registry.h"
#include "editing/IPropertiesSheet.h"
#include "model/Folder.h"
#include "pages/PropPgeLabel.h"
#include "pages/PropPgeNoProps.h"

namespace tw4800::props::test {

using namespace tw4800::editing;

namespace {
// Collects the captions in tab order, so one comparison checks both which pages are there and how
// they are arranged.
QStringList Tabs(const CPropShtProperties& sheet) {
  QStringList tabs;
  for (int i = 0; i < sheet.Tabs()->count(); ++i) tabs << sheet.Tabs()->tabText(i);
  return tabs;
}
}  // namespace

TEST_F(PropsTest, EachSelectionKindShowsItsPageSetAndCaption) {
  CFolderDevice* device = AddDevice("TV", 2);
  CWidgetButton* button = AddButton(Page(device, 0), "On", 10, 10);
  // Before anything is selected, the sheet already holds one page instead of an empty tab bar.
  EXPECT_EQ(Tabs(*sheet), QStringList{"No Properties"});
  EXPECT_EQ(sheet->windowTitle(), "Properties");

  SelectButton(Page(device, 0), button);
  EXPECT_EQ(Tabs(*sheet), (QStringList{"Actions", "Label", "Bitmaps", "Colors", "Dimensions"}));
  EXPECT_EQ(sheet->windowTitle(), "Button Properties");
  // The captions would be the same for every button, so this checks that the sheet points to the
  // right one.
  EXPECT_EQ(sheet->GetWidgetButton(), button);

  SelectFolder(Page(device, 1), kSelTreePage);
  EXPECT_EQ(Tabs(*sheet), QStringList{"Label"});
  EXPECT_EQ(sheet->windowTitle(), "Page Properties");

  SelectFolder(device, kSelTreeDevice);
  EXPECT_EQ(Tabs(*sheet), (QStringList{"Label", "Hard buttons"}));
  EXPECT_EQ(sheet->windowTitle(), "Device Properties");

  SelectFolder(Home(), kSelTreeHome);
  EXPECT_EQ(Tabs(*sheet), (QStringList{"General", "Settings", "Hard buttons"}));
  EXPECT_EQ(sheet->windowTitle(), "TW4800 Properties");

  // Giving up the selection must also remove the home pages; the sheet returns to the state it
  // started in.
  context.Selection().UnSelectAll();
  EXPECT_EQ(Tabs(*sheet), QStringList{"No Properties"});
  EXPECT_EQ(sheet->GetSelection(), kStateNone);
}

TEST_F(PropsTest, SameKindKeepsTheTabAndAnotherKindStartsAtTheFirst) {
  CFolderDevice* device = AddDevice("TV", 1);
  CWidgetButton* a = AddButton(Page(device, 0), "A", 5, 5);
  CWidgetButton* b = AddButton(Page(device, 0), "B", 40, 40);
  SelectButton(Page(device, 0), a);
  // Any tab but the first will do here: if the sheet jumped back to the start for the second
  // button, "Actions" would be in front.
  sheet->SetActiveTab(kTabDimensions);
  EXPECT_EQ(sheet->Tabs()->tabText(sheet->Tabs()->currentIndex()), "Dimensions");
  SelectButton(Page(device, 0), b);
  EXPECT_EQ(sheet->Tabs()->tabText(sheet->Tabs()->currentIndex()), "Dimensions");
  // The label page is behind the Dimensions tab and still shows the new button's text, so a
  // selection also fills the pages that are not in front.
  EXPECT_EQ(sheet->LabelPage()->LabelEdit()->text(), "B");
  SelectFolder(Page(device, 0), kSelTreePage);
  EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
  // Close box and overview selections keep the set.
  context.Selection().SetSelection(kSelPageClose, doc.get());
  context.Selection().SetSelection(kSelTreeOverview, doc.get());
  EXPECT_EQ(Tabs(*sheet), QStringList{"Label"});
}

TEST_F(PropsTest, HardKeysOfADeviceBringTheHardButtonsTabForward) {
  CFolderDevice* device = AddDevice("TV", 1);
  // The home folder has hard buttons too, and the selection kind does not say whose are meant.
  // With the home entry empty and the device entry set, the sheet has to choose the device.
  context.Selection().Home().SetFolderHome(nullptr);
  context.Selection().Device().SetFolderDevice(device);
  context.Selection().SetSelection(kSelTreeHardkeys, doc.get());
  EXPECT_EQ(sheet->GetSelection(), kStateDevice);
  EXPECT_EQ(sheet->Tabs()->tabText(sheet->Tabs()->currentIndex()), "Hard buttons");
}

TEST_F(PropsTest, TabsOutsideTheSetAndUnknownCodesChangeNothing) {
  CFolderDevice* device = AddDevice("TV", 1);
  SelectFolder(device, kSelTreeDevice);
  // A device has only the Label and Hard buttons tabs. The first four values name pages of other
  // sets, and 9 and -1 test numbers beyond them; none may move the front tab or add a page.
  for (int tab : std::initializer_list<int>{kTabSettings, kTabBitmaps, kTabColors, kTabGeneral, 9, -1}) {
    sheet->SetActiveTab(tab);
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 0) << tab;
  }
  // Unknown codes are answered with 1 like handled ones, and the checks below show that neither
  // the selection nor the window is affected.
  for (int code : {0, 9, 42}) EXPECT_EQ(sheet->OwnMessageHandler(code), 1);
  EXPECT_EQ(sheet->GetSelection(), kStateDevice);
  EXPECT_TRUE(sheet->isVisible());
}

TEST_F(PropsTest, NullSelectionsFallBackToNoProperties) {
  CFolderDevice* device = AddDevice("TV", 1);
  SelectFolder(device, kSelTreeDevice);
  sheet->SetSelection(static_cast<CWidgetButton*>(nullptr), Page(device, 0), doc.get());
  EXPECT_EQ(Tabs(*sheet), QStringList{"No Properties"});
  // Selects the device again, so that the second null pointer has pages to clear. Otherwise the
  // state left by the first one would already pass the check.
  SelectFolder(device, kSelTreeDevice);
  sheet->SetSelection(static_cast<CFolder*>(nullptr), doc.get());
  EXPECT_EQ(sheet->GetSelection(), kStateNone);
}

TEST_F(PropsTest, ClosingStoresThePositionAndTellsTheMainFrame) {
  sheet->move(123, 77);
  sheet->close();
  // The list holds the close report and nothing else, so opening and moving the sheet send no
  // code.
  EXPECT_EQ(reports, std::vector<int>{1});
  auto& reg = tw4800::editor::Registry();
  const int x = static_cast<int>(reg.GetRegistryValue(tw4800::editor::setting::kPropertiesX));
  const int y = static_cast<int>(reg.GetRegistryValue(tw4800::editor::setting::kPropertiesY));
  // Compared with the frame the sheet really has instead of 123 and 77, since the platform may
  // place a window differently from what was asked.
  EXPECT_EQ(x, sheet->frameGeometry().left());
  EXPECT_EQ(y, sheet->frameGeometry().top());
  // The second sheet uses the same context but is not registered there, so the fixture's sheet
  // stays the one that receives selections. Its position can only come from the registry.
  CPropShtProperties again(context, {});
  again.show();
  EXPECT_EQ(again.frameGeometry().topLeft(), QPoint(x, y));
  // Without a main frame the close box does nothing.
  again.close();
  EXPECT_TRUE(again.isVisible());
}

}  // namespace tw4800::props::test
