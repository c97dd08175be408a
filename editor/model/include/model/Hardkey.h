// Hard keys: the physical keys of the remote as a home or device folder holds them.
#pragma once

#include <string>
#include <vector>

#include "model/Action.h"
#include "model/Widget.h"

class CFolder;

// Hard-key types.
enum : int { kHardkeyType0 = 0, kHardkeyType1 = 1 };

class CHardkey {
 public:
  CHardkey();
  virtual ~CHardkey();
  CHardkey(const CHardkey&) = delete;
  CHardkey& operator=(const CHardkey&) = delete;

  int GetHardkeyType() const;
  bool SetHardkeyType(int type);  // 0 or 1
  int GetHardkeyID() const;
  void SetHardkeyID(int id);
  std::string GetHardkeyName() const;
  void SetHardkeyName(std::string name);
  std::string GetHardkeyLabel() const;
  void SetHardkeyLabel(std::string label);
  bool IsProgrammable() const;
  void SetProgramable(bool programmable);
  int GetGID() const;
  void SetGID(int gid);  // -1 clears
  CFunctionID GetFunctionID() const;
  void SetFunctionID(CFunctionID function);
  CDocBase* GetDocument() const;
  void SetDocument(CDocBase* document);  // the existing actions keep theirs

  int GetNrOfActions() const;
  CAction* GetAction(int index) const;
  bool RemoveAction(int index);
  void RemoveAllActions();
  // Sets the action's document to the key's and appends it; -1 for null.
  int AddAction(CAction* action);
  bool SetAction(int index, CAction* action);

  int IncreaseLink();
  int DecreaseLink();
  int IsLinked() const;

  // Removes the hard-key links to this key whose device target is `device` (the folder that
  // holds the key). Nothing happens unless its count is above 0; the scan ends once it is 0.
  void ClearLinks(CFolder* device);

 private:
  friend struct CModelWalk;
  int m_iHardkeyType;
  int m_iHardkeyID;
  std::string m_strHardkeyName;
  std::string m_strHardkeyLabel;
  CActionSet m_Actions;
  CWidgetPanel m_Panel;
  CFunctionID m_FunctionID;
  CDocBase* m_pDocument;
  int m_iGID;
  int m_iLinkCount;
  bool m_bProgrammable;
  bool m_bDeletePrepared = false;
};

// The owning set of a folder's hard keys, in table order.
class CHardkeySet {
 public:
  CHardkeySet();
  virtual ~CHardkeySet();
  CHardkeySet(const CHardkeySet&) = delete;
  CHardkeySet& operator=(const CHardkeySet&) = delete;

  int GetNrOfHardkeys() const;
  int AddHardkey(CHardkey* hardkey);
  void RemoveAllHardkeys();
  CHardkey* GetHardkey(int index) const;

 private:
  friend class CFolder;
  void DeleteAll();
  std::vector<CHardkey*> m_hardkeys;
};

// One row of an edition's key table.
struct HardkeyTableRow {
  const char* name;
  int type;
  int id;
  bool programmable;
};
// The key tables of the two editions, in table order (20 and 18 rows).
const std::vector<HardkeyTableRow>& HardkeyTableTW4800();
const std::vector<HardkeyTableRow>& HardkeyTableLXA720();
