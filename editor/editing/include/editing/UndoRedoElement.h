// One recorded change: the old value of one property and the object it belongs to.
#pragma once

#include <memory>
#include <string>

#include "model/ValueTypes.h"

class CBitmapSet;
class CCeBitmap;
class CCFSegHeader;
class CCFSettings;
class CDocBase;
class CFolderDevice;
class CFolderPage;
class CWidgetButton;

namespace tw4800::editing {

// Element kinds.
enum UndoKind : int {
  kUndoNone = -1,
  kUndoLabel = 0,
  kUndoFontSize = 1,
  kUndoPosition = 2,
  kUndoDimension = 3,
  kUndoColors = 4,
  kUndoBitmapPressed = 5,
  kUndoBitmapNormal = 6,
  kUndoPageName = 7,
  kUndoDeviceName = 8,
  kUndoVersion = 9,
  kUndoTimeouts = 10,
};

class CUndoRedoElement {
 public:
  CUndoRedoElement();
  virtual ~CUndoRedoElement();
  CUndoRedoElement(const CUndoRedoElement&) = delete;
  CUndoRedoElement& operator=(const CUndoRedoElement&) = delete;

  int GetElementType() const { return m_iKind; }
  bool SetElementType(int kind);  // 0 to 10

  // ---- targets (not owned) ----
  // The document: the target of kinds 9 and 10; for the others the target's document (the
  // store fills it in from the target when it is not set).
  void SetDocBase(CDocBase* document) { m_pDocument = document; }
  CDocBase* GetDocBase() const { return m_pDocument; }
  void SetWidgetButton(CWidgetButton* button) { m_pButton = button; }
  CWidgetButton* GetWidgetButton() const { return m_pButton; }
  void SetFolderPage(CFolderPage* page) { m_pPage = page; }
  CFolderPage* GetFolderPage() const { return m_pPage; }
  void SetFolderDevice(CFolderDevice* device) { m_pDevice = device; }
  CFolderDevice* GetFolderDevice() const { return m_pDevice; }
  // The kind's target object (button, page, device or document), null when unset.
  const void* GetTarget() const;

  // ---- values ----
  void SetButtonLabel(std::string label);
  std::string GetButtonLabel() const;
  void SetButtonFontSize(int size);
  int GetButtonFontSize() const;
  void SetButtonPosition(int x, int y);
  CPoint GetButtonPosition() const;
  void SetButtonDimension(CDimension size);
  CDimension GetButtonDimension() const;
  // `label` true: text colour, false: background colour; states 0 and 1.
  void SetButtonColors(bool label, int state, unsigned int color);
  unsigned int GetButtonColors(bool label, int state) const;
  // States 0 and 1: a copy of the bitmap goes into the element's own pool; null records "no
  // bitmap".
  void SetButtonBitmap(int state, const CCeBitmap* bitmap);
  // The recorded bitmap, null when the state had none.
  const CCeBitmap* GetButtonBitmap(int state) const;
  void SetFolderPageName(std::string name);
  std::string GetFolderPageName() const;
  void SetFolderDeviceName(std::string name);
  std::string GetFolderDeviceName() const;
  void SetCFSegHeaderVersionString(std::string version);
  std::string GetCFSegHeaderVersionString() const;
  void SetCFSettingLCDTimeout(int seconds);
  int GetCFSettingLCDTimeout() const;
  void SetCFSettingLCDBacklightTimeout(int seconds);
  int GetCFSettingLCDBacklightTimeout() const;

 private:
  int m_iKind = kUndoNone;
  std::unique_ptr<CWidgetButton> m_pButtonValue;
  std::unique_ptr<CFolderPage> m_pPageValue;
  std::unique_ptr<CFolderDevice> m_pDeviceValue;
  std::unique_ptr<CCFSegHeader> m_pHeaderValue;
  std::unique_ptr<CCFSettings> m_pSettingsValue;
  CDocBase* m_pDocument = nullptr;
  CWidgetButton* m_pButton = nullptr;
  CFolderPage* m_pPage = nullptr;
  CFolderDevice* m_pDevice = nullptr;
  std::unique_ptr<CBitmapSet> m_pBitmaps;
};

}  // namespace tw4800::editing
