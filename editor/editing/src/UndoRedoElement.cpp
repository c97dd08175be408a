/*
 * Carries one undoable value together with the pointers that say where it belongs. The value sits
 * in private model objects of the same classes as the live ones, so setting or reading it does not
 * touch the document. The kind decides which target GetTarget reports; the value setters do not
 * check it, so whoever fills an element must set the kind and the matching value. Bitmaps live in
 * the element's own set, with the private button holding their indexes.
 */
#include "editing/UndoRedoElement.h"

#include "EditTrace.h"
#include "model/Bitmap.h"
#include "model/Folder.h"
#include "model/SystemProperties.h"
#include "model/Widget.h"

namespace tw4800::editing {

CUndoRedoElement::CUndoRedoElement()
    : m_pButtonValue(std::make_unique<CWidgetButton>()),
      m_pPageValue(std::make_unique<CFolderPage>()),
      m_pDeviceValue(std::make_unique<CFolderDevice>()),
      m_pHeaderValue(std::make_unique<CCFSegHeader>()),
      m_pSettingsValue(std::make_unique<CCFSettings>()),
      m_pBitmaps(std::make_unique<CBitmapSet>()) {
  Trace("CUndoRedoElement::CUndoRedoElement");
}

CUndoRedoElement::~CUndoRedoElement() {
  Trace("CUndoRedoElement::~CUndoRedoElement");
  // The button value holds indexes into the bitmap set, so it goes before the set is emptied.
  m_pButtonValue.reset();
  m_pBitmaps->RemoveAllBitmaps();
}

bool CUndoRedoElement::SetElementType(int kind) {
  Trace("CUndoRedoElement::SetElementType");
  // A kind outside kUndoLabel to kUndoTimeouts is refused and the earlier kind stays.
  if (kind < kUndoLabel || kind > kUndoTimeouts) return false;
  m_iKind = kind;
  return true;
}

const void* CUndoRedoElement::GetTarget() const {
  switch (m_iKind) {
    case kUndoPageName:
      return m_pPage;
    case kUndoDeviceName:
      return m_pDevice;
    case kUndoVersion:
    case kUndoTimeouts:
      return m_pDocument;
    case kUndoNone:
      return nullptr;
    // Label, font size, position, dimension, colours and both bitmap kinds all act on the button.
    default:
      return m_pButton;
  }
}

void CUndoRedoElement::SetButtonLabel(std::string label) {
  m_pButtonValue->SetLabel(std::move(label));
}
std::string CUndoRedoElement::GetButtonLabel() const { return m_pButtonValue->GetLabel(); }
void CUndoRedoElement::SetButtonFontSize(int size) { m_pButtonValue->SetFontSize(size); }
int CUndoRedoElement::GetButtonFontSize() const { return m_pButtonValue->GetFontSize(); }
void CUndoRedoElement::SetButtonPosition(int x, int y) { m_pButtonValue->SetPosition(x, y); }
CPoint CUndoRedoElement::GetButtonPosition() const { return m_pButtonValue->GetPosition(); }
void CUndoRedoElement::SetButtonDimension(CDimension size) { m_pButtonValue->SetDimension(size); }
CDimension CUndoRedoElement::GetButtonDimension() const { return m_pButtonValue->GetDimension(); }

void CUndoRedoElement::SetButtonColors(bool label, int state, unsigned int color) {
  // The flag picks the text colour of the state; otherwise its fill colour is meant.
  if (label)
    m_pButtonValue->SetColorText(state, color);
  else
    m_pButtonValue->SetColor(state, color);
}

unsigned int CUndoRedoElement::GetButtonColors(bool label, int state) const {
  return label ? m_pButtonValue->GetColorText(state) : m_pButtonValue->GetColor(state);
}

void CUndoRedoElement::SetButtonBitmap(int state, const CCeBitmap* bitmap) {
  Trace("CUndoRedoElement::SetButtonBitmap");
  const int old = m_pButtonValue->GetBitmap(state);
  if (!bitmap) {
    m_pButtonValue->SetBitmap(state, -1, CDimension());
  } else {
    // The new bitmap is added before the old index is released below. If the set returns -1, the
    // state is stored as having no bitmap and a default dimension, just as for a null argument.
    const int index = m_pBitmaps->AddBitmap(bitmap);
    m_pButtonValue->SetBitmap(state, index, index == -1 ? CDimension() : bitmap->GetDimension());
  }
  if (old != -1) m_pBitmaps->RemoveBitmap(old);
}

// Null stands for no bitmap, which Restore in the undo code writes to the button as index -1.
const CCeBitmap* CUndoRedoElement::GetButtonBitmap(int state) const {
  const int index = m_pButtonValue->GetBitmap(state);
  return index == -1 ? nullptr : m_pBitmaps->GetBitmap(index);
}

void CUndoRedoElement::SetFolderPageName(std::string name) {
  m_pPageValue->SetFolderName(std::move(name));
}
std::string CUndoRedoElement::GetFolderPageName() const { return m_pPageValue->GetFolderName(); }
void CUndoRedoElement::SetFolderDeviceName(std::string name) {
  m_pDeviceValue->SetFolderName(std::move(name));
}
std::string CUndoRedoElement::GetFolderDeviceName() const {
  return m_pDeviceValue->GetFolderName();
}
void CUndoRedoElement::SetCFSegHeaderVersionString(std::string version) {
  m_pHeaderValue->SetVersionString(std::move(version));
}
std::string CUndoRedoElement::GetCFSegHeaderVersionString() const {
  return m_pHeaderValue->GetVersionString();
}
// Both timeouts share one settings value, so setting one leaves the other as it was.
void CUndoRedoElement::SetCFSettingLCDTimeout(int seconds) {
  m_pSettingsValue->SetLCDTimeOut(seconds);
}
int CUndoRedoElement::GetCFSettingLCDTimeout() const { return m_pSettingsValue->GetLCDTimeOut(); }
void CUndoRedoElement::SetCFSettingLCDBacklightTimeout(int seconds) {
  m_pSettingsValue->SetBackLightTimeOut(seconds);
}
int CUndoRedoElement::GetCFSettingLCDBacklightTimeout() const {
  return m_pSettingsValue->GetBackLightTimeOut();
}

}  // namespace tw4800::editing
