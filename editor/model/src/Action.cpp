/*
 * Implements the actions that hard keys and buttons hold (infrared code, alias, beep, delay) and
 * the set that owns them. An alias points at a folder, page, button or key that it does not own,
 * and destroying it lowers the link counts of those targets through ClearLinks. That step reads
 * the alias type, the target pointers and the document, so all of them must still be in place when
 * it runs. CActionSet deletes its actions, so emptying a set also gives up the links its aliases
 * held. Setters with a limited range return false and keep the old value when they refuse one.
 */
#include "model/Action.h"

#include "Links.h"
#include "core/TraceLog.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Hardkey.h"
#include "model/Widget.h"

using tw4800::editor::Trace;

// ---- CAction ----
CAction::CAction() : m_iActionType(-1), m_pDocument(nullptr) { Trace("CAction::CAction"); }

// Runs after the derived destructor, so CActionAlias can still read the document while it releases
// its links.
CAction::~CAction() {
  Trace("CAction::~CAction");
  m_iActionType = -1;
  m_pDocument = nullptr;
}

int CAction::GetActionType() const {
  Trace("CAction::GetActionType");
  return m_iActionType;
}

// Accepts the numeric range from kActionIRCode to kActionDelay; an action type numbered outside it
// is refused until these bounds are widened.
bool CAction::SetActionType(int type) {
  Trace("CAction::SetActionType");
  if (type < kActionIRCode || type > kActionDelay) return false;
  m_iActionType = type;
  return true;
}

CDocBase* CAction::GetDocument() const {
  Trace("CAction::GetDocument");
  return m_pDocument;
}

void CAction::SetDocument(CDocBase* document) {
  Trace("CAction::SetDocument");
  m_pDocument = document;
}

// ---- CActionIRCode ----
CActionIRCode::CActionIRCode() : m_iIRCodeType(-1), m_iDuration(0), m_iDurationType(0) {
  Trace("CActionIRCode::CActionIRCode");
}

CActionIRCode::~CActionIRCode() {
  Trace("CActionIRCode::~CActionIRCode");
  m_iIRCodeType = -1;
  m_iDuration = 0;
  m_iDurationType = 0;
  m_Code.RemoveAllCodeElements();
}

int CActionIRCode::GetIRCodeType() const {
  Trace("CActionIRCode::GetIRCodeType");
  return m_iIRCodeType;
}

// A refused type leaves the stored one as it was, so a new object stays at -1 until a valid type
// arrives.
bool CActionIRCode::SetIRCodeType(int type) {
  Trace("CActionIRCode::SetIRCodeType");
  if (type < kIRCodeNormal || type > kIRCodeLearned) return false;
  m_iIRCodeType = type;
  return true;
}

int CActionIRCode::GetDurationType() const {
  Trace("CActionIRCode::GetDurationType");
  return m_iDurationType;
}

bool CActionIRCode::SetDurationType(int type) {
  Trace("CActionIRCode::SetDurationType");
  if (type != 0 && type != 1) return false;
  m_iDurationType = type;
  return true;
}

int CActionIRCode::GetDuration() const {
  Trace("CActionIRCode::GetDuration");
  return m_iDuration;
}

// Negative durations are stored as 0 without telling the caller: -5 becomes 0, 5 stays 5.
void CActionIRCode::SetDuraration(int duration) {
  Trace("CActionIRCode::SetDuraration");
  m_iDuration = duration < 0 ? 0 : duration;
}

CCode CActionIRCode::GetCode() const {
  Trace("CActionIRCode::GetCode");
  return m_Code;
}

void CActionIRCode::SetCode(CCode code) {
  Trace("CActionIRCode::SetCode");
  m_Code = code;
}

// ---- CActionAlias ----
CActionAlias::CActionAlias()
    : m_iAliasType(-1),
      m_pFolderPage(nullptr),
      m_pFolderDevice(nullptr),
      m_pHardkey(nullptr),
      m_pWidgetButton(nullptr) {
  Trace("CActionAlias::CActionAlias");
}

// ClearLinks must come first, because it chooses the counts to lower from the type and pointers
// that the following lines reset.
CActionAlias::~CActionAlias() {
  Trace("CActionAlias::~CActionAlias");
  ClearLinks();
  m_iAliasType = -1;
  m_pFolderPage = nullptr;
  m_pFolderDevice = nullptr;
  m_pHardkey = nullptr;
  m_pWidgetButton = nullptr;
}

int CActionAlias::GetAliasType() const {
  Trace("CActionAlias::GetAliasType");
  return m_iAliasType;
}

