/*
 * Drives the device settings page and the brand dialog over a test ODBC database and checks which
 * ids they show, store and give back. The fixture is itself the page's owner: a test puts ids into
 * its folder, calls UpdatePage, picks entries with Choose and reads the folder again. SetUp closes
 * the shared connection, resets the IR tables and clears the recorded messages, since all of these
 * outlive a single test.
 */
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include "db/Database.h"
#include "db/testing/OdbcTestEnv.h"
#include "dbui/DlgSelectBrand.h"
#include "dbui/PropPgeLXA720DeviceSettings.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "tw4800/ui.h"

namespace {

using tw4800::db::Connections;
using tw4800::db::testing::OdbcTestEnv;

constexpr char kDsn[] = "ODBC;UID=Admin;PWD=48rT7Hm3;DSN=TW4800DAT";

struct Ids {
  int device, brand, codeSet;
  bool operator==(const Ids&) const = default;
};

Ids IdsOf(const CFolderDevice& folder) {
  const CExtendedData d = folder.GetExtendedData();
  return {d.GetDeviceId().GetDeviceId(), d.GetBrandId().GetBrandId(), d.GetCodeSetId().GetCodeSetId()};
}

// Starts from the folder's current data, so only the three ids differ afterwards.
void SetIds(CFolderDevice& folder, Ids ids) {
  CExtendedData d = folder.GetExtendedData();
  CDeviceID device;
  device.SetDeviceId(ids.device);
  CBrandID brand;
  brand.SetBrandId(ids.brand);
  CCodeSetID codeSet;
  codeSet.SetCodeSetId(ids.codeSet);
  d.SetDeviceId(device), d.SetBrandId(brand), d.SetCodeSetId(codeSet);
  folder.SetExtendedData(d);
}

// Acts as a user would: setCurrentIndex does not emit activated, so it is emitted by hand. That
// also reaches the handlers when the entry is already current. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void Choose(QComboBox* combo, const QString& text) {
  const int i = combo->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  combo->setCurrentIndex(i);
  emit combo->activated(i);
}

void SaveShot(QWidget* w, const char* name) {
  const QImage image = w->grab().toImage();
  image.save(QStringLiteral(TW4800_SHOT_DIR "/%1").arg(QLatin1String(name)));
  // The documentation's copy is replaced only on request, so an ordinary run leaves it alone.
  if (qgetenv("TW4800_UPDATE_DOCS") == "1")
    image.save(QStringLiteral(TW4800_DOCS_DIR "/%1").arg(QLatin1String(name)));
}

class DeviceSettingsTest : public ::testing::Test, public IDeviceSettingsOwner {
 protected:
  void SetUp() override {
    Connections().CloseDatabase();
    // The Projector gets a device row but no brand, which makes it the choice that can never yield
    // a full set of ids.
    OdbcTestEnv::Get().ResetIr(
        "INSERT INTO DEVICES (DEV_ID, DEV_EXT_ID, DEV_NAME) VALUES (50, 20, 'Projector');");
    doc.SetDSN(kDsn);
    tw4800::ui::clearShown();
  }
  void TearDown() override { Connections().CloseDatabase(); }
  // The owner interface is const but hands out mutable objects. The casts are allowed because doc
  // and folder are not const members themselves.
  CDocBase* GetDocument() const override { return const_cast<CDocBase*>(&doc); }
  CFolderDevice* GetFolderDevice() const override { return const_cast<CFolderDevice*>(&folder); }

  CDocBase doc;
  CFolderDevice folder;
};

TEST_F(DeviceSettingsTest, ShowingThePageChangesNoIds) {
  struct Case {
    Ids ids;
    const char* device;
    const char* brand;
    const char* codeSet;
    // Whether the page must explain itself: the unset and the unknown ids end at the same first
    // entries, and the note tells the user that these are not the folder's own.
    bool note;
  } cases[] = {
      {{13, 2, 60}, "TV", "Sony", "Sony TV 60", false},
      {{-1, -1, -1}, "Amplifier", "Marantz", "Marantz Amplifier 269", true},  // unset
      {{99, 98, 97}, "Amplifier", "Marantz", "Marantz Amplifier 269", true},  // unknown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ids.device);
    SetIds(folder, c.ids);
    // The document serves all cases, so its mark is cleared before each page is shown.
    doc.SetModified(false);
    CPropPgeLXA720DeviceSettings page;
    page.SetDlgOwner(this);
    page.UpdatePage();
    EXPECT_EQ(page.Devices()->currentText(), c.device);
    EXPECT_EQ(page.Brands()->currentText(), c.brand);
    EXPECT_EQ(page.CodeSets()->currentText(), c.codeSet);
    EXPECT_EQ(IdsOf(folder), c.ids);
    EXPECT_FALSE(doc.GetModified());
    EXPECT_EQ(!page.Note().isEmpty(), c.note);
    if (c.ids.device == 99) {
      page.resize(360, 160);
      SaveShot(&page, "device_settings_page.png");
    }
  }
}

