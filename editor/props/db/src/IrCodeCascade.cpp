/*
 * Fills four lists that depend on each other, device type, brand, code set and function, from the
 * IR-code database, and translates between the tables' own ids and their *_EXT_ID values. Start
 * takes the EXT ids in the m_n...Id fields, turns them into table ids, then loads and selects
 * level by level. After a user's choice the matching ...Changed method reloads the levels below
 * it, and FillIDs finally turns the selections back into EXT ids. The lists carry table ids as
 * item data, and m_problem keeps a text about what failed.
 */
#include "db/IrCodeCascade.h"

#include <vector>

#include "ShellAccess.h"
#include "db/Database.h"
#include "db/IrRecordSets.h"

namespace tw4800::db {

namespace {

// When this gives null, the loaders return false and leave both their list and m_problem as they
// were.
CDatabase* IrDb() {
  CDatabase* db = Connections().GetDatabase();
  return db && db->IsOpen() ? db : nullptr;
}

// Opens `rs` and fills `list` from its rows with `name` and `id` of each row. An open failure
// leaves the list alone; an empty result empties it. True for at least one row.
template <typename Set, typename Name, typename Id>
bool FillList(Set& rs, ISelectionList* list, Name name, Id id) {
  // The null check comes first, so without a list no query is run.
  if (!list || !rs.Open()) return false;
  list->ResetContent();
  int rows = 0;
  for (; !rs.IsEOF(); rs.MoveNext(), ++rows) {
    // The id is attached at the index the list reports, which need not be the row number. A
    // negative index means there is no entry to attach it to, but the row still counts for the
    // result.
    const int index = list->AddString(name(rs));
    if (index >= 0) list->SetItemData(index, id(rs));
  }
  rs.Close();
  return rows > 0;
}

}  // namespace

CIrCodeCascade::CIrCodeCascade(std::string ownerClass, ISelectionList* devices,
                               ISelectionList* brands, ISelectionList* codeSets,
                               ISelectionList* functions)
    : m_owner(std::move(ownerClass)),
      m_pDevices(devices),
      m_pBrands(brands),
      m_pCodeSets(codeSets),
      m_pFunctions(functions) {}

// The level is tested first so that the text is not put together when tracing is off.
void CIrCodeCascade::Trace(const char* method) const {
  if (tw4800::editor::TraceEnabled(40)) tw4800::editor::Trace(m_owner + "::" + method, 40);
}

// Fetches the table id behind the selected entry. A null list counts as one without a selection;
// then `*id` stays as it was and m_problem names the missing choice, for example "No brand is
// chosen."
bool CIrCodeCascade::Current(ISelectionList* list, const char* what, long* id) {
  const int sel = list ? list->GetCurSel() : -1;
  if (sel < 0) {
    m_problem = QStringLiteral("No %1 is chosen.").arg(QLatin1String(what));
    return false;
  }
  *id = list->GetItemData(sel);
  return true;
}

bool CIrCodeCascade::LoadDevices() {
  Trace("LoadDevices");
  CDatabase* db = IrDb();
  if (!db) return false;
  CRecSetLXA720Devices rs(db);
  // The id as second key gives entries of the same name a fixed order. The other loaders sort in
  // the same way.
  rs.m_strSort = "DEV_NAME ASC, DEV_ID ASC";
  const bool ok = FillList(
      rs, m_pDevices, [](auto& r) { return r.m_DEV_NAME; }, [](auto& r) { return r.m_DEV_ID; });
  if (!ok) m_problem = QStringLiteral("The IR-code database lists no device types.");
  return ok;
}

bool CIrCodeCascade::LoadBrands() {
  Trace("LoadBrands");
  CDatabase* db = IrDb();
  if (!db || !m_pBrands) return false;
  long device = 0;
  if (!Current(m_pDevices, "device type", &device)) {
    // Without a device type the old brands would belong to an earlier choice, so they are cleared.
    // The loaders below do the same when a choice above them is missing.
    m_pBrands->ResetContent();
    return false;
  }
  CRecSetLXA720Brands rs(db);
  rs.m_strFilter = "DEVBR_DEV_ID = ? AND DEVBR_BR_ID = BR_ID";
  rs.m_params = {qlonglong(device)};
  rs.m_strSort = "BR_NAME ASC, BR_ID ASC";
  const bool ok = FillList(
      rs, m_pBrands, [](auto& r) { return r.m_BR_NAME; }, [](auto& r) { return r.m_BR_ID; });
  if (!ok) m_problem = QStringLiteral("The IR-code database has no brands for this device type.");
  return ok;
}

bool CIrCodeCascade::LoadCodeSets() {
  Trace("LoadCodeSets");
  CDatabase* db = IrDb();
  if (!db || !m_pCodeSets) return false;
  long device = 0, brand = 0;
  // Checked from the top down, so m_problem names the highest level without a choice.
  if (!Current(m_pDevices, "device type", &device) || !Current(m_pBrands, "brand", &brand)) {
    m_pCodeSets->ResetContent();
    return false;
  }
  CRecSetLXA720Codesets rs(db);
  // A DEVBR row stands for one pair of device type and brand, and CSBR rows tie code sets to that
  // pair. If device 2 and brand 5 meet in DEVBR row 17, the CSBR rows with CSBR_DEVBR_ID 17 lead
  // to the code sets.
  rs.m_strFilter =
      "DEVBR_DEV_ID = ? AND DEVBR_BR_ID = ? AND DEVBR_ID = CSBR_DEVBR_ID AND CSBR_CDS_ID = CDS_ID";
  rs.m_params = {qlonglong(device), qlonglong(brand)};
  rs.m_strSort = "CDS_NAME ASC, CDS_ID ASC";
  const bool ok = FillList(
      rs, m_pCodeSets, [](auto& r) { return r.m_CDS_NAME; }, [](auto& r) { return r.m_CDS_ID; });
  if (!ok) m_problem = QStringLiteral("The IR-code database has no code sets for this brand.");
  return ok;
}

bool CIrCodeCascade::LoadFunctions() {
  Trace("LoadFunctions");
  CDatabase* db = IrDb();
  if (!db || !m_pFunctions) return false;
  long device = 0, brand = 0, codeSet = 0;
  if (!Current(m_pDevices, "device type", &device) || !Current(m_pBrands, "brand", &brand) ||
      !Current(m_pCodeSets, "code set", &codeSet)) {
    m_pFunctions->ResetContent();
    return false;
  }
  CRecSetLXA720Functions rs(db);
  // Functions hang on the CSBR row, not on the code set alone, so the same code set can offer
  // different functions under another brand. This is why all three choices are needed.
  rs.m_strFilter =
      "DEVBR_DEV_ID = ? AND DEVBR_BR_ID = ? AND DEVBR_ID = CSBR_DEVBR_ID AND CSBR_CDS_ID = ? "
      "AND CSBR_ID = FUNCDS_CSBR_ID AND FUNCDS_FUN_ID = FUN_ID";
  rs.m_params = {qlonglong(device), qlonglong(brand), qlonglong(codeSet)};
  rs.m_strSort = "FUN_NAME ASC, FUN_ID ASC";
  const bool ok = FillList(
      rs, m_pFunctions, [](auto& r) { return r.m_FUN_NAME; }, [](auto& r) { return r.m_FUN_ID; });
  if (!ok) m_problem = QStringLiteral("The IR-code database has no functions for this code set.");
  return ok;
}

// An id of -1 selects the first entry. An id that is not in the list leaves the selection
// unchanged.
void CIrCodeCascade::Select(ISelectionList* list, int id) {
  if (!list) return;
  if (id == -1) {
    list->SetCurSel(0);
    return;
  }
  for (int i = 0; i < list->GetCount(); ++i) {
    if (list->GetItemData(i) == id) {
      list->SetCurSel(i);
      return;
    }
  }
}

void CIrCodeCascade::SelectDevice(int id) { Trace("SelectDevice"), Select(m_pDevices, id); }
void CIrCodeCascade::SelectBrand(int id) { Trace("SelectBrand"), Select(m_pBrands, id); }
void CIrCodeCascade::SelectCodeset(int id) { Trace("SelectCodeset"), Select(m_pCodeSets, id); }
void CIrCodeCascade::SelectFunction(int id) { Trace("SelectFunction"), Select(m_pFunctions, id); }

// Expects EXT ids in the m_n...Id fields and replaces them with table ids, so it must not run
// twice on the same values: the second run would look up table ids as EXT ids. On failure the
// fields keep their values.
bool CIrCodeCascade::FillInternalIDs(bool withFunction) {
  Trace("FillInternalIDs");
  m_problem.clear();
  CDatabase* db = IrDb();
  if (!db) return false;
  CRecSetLXA720_EXT rs(db, withFunction);
  rs.m_strFilter =
      "DEV_EXT_ID = ? AND BR_EXT_ID = ? AND CDS_EXT_ID = ? AND DEV_ID = DEVBR_DEV_ID AND "
      "BR_ID = DEVBR_BR_ID AND CSBR_DEVBR_ID = DEVBR_ID AND CSBR_CDS_ID = CDS_ID";
  rs.m_params = {m_nDeviceId, m_nBrandId, m_nCodeSetId};
  rs.m_strSort = "DEV_ID, BR_ID, CDS_ID";
  // The values bind to the '?' marks by position, so the function's condition and its parameter
  // must both be added at the end.
  if (withFunction) {
    rs.m_strFilter += " AND FUN_EXT_ID = ? AND CSBR_ID = FUNCDS_CSBR_ID AND FUN_ID = FUNCDS_FUN_ID";
    rs.m_params.push_back(m_nFunctionId);
    rs.m_strSort += ", FUN_ID";
  }
  // If several rows match, the first one in sort order is used, so the result does not vary
  // between runs.
  rs.m_nMaxRows = 1;
  if (!rs.Open() || rs.IsEOF()) {
    m_problem = QStringLiteral("The IR-code database does not know these ids.");
    return false;
  }
  m_nDeviceId = static_cast<int>(rs.m_DEV_ID);
  m_nBrandId = static_cast<int>(rs.m_BR_ID);
  m_nCodeSetId = static_cast<int>(rs.m_CDS_ID);
  // Without functions the field is set to -1, which Select reads as the first entry.
  m_nFunctionId = withFunction ? static_cast<int>(rs.m_FUN_ID) : -1;
  return true;
}

// The way back from FillInternalIDs: it reads the selections and stores their EXT ids. The fields
// are written only once a row is found, so a missing choice or a failed read changes none of them.
// Without functions m_nFunctionId keeps its value.
bool CIrCodeCascade::FillIDs(bool withFunction) {
  Trace("FillIDs");
  CDatabase* db = IrDb();
  if (!db) return false;
  long device = 0, brand = 0, codeSet = 0, function = 0;
  if (!Current(m_pDevices, "device type", &device) || !Current(m_pBrands, "brand", &brand) ||
      !Current(m_pCodeSets, "code set", &codeSet) ||
      (withFunction && !Current(m_pFunctions, "function", &function))) {
    return false;
  }
  CRecSetLXA720_EXT rs(db, withFunction);
  rs.m_strFilter =
      "DEVBR_DEV_ID = ? AND DEVBR_BR_ID = ? AND DEVBR_ID = CSBR_DEVBR_ID AND CSBR_CDS_ID = ? AND "
      "DEVBR_DEV_ID = DEV_ID AND DEVBR_BR_ID = BR_ID AND CSBR_CDS_ID = CDS_ID";
  rs.m_params = {qlonglong(device), qlonglong(brand), qlonglong(codeSet)};
  rs.m_strSort = "DEVBR_ID, CSBR_ID";
  if (withFunction) {
    rs.m_strFilter += " AND CSBR_ID = FUNCDS_CSBR_ID AND FUNCDS_FUN_ID = ? AND FUNCDS_FUN_ID = FUN_ID";
    rs.m_params.push_back(qlonglong(function));
    rs.m_strSort += ", FUN_ID";
  }
  rs.m_nMaxRows = 1;
  if (!rs.Open() || rs.IsEOF()) {
    m_problem = QStringLiteral("The IR-code database has no ids for this choice.");
    return false;
  }
  m_nDeviceId = static_cast<int>(rs.m_DEV_EXT_ID);
  m_nBrandId = static_cast<int>(rs.m_BR_EXT_ID);
  m_nCodeSetId = static_cast<int>(rs.m_CDS_EXT_ID);
  if (withFunction) m_nFunctionId = static_cast<int>(rs.m_FUN_EXT_ID);
  return true;
}

// The lists are loaded whether or not the ids are known; the result says only if they were.
bool CIrCodeCascade::Start(bool withFunction) {
  m_problem.clear();
  const bool found = FillInternalIDs(withFunction);
  // Puts the first entry of each list in place of the unknown ids, see Select.
  if (!found) m_nDeviceId = m_nBrandId = m_nCodeSetId = m_nFunctionId = -1;
  LoadAndSelect(withFunction);
  return found;
}

// The order matters: each load reads the selection of the levels above, so a level must be
// selected before the next one is loaded. The chain ends at the first level without rows.
void CIrCodeCascade::LoadAndSelect(bool withFunction) {
  if (!LoadDevices()) return;
  SelectDevice(m_nDeviceId);
  if (!LoadBrands()) return;
  SelectBrand(m_nBrandId);
  if (!LoadCodeSets()) return;
  SelectCodeset(m_nCodeSetId);
  if (withFunction && LoadFunctions()) SelectFunction(m_nFunctionId);
}

// Call it once the new device type is selected. It picks the first brand and passes on to
// BrandChanged, which does the same for code sets and, if wanted, functions. False means that one
// of these levels could not be filled.
bool CIrCodeCascade::DeviceChanged(bool withFunction) {
  m_problem.clear();
  if (!LoadBrands()) return false;
  SelectBrand(-1);
  return BrandChanged(withFunction);
}

bool CIrCodeCascade::BrandChanged(bool withFunction) {
  m_problem.clear();
  if (!LoadCodeSets()) return false;
  SelectCodeset(-1);
  // Without a function list the chain is complete at the code sets.
  return withFunction ? CodeSetChanged() : true;
}

// Last link of the chain. It reads the current device type, brand and code set, so those
// selections must be set before the call.
bool CIrCodeCascade::CodeSetChanged() {
  m_problem.clear();
  if (!LoadFunctions()) return false;
  SelectFunction(-1);
  return true;
}

}  // namespace tw4800::db
