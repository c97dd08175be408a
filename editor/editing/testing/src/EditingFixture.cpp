/*
 * Builds what an editing test runs in: a settings file in a temporary folder, documents wired to
 * fake views and a real canvas, and small models of devices, pages, buttons and links. The
 * EditingTest constructor comes first, because it points the registry at the test's folder and
 * installs the bitmap loader. A TestDoc then joins document, host and canvas in the shared context
 * and takes them apart again when it dies. Select and Centre work through client coordinates, as a
 * mouse click would.
 */
#include "editing/testing/EditingFixture.h"

#include <cstdlib>
#include <fstream>

#include "bmp_builder.h"
#include "core/Registry.h"
#include "documents/DocLXA720.h"
#include "editing/ViewButton.h"
#include "editing/ViewPage.h"
#include "model/Bitmap.h"
#include "tw4800/ui.h"

namespace tw4800::editing::test {

namespace fs = std::filesystem;

// Two rectangles that cover the client rectangle only together do not count. A single
// InvalidateAll answers for every rectangle, and clearing the list does not take it back.
bool FakeCanvasHost::Repainted(const Rect& client) const {
  for (const Rect& r : invalidated)
    if (r.ContainsRect(client)) return true;
  return invalidatedAll > 0;
}

TestDoc::TestDoc(CEditingContext& ctx, Edition edition)
    : context(ctx),
      doc(edition == Edition::LXA720 ? std::make_unique<CDocLXA720>() : std::make_unique<CDocTW4800>()) {
  // The views are attached while host.canvas is still null, and FakeCanvasHost drops updates that
  // arrive then. The canvas takes both the document and the host, so it is built after them.
  doc->AddView(&tree);
  doc->AddView(&host);
  if (!doc->OnNewDocument()) throw std::runtime_error("new document failed");
  canvas = std::make_unique<CPageCanvas>(context, doc.get(), &host);
  host.canvas = canvas.get();
  canvas->OnSize(800, 600);
  context.AddDocument(doc.get());
}

// The host forgets the canvas before the canvas dies, so a late update cannot reach a destroyed
// object. Both views leave the document while they still exist; the members' own order would
// destroy them before the document.
TestDoc::~TestDoc() {
  context.RemoveDocument(doc.get());
  host.canvas = nullptr;
  canvas.reset();
  doc->RemoveView(&host);
  doc->RemoveView(&tree);
  doc.reset();
}

EditingTest::EditingTest() {
  // Set before the registry is asked for its file, so that the settings land in the temporary
  // folder. The 1 overwrites a value already in the environment.
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  const fs::path settings = tw4800::editor::Registry().GetSettingsFile();
  fs::create_directories(settings.parent_path());
  std::ofstream(settings) << "";
  tw4800::ui::setHeadlessEcho(false);
  tw4800::ui::clearShown();
  InstallTestResources();
  context.ApplyStartupDepths();
}

EditingTest::~EditingTest() { tw4800::ui::scriptAnswers({}); }

void EditingTest::SetSetting(const std::string& name, unsigned value) {
  ASSERT_TRUE(tw4800::editor::Registry().SaveRegistryValue(name, value));
}

CFolderDevice* EditingTest::AddDevice(CDocTW4800* doc, const std::string& name, int pages) {
  auto* device = new CFolderDevice();
  device->SetFolderType(kFolderDevice);
  device->SetFolderName(name);
  device->SetDimension(100, 129);
  doc->AddFolder(device);
  // Names count from 1 but indexes from 0, so Page(device, 1) is the page named P2.
  for (int i = 0; i < pages; ++i) {
    auto* page = new CFolderPage();
    page->SetFolderType(kFolderPage);
    page->SetFolderName("P" + std::to_string(i + 1));
    page->SetDimension(100, 129);
    page->SetMaxNrOfWidgets(50);
    device->AddFolder(page);
  }
  return device;
}

CFolderPage* EditingTest::Page(CFolder* device, int index) {
  return dynamic_cast<CFolderPage*>(device->GetFolder(index));
}

CWidgetButton* EditingTest::AddButton(CFolderPage* page, const std::string& label, int x, int y,
                                      int w, int h) {
  auto* b = new CWidgetButton();
  b->SetWidgetType(kWidgetButton);
  b->SetButtonType(1);
  b->SetLabel(label);
  b->SetFontSize(8);
  b->SetPosition(x, y);
  b->SetDimension(w, h);
  page->AddWidget(b);
  return b;
}

CActionAlias* EditingTest::AddLink(CWidgetButton* from, CFolder* device, CFolderPage* page,
                                   CWidgetButton* target) {
  auto* a = new CActionAlias();
  a->SetActionType(kActionAlias);
  a->SetAliasType(kAliasButtonLink);
  a->SetFolderDevice(device);
  a->SetFolderPage(page);
  a->SetWidgetButton(target);
  from->AddAction(a);
  // The link counts are raised by hand next to AddAction: after one AddLink the target's count is
  // 1. Target, page and device must all be non-null.
  target->IncreaseLink();
  page->IncreaseLink();
  device->IncreaseLink();
  return a;
}

CActionAlias* EditingTest::AddJump(CWidgetButton* from, CFolder* device, CFolderPage* page) {
  auto* a = new CActionAlias();
  a->SetActionType(kActionAlias);
  a->SetAliasType(kAliasJump);
  a->SetFolderDevice(device);
  a->SetFolderPage(page);
  from->AddAction(a);
  page->IncreaseLink();
  device->IncreaseLink();
  return a;
}

CPoint EditingTest::Centre(TestDoc& d, const CWidgetButton* button) {
  CViewButton* view = d.Canvas().FindViewButton(button);
  // A button on a closed page has no view and gives (-1, -1).
  if (!view) return {-1, -1};
  const Rect r = d.Canvas().RecalculateRect(view->GetScrnCoordinates());
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void EditingTest::Select(TestDoc& d, CWidgetButton* button) {
  CFolder* device = nullptr;
  for (int i = 0; i < d->GetNrOfFolders() && !device; ++i) {
    CFolder* f = d->GetFolder(i);
    for (int j = 0; j < f->GetNrOfFolders(); ++j) {
      auto* p = dynamic_cast<CFolderPage*>(f->GetFolder(j));
      for (int k = 0; p && k < p->GetNrOfWidgets(); ++k)
        if (p->GetWidget(k) == button) {
          // The page must be open before Centre is called below, or there is no view to click.
          // Setting device ends the outer search.
          d.Canvas().OpenPage(p);
          device = f;
        }
    }
  }
  const CPoint c = Centre(d, button);
  // A failed ASSERT returns from Select only; the calling test goes on.
  ASSERT_EQ(d.Canvas().SetSelection(c.x, c.y), kSelButton);
  ASSERT_EQ(d.context.Selection().Button().GetWidgetButton(), button);
}

std::string MakeBmp(int width, int height, unsigned rgb) {
  namespace bt = tw4800::bitmap::testing;
  bt::BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.data = bt::packRows(width, height, 24, false,
                           std::vector<std::uint32_t>(static_cast<size_t>(width) * height, rgb));
  const std::vector<std::uint8_t> file = bt::makeBmp(spec);
  return std::string(file.begin(), file.end());
}

void InstallTestResources() {
  tw4800::model::SetBitmapResourceLoader([](int id) -> std::optional<std::string> {
    if (id == 141) return MakeBmp(28, 22, 0xAAAAAA);
    if (id == 202) return MakeBmp(28, 22, 0x555555);
    return std::nullopt;
  });
}

}  // namespace tw4800::editing::test
