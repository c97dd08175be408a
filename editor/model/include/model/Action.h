// Actions: the steps a button or a programmable hard key plays (IR code, alias, beep, delay),
// and the ordered, owning action list.
#pragma once

#include <vector>

#include "model/ValueTypes.h"

class CDocBase;
class CFolder;
class CFolderPage;
class CHardkey;
class CWidgetButton;

// Action types.
enum : int { kActionIRCode = 0, kActionAlias = 1, kActionBeep = 2, kActionDelay = 3 };
// IR code types.
enum : int { kIRCodeNormal = 0, kIRCodeSpecific = 1, kIRCodeLearned = 2 };
// Alias types.
enum : int { kAliasJump = 0, kAliasButtonLink = 1, kAliasHardkeyLink = 2 };

class CAction {
 public:
  CAction();
  virtual ~CAction();
  CAction(const CAction&) = delete;
  CAction& operator=(const CAction&) = delete;

  int GetActionType() const;
  // Stores 0 to 3; any other value gives false and keeps the old type.
  bool SetActionType(int type);
  CDocBase* GetDocument() const;
  void SetDocument(CDocBase* document);

 private:
  int m_iActionType;
  CDocBase* m_pDocument;
};

class CActionIRCode : public CAction {
 public:
  CActionIRCode();
  ~CActionIRCode() override;

  int GetIRCodeType() const;
  bool SetIRCodeType(int type);  // 0, 1 or 2
  int GetDurationType() const;
  bool SetDurationType(int type);  // 0 or 1
  int GetDuration() const;
  void SetDuraration(int duration);  // a negative value stores 0
  CCode GetCode() const;
  void SetCode(CCode code);

 private:
  int m_iIRCodeType;
  int m_iDuration;
  int m_iDurationType;
  CCode m_Code;
};

// A jump to a page or a link to another button's or hard key's actions. The targets are plain
// pointers into the same document; the device target is the top-level folder that holds the
// target (a device folder, or the home folder, whichever class it was built as).
class CActionAlias : public CAction {
 public:
  CActionAlias();
  // Gives the link counts back (ClearLinks), then resets.
  ~CActionAlias() override;

  int GetAliasType() const;
  bool SetAliasType(int type);  // 0 jump, 1 button link, 2 hard-key link

  CFolderPage* GetFolderPage() const;
  CFolder* GetFolderDevice() const;
  CHardkey* GetHardkey() const;
  CWidgetButton* GetWidgetButton() const;
  // Store a non-null target; null is ignored (a target can be replaced, never cleared).
  void SetFolderPage(CFolderPage* page);
  void SetFolderDevice(CFolder* device);
  void SetHardkey(CHardkey* hardkey);
  void SetWidgetButton(CWidgetButton* button);

  // Lowers the counts of the targets that the alias type uses, once: later calls (and the
  // destructor) give nothing back again. Nothing happens unless the alias's document is an
  // edition document.
  void ClearLinks();

  // True when the targets that the alias type uses include `target`.
  bool UsesTarget(const void* target) const;

 private:
  friend struct CAliasAccess;
  int m_iAliasType;
  CFolderPage* m_pFolderPage;
  CFolder* m_pFolderDevice;
  CHardkey* m_pHardkey;
  CWidgetButton* m_pWidgetButton;
  bool m_bReleased = false;
};

class CActionBeep : public CAction {
 public:
  CActionBeep();
  CActionBeep(const CActionBeep& beep);  // frequency, duration and volume; no type, no document
  ~CActionBeep() override;
  // Copies frequency, duration and volume only.
  CActionBeep& operator=(const CActionBeep& beep);

  int GetFrequency() const;
  void SetFrequency(int frequency);  // Hz
  float GetDuration() const;         // tenths of a second
  void SetDuration(int tenths);
  float GetVolume() const;  // 0 to 127
  void SetVolume(float volume);

 private:
  int m_iFrequency;
  float m_fDuration;
  float m_fVolume;
};

class CActionDelay : public CAction {
 public:
  CActionDelay();
  ~CActionDelay() override;
  float GetDelay() const;  // seconds
  void SetDelay(float seconds);
  // The delay in whole milliseconds, rounded to the nearest (the XML form).
  int GetDelayMilliseconds() const;

 private:
  float m_fDelay;
};

// The ordered, owning action list of a button or hard key (playing order).
class CActionSet {
 public:
  CActionSet();
  virtual ~CActionSet();
  CActionSet(const CActionSet&) = delete;
  CActionSet& operator=(const CActionSet&) = delete;

  int GetNrOfActions() const;
  // Appends; returns the new index, -1 for null.
  int AddAction(CAction* action);
  // Deletes the action at the index; false outside the list.
  bool RemoveAction(int index);
  void RemoveAllActions();
  // The action or null outside the list.
  CAction* GetAction(int index) const;
  // Replaces the pointer at the index without deleting the old action (the caller keeps it).
  // False for null or an index outside the list.
  bool SetAction(int index, CAction* action);

 private:
  std::vector<CAction*> m_actions;
};
