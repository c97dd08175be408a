/*
 * Binds table columns to members for the gallery and IR-code record sets. CRecordset runs the same
 * DoFieldExchange to collect column names, to load a fetched row and to store members as
 * parameters, so one list serves SELECT, INSERT and UPDATE. Values are matched by position, not by
 * name: a line added or moved here changes the names and the values together. The first column
 * listed has a special part, since Update and Delete use it as the key in their WHERE clause.
 */
#include "db/GalleryRecordSets.h"
#include "db/IrRecordSets.h"

namespace tw4800::db {

void CRecSetLXA720Devices::DoFieldExchange(CFieldExchange& fx) {
  fx.Long("DEV_ID", m_DEV_ID);
  fx.Long("DEV_EXT_ID", m_DEV_EXT_ID);
  fx.Text("DEV_NAME", m_DEV_NAME);
}

void CRecSetLXA720Brands::DoFieldExchange(CFieldExchange& fx) {
  fx.Long("BR_ID", m_BR_ID);
  fx.Long("BR_EXT_ID", m_BR_EXT_ID);
  fx.Text("BR_NAME", m_BR_NAME);
  fx.Long("DEVBR_ID", m_DEVBR_ID);
  fx.Long("DEVBR_DEV_ID", m_DEVBR_DEV_ID);
  fx.Long("DEVBR_BR_ID", m_DEVBR_BR_ID);
}

void CRecSetLXA720Codesets::DoFieldExchange(CFieldExchange& fx) {
  fx.Long("CDS_ID", m_CDS_ID);
  fx.Text("CDS_NAME", m_CDS_NAME);
  fx.Long("CDS_EXT_ID", m_CDS_EXT_ID);
  fx.Long("CSBR_CDS_ID", m_CSBR_CDS_ID);
  fx.Long("CSBR_DEVBR_ID", m_CSBR_DEVBR_ID);
  fx.Long("CSBR_ID", m_CSBR_ID);
  fx.Long("DEVBR_BR_ID", m_DEVBR_BR_ID);
  fx.Long("DEVBR_DEV_ID", m_DEVBR_DEV_ID);
  fx.Long("DEVBR_ID", m_DEVBR_ID);
}

// CSBR_ID comes first, so it is the column that Update and Delete would match on, not FUN_ID.
void CRecSetLXA720Functions::DoFieldExchange(CFieldExchange& fx) {
  fx.Long("CSBR_ID", m_CSBR_ID);
  fx.Long("CSBR_DEVBR_ID", m_CSBR_DEVBR_ID);
  fx.Long("CSBR_CDS_ID", m_CSBR_CDS_ID);
  fx.Long("DEVBR_ID", m_DEVBR_ID);
  fx.Long("DEVBR_DEV_ID", m_DEVBR_DEV_ID);
  fx.Long("DEVBR_BR_ID", m_DEVBR_BR_ID);
  fx.Long("FUNCDS_CSBR_ID", m_FUNCDS_CSBR_ID);
  fx.Long("FUNCDS_FUN_ID", m_FUNCDS_FUN_ID);
  fx.Long("FUN_ID", m_FUN_ID);
  fx.Long("FUN_EXT_ID", m_FUN_EXT_ID);
  fx.Text("FUN_NAME", m_FUN_NAME);
}

// The tables are listed without a join condition, so the filter has to tie them together. With no
// filter the database pairs each row with each other row: 2 brands and 3 devices alone already
// give 6 combinations.
std::string CRecSetLXA720_EXT::GetDefaultSQL() const {
  if (m_bWithFunctions) {
    return "BRANDS, CODESET_BRAND, CODESETS, DEVICE_BRAND, DEVICES, FUNCTION_CODESET, FUNCTIONS";
  }
  return "BRANDS, CODESET_BRAND, CODESETS, DEVICE_BRAND, DEVICES";
}

// The flag must keep its value from Open until the last row is read. It decides both the table
// list and the column count: 15 columns without functions, 20 with them. Turned on after Open, the
// five extra fields would run past the end of the 15-value rows and load as 0 or null text.
void CRecSetLXA720_EXT::DoFieldExchange(CFieldExchange& fx) {
  fx.Long("BR_ID", m_BR_ID);
  fx.Long("BR_EXT_ID", m_BR_EXT_ID);
  fx.Text("BR_NAME", m_BR_NAME);
  fx.Long("CSBR_ID", m_CSBR_ID);
  fx.Long("CSBR_DEVBR_ID", m_CSBR_DEVBR_ID);
  fx.Long("CSBR_CDS_ID", m_CSBR_CDS_ID);
  fx.Long("CDS_ID", m_CDS_ID);
  fx.Long("CDS_EXT_ID", m_CDS_EXT_ID);
  fx.Text("CDS_NAME", m_CDS_NAME);
  fx.Long("DEVBR_ID", m_DEVBR_ID);
  fx.Long("DEVBR_DEV_ID", m_DEVBR_DEV_ID);
  fx.Long("DEVBR_BR_ID", m_DEVBR_BR_ID);
  fx.Long("DEV_ID", m_DEV_ID);
  fx.Long("DEV_EXT_ID", m_DEV_EXT_ID);
  fx.Text("DEV_NAME", m_DEV_NAME);
  // Stops before the function columns, whose tables are not in the FROM list in this mode; naming
  // them would make the SELECT fail.
  if (!m_bWithFunctions) return;
  fx.Long("FUNCDS_CSBR_ID", m_FUNCDS_CSBR_ID);
  fx.Long("FUNCDS_FUN_ID", m_FUNCDS_FUN_ID);
  fx.Long("FUN_ID", m_FUN_ID);
  fx.Long("FUN_EXT_ID", m_FUN_EXT_ID);
  fx.Text("FUN_NAME", m_FUN_NAME);
}

void CRecSetGalBitmaps::DoFieldExchange(CFieldExchange& fx) {
  fx.Long("BMP_ID", m_BMP_ID);
  fx.Text("BMP_FILENAME", m_BMP_FILENAME);
}

void CRecSetGalCategories::DoFieldExchange(CFieldExchange& fx) {
  fx.Long("CAT_ID", m_CAT_ID);
  fx.Text("CAT_NAME", m_CAT_NAME);
}

void CRecSetGalGrpCat::DoFieldExchange(CFieldExchange& fx) {
  fx.Long("GC_ID", m_GC_ID);
  fx.Long("GC_GRP_ID", m_GC_GRP_ID);
  fx.Long("GC_CAT_ID", m_GC_CAT_ID);
}

void CRecSetGalCatBmp::DoFieldExchange(CFieldExchange& fx) {
  fx.Long("CBM_ID", m_CBM_ID);
  fx.Long("CBM_CAT_ID", m_CBM_CAT_ID);
  fx.Long("CBM_BMP_ID", m_CBM_BMP_ID);
}

void CRecSetGalJoinBitmapsCatBmp::DoFieldExchange(CFieldExchange& fx) {
  fx.Long("BMP_ID", m_BMP_ID);
  fx.Text("BMP_FILENAME", m_BMP_FILENAME);
  fx.Long("CBM_ID", m_CBM_ID);
  fx.Long("CBM_CAT_ID", m_CBM_CAT_ID);
  fx.Long("CBM_BMP_ID", m_CBM_BMP_ID);
}

void CRecSetGalJoinBitmapsCatBmpGrpCat::DoFieldExchange(CFieldExchange& fx) {
  fx.Long("BMP_ID", m_BMP_ID);
  fx.Text("BMP_FILENAME", m_BMP_FILENAME);
  fx.Long("CBM_ID", m_CBM_ID);
  fx.Long("CBM_CAT_ID", m_CBM_CAT_ID);
  fx.Long("CBM_BMP_ID", m_CBM_BMP_ID);
  fx.Long("GC_ID", m_GC_ID);
  fx.Long("GC_GRP_ID", m_GC_GRP_ID);
  fx.Long("GC_CAT_ID", m_GC_CAT_ID);
}

void CRecSetGalJoinCategoriesGrpCat::DoFieldExchange(CFieldExchange& fx) {
  fx.Long("CAT_ID", m_CAT_ID);
  fx.Text("CAT_NAME", m_CAT_NAME);
  fx.Long("GC_CAT_ID", m_GC_CAT_ID);
  fx.Long("GC_GRP_ID", m_GC_GRP_ID);
  fx.Long("GC_ID", m_GC_ID);
}

}  // namespace tw4800::db
