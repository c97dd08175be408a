// The folder tree: home folder, device folders and pages, and the owning folder set.
//
// What a folder is follows from its folder type, not its class: a home folder is a CFolderHome
// in a new document but a CFolderDevice of type 0 in an opened one. Code that needs to know
// tests GetFolderType().
#pragma once

#include <string>
#include <vector>

#include "model/Hardkey.h"
#include "model/ValueTypes.h"
#include "model/Widget.h"

class CDocBase;
class CFolder;

// Folder types.
enum : int { kFolderHome = 0, kFolderDevice = 2, kFolderPage = 5 };

// The owning set of folders.
class CFolderSet {
 public:
  CFolderSet();
  virtual ~CFolderSet();
  CFolderSet(const CFolderSet&) = delete;
  CFolderSet& operator=(const CFolderSet&) = delete;

  int GetNrOfFolders() const;
  CFolder* GetFolder(int index) const;
  // Deletes the folder at the index (after removing the aliases elsewhere that point into it).
  bool RemoveFolder(int index);
  void RemoveAllFolders();
  // Hard-key step (home and device folders of an edition document get the edition's keys),
  // then append. -1 for null.
  int AddFolder(CFolder* folder);
  // Hard-key step, then insert at the index (0 to the count; a larger index appends).
  bool InserFolderAt(int index, CFolder* folder);

  static void AddHardkeysTW4800(CFolder* folder);
  static void AddHardkeysLXA720(CFolder* folder);

 private:
  friend class CFolder;
  friend class CDocBase;
  void HardkeyStep(CFolder* folder);
  void DeleteAll();
  std::vector<CFolder*> m_folders;
};

class CFolder {
 public:
  CFolder();
  virtual ~CFolder();
  CFolder(const CFolder&) = delete;
  CFolder& operator=(const CFolder&) = delete;

  int GetFolderType() const;
  bool SetFolderType(int type);  // 0 to 6
  std::string GetFolderName() const;
  void SetFolderName(std::string name);
  CPoint GetPosition() const;
  void SetPosition(int x, int y);
  CDimension GetDimension() const;
  void SetDimension(CDimension dimension);
  void SetDimension(int width, int height);
  CDocBase* GetDocument() const;
  void SetDocument(CDocBase* document);  // nothing below the folder changes

  // Child folders (pages). AddFolder/InserFolderAt give the child this folder's document.
  int AddFolder(CFolder* folder);
  bool InserFolderAt(int index, CFolder* folder);
  CFolder* GetFolder(int index) const;
  int GetNrOfFolders() const;
  bool RemoveFolder(int index);
  void RemoveAllFolders();

  // Hard keys. AddHardkey gives the key this folder's document.
  int AddHardkey(CHardkey* hardkey);
  CHardkey* GetHardkey(int index) const;
  int GetNrOfHardkeys() const;
  void RemoveAllHardkeys();

  int IncreaseLink();
  int DecreaseLink();
  int IsLinked() const;

  // The clearing of a top-level folder (a device, or the home folder): clears each linked page
  // and hard key with this folder as their device. Nothing happens outside an edition document.
  void ClearLinks();

 protected:
  // Run first by the most derived destructor: makes the deletion of this subtree safe.
  void PrepareDelete();

 private:
  friend struct CModelWalk;
  CFolderSet m_Folders;
  int m_iFolderType;
  std::string m_strFolderName;
  int m_iLinkCount;
  int m_iPosX;
  int m_iPosY;
  CDimension m_Dimension;
  CHardkeySet m_Hardkeys;
  CDocBase* m_pDocument;
  bool m_bDeletePrepared = false;
  bool m_bDeleteScopeOwner = false;
};

class CFolderHome : public CFolder {
 public:
  CFolderHome();
  ~CFolderHome() override;
};

class CFolderDevice : public CFolder {
 public:
  CFolderDevice();
  ~CFolderDevice() override;

  CExtendedData GetExtendedData() const;
  void SetExtendedData(CExtendedData data);
  // Removes every alias that points into the device (CFolder::ClearLinks).
  void ClearLinks();

 private:
  CExtendedData m_ExtendedData;
};

class CFolderPage : public CFolder {
 public:
  CFolderPage();
  ~CFolderPage() override;

  int GetNrOfWidgets() const;
  CWidget* GetWidget(int index) const;
  bool RemoveWidget(int index);
  void RemoveAllWidgets();
  // Sets the widget's document to the page's and appends it; -1 for null.
  int AddWidget(CWidget* widget);
  int GetMaxNrOfWidgets() const;
  void SetMaxNrOfWidgets(int max);
  int GetMaxSizeKB() const;
  void SetMaxSizeKB(int max);

  // The top-level folder of the document that holds this page; null when the page has no
  // edition document or no top-level folder holds it.
  CFolder* GetParentFolder() const;

  // Removes the button links to this page's buttons and the jumps to this page whose device
  // target is `device` (the top-level folder that holds the page). The scan ends once the
  // page's count is 0; nothing happens outside an edition document.
  void ClearLinks(CFolder* device);

 private:
  friend struct CModelWalk;
  CWidgetSet m_Widgets;
  int m_iMaxSizeKB;
  int m_iMaxNrOfWidgets;
};
