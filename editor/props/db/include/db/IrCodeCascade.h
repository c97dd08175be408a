// The selection cascade of the IR-code database: device type, brand, code set and function
// lists whose items show names and carry internal ids, and the translation between the
// internal ids of the selection and the external ids of the model.
//
// A list without a current item has no id: the operations that need it do not query with a
// made-up id, they fail and say why (LastProblem), and the lists that depend on it are emptied.
#pragma once

#include <QString>

#include <string>

namespace tw4800::db {

// A sorted selection control (combo box or list box): items keep the alphabetical order of
// their names (ignoring case), each with a number as its item data.
class ISelectionList {
 public:
  virtual ~ISelectionList() = default;
  virtual void ResetContent() = 0;
  // Adds in the sorted place; returns the new item's index, or -1 when it was not added.
  virtual int AddString(const QString& text) = 0;
  virtual void SetItemData(int index, long data) = 0;
  virtual long GetItemData(int index) const = 0;
  virtual int GetCount() const = 0;
  virtual int GetCurSel() const = 0;  // -1 when no item is current
  virtual void SetCurSel(int index) = 0;
};

// The sorted place of `text` among `count` names given by `nameAt`: after the last name that
// does not compare greater (ignoring case).
template <typename NameAt>
int SortedInsertPosition(const QString& text, int count, NameAt nameAt) {
  int pos = count;
  while (pos > 0 && QString::compare(nameAt(pos - 1), text, Qt::CaseInsensitive) > 0) --pos;
  return pos;
}

class CIrCodeCascade {
 public:
  // `ownerClass` names the user in the trace ("CDlgSelectBrand"); `functions` may be null.
  CIrCodeCascade(std::string ownerClass, ISelectionList* devices, ISelectionList* brands,
                 ISelectionList* codeSets, ISelectionList* functions = nullptr);

  // Working ids: external when taken from the model and after FillIDs, internal while the lists
  // are filled; -1 for none.
  int m_nDeviceId = -1;
  int m_nBrandId = -1;
  int m_nCodeSetId = -1;
  int m_nFunctionId = -1;

  // Fill one list from the database (the selection of the lists before it picks the rows).
  // True when the query gave at least one row.
  bool LoadDevices();
  bool LoadBrands();
  bool LoadCodeSets();
  bool LoadFunctions();

  // -1 selects the first item; another id the first item carrying it (none: unchanged).
  void SelectDevice(int id);
  void SelectBrand(int id);
  void SelectCodeset(int id);
  void SelectFunction(int id);

  // External ids -> internal ids (true when a row was found; else the ids stay).
  bool FillInternalIDs(bool withFunction);
  // Current selection -> external ids (true when a row was found; else the ids stay).
  bool FillIDs(bool withFunction);

  // The cascade on start: FillInternalIDs (on failure all four ids become -1), then the loads
  // and selections down to the code set (and the function with `withFunction`), each only after
  // the load before it succeeded. Returns whether FillInternalIDs succeeded.
  bool Start(bool withFunction);
  // The loads and selections of Start, from the internal ids as they stand.
  void LoadAndSelect(bool withFunction);
  // The cascade on a change of selection; false when a load found nothing.
  bool DeviceChanged(bool withFunction);
  bool BrandChanged(bool withFunction);
  bool CodeSetChanged();

  // Why the last failed operation failed, for a message (empty when it has nothing to say).
  const QString& LastProblem() const { return m_problem; }

 private:
  void Trace(const char* method) const;
  // The internal id of a list's current item; false (with a problem text) without one.
  bool Current(ISelectionList* list, const char* what, long* id);
  void Select(ISelectionList* list, int id);

  std::string m_owner;
  ISelectionList* m_pDevices;
  ISelectionList* m_pBrands;
  ISelectionList* m_pCodeSets;
  ISelectionList* m_pFunctions;
  QString m_problem;
};

}  // namespace tw4800::db
