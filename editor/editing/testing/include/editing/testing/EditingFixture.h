// Shared fixture of the editing and property tests: a settings folder of the test's own,
// documents with a fake tree and a fake canvas widget, and model builders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/DocTW4800.h"
#include "documents/IPageViewTW4800.h"
#include "documents/ITreeViewTW4800.h"
#include "editing/EditingContext.h"
#include "editing/ICanvasHost.h"
#include "editing/IPropertiesSheet.h"
#include "editing/PageCanvas.h"
#include "tw4800/testing/TempFolder.h"
#include "tw4800/ui.h"

namespace tw4800::editing::test {

class FakeTree : public CView, public ITreeViewTW4800 {
 public:
  const char* GetRuntimeClassName() const override { return "CTreeViewTW4800"; }
  void PopulateTree() override {}
  void PopulateHome() override {}
  void SelectRoot() override {}
  void CollapseAll() override {}
  void ExpandAll() override {}
};

// The canvas widget: records what the canvas asks of it and forwards the document's calls.
class FakeCanvasHost : public CView, public ICanvasHost, public IPageViewTW4800 {
 public:
  const char* GetRuntimeClassName() const override { return "CScrollViewTW4800"; }
  // CView
  void OnUpdate(CView* sender, long hint, void* object) override {
    if (canvas) canvas->OnUpdate(sender, hint, object);
  }
  // IPageViewTW4800
  void ClosePage(CFolderPage* page) override {
    if (canvas) canvas->ClosePage(page);
  }
  void CloseAllPages() override {
    if (canvas) canvas->CloseAllPages();
  }
  int GetNrOfOpenPages() const override { return canvas ? canvas->GetNrOfFolders() : 0; }
  // ICanvasHost
  CPoint ScrollPosition() const override { return scroll; }
  void SetScrollSize(int width, int height) override { scrollSize = {width, height}; }
  void InvalidateClient(const Rect& r) override { invalidated.push_back(r); }
  void InvalidateAll() override { ++invalidatedAll; }
  CView* AsView() override { return this; }
  void ClearTreeSelection() override { ++treeCleared; }
  void ExecDrag() override {
    ++drags;
    if (onDrag) onDrag();
  }

  // Some invalidated rectangle covers the client rectangle wholly.
  bool Repainted(const Rect& client) const;

  CPageCanvas* canvas = nullptr;
  CPoint scroll;
  CPoint scrollSize;
  std::vector<Rect> invalidated;
  int invalidatedAll = 0;
  int treeCleared = 0;
  int drags = 0;
  std::function<void()> onDrag;
};

// A properties sheet that logs its calls.
class FakeSheet : public IPropertiesSheet {
 public:
  bool IsOpen() const override { return open; }
  void ClearSelection(bool) override { log.push_back("clear"); }
  void SetSelection(CWidgetButton*, CFolderPage*, CDocBase*) override { log.push_back("button"); }
  void SetSelection(CFolder* folder, CDocBase*) override {
    log.push_back(folder ? "folder:" + folder->GetFolderName() : "folder:null");
  }
  void SetActiveTab(int tab) override { log.push_back("tab:" + std::to_string(tab)); }
  void SendPropertiesMessage(int code) override { log.push_back("msg:" + std::to_string(code)); }
  bool open = true;
  std::vector<std::string> log;
};

// A new document of the edition with its views and its canvas (800 x 600 client area).
struct TestDoc {
  explicit TestDoc(CEditingContext& context, Edition edition = Edition::TW4800);
  ~TestDoc();
  CDocTW4800* operator->() { return doc.get(); }
  CDocTW4800* get() { return doc.get(); }
  CPageCanvas& Canvas() { return *canvas; }

  CEditingContext& context;
  std::unique_ptr<CDocTW4800> doc;
  FakeTree tree;
  FakeCanvasHost host;
  std::unique_ptr<CPageCanvas> canvas;
};

class EditingTest : public ::testing::Test {
 protected:
  EditingTest();
  ~EditingTest() override;

  std::unique_ptr<TestDoc> NewDoc() { return std::make_unique<TestDoc>(context); }
  // A setting of the canvas (the settings store of this test).
  void SetSetting(const std::string& name, unsigned value);

  // Builders: a device with `pages` empty pages ("P1", "P2", ...), a button on a page.
  static CFolderDevice* AddDevice(CDocTW4800* doc, const std::string& name, int pages);
  static CFolderPage* Page(CFolder* device, int index);
  static CWidgetButton* AddButton(CFolderPage* page, const std::string& label, int x, int y,
                                  int w = 20, int h = 10);
  static CActionAlias* AddLink(CWidgetButton* from, CFolder* device, CFolderPage* page,
                               CWidgetButton* target);
  static CActionAlias* AddJump(CWidgetButton* from, CFolder* device, CFolderPage* page);
  // Opens the page and selects the button through a click on its centre.
  static void Select(TestDoc& d, CWidgetButton* button);
  // Client point of the button's centre (the page must be open).
  static CPoint Centre(TestDoc& d, const CWidgetButton* button);

  tw4800::testing::TempFolder dir{"editing"};
  CEditingContext context;
};

// A 24-bit BMP file: every pixel `rgb` (0xRRGGBB).
std::string MakeBmp(int width, int height, unsigned rgb);
// Bitmap resources of the tests: 141 and 202 are 28 x 22 button faces.
void InstallTestResources();

}  // namespace tw4800::editing::test
