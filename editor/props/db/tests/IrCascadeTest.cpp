/*
 * Runs the IR-code cascade against the sample database, with plain in-memory lists in place of the
 * widgets. A test sets external ids on the cascade, and Start turns them into internal ids, fills
 * the lists and selects the matching rows. FillIDs goes the other way, from the selected rows back
 * to external ids. The fixture owns the four lists and resets the database before each test, and
 * the cascade works through the shared connection that the fixture opens. Some tests add or delete
 * rows through Reset to build cases that the sample data lacks.
 */
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "db/Database.h"
#include "db/IrCodeCascade.h"
#include "db/testing/OdbcTestEnv.h"

namespace tw4800::db {
namespace {

// A sorted list as a combo box keeps it.
class SortedList : public ISelectionList {
 public:
  void ResetContent() override { items.clear(), sel = -1; }
  int AddString(const QString& text) override {
    // The lambda lets the search read the names already present, so the list is in order after
    // each insertion and needs no sort afterwards.
    const int pos = SortedInsertPosition(text, GetCount(), [&](int i) { return items[i].first; });
    items.insert(items.begin() + pos, {text, 0});
    // Keeps the same item selected when a new one goes in at or before it: with sel 1 and an
    // insertion at 1, the old item moves to 2 and sel follows.
    if (sel >= pos) ++sel;
    return pos;
  }
  void SetItemData(int index, long data) override { items[index].second = data; }
  long GetItemData(int index) const override { return items[index].second; }
  int GetCount() const override { return static_cast<int>(items.size()); }
  int GetCurSel() const override { return sel; }
  // An index past the end clears the selection, as CComboSelectionList does too.
  void SetCurSel(int index) override { sel = index < GetCount() ? index : -1; }

  QStringList Names() const {
    QStringList out;
    for (const auto& i : items) out << i.first;
    return out;
  }
  QString Current() const { return sel >= 0 ? items[sel].first : QString(); }