bool CActionAlias::SetAliasType(int type) {
  Trace("CActionAlias::SetAliasType");
  if (type < kAliasJump || type > kAliasHardkeyLink) return false;
  // Pointers that the new type does not use stay (setters never clear) but no count covers
  // them any more: the document's deletions then look for them.
  const bool unused = (m_pFolderPage && type == kAliasHardkeyLink) ||
                      (m_pWidgetButton && type != kAliasButtonLink) || (m_pHardkey && type != kAliasHardkeyLink);
  // The device pointer is not tested above because all three alias types use it. Example: a jump
  // with a page set that becomes a hard-key link no longer covers the page, so the document is
  // told; setting the same type again reports nothing.
  if (unused && type != m_iAliasType) model_links::NoteRetargetedAlias(GetDocument());
  m_iAliasType = type;
  return true;
}

CFolderPage* CActionAlias::GetFolderPage() const {
  Trace("CActionAlias::GetFolderPage");
  return m_pFolderPage;
}
CFolder* CActionAlias::GetFolderDevice() const {
  Trace("CActionAlias::GetFolderDevice");
  return m_pFolderDevice;
}
CHardkey* CActionAlias::GetHardkey() const {
  Trace("CActionAlias::GetHardkey");
  return m_pHardkey;
}
CWidgetButton* CActionAlias::GetWidgetButton() const {
  Trace("CActionAlias::GetWidgetButton");
  return m_pWidgetButton;
}

// Stores the pointer alone: neither the old page's link count nor the new one's changes here, and
// null is ignored. The three setters below work the same way.
void CActionAlias::SetFolderPage(CFolderPage* page) {
  Trace("CActionAlias::SetFolderPage");
  if (page) m_pFolderPage = page;
}
void CActionAlias::SetFolderDevice(CFolder* device) {
  Trace("CActionAlias::SetFolderDevice");
  if (device) m_pFolderDevice = device;
}
void CActionAlias::SetHardkey(CHardkey* hardkey) {
  Trace("CActionAlias::SetHardkey");
  if (hardkey) m_pHardkey = hardkey;
}
void CActionAlias::SetWidgetButton(CWidgetButton* button) {
  Trace("CActionAlias::SetWidgetButton");
  if (button) m_pWidgetButton = button;
}

// Tells whether the alias in its current type refers to the object at this address. A pointer left
// over from an earlier type does not count: a jump that still holds a button answers false for
// that button.
bool CActionAlias::UsesTarget(const void* target) const {
  // Unset targets are null, so without this test a null argument would match them.
  if (!target) return false;
  switch (m_iAliasType) {
    case kAliasJump:
      return target == m_pFolderDevice || target == m_pFolderPage;
    case kAliasButtonLink:
      return target == m_pFolderDevice || target == m_pFolderPage || target == m_pWidgetButton;
    case kAliasHardkeyLink:
      return target == m_pFolderDevice || target == m_pHardkey;
    default:
      return false;
  }
}

// Lowers the link count of each target the current type uses, at most once in the alias's life.
// The destructor calls it too, so an earlier call does not make the counts drop twice.
void CActionAlias::ClearLinks() {
  Trace("CActionAlias::ClearLinks");
  if (m_bReleased) return;
  // Tested before the released mark is set, so an alias refused here can still release its links
  // once it has an edition document.
  if (!IsEditionDocument(GetDocument())) return;
  // Set before the counts change, so that a nested call returns at once.
  m_bReleased = true;
  switch (m_iAliasType) {
    case kAliasJump:
      // All or nothing: a jump with a device but no page lowers neither count. The other two types
      // follow the same rule with their own targets.
      if (m_pFolderPage && m_pFolderDevice) {
        m_pFolderDevice->DecreaseLink();
        m_pFolderPage->DecreaseLink();
      }
      break;
    case kAliasButtonLink:
      if (m_pFolderPage && m_pFolderDevice && m_pWidgetButton) {
        m_pFolderDevice->DecreaseLink();
        m_pFolderPage->DecreaseLink();
        m_pWidgetButton->DecreaseLink();
      }
      break;
    case kAliasHardkeyLink:
      if (m_pFolderDevice && m_pHardkey) {
        m_pFolderDevice->DecreaseLink();
        m_pHardkey->DecreaseLink();
      }
      break;
    default:
      break;
  }
}

// ---- CActionBeep ----
CActionBeep::CActionBeep() : m_iFrequency(0), m_fDuration(0), m_fVolume(0) {
  Trace("CActionBeep::CActionBeep");
}

// The base part is built afresh, so the copy starts with action type -1 and no document, whatever
// the source had.
CActionBeep::CActionBeep(const CActionBeep& beep)
    : CAction(), m_iFrequency(beep.m_iFrequency), m_fDuration(beep.m_fDuration), m_fVolume(beep.m_fVolume) {
  Trace("CActionBeep::CActionBeep(const CActionBeep &beep)");
}

