// Shared fixture of the property tests: a settings folder of the test's own, a TW4800 document
// with a fake tree and a fake canvas host, the sheet, and model builders.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "documents/DocTW4800.h"
#include "documents/IPageViewTW4800.h"
#include "documents/ITreeViewTW4800.h"
#include "editing/EditingContext.h"
#include "editing/ICanvasHost.h"
#include "editing/PageCanvas.h"
#include "sheet/PropShtProperties.h"
#include "tw4800/testing/TempFolder.h"

namespace tw4800::props::test {

class FakeTree : public CView, public ITreeViewTW4800 {
 public:
  const char* GetRuntimeClassName() const override { return "CTreeViewTW4800"; }
  void PopulateTree() override {}
  void PopulateHome() override {}
  void SelectRoot() override {}
  void CollapseAll() override {}
  void ExpandAll() override {}
};

class FakeCanvasHost : public CView, public tw4800::editing::ICanvasHost, public IPageViewTW4800 {
 public:
  const char* GetRuntimeClassName() const override { return "CScrollViewTW4800"; }
  void OnUpdate(CView* sender, long hint, void* object) override {
    hints.push_back(hint);
    if (canvas) canvas->OnUpdate(sender, hint, object);
  }
  void ClosePage(CFolderPage* page) override {
    if (canvas) canvas->ClosePage(page);
  }
  void CloseAllPages() override {
    if (canvas) canvas->CloseAllPages();
  }
  int GetNrOfOpenPages() const override { return canvas ? canvas->GetNrOfFolders() : 0; }
  CPoint ScrollPosition() const override { return {}; }
  void SetScrollSize(int, int) override {}
  void InvalidateClient(const tw4800::editing::Rect&) override {}
  void InvalidateAll() override {}
  CView* AsView() override { return this; }
  void ClearTreeSelection() override {}
  void ExecDrag() override {}
  tw4800::editing::CPageCanvas* canvas = nullptr;
  std::vector<long> hints;
};

class PropsTest : public ::testing::Test {
 protected:
  PropsTest() : PropsTest(Edition::TW4800) {}
  explicit PropsTest(Edition edition);
  ~PropsTest() override;

  // The main frame's answer to the sheet's and pages' reports: marks the document modified and
  // updates its views, as the editor's main frame does.
  int MainFrame(int code);

  CFolderDevice* AddDevice(const std::string& name, int pages);
  static CFolderPage* Page(CFolder* device, int index);
  static CWidgetButton* AddButton(CFolderPage* page, const std::string& label, int x, int y, int w = 20,
                                  int h = 10);
  // Opens the page on the canvas, selects the button there and pushes it to the sheet.
  void SelectButton(CFolderPage* page, CWidgetButton* button);
  void SelectFolder(CFolder* folder, int kind);
  CFolderHome* Home() const;
  // Writes a 24-bit BMP of one grey level into the test folder and returns its path.
  std::string WriteBmp(const std::string& name, int width, int height, unsigned char grey);
  // Shows the page's tab.
  void Activate(CPropPage* page);

  tw4800::testing::TempFolder dir{"props"};
  tw4800::editing::CEditingContext context;
  std::unique_ptr<CDocTW4800> doc;
  FakeTree tree;
  FakeCanvasHost host;
  std::unique_ptr<tw4800::editing::CPageCanvas> canvas;
  std::unique_ptr<CPropShtProperties> sheet;
  std::vector<int> reports;
};

// The byte string of a QString as the model stores it.
std::string Bytes(const QString& text);

}  // namespace tw4800::props::test
