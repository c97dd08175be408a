// The IR-code dialog over the sample database: what it shows for the ids it is given, how a
// change of selection cascades, and the ids it gives back.
#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "db/Database.h"
#include "db/testing/OdbcTestEnv.h"
#include "dbui/DlgAddIRCode.h"
#include "model/DocBase.h"
#include "tw4800/ui.h"

namespace {

using tw4800::db::Connections;
using tw4800::db::testing::OdbcTestEnv;

struct Ids {
  int device, brand, codeSet, function;
  bool operator==(const Ids&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Ids& i) {
  return os << i.device << "/" << i.brand << "/" << i.codeSet << "/" << i.function;
}

Ids IdsOf(const CDlgAddIRCode& d) { return {d.m_nDeviceId, d.m_nBrandId, d.m_nCodeSetId, d.m_nFunctionId}; }

void Choose(QComboBox* combo, const QString& text) {
  const int i = combo->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  combo->setCurrentIndex(i);
  emit combo->activated(i);
}

QString CurrentFunction(const CDlgAddIRCode& d) {
  return d.Functions()->currentItem() ? d.Functions()->currentItem()->text() : QString();
}

class IrCodeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Connections().CloseDatabase();
    // A code set without functions, offered for the TV under a brand of its own.
    OdbcTestEnv::Get().ResetIr(
        "INSERT INTO BRANDS (BR_ID, BR_EXT_ID, BR_NAME) VALUES (40, 40, 'Acme');"
        "INSERT INTO CODESETS (CDS_ID, CDS_EXT_ID, CDS_NAME) VALUES (40, 400, 'Acme TV 400');"
        "INSERT INTO DEVICE_BRAND (DEVBR_ID, DEVBR_DEV_ID, DEVBR_BR_ID) VALUES (40, 1, 40);"
        "INSERT INTO CODESET_BRAND (CSBR_ID, CSBR_DEVBR_ID, CSBR_CDS_ID) VALUES (40, 40, 40);");
    doc.SetDSN("ODBC;UID=Admin;PWD=48rT7Hm3;DSN=TW4800DAT");
    tw4800::ui::clearShown();
  }
  void TearDown() override { Connections().CloseDatabase(); }

  void Init(CDlgAddIRCode& d, Ids ids, unsigned char selectDevice, bool withDocument = true) {
    d.m_pDocument = withDocument ? &doc : nullptr;
    d.m_nDeviceId = ids.device, d.m_nBrandId = ids.brand, d.m_nCodeSetId = ids.codeSet,
    d.m_nFunctionId = ids.function;
    d.m_bSelectDevice = selectDevice;
    d.OnInitDialog();
  }

  CDocBase doc;
};

