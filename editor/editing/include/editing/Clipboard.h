// The editor's own clipboard: a deep copy of one device, page or button with the bitmaps it
// uses in a pool of its own, or a gallery file name.
//
// Alias actions inside the stored copy point at objects of the source document. They are
// followed on a paste only into that same document, only while it is open, and only when the
// targets are still part of it and were not reported gone (ForgetObject) since the copy.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "editing/Rect.h"

class CAction;
class CBitmap;
class CBitmapSet;
class CDocBase;
class CFolder;
class CFolderDevice;
class CFolderPage;
class CHardkey;
class CWidgetButton;

namespace tw4800::editing {

// Clipboard types.
enum ClipboardType : int {
  kClipNone = -1,
  kClipDevice = 0,
  kClipPage = 1,
  kClipButton = 2,
  kClipUnused = 3,
  kClipFile = 4,
};

class CClipboard {
 public:
  CClipboard();
  virtual ~CClipboard();
  CClipboard(const CClipboard&) = delete;
  CClipboard& operator=(const CClipboard&) = delete;

  int GetClipboardType() const { return m_iType; }
  // -1 to 4: stores it and returns true; any other value returns false and keeps the type.
  bool SetClipboardType(int type);
  // The document of the last copy (not owned; null once it was closed).
  void SetDocBase(CDocBase* document) { m_pSource = document; }
  CDocBase* GetDocBase() const { return m_pSource; }
  void SetText(std::string text) { m_strText = std::move(text); }
  std::string GetText() const { return m_strText; }

  // ---- copying in (the caller sets the type); a null object changes nothing ----
  void SetFolderDevice(CDocBase* source, const CFolderDevice* device);  // with its hard keys
  void SetFolderPage(CDocBase* source, const CFolderPage* page);
  void SetWidgetButton(CDocBase* source, const CWidgetButton* button);
  // Replaces the stored device's hard keys with copies of the folder's.
  void CopyHardkeys(const CFolder* folder);

  // ---- pasting: a new, independent deep copy for `target` (the caller owns it) ----
  // The stored device without its hard keys: insert it, then PasteHardkeys on it.
  std::unique_ptr<CFolderDevice> GetFolderDevice(CDocBase* target) const;
  std::unique_ptr<CFolderPage> GetFolderPage(CDocBase* target) const;
  std::unique_ptr<CWidgetButton> GetWidgetButton(CDocBase* target) const;
  // Gives each key of `folder` with a stored key's id that key's function id, GID, label and
  // (appended) actions.
  void PasteHardkeys(CDocBase* target, CFolder* folder) const;

  // (0, 0, width, height) of the stored button.
  Rect GetWidgetRect() const;
  // The display copy of the stored button's state-0 bitmap in the clipboard's pool; null when
  // it has none.
  const CBitmap* GetWidgetBitmap() const;

  // ---- the stored objects (read-only; tests and drag feedback) ----
  const CFolderDevice& StoredDevice() const { return *m_pDevice; }
  const CFolderPage& StoredPage() const { return *m_pPage; }
  const CWidgetButton& StoredButton() const { return *m_pButton; }
  const CBitmapSet& Pool() const { return *m_pPool; }

  // ---- keeping references valid ----
  // The document was closed: the clipboard no longer knows it as its source, so no alias of
  // the stored copy is followed any more.
  void ForgetDocument(const CDocBase* document);
  // An object of the source document was deleted: aliases that point at it are left out of
  // every later paste.
  void ForgetObject(const void* object);

 private:
  void CopyButtonIn(CDocBase* source, const CWidgetButton& from, CWidgetButton& to);
  void CopyButtonOut(CDocBase* target, const CWidgetButton& from, CWidgetButton& to) const;
  void CopyPageIn(CDocBase* source, const CFolderPage& from, CFolderPage& to);
  void CopyPageOut(CDocBase* target, const CFolderPage& from, CFolderPage& to) const;
  CAction* CopyActionIn(const CAction* action) const;
  CAction* CopyActionOut(CDocBase* target, const CAction* action) const;
  bool AliasTargetsValid(CDocBase* target, const CAction* alias) const;

  int m_iType = kClipNone;
  std::unique_ptr<CFolderDevice> m_pDevice;
  std::unique_ptr<CFolderPage> m_pPage;
  std::unique_ptr<CWidgetButton> m_pButton;
  std::unique_ptr<CBitmapSet> m_pPool;
  std::string m_strText;
  CDocBase* m_pSource = nullptr;
  std::set<const void*> m_gone;  // source objects deleted since the last copy
};

}  // namespace tw4800::editing
