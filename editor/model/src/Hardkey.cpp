/*
 * Holds a hard key's identity, its action list and the count of aliases linked to it, and the set
 * that owns such keys through raw pointers. Key deletion goes through the deletion scopes of
 * model_links: the outermost deletion on a thread removes aliases that may still name the key, and
 * deletions nested inside it skip that scan. The getters and setters touch only their own field,
 * while the link count is moved from outside and read back here to decide when clearing can stop.
 * Two static tables at the end describe the keys of two device variants, the second built from the
 * first.
 */
#include "model/Hardkey.h"

#include "Links.h"
#include "core/TraceLog.h"
#include "model/DocBase.h"

using tw4800::editor::Trace;

CHardkey::CHardkey()
    : m_iHardkeyType(-1),
      m_iHardkeyID(0),
      m_pDocument(nullptr),
      m_iGID(-1),
      m_iLinkCount(0),
      m_bProgrammable(false) {
  Trace("CHardkey::CHardkey()");
}

CHardkey::~CHardkey() {
  Trace("CHardkey::~CHardkey()");
  // EnterOuter raises the thread's deletion depth only when it returns true, and Leave below runs
  // only for an owner, so the two stay paired. A key deleted by its set finds the depth above 0
  // and is not an owner.
  const bool owner = !m_bDeletePrepared && model_links::DeletionScope::EnterOuter();
  if (owner) {
    m_bDeletePrepared = true;
    // This must come before the resets below, because the safety net reads the document and the
    // link count from this key.
    model_links::PrepareDeletion(this);
  }
  m_iHardkeyType = -1;
  m_iLinkCount = 0;
  m_strHardkeyName.clear();
  m_strHardkeyLabel.clear();
  m_pDocument = nullptr;
  m_bProgrammable = false;
  m_iHardkeyID = 0;
  m_iGID = -1;
  // The scope is still open here, so a model deletion set off by dropping the actions does not
  // start a scan of its own.
  m_Actions.RemoveAllActions();
  if (owner) model_links::DeletionScope::Leave();
}

int CHardkey::GetHardkeyType() const {
  Trace("CHardkey::GetHardkeyType");
  return m_iHardkeyType;
}
bool CHardkey::SetHardkeyType(int type) {
  Trace("CHardkey::SetHardkeyType");
  // A rejected type leaves the old one in place. The constructor's -1 cannot be set again through
  // this method.
  if (type != 0 && type != 1) return false;
  m_iHardkeyType = type;
  return true;
}
int CHardkey::GetHardkeyID() const {
  Trace("CHardkey::GetHardkeyID");
  return m_iHardkeyID;
}
void CHardkey::SetHardkeyID(int id) {
  Trace("CHardkey::SetHardkeyID");
  m_iHardkeyID = id;
}
std::string CHardkey::GetHardkeyName() const {
  Trace("CHardkey::GetHardkeyName");
  return m_strHardkeyName;
}
void CHardkey::SetHardkeyName(std::string name) {
  Trace("CHardkey::SetHardkeyName");
  m_strHardkeyName = std::move(name);
}
std::string CHardkey::GetHardkeyLabel() const {
  Trace("CHardkey::GetHardkeyLabel");
  return m_strHardkeyLabel;
}
void CHardkey::SetHardkeyLabel(std::string label) {
  Trace("CHardkey::SetHardkeyLabel");
  m_strHardkeyLabel = std::move(label);
}
bool CHardkey::IsProgrammable() const {
  Trace("CHardkey::IsProgrammable");
  return m_bProgrammable;
}
void CHardkey::SetProgramable(bool programmable) {
  Trace("CHardkey::SetProgramable");
  m_bProgrammable = programmable;
}
int CHardkey::GetGID() const {
  Trace("CHardkey::GetGID");
  return m_iGID;
}
void CHardkey::SetGID(int gid) {
  Trace("CHardkey::SetGID");
  m_iGID = gid;
}
CFunctionID CHardkey::GetFunctionID() const {
  Trace("CHardkey::GetFunctionID");
  return m_FunctionID;
}
void CHardkey::SetFunctionID(CFunctionID function) {
  Trace("CHardkey::SetFunctionID");
  m_FunctionID = function;
}
CDocBase* CHardkey::GetDocument() const {
  Trace("CHardkey::GetDocument");
  return m_pDocument;
}
// AddAction hands this pointer to the actions it takes in, so the document has to be set before
// actions are added.
void CHardkey::SetDocument(CDocBase* document) {
  Trace("CHardkey::SetDocument");
  m_pDocument = document;
}