TEST_F(IrCodeDialogTest, ShowsTheGivenIdsAndGivesTheChoiceBack) {
  struct Case {
    const char* name;
    Ids in;
    unsigned char selectDevice;
    const char* device;
    const char* codeSet;
    const char* function;
    Ids out;  // after OK without a change
    bool note;  // the dialog says that the database does not know the ids
  } cases[] = {
      {"function preselected", {13, 1, 54, 7}, 0, "TV", "Philips TV 54", "Vol+", {13, 1, 54, 7}, false},
      // No function yet: the device folder's code set is still found; its first function.
      {"button without a function", {10, 8, 270, -1}, 0, "Amplifier", "Yamaha Amplifier 270", "Bass+",
       {10, 8, 270, 50}, false},
      // Free choice: only the form with a function is tried, so every list starts at its first item.
      {"free choice, no function", {10, 8, 270, -1}, 1, "Amplifier", "Marantz Amplifier 269", "Bass+",
       {10, 7, 269, 50}, true},
      {"unknown ids", {99, 98, 97, 96}, 0, "Amplifier", "Marantz Amplifier 269", "Bass+", {10, 7, 269, 50}, true},
      // Only the function is unknown: the code set's first function, silently.
      {"function not in the code set", {13, 1, 54, 50}, 0, "TV", "Philips TV 54", nullptr, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDlgAddIRCode d;
    Init(d, c.in, c.selectDevice);
    EXPECT_EQ(d.Devices()->currentText(), c.device);
    EXPECT_EQ(d.CodeSets()->currentText(), c.codeSet);
    EXPECT_EQ(d.Devices()->isEnabled(), c.selectDevice == 1);
    EXPECT_EQ(d.Brands()->isEnabled(), c.selectDevice == 1);
    EXPECT_EQ(d.CodeSets()->isEnabled(), c.selectDevice == 1);
    EXPECT_TRUE(d.Functions()->isEnabled());
    EXPECT_EQ(!d.Note().isEmpty(), c.note) << d.Note().toStdString();
    d.OnOK();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    if (!c.function) {
      // Bass+ is no TV function: the code set is still found and its first function is given.
      EXPECT_EQ(d.Functions()->currentRow(), 0);
      EXPECT_EQ((Ids{d.m_nDeviceId, d.m_nBrandId, d.m_nCodeSetId, 0}), (Ids{13, 1, 54, 0}));
      EXPECT_NE(d.m_nFunctionId, -1);
      EXPECT_NE(d.m_nFunctionId, 50);
    } else {
      EXPECT_EQ(CurrentFunction(d), c.function);
      EXPECT_EQ(IdsOf(d), c.out);
    }
    EXPECT_EQ(Connections().GetDatabase(), nullptr);
  }
}

TEST_F(IrCodeDialogTest, ChangingTheSelectionStartsEachLaterListAtItsFirstItem) {
  CDlgAddIRCode d;
  Init(d, {13, 2, 60, 5}, 1);
  EXPECT_EQ(CurrentFunction(d), "Mute");
  Choose(d.Devices(), "VCR");
  EXPECT_EQ(d.Brands()->currentText(), "JVC");
  EXPECT_EQ(d.CodeSets()->currentText(), "JVC VCR 90");
  EXPECT_EQ(d.Functions()->currentRow(), 0);
  Choose(d.Brands(), "Panasonic");
  EXPECT_EQ(d.CodeSets()->currentText(), "Panasonic VCR 81");
  d.Functions()->setCurrentItem(d.Functions()->findItems("Record", Qt::MatchExactly).value(0));
  d.OnOK();
  EXPECT_EQ(IdsOf(d), (Ids{14, 3, 81, 23}));
}

TEST_F(IrCodeDialogTest, NoCompleteChoiceGivesMinusOneInAllFour) {
  {
    // A code set without functions.
    CDlgAddIRCode d;
    Init(d, {13, 40, 400, -1}, 0);
    EXPECT_EQ(d.CodeSets()->currentText(), "Acme TV 400");
    EXPECT_EQ(d.Functions()->count(), 0);
    d.OnOK();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(IdsOf(d), (Ids{-1, -1, -1, -1}));
  }
  {
    // No document: nothing is loaded, no connection is touched.
    CDlgAddIRCode d;
    Init(d, {13, 1, 54, 7}, 0, false);
    EXPECT_EQ(d.Devices()->count(), 0);
    d.OnOK();
    EXPECT_EQ(IdsOf(d), (Ids{-1, -1, -1, -1}));
    EXPECT_TRUE(tw4800::ui::shownMessages().empty());
  }
  {
    // The database does not open: the message, empty lists, and no ids.
    doc.SetDSN("ODBC;UID=Admin;PWD=48rT7Hm3;DSN=TW4800_NO_FILE");
    CDlgAddIRCode d;
    Init(d, {13, 1, 54, 7}, 0);
    ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
    EXPECT_NE(tw4800::ui::shownMessages()[0].text.find("Could not open the database."), std::string::npos);
    EXPECT_EQ(d.Functions()->count(), 0);
    d.OnOK();
    EXPECT_EQ(IdsOf(d), (Ids{-1, -1, -1, -1}));
  }
}

TEST_F(IrCodeDialogTest, CancelAndTheCloseBoxEndWithoutAResultAndCloseTheConnection) {
  for (bool closeBox : {false, true}) {
    CDlgAddIRCode d;
    Init(d, {13, 1, 54, 7}, 1);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_NE(Connections().GetDatabase(), nullptr);
    Choose(d.Devices(), "DVD");
    if (closeBox) d.close();
    else d.OnCancel();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(Connections().GetDatabase(), nullptr);
  }
}

TEST_F(IrCodeDialogTest, Picture) {
  CDlgAddIRCode d;
  Init(d, {6, 5, 539, 29}, 0);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  const QImage image = d.grab().toImage();
  image.save(QStringLiteral(TW4800_SHOT_DIR "/ir_code_dialog.png"));
  if (qgetenv("TW4800_UPDATE_DOCS") == "1") image.save(QStringLiteral(TW4800_DOCS_DIR "/ir_code_dialog.png"));
  EXPECT_EQ(CurrentFunction(d), "OK");
}

}  // namespace
