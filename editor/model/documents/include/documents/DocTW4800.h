// The document of the TW4800 edition: its tables, a new configuration's contents, saving and
// loading through CFactoryTW4800, the device overview pages, and its command handlers and
// enabling rules as plain operations that the main frame wires to its menus.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/docbase.h"
#include "model/sysprops.h"

// What the document needs of its configuration tree (a CView whose run-time class name is
// "CTreeViewTW4800" and that implements this).
class ITreeViewTW4800 {
 public:
  virtual ~ITreeViewTW4800() = default;
  virtual void PopulateTree() = 0;  // rebuild from the document
  virtual void PopulateHome() = 0;  // rebuild the home branch
  virtual void SelectRoot() = 0;
  virtual void CollapseAll() = 0;
  virtual void ExpandAll() = 0;
};

// What the document needs of its page canvas (a CView named "CScrollViewTW4800").
class IPageViewTW4800 {
 public:
  virtual ~IPageViewTW4800() = default;
  virtual void ClosePage(CFolderPage* page) = 0;
  virtual void CloseAllPages() = 0;
  virtual int GetNrOfOpenPages() const = 0;
};

// The application state that the enabling rules read: the selection kind (0 none, 2 button,
// 4 page body, 5 page caption, 6 close box, 101 page, 102 device, 103 home, 104 hard keys,
// 105 overview page), the clipboard type (-1 empty, 0 device, 1 page, 2 button, 4 file name)
// and whether the selection holds the home folder.
struct TW4800CommandState {
  int selection = 0;
  int clipboardType = -1;
  bool selectionHoldsHome = false;
};

// Refreshes the properties sheet's active page after the model changed under it (no-op when
// the sheet is closed). Installed by the main frame.
void SetPropertiesRefresher(void (*refresh)());

// Command ids of the edition document.
enum : unsigned {
  kCmdFileSave = 32774,
  kCmdFileSaveAs = 32775,
  kCmdViewCloseAllPages = 32804,
  kCmdViewCollapseAll = 32802,
  kCmdViewExpandAll = 32801,
  kCmdEditLabel = 32796,
  kCmdToolsEmulator = 32818,
  kCmdToolsDownload = 32778,
  kCmdToolsRevert = 32823,
  kCmdInsertDevice = 32805,
  kCmdInsertPage = 32806,
  kCmdEditCopy = 32784,
  kCmdEditCut = 32783,
  kCmdEditDelete = 32786,
  kCmdEditPaste = 32785,
  kCmdViewOpenPage = 32803,
  kCmdToolsDefBrand = 32797,
  kCmdInsertButton = 32808,
  kCmdInsertActionIrcode = 32817,
  kCmdToolsCenterHorz = 32833,
  kCmdToolsCenterVert = 32832,
};

inline constexpr const char kFilterTW4800[] = "TW4800 Configuration Files (*.zcf)|*.zcf|All Files (*.*)|*.*||";
inline constexpr const char kDefaultIrDatabasePassword[] = "48rT7Hm3";

// What differs between the two edition documents.
struct DocEditionTraits {
  const char* templateName;
  const char* homeName;         // home folder of a new document
  const char* passwordSetting;  // the IR database password's setting and its default
  const char* passwordDefault;
  const char* dsnName;
  std::vector<std::pair<const char*, int>> gids;  // device functions (name, number)
  int overviewTextNormal, overviewTextPressed, overviewBackNormal, overviewBackPressed;  // colour indexes
  int narrowNormal, narrowPressed, wideNormal, widePressed;  // overview bitmap resources
};
const DocEditionTraits& TraitsTW4800();
const DocEditionTraits& TraitsLXA720();

class CDocTW4800 : public CDocBase {
 public:
  CDocTW4800();
  ~CDocTW4800() override;

  Edition GetEdition() const override { return Edition::TW4800; }

  void InitializePalette() override;
  void InitializeColors() override;
  void InitializeFonts() override;
  void InitializeGIDs() override;
  void StartLoad() override;
  void StartSave() override;

  bool OnNewDocument() override;
  // Mode 0 Save, 1 Save As. True when the archive was written.
  bool SaveFile(int mode) override;
  // Reads the document's file (its file name must be set). True when it was read.
  bool LoadFile();
  bool SetViewPointers();

  // Throws the home folder's pages away and builds them again from the device folders.
  bool GenerateDeviceOverview();
  // The steps that a download and a simulator launch share: regenerate the overview when
  // modified, write the XML and bitmaps into DATA, translate them into DATA/panelsmith.cf.
  bool PrepareCFImage();

  CSysPropsLXA720& GetSysProps() { return m_SysProps; }
  const CSysPropsLXA720& GetSysProps() const { return m_SysProps; }
  ITreeViewTW4800* GetTreeView() const { return m_pTreeView; }
  IPageViewTW4800* GetPageView() const { return m_pPageView; }

  // ---- command handlers ----
  void OnFileSave();
  void OnFileSaveas();
  void OnViewCloseallpages();
  void OnViewCollapseall();
  void OnViewExpandall();
  void OnEditLabel();

  // ---- enabling rules ----
  bool OnUpdateInsertDevice(const TW4800CommandState& s) const;
  bool OnUpdateInsertPage(const TW4800CommandState& s) const;
  bool OnUpdateEditCopy(const TW4800CommandState& s) const;
  bool OnUpdateEditCut(const TW4800CommandState& s) const;
  bool OnUpdateEditDelete(const TW4800CommandState& s) const;
  bool OnUpdateEditLabel(const TW4800CommandState& s) const;
  bool OnUpdateEditPaste(const TW4800CommandState& s) const;
  // nullopt: leave the command as it is (no page view).
  std::optional<bool> OnUpdateViewCloseallpages() const;
  bool OnUpdateViewOpenpage(const TW4800CommandState& s) const;
  bool OnUpdateToolsDefBrand(const TW4800CommandState& s) const;
  bool OnUpdateInsertButton(const TW4800CommandState& s) const;
  bool OnUpdateInsertActionIrcode(const TW4800CommandState& s) const;
  bool OnUpdateToolsRevert(const TW4800CommandState& s) const;
  bool OnUpdateToolsCenterHorz(const TW4800CommandState& s) const;
  bool OnUpdateToolsCenterVert(const TW4800CommandState& s) const;
  // The rule of any of the commands above by id; nullopt for another command or no change.
  std::optional<bool> OnUpdateCommand(unsigned command, const TW4800CommandState& s) const;

 protected:
  explicit CDocTW4800(const DocEditionTraits& traits);

 private:
  const DocEditionTraits& m_traits;
  ITreeViewTW4800* m_pTreeView = nullptr;
  IPageViewTW4800* m_pPageView = nullptr;
  CSysPropsLXA720 m_SysProps;
};

// The document of the second edition: never registered or created by the editor; it
// differs from its twin in its tables, the new home folder's name, the overview's colours and
// bitmaps and its factory (archive type 0, no translator).
class CDocLXA720 : public CDocTW4800 {
 public:
  CDocLXA720();
  ~CDocLXA720() override;
  Edition GetEdition() const override { return Edition::LXA720; }
};

namespace tw4800::config {
// The BMP file of one of the device overview's button bitmaps (resources 265 to 268, and the
// second edition's 145, 198, 200 and 201), or
// nullopt for another id. The shell's resource loader may serve these.
std::optional<std::string> OverviewBitmapResource(int resourceId);
}  // namespace tw4800::config
