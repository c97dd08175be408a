// Fixtures shared by the model's tests: documents of each edition, a configuration builder,
// and BMP files built in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/DocBase.h"
#include "tw4800/testing/TempFolder.h"

namespace model_test {

// A document whose run-time class reports the given edition (the edition documents proper
// live with the configuration files).
class TestDoc : public CDocBase {
 public:
  explicit TestDoc(Edition edition = Edition::TW4800) : m_edition(edition) { SetDocTemplateName("TW4800"); }
  Edition GetEdition() const override { return m_edition; }
  bool SaveFile(int mode) override {
    ++saveCalls;
    lastSaveMode = mode;
    if (saveResult) SetModified(false);
    return saveResult;
  }
  bool saveResult = true;
  int saveCalls = 0;
  int lastSaveMode = -1;

 private:
  Edition m_edition;
};

// Builders that add top-down, as the editor does.
CFolderDevice* AddDevice(CDocBase& doc, const std::string& name, int pages, int buttonsPerPage);
CFolderPage* Page(CFolder* folder, int index);
CWidgetButton* Button(CFolder* folder, int page, int button);

// Aliases created the way the property pages create them: targets set, counts raised.
CActionAlias* AddJump(CWidgetButton* holder, CFolder* device, CFolderPage* page);
CActionAlias* AddJump(CHardkey* holder, CFolder* device, CFolderPage* page);
CActionAlias* AddButtonLink(CWidgetButton* holder, CFolder* device, CFolderPage* page, CWidgetButton* target);
CActionAlias* AddButtonLink(CHardkey* holder, CFolder* device, CFolderPage* page, CWidgetButton* target);
CActionAlias* AddKeyLink(CWidgetButton* holder, CFolder* device, CHardkey* target);

// An alias of any type with the targets given (each may be null), as a read file may hold
// one; with `counted` the count of each target set is raised, as a creator does.
struct AliasTargets {
  CFolder* device = nullptr;
  CFolderPage* page = nullptr;
  CWidgetButton* button = nullptr;
  CHardkey* key = nullptr;
};
CActionAlias* AddAlias(CWidgetButton* holder, int type, AliasTargets targets, bool counted);
CActionAlias* AddAlias(CHardkey* holder, int type, AliasTargets targets, bool counted);

// Every live alias of the document (buttons of every page, hard keys of every folder).
std::vector<CActionAlias*> AllAliases(CDocBase& doc);
// True when some alias of the document holds `target` in any of its four pointers.
bool AnyAliasPointsAt(CDocBase& doc, const void* target);

// ---- BMP files ----
struct Rgb {
  std::uint8_t r, g, b;
};
// A picture as rows of colours, top row first.
using Picture = std::vector<std::vector<Rgb>>;

// BMP file bytes of `pic` at the given depth (1, 4, 8 with a palette built from the picture;
// 16 as 5-5-5; 24; 32). `topDown` writes a negative height. `coreHeader` writes the 12-byte
// header (depths up to 24).
std::string MakeBmp(const Picture& pic, int bitCount, bool topDown = false, bool coreHeader = false);
// An 8-bit or 4-bit run-length encoded BMP of `pic` (at most 16 or 256 colours).
std::string MakeRleBmp(const Picture& pic, int bitCount);
// A 16-bit or 32-bit bit-field BMP with the given masks (40-byte header plus masks, or a V5
// header when `v5`).
std::string MakeBitFieldsBmp(const Picture& pic, int bitCount, std::uint32_t r, std::uint32_t g,
                             std::uint32_t b, bool v5 = false);

// A w x h picture with a simple pattern of up to `colours` colours.
Picture Pattern(int w, int h, int colours = 4);

// A fresh temporary folder, removed at destruction.
using TempDir = tw4800::testing::TempFolder;

}  // namespace model_test
