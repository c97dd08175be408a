// The sample IR-code database names code sets and functions of the remote's built-in IR-code
// table, so that what the editor offers is what the simulated remote sends.
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <map>

#include "db/Database.h"
#include "db/testing/OdbcTestEnv.h"
#include "firmware/ir_database.h"

namespace tw4800::db {
namespace {

namespace irdb = tw4800::firmware::irdb;

TEST(SampleIds, CodeSetsAndFunctionsAreThoseOfTheBuiltInTable) {
  testing::OdbcTestEnv::Get().ResetIr();
  CDatabase db;
  ASSERT_TRUE(db.Open("ODBC;UID=Admin;PWD=x;DSN=TW4800DAT"));
  {
    QSqlQuery q(db.Handle());
    ASSERT_TRUE(q.exec("SELECT FUN_EXT_ID, FUN_NAME FROM FUNCTIONS ORDER BY FUN_EXT_ID"));
    int n = 0;
    for (; q.next(); ++n) {
      const int id = q.value(0).toInt();
      ASSERT_GE(id, 1);
      ASSERT_LE(id, irdb::kFunctionCount);
      EXPECT_EQ(q.value(1).toString(), irdb::kFunctionNames[id - 1]) << id;
    }
    EXPECT_EQ(n, irdb::kFunctionCount);
  }
  QSqlQuery q(db.Handle());
  ASSERT_TRUE(q.exec(
      "SELECT DEV_EXT_ID, CDS_EXT_ID, FUN_EXT_ID FROM DEVICES, DEVICE_BRAND, CODESET_BRAND, "
      "CODESETS, FUNCTION_CODESET, FUNCTIONS WHERE DEV_ID = DEVBR_DEV_ID AND DEVBR_ID = "
      "CSBR_DEVBR_ID AND CSBR_CDS_ID = CDS_ID AND FUNCDS_CSBR_ID = CSBR_ID AND FUNCDS_FUN_ID = "
      "FUN_ID ORDER BY DEV_EXT_ID, CDS_EXT_ID, FUN_EXT_ID"));
  std::map<int, int> builtInFunctions;  // device type -> functions sent from the built-in table
  int rows = 0;
  for (; q.next(); ++rows) {
    const int device = q.value(0).toInt(), codeSet = q.value(1).toInt(), function = q.value(2).toInt();
    ASSERT_GE(device, 1);
    ASSERT_LE(device, irdb::kDeviceCount);
    const auto& record = irdb::kCodeSetTable[device - 1];
    if (record[0] + 256 * record[1] != codeSet) continue;  // sent from the chip's database
    const std::uint8_t none = record[2] == irdb::kFamilyF0 ? irdb::kNoCommandF0 : irdb::kNoCommandF1;
    EXPECT_NE(record[3 + function], none) << "device " << device << " function " << function;
    ++builtInFunctions[device];
  }
  EXPECT_GT(rows, 0);
  // Every sample device type has one brand whose code set is the built-in one.
  EXPECT_EQ(builtInFunctions.size(), 4u);
}

}  // namespace
}  // namespace tw4800::db
