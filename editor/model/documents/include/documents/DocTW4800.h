// The document of the TW4800 edition: its tables, a new configuration's contents, saving and
// loading through CFactoryTW4800, the device overview pages, and its command handlers and
// enabling rules as plain operations that the main frame wires to its menus. Its two views
// implement ITreeViewTW4800 and IPageViewTW4800 (headers of their own, for the Qt views).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/DocBase.h"
#include "model/SystemProperties.h"
#include "res/Resource.h"

class IPageViewTW4800;
class ITreeViewTW4800;

// The application state that the enabling rules read: the selection kind (0 none, 2 button,
// 4 page body, 5 page caption, 6 close box, 101 page, 102 device, 103 home, 104 hard keys,
// 105 overview page), the clipboard type (-1 empty, 0 device, 1 page, 2 button, 4 file name)
// and whether the selection holds the home folder.
struct TW4800CommandState {
  int selection = 0;
  int clipboardType = -1;
  bool selectionHoldsHome = false;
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
  CSysPropsLXA720* GetEditionSysProps() override { return &m_SysProps; }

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

  // ---- device commands (DocTW4800_Device.cpp) ----
  // Download (32778) and revert (32823): the modal progress dialog with the worker that runs
  // StartDownload or StartRevert. Simulator (32818): StartupEmulator("TW4800").
  void OnToolsDownload();
  void OnToolsRevert();
  void OnToolsEmulator();
  // On the download worker: DATA emptied, the image built and translated, then programmed.
  void StartDownload() override;
  // On the revert worker: the installed factory image programmed.
  void StartRevert() override;
  // Builds the image and starts the simulator of `editionFolder` on it; true once it runs.
  bool StartupEmulator(const std::string& editionFolder);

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
