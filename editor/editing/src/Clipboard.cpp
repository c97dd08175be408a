/*
 * Keeps detached copies of a device, a page and a button, and builds new objects from them for a
 * target document. Copying in goes through the Set methods, which refill one slot and move its
 * bitmaps into the clipboard's pool; pasting goes through the Get methods and PasteHardkeys, which
 * move them on into the target. All slots share that one pool, and each Set call empties it, so
 * only the slot filled last has bitmap indexes that match it. Links to other objects are kept as
 * plain pointers and checked again at paste time.
 */
#include "editing/Clipboard.h"

#include "EditTrace.h"
#include "ModelLookup.h"
#include "model/Action.h"
#include "model/Bitmap.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Hardkey.h"
#include "model/Widget.h"

namespace tw4800::editing {

namespace {

// Bitmaps, background colours and text colours are copied for states 0 to 3.
constexpr int kStates = 4;

// Pages, hard keys, the document and link counts are not carried over here; callers add what the
// copy needs.
void CopyFolderFields(const CFolder& from, CFolder& to) {
  to.SetFolderName(from.GetFolderName());
  to.SetFolderType(from.GetFolderType());
  to.SetDimension(from.GetDimension());
  const CPoint pos = from.GetPosition();
  to.SetPosition(pos.x, pos.y);
}

void CopyPageFields(const CFolderPage& from, CFolderPage& to) {
  CopyFolderFields(from, to);
  to.SetMaxNrOfWidgets(from.GetMaxNrOfWidgets());
  to.SetMaxSizeKB(from.GetMaxSizeKB());
}

// A button's own fields: all but its bitmaps, colours and actions.
void CopyButtonFields(const CWidgetButton& from, CWidgetButton& to) {
  to.SetWidgetType(from.GetWidgetType());
  to.SetButtonType(from.GetButtonType());
  to.SetDimension(from.GetDimension());
  to.SetFontSize(from.GetFontSize());
  to.SetFunctionID(from.GetFunctionID());
  to.SetLabel(from.GetLabel());
  const CPoint pos = from.GetPosition();
  to.SetPosition(pos.x, pos.y);
  to.SetGID(from.GetGID());
}

// Sets the bitmap of each state that `from` has one for: `find` gives the bitmap of `from`'s
// index, `add` places it in the copy's pool (-1 when it cannot; the state then has none). Then
// the state colours.
template <typename Find, typename Add>
void CopyButtonBitmapsAndColors(const CWidgetButton& from, CWidgetButton& to, Find find, Add add) {
  // An index is valid only in its own pool, so it is translated: index 7 in the document may
  // become 0 in the clipboard. States at -1 are skipped and keep what `to` already holds, which is
  // why both callers preset every state first.
  for (int s = 0; s < kStates; ++s) {
    const int index = from.GetBitmap(s);
    if (index == -1) continue;
    const CCeBitmap* bitmap = find(index);
    const int copied = bitmap ? add(bitmap) : -1;
    // A copied index other than -1 implies a non-null bitmap, so the else branch can dereference
    // it.
    if (copied == -1)
      to.SetBitmap(s, -1, to.GetDimension());
    else
      to.SetBitmap(s, copied, bitmap->GetDimension());
  }
  for (int s = 0; s < kStates; ++s) to.SetColor(s, from.GetColor(s));
  for (int s = 0; s < kStates; ++s) to.SetColorText(s, from.GetColorText(s));
}

// Appends the copies `copy` makes of `from`'s actions to `to`, leaving out those it refuses.
template <typename From, typename To, typename Copy>
void CopyActions(const From& from, To& to, Copy copy) {
  // The order of the actions is kept, but a refused one leaves no gap: if the second of three is
  // refused, the third becomes the second.
  for (int a = 0; a < from.GetNrOfActions(); ++a)
    if (CAction* action = copy(from.GetAction(a))) to.AddAction(action);
}

// Appends to `to` a new page for each page of `from`, filled by `copy`.
template <typename Copy>
void CopyPages(const CFolder& from, CFolder& to, Copy copy) {
  for (int i = 0; i < from.GetNrOfFolders(); ++i) {
    auto* page = dynamic_cast<const CFolderPage*>(from.GetFolder(i));
    if (!page) continue;
    auto made = std::make_unique<CFolderPage>();
    copy(*page, *made);
    to.AddFolder(made.release());
  }
}

// A new action of class T and the type, with the fields `copy` takes over; null when `action`
// is not a T.
template <typename T, typename Copy>
CAction* CopyAction(const CAction* action, int type, Copy copy) {
  // The cast guards against an action whose type number and class disagree; such an action is left
  // out of the copy.
  auto* from = dynamic_cast<const T*>(action);
  if (!from) return nullptr;
  auto* to = new T();
  to->SetActionType(type);
  copy(*from, *to);
  return to;
}

}  // namespace

// The slots and the pool are created once and refilled by later copies, so the other methods use
// them without null checks.
CClipboard::CClipboard()
    : m_pDevice(std::make_unique<CFolderDevice>()),
      m_pPage(std::make_unique<CFolderPage>()),
      m_pButton(std::make_unique<CWidgetButton>()),
      m_pPool(std::make_unique<CBitmapSet>()) {
  Trace("CClipboard::CClipboard");
}

CClipboard::~CClipboard() {
  Trace("CClipboard::~CClipboard");
  m_iType = kClipNone;
  m_pSource = nullptr;
  // The stored objects' bitmap indexes name the pool: release the objects first.
  m_pDevice.reset();
  m_pPage.reset();
  m_pButton.reset();
  m_pPool->RemoveAllBitmaps();
}

// The type is separate from the slots: the Set methods that fill them do not call this, so the
// caller has to do both. A refused value keeps the old type.
bool CClipboard::SetClipboardType(int type) {
  Trace("CClipboard::SetClipboardType");
  if (type < kClipNone || type > kClipFile) return false;
  m_iType = type;
  return true;
}

// The stored copies remain pasteable, because their bitmaps are in the clipboard's own pool.
// Without a source, however, AliasTargetsValid refuses every link.
void CClipboard::ForgetDocument(const CDocBase* document) {
  if (document && m_pSource == document) m_pSource = nullptr;
}

// Remembers the address purely for comparison. The set is emptied at the next copy, because by
// then a new object may live at the same address.
void CClipboard::ForgetObject(const void* object) {
  if (object) m_gone.insert(object);
}

// ---- actions ----

CAction* CClipboard::CopyActionIn(const CAction* action) const {
  if (!action) return nullptr;
  switch (action->GetActionType()) {
    case kActionIRCode:
      return CopyAction<CActionIRCode>(action, kActionIRCode,
                                       [](const CActionIRCode& from, CActionIRCode& to) {
                                         to.SetDuraration(from.GetDuration());
                                         to.SetDurationType(from.GetDurationType());
                                         to.SetCode(from.GetCode());
                                         to.SetIRCodeType(from.GetIRCodeType());
                                       });
    // The targets' link counts are not raised here, unlike in CopyActionOut: a link on the
    // clipboard does not count as a link in the document.
    case kActionAlias:
      return CopyAction<CActionAlias>(action, kActionAlias,
                                      [](const CActionAlias& from, CActionAlias& to) {
                                        to.SetAliasType(from.GetAliasType());
                                        to.SetFolderDevice(from.GetFolderDevice());
                                        to.SetFolderPage(from.GetFolderPage());
                                        to.SetHardkey(from.GetHardkey());
                                        to.SetWidgetButton(from.GetWidgetButton());
                                      });
    case kActionBeep: {
      auto* from = dynamic_cast<const CActionBeep*>(action);
      if (!from) return nullptr;
      auto* to = new CActionBeep(*from);
      to->SetActionType(kActionBeep);
      return to;
    }
    case kActionDelay:
      return CopyAction<CActionDelay>(
          action, kActionDelay,
          [](const CActionDelay& from, CActionDelay& to) { to.SetDelay(from.GetDelay()); });
    default:
      return nullptr;
  }
}

// A link can be pasted only into the document it was copied from, and only while its targets still
// exist there. Both tests are needed: the lookup finds targets that the document no longer holds,
// and m_gone catches a deleted object whose address has been reused by a new one. The m_gone test
// runs first, so the lookup is not given a forgotten pointer.
bool CClipboard::AliasTargetsValid(CDocBase* target, const CAction* action) const {
  auto* alias = dynamic_cast<const CActionAlias*>(action);
  if (!alias || !target || target != m_pSource) return false;
  CFolder* device = alias->GetFolderDevice();
  CFolderPage* page = alias->GetFolderPage();
  CWidgetButton* button = alias->GetWidgetButton();
  CHardkey* key = alias->GetHardkey();
  auto gone = [this](const void* p) { return m_gone.count(p) != 0; };
  switch (alias->GetAliasType()) {
    case kAliasJump:
      return device && page && !gone(device) && !gone(page) &&
             lookup::HoldsPage(target, device, page);
    case kAliasButtonLink:
      return device && page && button && !gone(device) && !gone(page) && !gone(button) &&
             lookup::HoldsPage(target, device, page) && lookup::HoldsButton(target, page, button);
    case kAliasHardkeyLink:
      return device && key && !gone(device) && !gone(key) &&
             lookup::HoldsHardkey(target, device, key);
    default:
      return false;
  }
}

// Actions other than links are copied as on the way in. A link that fails its check gives null,
// and CopyActions then leaves it out while the rest of the button or key is still pasted.
CAction* CClipboard::CopyActionOut(CDocBase* target, const CAction* action) const {
  if (!action) return nullptr;
  if (action->GetActionType() != kActionAlias) return CopyActionIn(action);
  if (!AliasTargetsValid(target, action)) return nullptr;
  // AliasTargetsValid has already proved the class, the alias type and the pointers that type
  // needs, so the switch uses them unchecked.
  auto* from = dynamic_cast<const CActionAlias*>(action);
  auto* to = new CActionAlias();
  to->SetActionType(kActionAlias);
  to->SetAliasType(from->GetAliasType());
  CFolder* device = from->GetFolderDevice();
  CFolderPage* page = from->GetFolderPage();
  switch (from->GetAliasType()) {
    case kAliasJump:
      to->SetFolderDevice(device);
      to->SetFolderPage(page);
      page->IncreaseLink();
      device->IncreaseLink();
      break;
    // Each target named by the link gains one count, so pasting a button with one button link
    // raises the button, its page and its device by 1 each. Delete relies on links being known
    // when it asks before removing something.
    case kAliasButtonLink:
      to->SetFolderDevice(device);
      to->SetFolderPage(page);
      to->SetWidgetButton(from->GetWidgetButton());
      from->GetWidgetButton()->IncreaseLink();
      page->IncreaseLink();
      device->IncreaseLink();
      break;
    case kAliasHardkeyLink:
      to->SetFolderDevice(device);
      to->SetHardkey(from->GetHardkey());
      device->IncreaseLink();
      from->GetHardkey()->IncreaseLink();
      break;
  }
  return to;
}

// ---- buttons and pages ----

void CClipboard::CopyButtonIn(CDocBase* source, const CWidgetButton& from, CWidgetButton& to) {
  CopyButtonFields(from, to);
  // The button slot is reused, so a state without a bitmap must overwrite the index left by an
  // earlier copy. States that have one get their pool index in the next step.
  for (int s = 0; s < kStates; ++s) to.SetBitmap(s, from.GetBitmap(s), from.GetDimension());
  CopyButtonBitmapsAndColors(
      from, to,
      [source](int index) -> const CCeBitmap* {
        return source ? source->GetBitmap(index) : nullptr;
      },
      [this](const CCeBitmap* bitmap) { return m_pPool->AddBitmap(bitmap); });
  CopyActions(from, to, [this](const CAction* action) { return CopyActionIn(action); });
}

// Works in the other direction from CopyButtonIn: indexes are looked up in the clipboard's pool,
// and the target document returns the new ones.
void CClipboard::CopyButtonOut(CDocBase* target, const CWidgetButton& from,
                               CWidgetButton& to) const {
  to.SetDocument(target);
  CopyButtonFields(from, to);
  for (int s = 0; s < kStates; ++s) to.SetBitmap(s, -1, from.GetDimension());
  CopyButtonBitmapsAndColors(
      from, to, [this](int index) -> const CCeBitmap* { return m_pPool->GetBitmap(index); },
      [target](const CCeBitmap* bitmap) { return target ? target->SetBitmap(bitmap) : -1; });
  CopyActions(from, to,
              [this, target](const CAction* action) { return CopyActionOut(target, action); });
}

void CClipboard::CopyPageIn(CDocBase* source, const CFolderPage& from, CFolderPage& to) {
  CopyPageFields(from, to);
  for (int i = 0; i < from.GetNrOfWidgets(); ++i) {
    auto* button = dynamic_cast<const CWidgetButton*>(from.GetWidget(i));
    // Other widget types are not stored, so CopyPageOut needs no type test of its own.
    if (!button || button->GetWidgetType() != kWidgetButton) continue;
    auto copy = std::make_unique<CWidgetButton>();
    CopyButtonIn(source, *button, *copy);
    to.AddWidget(copy.release());
  }
}

void CClipboard::CopyPageOut(CDocBase* target, const CFolderPage& from, CFolderPage& to) const {
  to.SetDocument(target);
  CopyPageFields(from, to);
  for (int i = 0; i < from.GetNrOfWidgets(); ++i) {
    auto* button = dynamic_cast<const CWidgetButton*>(from.GetWidget(i));
    if (!button) continue;
    auto copy = std::make_unique<CWidgetButton>();
    CopyButtonOut(target, *button, *copy);
    to.AddWidget(copy.release());
  }
}

// ---- copying in ----

void CClipboard::SetFolderDevice(CDocBase* source, const CFolderDevice* device) {
  Trace("CClipboard::SetFolderDevice");
  // Null leaves the earlier clipboard content untouched.
  if (!device) return;
  SetDocBase(source);
  m_gone.clear();
  // The old pages go before the pool, since their buttons hold indexes into it. The old hard keys
  // are removed by CopyHardkeys below.
  m_pDevice->RemoveAllFolders();
  m_pPool->RemoveAllBitmaps();
  CopyFolderFields(*device, *m_pDevice);
  m_pDevice->SetExtendedData(device->GetExtendedData());
  CopyHardkeys(device);
  CopyPages(*device, *m_pDevice, [this, source](const CFolderPage& from, CFolderPage& to) {
    CopyPageIn(source, from, to);
  });
}

void CClipboard::SetFolderPage(CDocBase* source, const CFolderPage* page) {
  Trace("CClipboard::SetFolderPage");
  if (!page) return;
  SetDocBase(source);
  m_gone.clear();
  m_pPage->RemoveAllFolders();
  m_pPage->RemoveAllWidgets();
  m_pPool->RemoveAllBitmaps();
  CopyPageIn(source, *page, *m_pPage);
}

void CClipboard::SetWidgetButton(CDocBase* source, const CWidgetButton* button) {
  Trace("CClipboard::SetWidgetButton");
  if (!button) return;
  SetDocBase(source);
  m_gone.clear();
  // CopyActions appends, so without this the actions of the previously copied button would be
  // pasted as well.
  m_pButton->RemoveAllActions();
  m_pPool->RemoveAllBitmaps();
  CopyButtonIn(source, *button, *m_pButton);
}

// Replaces the hard keys of the device slot only. It takes any folder and leaves the pool, the
// source document and the set of forgotten objects alone.
void CClipboard::CopyHardkeys(const CFolder* folder) {
  Trace("CClipboard::CopyHardkeys");
  if (!folder) return;
  m_pDevice->RemoveAllHardkeys();
  for (int i = 0; i < folder->GetNrOfHardkeys(); ++i) {
    const CHardkey* from = folder->GetHardkey(i);
    if (!from) continue;
    auto to = std::make_unique<CHardkey>();
    to->SetFunctionID(from->GetFunctionID());
    to->SetGID(from->GetGID());
    to->SetHardkeyID(from->GetHardkeyID());
    to->SetHardkeyLabel(from->GetHardkeyLabel());
    to->SetHardkeyName(from->GetHardkeyName());
    to->SetHardkeyType(from->GetHardkeyType());
    to->SetProgramable(from->IsProgrammable());
    CopyActions(*from, *to, [this](const CAction* action) { return CopyActionIn(action); });
    m_pDevice->AddHardkey(to.release());
  }
}

// ---- pasting ----

std::unique_ptr<CFolderDevice> CClipboard::GetFolderDevice(CDocBase* target) const {
  Trace("CClipboard::GetFolderDevice");
  if (!target) return nullptr;
  auto device = std::make_unique<CFolderDevice>();
  device->SetDocument(target);
  CopyFolderFields(*m_pDevice, *device);
  device->SetExtendedData(m_pDevice->GetExtendedData());
  CopyPages(*m_pDevice, *device, [this, target](const CFolderPage& from, CFolderPage& to) {
    CopyPageOut(target, from, to);
  });
  return device;
}

// Building the copy already passes bitmaps to the target and raises the counts of linked objects,
// before the caller has inserted the page. The same holds for the device and button versions.
std::unique_ptr<CFolderPage> CClipboard::GetFolderPage(CDocBase* target) const {
  Trace("CClipboard::GetFolderPage");
  if (!target) return nullptr;
  auto page = std::make_unique<CFolderPage>();
  CopyPageOut(target, *m_pPage, *page);
  return page;
}

std::unique_ptr<CWidgetButton> CClipboard::GetWidgetButton(CDocBase* target) const {
  Trace("CClipboard::GetWidgetButton");
  if (!target) return nullptr;
  auto button = std::make_unique<CWidgetButton>();
  CopyButtonOut(target, *m_pButton, *button);
  return button;
}

// Keys are matched by hard-key ID, not by position. With stored keys 3 and 5 and a folder holding
// 5 and 8, only key 5 changes: 3 has no counterpart and 8 no source. The folder's key keeps its
// own ID, name, type and programmable flag.
void CClipboard::PasteHardkeys(CDocBase* target, CFolder* folder) const {
  Trace("CClipboard::PasteHardkeys");
  if (!target || !folder) return;
  for (int i = 0; i < m_pDevice->GetNrOfHardkeys(); ++i) {
    const CHardkey* from = m_pDevice->GetHardkey(i);
    if (!from) continue;
    CHardkey* to = nullptr;
    // The search stops at the first key with the ID, because `to` is then set.
    for (int k = 0; k < folder->GetNrOfHardkeys() && !to; ++k)
      if (CHardkey* key = folder->GetHardkey(k); key && key->GetHardkeyID() == from->GetHardkeyID())
        to = key;
    if (!to) continue;
    to->SetFunctionID(from->GetFunctionID());
    to->SetGID(from->GetGID());
    to->SetHardkeyLabel(from->GetHardkeyLabel());
    // Pasted actions are appended after those the key already has.
    CopyActions(*from, *to,
                [this, target](const CAction* action) { return CopyActionOut(target, action); });
  }
}

// The rectangle starts at the origin, and negative sizes become 0: a width of -5 and a height of
// 40 give 0 by 40.
Rect CClipboard::GetWidgetRect() const {
  Trace("CClipboard::GetWidgetRect");
  const CDimension d = m_pButton->GetDimension();
  return {0, 0, std::max(0, d.GetWidth()), std::max(0, d.GetHeight())};
}

// Gives the state-0 picture, or null when that state has none. The pool owns the bitmap, so the
// pointer must not be kept past the next copy, which empties the pool.
const CBitmap* CClipboard::GetWidgetBitmap() const {
  Trace("CClipboard::GetWidgetBitmap");
  const int index = m_pButton->GetBitmap(0);
  if (index == -1) return nullptr;
  const CCeBitmap* bitmap = m_pPool->GetBitmap(index);
  return bitmap ? bitmap->GetBitmap() : nullptr;
}

}  // namespace tw4800::editing