CActionBeep::~CActionBeep() {
  Trace("CActionBeep::~CActionBeep");
  m_iFrequency = 0;
  m_fDuration = 0;
  m_fVolume = 0;
}

// Copies the three sound values; the action type and document of the left side stay as they are.
CActionBeep& CActionBeep::operator=(const CActionBeep& beep) {
  Trace("CActionBeep::operator =");
  if (this != &beep) {
    m_iFrequency = beep.m_iFrequency;
    m_fDuration = beep.m_fDuration;
    m_fVolume = beep.m_fVolume;
  }
  return *this;
}

int CActionBeep::GetFrequency() const {
  Trace("CActionBeep::GetFrequency");
  return m_iFrequency;
}
void CActionBeep::SetFrequency(int frequency) {
  Trace("CActionBeep::SetFrequency");
  m_iFrequency = frequency;
}
float CActionBeep::GetDuration() const {
  Trace("CActionBeep::GetDuration");
  return m_fDuration;
}
// The argument is a whole number of tenths of a second and is kept in that unit: 13 is stored as
// 13.0, not 1.3.
void CActionBeep::SetDuration(int tenths) {
  Trace("CActionBeep::SetDuration");
  m_fDuration = static_cast<float>(tenths);
}
float CActionBeep::GetVolume() const {
  Trace("CActionBeep::GetVolume");
  return m_fVolume;
}
void CActionBeep::SetVolume(float volume) {
  Trace("CActionBeep::SetVolume");
  m_fVolume = volume;
}

// ---- CActionDelay ----
CActionDelay::CActionDelay() : m_fDelay(0) { Trace("CActionDelay::CActionDelay"); }
CActionDelay::~CActionDelay() {
  Trace("CActionDelay::~CActionDelay");
  m_fDelay = 0;
}
float CActionDelay::GetDelay() const {
  Trace("CActionDelay::GetDelay");
  return m_fDelay;
}
void CActionDelay::SetDelay(float seconds) {
  Trace("CActionDelay::SetDelay");
  m_fDelay = seconds;
}
// The rounding matters because a float cannot hold most decimal fractions: 0.7 is stored slightly
// low, and cutting it off would give 699 instead of 700.
int CActionDelay::GetDelayMilliseconds() const {
  Trace("CActionDelay::GetDelayMilliseconds");
  return SecondsToMilliseconds(m_fDelay);
}

// ---- CActionSet ----
CActionSet::CActionSet() { Trace("CActionSet::CActionSet"); }

CActionSet::~CActionSet() {
  Trace("CActionSet::~CActionSet");
  RemoveAllActions();
}

int CActionSet::GetNrOfActions() const {
  Trace("CActionSet::GetNrOfActions");
  return static_cast<int>(m_actions.size());
}

// Takes ownership: the set deletes the action later, so the caller must not. Null is not stored
// and gives -1.
int CActionSet::AddAction(CAction* action) {
  Trace("CActionSet::AddAction(CAction action)");
  if (!action) return -1;
  m_actions.push_back(action);
  return static_cast<int>(m_actions.size()) - 1;
}

// Deletes the action and closes the gap, so later actions move down by one: after removing index 1
// of three, the old index 2 is found at 1.
bool CActionSet::RemoveAction(int index) {
  Trace("CActionSet::RemoveAction(int iIndex)");
  if (index < 0 || index >= static_cast<int>(m_actions.size())) return false;
  CAction* action = m_actions[static_cast<size_t>(index)];
  // Out of the list first, so that nothing reached from the destructor sees it.
  m_actions.erase(m_actions.begin() + index);
  delete action;
  return true;
}

// The list is swapped out before the deletes, so code reached from a destructor finds an empty set
// instead of pointers to deleted actions.
void CActionSet::RemoveAllActions() {
  Trace("CActionSet::RemoveAllActions");
  std::vector<CAction*> actions;
  actions.swap(m_actions);
  for (CAction* a : actions) delete a;
}

CAction* CActionSet::GetAction(int index) const {
  Trace("CActionSet::GetAction(int iIndex)");
  if (index < 0 || index >= static_cast<int>(m_actions.size())) return nullptr;
  return m_actions[static_cast<size_t>(index)];
}

bool CActionSet::SetAction(int index, CAction* action) {
  Trace("CActionSet::SetAction(int iIndex, CAction *pAction)");
  if (!action || index < 0 || index >= static_cast<int>(m_actions.size())) return false;
  m_actions[static_cast<size_t>(index)] = action;
  return true;
}