TEST_F(DeviceSettingsTest, AChoiceIsWrittenAndMarksTheDocument) {
  SetIds(folder, {13, 1, 54});
  CPropPgeLXA720DeviceSettings page;
  page.SetDlgOwner(this);
  page.UpdatePage();
  // The code set list follows the brand: 13, 1, 54 becomes 13, 2, 60 in a single choice.
  Choose(page.Brands(), "Sony");
  EXPECT_EQ(IdsOf(folder), (Ids{13, 2, 60}));
  EXPECT_TRUE(doc.GetModified());
  doc.SetModified(false);
  // Both later lists restart at their first entry, JVC and its code set 90, so the folder gets 14,
  // 4, 90 at once.
  Choose(page.Devices(), "VCR");
  EXPECT_EQ(page.Brands()->currentText(), "JVC");
  EXPECT_EQ(IdsOf(folder), (Ids{14, 4, 90}));
  EXPECT_TRUE(doc.GetModified());
  // The first entry chosen again (an unset folder gets its ids only this way).
  doc.SetModified(false);
  // This entry is already current and the ids do not change, yet choosing it must still count as a
  // change.
  Choose(page.CodeSets(), "JVC VCR 90");
  EXPECT_TRUE(doc.GetModified());

  // A device type without brands: nothing written, not marked, and the page says why.
  doc.SetModified(false);
  Choose(page.Devices(), "Projector");
  EXPECT_EQ(IdsOf(folder), (Ids{14, 4, 90}));
  EXPECT_FALSE(doc.GetModified());
  EXPECT_FALSE(page.Note().isEmpty());
}

TEST_F(DeviceSettingsTest, ReopensTheSharedConnectionAndReportsAMissingDatabase) {
  SetIds(folder, {6, 5, 539});
  CPropPgeLXA720DeviceSettings page;
  page.SetDlgOwner(this);
  page.UpdatePage();
  Connections().CloseDatabase();  // another user closed it
  // The DSN is the same as before, so only the check for a null database can cause the reopening.
  page.UpdatePage();
  EXPECT_NE(Connections().GetDatabase(), nullptr);
  EXPECT_EQ(page.CodeSets()->currentText(), "Pioneer DVD 539");

  doc.SetDSN("ODBC;UID=Admin;PWD=48rT7Hm3;DSN=TW4800_NO_FILE");
  // The new DSN makes the page drop the working connection first. When the open fails, no list may
  // keep entries of the former database, and the folder's ids must survive.
  page.UpdatePage();
  EXPECT_EQ(Connections().GetDatabase(), nullptr);
  EXPECT_EQ(page.Devices()->count(), 0);
  EXPECT_EQ(IdsOf(folder), (Ids{6, 5, 539}));
  // An ASSERT, because the next line reads element 0.
  ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
  // The message must not show the password from the connection string.
  EXPECT_EQ(tw4800::ui::shownMessages()[0].text.find("48rT7Hm3"), std::string::npos);
}

TEST_F(DeviceSettingsTest, BrandDialogGivesTheChosenIdsOnOkOnly) {
  {
    CDlgSelectBrand dlg;
    dlg.m_pDocument = &doc;
    dlg.m_nDeviceId = 14, dlg.m_nBrandId = 3, dlg.m_nCodeSetId = 81;
    // Called directly instead of through DoModal, whose exec would wait for a user.
    dlg.OnInitDialog();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.Devices()->currentText(), "VCR");
    EXPECT_EQ(dlg.Brands()->currentText(), "Panasonic");
    SaveShot(&dlg, "brand_dialog.png");
    Choose(dlg.Brands(), "JVC");
    EXPECT_EQ(dlg.CodeSets()->currentText(), "JVC VCR 90");
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ((Ids{dlg.m_nDeviceId, dlg.m_nBrandId, dlg.m_nCodeSetId}), (Ids{14, 4, 90}));
    // Checked while the dialog still exists, which proves that OnOK closes the connection and not
    // the destructor.
    EXPECT_EQ(Connections().GetDatabase(), nullptr);
  }
  {
    CDlgSelectBrand dlg;
    dlg.m_pDocument = &doc;
    dlg.m_nDeviceId = 14, dlg.m_nBrandId = 3, dlg.m_nCodeSetId = 81;
    dlg.OnInitDialog();
    // Moves the lists away from 14, 3, 81; the dialog's own ids must still hold these values after
    // Cancel.
    Choose(dlg.Devices(), "TV");
    dlg.OnCancel();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ((Ids{dlg.m_nDeviceId, dlg.m_nBrandId, dlg.m_nCodeSetId}), (Ids{14, 3, 81}));
    EXPECT_EQ(Connections().GetDatabase(), nullptr);
  }
  {
    // A choice without ids: OK says so and gives none.
    CDlgSelectBrand dlg;
    dlg.m_pDocument = &doc;
    dlg.OnInitDialog();
    Choose(dlg.Devices(), "Projector");
    dlg.OnOK();
    EXPECT_EQ((Ids{dlg.m_nDeviceId, dlg.m_nBrandId, dlg.m_nCodeSetId}), (Ids{-1, -1, -1}));
    // The single message comes from OnOK, which speaks up because the database is open but the
    // choice has no ids.
    EXPECT_EQ(tw4800::ui::shownMessages().size(), 1u);
  }
}

}  // namespace
