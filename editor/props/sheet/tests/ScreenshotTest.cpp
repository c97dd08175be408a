// Pictures of the sheet's pages for the documentation (written into the docs folder).
#include <QtWidgets/QTabWidget>

#include "PropsFixture.h"
#include "dialogs/DeviceKeyboard.h"
#include "dialogs/DlgAddBeep.h"
#include "dialogs/DlgCreateLink.h"
#include "dialogs/DlgGridBorderSettings.h"
#include "dialogs/DlgLabel.h"
#include "editing/IPropertiesSheet.h"
#include "model/Action.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "pages/PropPgeHardkeys.h"
#include "pages/PropPgeLabel.h"

namespace tw4800::props::test {

using namespace tw4800::editing;

namespace {
// Writes the picture into the build folder, and into the docs folder with TW4800_UPDATE_DOCS=1.
inline void SaveShot(QWidget* w, const char* name) {
  const QImage image = w->grab().toImage();
  const QString path = QString(TW4800_SHOT_DIR) + "/" + name;
  // A failed save is reported with its path, but the remaining pictures are still taken.
  EXPECT_TRUE(image.save(path)) << path.toStdString();
  if (qgetenv("TW4800_UPDATE_DOCS") == "1") {
    EXPECT_TRUE(image.save(QString(TW4800_DOCS_DIR) + "/" + name));
  }
}

inline void Save(QWidget* w, const char* name) {
  // Each side is at least 440 pixels and grows if the page needs more: a hint of 500 by 300 gives
  // 500 by 440. This keeps small pages from making tiny pictures.
  w->resize(w->sizeHint().expandedTo(QSize(440, 440)));
  SaveShot(w, name);
}
}  // namespace

TEST_F(PropsTest, ScreenshotsOfThePages) {
  CFolderDevice* device = AddDevice("TV", 1);
  // 0x8F is the up key's triangle, so the pictures show a device symbol next to plain letters.
  CWidgetButton* button = AddButton(Page(device, 0), "Vol \x8F", 10, 10, 40, 20);
  // Three actions of different types give the action list something to show. Each gets its type
  // set explicitly, along with the values that belong to it.
  auto* beep = new CActionBeep();
  beep->SetActionType(kActionBeep);
  beep->SetFrequency(1200);
  button->AddAction(beep);
  auto* jump = new CActionAlias();
  jump->SetActionType(kActionAlias);
  jump->SetAliasType(kAliasJump);
  // The jump leads to the button's own page, which saves building a second target.
  jump->SetFolderDevice(device);
  jump->SetFolderPage(Page(device, 0));
  button->AddAction(jump);
  auto* delay = new CActionDelay();
  delay->SetActionType(kActionDelay);
  delay->SetDelay(0.5f);
  button->AddAction(delay);
  SelectButton(Page(device, 0), button);
  Save(sheet.get(), "actions_page.png");
  sheet->SetActiveTab(kTabLabel);
  // Shows the keyboard with device symbols instead of letters.
  sheet->LabelPage()->Keyboard()->SetMode(2);
  Save(sheet.get(), "label_page.png");
  sheet->SetActiveTab(kTabColors);
  Save(sheet.get(), "colors_page.png");
  sheet->SetActiveTab(kTabDimensions);
  Save(sheet.get(), "dimensions_page.png");
  sheet->SetActiveTab(kTabBitmaps);
  Save(sheet.get(), "bitmaps_page.png");
  SelectFolder(device, kSelTreeDevice);
  sheet->SetActiveTab(kTabHardkeys);
  sheet->HardkeysPage()->SelectKey(16);
  Save(sheet.get(), "hardkeys_page.png");
  // Another kind of selection starts at its first tab, so the general page is in front without a
  // call.
  SelectFolder(Home(), kSelTreeHome);
  Save(sheet.get(), "general_page.png");
  // Index 1 in the home folder's set, which is General, Settings and Hard buttons.
  sheet->Tabs()->setCurrentIndex(1);
  Save(sheet.get(), "settings_page.png");

  // The dialogs, at their own sizes.
  auto grab = [](QWidget& w, const char* name) {
    w.show();
    // Fits the dialog to its own contents, without the 440-pixel minimum that Save applies to the
    // sheet.
    w.adjustSize();
    SaveShot(&w, name);
    w.hide();
  };
  CDlgAddBeep beepDialog;
  grab(beepDialog, "beep_dialog.png");
  CDlgAddDelay delayDialog;
  grab(delayDialog, "delay_dialog.png");
  CDlgCreateLink link;
  // Document, button and target are set before the dialog is shown, so that it opens with them.
  link.SetDocument(doc.get());
  link.SetCurrentWidget(button);
  link.SetFolderDevice(device);
  link.SetFolderPage(Page(device, 0));
  grab(link, "link_dialog.png");
  CDlgLabel label;
  label.m_strLabel = "Vol \x8F";
  grab(label, "label_dialog.png");
  // No callback is given, as a picture needs no reports.
  CDlgGridBorderSettings gridBorder({});
  grab(gridBorder, "grid_border.png");
}

}  // namespace tw4800::props::test

namespace tw4800::props::test {

// The edition has to be passed to the constructor, because the document is built from it before
// the sheet exists. Everything else is inherited from the fixture.
class LXA720ScreenshotTest : public PropsTest {
 protected:
  LXA720ScreenshotTest() : PropsTest(Edition::LXA720) {}
};

TEST_F(LXA720ScreenshotTest, TheOtherEditionsHardKeyPage) {
  CFolderDevice* device = AddDevice("TV", 1);
  auto* ir = new CActionIRCode();
  ir->SetActionType(kActionIRCode);
  ir->SetIRCodeType(kIRCodeNormal);
  // The action is placed on the same key that is selected below; with another number the page
  // would be pictured without it.
  device->GetHardkey(17)->AddAction(ir);
  SelectFolder(device, kSelTreeDevice);
  sheet->SetActiveTab(kTabHardkeys);
  sheet->HardkeysPage()->SelectKey(17);
  Save(sheet.get(), "lxa720_hardkeys_page.png");
}

}  // namespace tw4800::props::test