int CHardkey::GetNrOfActions() const {
  Trace("CHardkey::GetNrOfActions");
  return m_Actions.GetNrOfActions();
}
CAction* CHardkey::GetAction(int index) const {
  Trace("CHardkey::GetAction");
  return m_Actions.GetAction(index);
}
bool CHardkey::RemoveAction(int index) {
  Trace("CHardkey::RemoveAction");
  return m_Actions.RemoveAction(index);
}
void CHardkey::RemoveAllActions() {
  Trace("CHardkey::RemoveAllActions");
  m_Actions.RemoveAllActions();
}
// Returns -1 for null; otherwise the action receives the key's document before it joins the list.
int CHardkey::AddAction(CAction* action) {
  Trace("CHardkey::AddAction");
  if (!action) return -1;
  action->SetDocument(m_pDocument);
  return m_Actions.AddAction(action);
}
bool CHardkey::SetAction(int index, CAction* action) {
  Trace("CHardkey::SetAction");
  if (!action) return false;
  return m_Actions.SetAction(index, action);
}

int CHardkey::IncreaseLink() {
  Trace("CHardkey::IncreaseLink");
  return ++m_iLinkCount;
}
int CHardkey::DecreaseLink() {
  Trace("CHardkey::DecreaseLink");
  return --m_iLinkCount;
}
// Returns the count itself rather than a flag, because ClearLinks hands it to the alias scan as
// the stop condition.
int CHardkey::IsLinked() const {
  Trace("CHardkey::IsLinked");
  return m_iLinkCount;
}

void CHardkey::ClearLinks(CFolder* device) {
  Trace("CHardkey::ClearLinks");
  if (!IsEditionDocument(m_pDocument) || IsLinked() <= 0) return;
  // An alias goes only if type, device and key all match. The count is read afresh after each
  // removal: with two links, the first removal leaves 1 and the scan continues, the second leaves
  // 0 and ends it.
  model_links::ClearAliases(
      m_pDocument,
      [&](const CActionAlias& a) {
        return a.GetAliasType() == kAliasHardkeyLink && a.GetFolderDevice() == device && a.GetHardkey() == this;
      },
      [&] { return IsLinked(); });
}

// ---- CHardkeySet ----
CHardkeySet::CHardkeySet() { Trace("CHardkeySet::CHardkeySet()"); }

CHardkeySet::~CHardkeySet() {
  Trace("CHardkeySet::~CHardkeySet()");
  DeleteAll();
}

int CHardkeySet::GetNrOfHardkeys() const {
  Trace("CHardkeySet::GetNrOfHardkeys");
  return static_cast<int>(m_hardkeys.size());
}

// The set takes ownership and deletes every entry, so a key must be added only once. Returns the
// new key's index, or -1 for null.
int CHardkeySet::AddHardkey(CHardkey* hardkey) {
  Trace("CHardkeySet::AddHardkey(CHardkey hardkey)");
  if (!hardkey) return -1;
  m_hardkeys.push_back(hardkey);
  return static_cast<int>(m_hardkeys.size()) - 1;
}

void CHardkeySet::RemoveAllHardkeys() {
  Trace("CHardkeySet::RemoveAllHardkeys");
  model_links::DeleteAllPrepared(m_hardkeys);
}

// No alias scan happens here, nor in the keys' destructors, since DeleteEach holds a scope open
// around them. RemoveAllHardkeys is the variant that scans first.
void CHardkeySet::DeleteAll() {
  model_links::DeleteEach(m_hardkeys);
}

CHardkey* CHardkeySet::GetHardkey(int index) const {
  Trace("CHardkeySet::GetHardkey");
  if (index < 0 || index >= static_cast<int>(m_hardkeys.size())) return nullptr;
  return m_hardkeys[static_cast<size_t>(index)];
}

// ---- key tables ----
const std::vector<HardkeyTableRow>& HardkeyTableTW4800() {
  static const std::vector<HardkeyTableRow> table = {
      {"Backlight", 0, 0x3901, false},
      {"Page Up", 0, 0x3902, false},
      {"Page Down", 0, 0x3903, false},
      {"Mode button", 1, 0x3504, false},
      {"Hard button midleft", 1, 0x3505, true},
      {"Hard button midright", 1, 0x3506, true},
      {"Device button", 1, 0x3507, false},
      {"Volume +", 0, 0x3908, true},
      {"Volume -", 0, 0x3909, true},
      {"Channel +", 0, 0x390A, true},
      {"Channel -", 0, 0x390B, true},
      {"Up", 0, 0x390C, true},
      {"Down", 0, 0x390D, true},
      {"Left", 0, 0x390E, true},
      {"Right", 0, 0x390F, true},
      {"OK", 0, 0x3910, true},
      {"Mute", 0, 0x3911, true},
      {"Exit", 0, 0x3913, true},
      {"Menu", 0, 0x3914, true},
      {"Status", 0, 0x3915, true},
  };
  return table;
}

const std::vector<HardkeyTableRow>& HardkeyTableLXA720() {
  static const std::vector<HardkeyTableRow> table = [] {
    // Row order in the first table matters: its first 17 rows end at "Mute", so "Exit", "Menu" and
    // "Status" are left out, and "f-key" makes this table 18 rows long.
    std::vector<HardkeyTableRow> t(HardkeyTableTW4800().begin(), HardkeyTableTW4800().begin() + 17);
    t.push_back({"f-key", 0, 0x3912, true});
    return t;
  }();
  return table;
}