  std::vector<std::pair<QString, long>> items;
  int sel = -1;
};

class IrCascadeTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // The connection is reached through Connections() and does not belong to the fixture, so it
  // would stay open after the test if it were not closed here.
  void TearDown() override { Connections().CloseDatabase(); }
  // Closes the connection before the database is reset and opens it again afterwards, so that no
  // test goes on with a connection from before the reset. extraSql is handed to ResetIr to change
  // the sample rows.
  void Reset(const std::string& extraSql = {}) {
    Connections().CloseDatabase();
    testing::OdbcTestEnv::Get().ResetIr(extraSql);
    ASSERT_NE(Connections().OpenDatabase("ODBC;UID=Admin;PWD=48rT7Hm3;DSN=TW4800DAT"), nullptr);
  }
  CIrCodeCascade Cascade(bool withFunctions) {
    // A null function list makes a cascade of three lists; the bool passed to its methods has to
    // agree with this choice.
    return CIrCodeCascade("CTest", &devices, &brands, &codeSets, withFunctions ? &functions : nullptr);
  }
  SortedList devices, brands, codeSets, functions;
};

// External ids of the sample database (device type, brand, code set) with the names shown.
struct SampleCodeSet {
  int device, brand, codeSet;
  const char* deviceName;
  const char* brandName;
  const char* codeSetName;
};
// Has to match the rows of the sample script. Each device type has two brands here and each brand
// one code set, so a wrong translation at any level shows up as another name.
const SampleCodeSet kSample[] = {
    {13, 1, 54, "TV", "Philips", "Philips TV 54"},
    {13, 2, 60, "TV", "Sony", "Sony TV 60"},
    {14, 3, 81, "VCR", "Panasonic", "Panasonic VCR 81"},
    {14, 4, 90, "VCR", "JVC", "JVC VCR 90"},
    {6, 5, 539, "DVD", "Pioneer", "Pioneer DVD 539"},
    {6, 6, 540, "DVD", "Toshiba", "Toshiba DVD 540"},
    {10, 7, 269, "Amplifier", "Marantz", "Marantz Amplifier 269"},
    {10, 8, 270, "Amplifier", "Yamaha", "Yamaha Amplifier 270"},
};

TEST_F(IrCascadeTest, EveryCodeSetTravelsBothWaysWithoutAFunction) {
  for (const auto& s : kSample) {
    SCOPED_TRACE(s.codeSetName);
    auto c = Cascade(false);
    // The same members carry external ids into Start, internal ones after it, and external ones
    // again after FillIDs.
    c.m_nDeviceId = s.device, c.m_nBrandId = s.brand, c.m_nCodeSetId = s.codeSet;
    ASSERT_TRUE(c.Start(false));
    EXPECT_EQ(devices.Names(), QStringList({"Amplifier", "DVD", "TV", "VCR"}));
    EXPECT_EQ(devices.Current(), s.deviceName);
    EXPECT_EQ(brands.Current(), s.brandName);
    EXPECT_EQ(codeSets.Current(), s.codeSetName);
    // This works because no sample device type has an internal id equal to its external one;
    // without it, a Start that translated nothing could go unnoticed.
    EXPECT_NE(c.m_nDeviceId, s.device);  // internal now
    ASSERT_TRUE(c.FillIDs(false));
    EXPECT_EQ(c.m_nDeviceId, s.device);
    EXPECT_EQ(c.m_nBrandId, s.brand);
    EXPECT_EQ(c.m_nCodeSetId, s.codeSet);
  }
}

TEST_F(IrCascadeTest, FunctionsTravelBothWays) {
  // The cases cover the four device types, with a second one for TV that has another brand and
  // function.
  struct Case {
    int device, brand, codeSet, function;
    const char* name;
  } cases[] = {{13, 1, 54, 7, "Vol+"}, {14, 4, 90, 23, "Record"}, {6, 5, 539, 29, "OK"},
               {10, 8, 270, 50, "Bass+"}, {13, 2, 60, 1, "Power"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = Cascade(true);
    c.m_nDeviceId = k.device, c.m_nBrandId = k.brand, c.m_nCodeSetId = k.codeSet,
    c.m_nFunctionId = k.function;
    ASSERT_TRUE(c.Start(true));
    EXPECT_EQ(functions.Current(), k.name);
    ASSERT_TRUE(c.FillIDs(true));
    EXPECT_EQ(c.m_nFunctionId, k.function);
    EXPECT_EQ(c.m_nCodeSetId, k.codeSet);
  }
  // Without a function the ids are not found with one: the first items are shown, here the
  // amplifier, whose code sets offer exactly its six functions, sorted by name.
  auto c = Cascade(true);
  c.m_nDeviceId = 10, c.m_nBrandId = 7, c.m_nCodeSetId = 269, c.m_nFunctionId = -1;
  // The result is false although device, brand and code set are all known, because -1 matches no
  // function. The lists are filled all the same.
  EXPECT_FALSE(c.Start(true));
  EXPECT_EQ(codeSets.Current(), "Marantz Amplifier 269");
  EXPECT_EQ(functions.Names(), QStringList({"Bass+", "Mute", "Power", "Standby", "Vol+", "Vol-"}));
}

TEST_F(IrCascadeTest, UnknownIdsSelectTheFirstItemsAndTranslateToThem) {
  auto c = Cascade(false);
  // Brand 1 and code set 54 exist, but they do not help: one unknown id makes the whole
  // combination unknown, and the brand falls back to the first one of the amplifier instead of
  // Philips.
  c.m_nDeviceId = 99, c.m_nBrandId = 1, c.m_nCodeSetId = 54;
  EXPECT_FALSE(c.Start(false));
  EXPECT_EQ(c.m_nDeviceId, -1);
  EXPECT_EQ(devices.Current(), "Amplifier");
  EXPECT_EQ(brands.Current(), "Marantz");
  EXPECT_EQ(codeSets.Current(), "Marantz Amplifier 269");
  // After the fallback the ids come from what the lists show, so the result is Marantz's 10, 7 and
  // 269 and not the 99 that was passed in.
  ASSERT_TRUE(c.FillIDs(false));
  EXPECT_EQ(c.m_nDeviceId, 10);
  EXPECT_EQ(c.m_nBrandId, 7);
  EXPECT_EQ(c.m_nCodeSetId, 269);
}

TEST_F(IrCascadeTest, ChangingTheSelectionCascadesToTheFirstItems) {
  auto c = Cascade(true);
  c.m_nDeviceId = 13, c.m_nBrandId = 2, c.m_nCodeSetId = 60, c.m_nFunctionId = 5;
  ASSERT_TRUE(c.Start(true));
  // SetCurSel tells the cascade nothing, so DeviceChanged has to be called after it, as a dialog
  // does on the combo box's activated signal.
  devices.SetCurSel(static_cast<int>(devices.Names().indexOf("VCR")));
  ASSERT_TRUE(c.DeviceChanged(true));
  // The order is by name and not by id: JVC has external id 4 and Panasonic 3, yet JVC comes first
  // and becomes the selection.
  EXPECT_EQ(brands.Names(), QStringList({"JVC", "Panasonic"}));
  EXPECT_EQ(brands.Current(), "JVC");
  EXPECT_EQ(codeSets.Current(), "JVC VCR 90");
  // The digit sorts before the letters, so function "0" is the first item.
  EXPECT_EQ(functions.Current(), "0");
  // Index 1 is Panasonic in the sorted list, whose external id 3 is expected below.
  brands.SetCurSel(1);
  ASSERT_TRUE(c.BrandChanged(true));
  EXPECT_EQ(codeSets.Current(), "Panasonic VCR 81");
  ASSERT_TRUE(c.FillIDs(true));
  EXPECT_EQ(c.m_nBrandId, 3);
  EXPECT_EQ(c.m_nFunctionId, 8);  // "0"
}

TEST_F(IrCascadeTest, TranslationWithoutAFunctionDoesNotNeedFunctionRows) {
  // Unjoined function tables would multiply the rows, and an empty one would leave none.
  Reset("DELETE FROM FUNCTION_CODESET; DELETE FROM FUNCTIONS;");
  auto c = Cascade(false);
  c.m_nDeviceId = 14, c.m_nBrandId = 3, c.m_nCodeSetId = 81;
  ASSERT_TRUE(c.Start(false));
  EXPECT_EQ(codeSets.Current(), "Panasonic VCR 81");
  ASSERT_TRUE(c.FillIDs(false));
  EXPECT_EQ(c.m_nCodeSetId, 81);
}

TEST_F(IrCascadeTest, TwoMatchingRowsAlwaysGiveTheLowestInternalIds) {
  // The TV's external ids a second time under other internal ids, inserted first.
  Reset(
      "INSERT INTO DEVICES (DEV_ID, DEV_EXT_ID, DEV_NAME) VALUES (40, 13, 'Television');"
      "INSERT INTO DEVICE_BRAND (DEVBR_ID, DEVBR_DEV_ID, DEVBR_BR_ID) VALUES (40, 40, 1);"
      // Stored before the TV's own row, so that an unordered query would meet it first.
      "INSERT INTO CODESET_BRAND (CSBR_ID, CSBR_DEVBR_ID, CSBR_CDS_ID) VALUES (0, 40, 1);"
      "INSERT INTO DEVICES (DEV_ID, DEV_EXT_ID, DEV_NAME) VALUES (41, 99, 'Other');"
      "INSERT INTO DEVICE_BRAND (DEVBR_ID, DEVBR_DEV_ID, DEVBR_BR_ID) VALUES (41, 41, 1);"
      "INSERT INTO CODESET_BRAND (CSBR_ID, CSBR_DEVBR_ID, CSBR_CDS_ID) VALUES (41, 41, 1);");
  // Internal devices 1 and 40 both match 13, 1 and 54, and the lower one has to win. Device 41
  // shares the brand and the code set but has external id 99, so it must not match. The search is
  // repeated to show that the answer stays the same.
  for (int round = 0; round < 3; ++round) {
    auto c = Cascade(false);
    c.m_nDeviceId = 13, c.m_nBrandId = 1, c.m_nCodeSetId = 54;
    ASSERT_TRUE(c.FillInternalIDs(false));
    EXPECT_EQ(c.m_nDeviceId, 1);
  }
}

TEST_F(IrCascadeTest, ADeviceTypeWithoutBrandsEmptiesOnlyTheBrandList) {
  // The new device type has no DEVICE_BRAND row, so its brand query finds nothing.
  Reset("INSERT INTO DEVICES (DEV_ID, DEV_EXT_ID, DEV_NAME) VALUES (50, 20, 'Projector');");
  auto c = Cascade(false);
  c.m_nDeviceId = 13, c.m_nBrandId = 1, c.m_nCodeSetId = 54;
  ASSERT_TRUE(c.Start(false));
  devices.SetCurSel(static_cast<int>(devices.Names().indexOf("Projector")));
  EXPECT_FALSE(c.DeviceChanged(false));
  EXPECT_EQ(brands.GetCount(), 0);
  // The cascade stops at the level that failed, so the code set of the previous device is still
  // listed. FillIDs below fails nevertheless, since no brand is selected.
  EXPECT_EQ(codeSets.Names(), QStringList({"Philips TV 54"}));
  EXPECT_FALSE(c.LastProblem().isEmpty());
  EXPECT_FALSE(c.FillIDs(false));
}

TEST_F(IrCascadeTest, AListWithoutAChoiceIsNoIdZero) {
  // A row with internal id 0 must not be found when nothing is chosen.
  Reset(
      "INSERT INTO DEVICES (DEV_ID, DEV_EXT_ID, DEV_NAME) VALUES (0, 77, 'Zero');"
      "INSERT INTO BRANDS (BR_ID, BR_EXT_ID, BR_NAME) VALUES (0, 77, 'Zero brand');"
      "INSERT INTO CODESETS (CDS_ID, CDS_EXT_ID, CDS_NAME) VALUES (0, 77, 'Zero set');"
      "INSERT INTO DEVICE_BRAND (DEVBR_ID, DEVBR_DEV_ID, DEVBR_BR_ID) VALUES (0, 0, 0);"
      "INSERT INTO CODESET_BRAND (CSBR_ID, CSBR_DEVBR_ID, CSBR_CDS_ID) VALUES (0, 0, 0);");
  auto c = Cascade(false);
  c.m_nDeviceId = 13, c.m_nBrandId = 1, c.m_nCodeSetId = 54;
  ASSERT_TRUE(c.Start(false));
  devices.SetCurSel(-1);
  EXPECT_FALSE(c.DeviceChanged(false));
  EXPECT_EQ(brands.GetCount(), 0);
  EXPECT_EQ(c.LastProblem(), "No device type is chosen.");
  // DeviceChanged may have altered the member, so it gets a known value; the check after the
  // failed FillIDs can then show that nothing was written.
  c.m_nDeviceId = 13;
  EXPECT_FALSE(c.FillIDs(false));
  EXPECT_EQ(c.m_nDeviceId, 13);  // unchanged
}

TEST_F(IrCascadeTest, SelectByIdAndWithoutConnection) {
  auto c = Cascade(false);
  c.m_nDeviceId = 13, c.m_nBrandId = 2, c.m_nCodeSetId = 60;
  ASSERT_TRUE(c.Start(false));
  EXPECT_EQ(brands.Current(), "Sony");
  // An id that is not in the list, whether -1 or 12345, selects the first item: Philips, ahead of
  // Sony.
  c.SelectBrand(-1);
  EXPECT_EQ(brands.Current(), "Philips");
  c.SelectBrand(12345);
  EXPECT_EQ(brands.Current(), "Philips");

  Connections().CloseDatabase();
  const auto before = devices.Names();
  EXPECT_FALSE(c.LoadDevices());
  EXPECT_FALSE(c.LoadBrands());
  EXPECT_FALSE(c.FillInternalIDs(false));
  // A load that fails for lack of a connection leaves the lists as they were; brands still holds
  // Philips and Sony.
  EXPECT_EQ(devices.Names(), before);
  EXPECT_EQ(brands.GetCount(), 2);
}

}  // namespace
}  // namespace tw4800::db
