// Shared fixtures of the configuration tests: a shell host with its own application folder,
// the two views a document needs, the bitmap resources, and document builders.
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/DocLXA720.h"
#include "documents/DocTW4800.h"
#include "documents/IPageViewTW4800.h"
#include "documents/ITreeViewTW4800.h"
#include "documents/OverviewBitmaps.h"
#include "files/Factory.h"
#include "tw4800/testing/TempFolder.h"

namespace tw4800::config::test {

using tw4800::testing::TempFolder;
using tw4800::testing::listTree;
using tw4800::testing::readText;
using tw4800::testing::writeText;

class TestHost : public CDocHost {
 public:
  explicit TestHost(std::filesystem::path app) : m_app(std::move(app)) {}
  bool HasMainFrame() const override { return mainFrame; }
  std::filesystem::path GetApplicationPath() const override { return m_app; }
  std::optional<std::string> PromptSaveFileName(const SaveFileDialogSpec& spec) override {
    prompts.push_back(spec);
    return saveAnswer;
  }
  void AddToRecentFileList(const std::string& path) override { recent.push_back(path); }
  void SetStatusText(int, const std::string& text) override { status.push_back(text); }
  void ShowPropertiesTab(int tab) override { tabs.push_back(tab); }

  bool mainFrame = true;
  std::optional<std::string> saveAnswer;
  std::vector<SaveFileDialogSpec> prompts;
  std::vector<std::string> recent, status;
  std::vector<int> tabs;

 private:
  std::filesystem::path m_app;
};

class FakeTree : public CView, public ITreeViewTW4800 {
 public:
  const char* GetRuntimeClassName() const override { return "CTreeViewTW4800"; }
  void PopulateTree() override { ++populated; }
  void PopulateHome() override { ++homes; }
  void SelectRoot() override { ++roots; }
  void CollapseAll() override {}
  void ExpandAll() override {}
  int populated = 0, homes = 0, roots = 0;
};

class FakePage : public CView, public IPageViewTW4800 {
 public:
  const char* GetRuntimeClassName() const override { return "CScrollViewTW4800"; }
  void ClosePage(CFolderPage* page) override { closed.push_back(page); }
  void CloseAllPages() override { ++closedAll; }
  int GetNrOfOpenPages() const override { return open; }
  std::vector<CFolderPage*> closed;
  int closedAll = 0;
  int open = 0;
};

// A document with its views (the views die with it).
struct Doc {
  Doc();
  ~Doc();
  CDocTW4800* operator->() { return doc.get(); }
  CDocTW4800& operator*() { return *doc; }
  std::unique_ptr<CDocTW4800> doc;
  FakeTree tree;
  FakePage page;
};

// One test's world: application folder, host, resources, quiet message boxes.
class Env {
  TempFolder m_folder;

 public:
  Env();
  ~Env();
  const std::filesystem::path& app() const { return m_folder.path(); }
  std::filesystem::path data() const { return app() / "DATA"; }
  std::filesystem::path operator/(std::string_view rel) const { return m_folder / rel; }
  TestHost host;
};

// The fixed clock of the golden files: 21/12/2026 12:34:56.
std::tm fixedTime();

// A 24-bit BMP file of the given size, every pixel `grey` except pixel (0,0) = `mark`.
std::string makeBmp(int width, int height, unsigned char grey, unsigned char mark = 0);

// Builders.
std::unique_ptr<Doc> newDocument();
CFolderDevice* addDevice(CDocTW4800& doc, const std::string& name, int pages);
CWidgetButton* addButton(CFolder* page, const std::string& label, int x, int y);
CActionAlias* addJump(CHardkey* key, CFolder* device, CFolderPage* page);
// The document of the golden file "rich_document.xml".
std::unique_ptr<Doc> richDocument(const Env& env);
// The large benchmark configuration: `devices` devices x 20 pages x 30 buttons, 500 distinct
// bitmaps (written under env / "src"), a beep on every button.
std::unique_ptr<Doc> largeDocument(const Env& env, int devices);

// The XML text a factory writes for the document (bitmaps go to `work`).
std::string xmlOf(CDocTW4800& doc, const std::filesystem::path& work);
std::string readGolden(const std::string& name);

}  // namespace tw4800::config::test
