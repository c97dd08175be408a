/*
 * Sets up what the editing tests run in: a settings folder, a document with a canvas and attached
 * views, and small trees of devices, pages and buttons. The EditingTest constructor prepares
 * settings and bitmaps before a test body runs, and each TestDoc then registers its own document
 * with the shared context. The Add helpers hand every new object to its parent and return a raw
 * pointer that serves the test as a handle. Select and Centre go through the canvas, so a test
 * selects a button by position, as a click would.
 */
#include "EditingFixture.h"

#include <cstdlib>
#include <fstream>

#include "editing/ViewButton.h"
#include "editing/ViewPage.h"
#include "model/Bitmap.h"
#include "shell/Registry.h"
#include "tw4800/ui.h"

namespace tw4800::editing::test {

namespace fs = std::filesystem;

// One recorded rectangle has to contain the whole area; two that cover it only together do not
// count. A full invalidation counts for any area.
bool FakeCanvasHost::Repainted(const Rect& client) const {
  for (const Rect& r : invalidated)
    if (r.ContainsRect(client)) return true;
  return invalidatedAll > 0;
}

// Both views are attached before OnNewDocument runs, and the canvas is made only once that step
// has succeeded. The host gets its canvas pointer before OnSize, and the context learns of the
// document last, when everything is in place.
TestDoc::TestDoc(CEditingContext& ctx) : context(ctx), doc(std::make_unique<CDocTW4800>()) {
  doc->AddView(&tree);
  doc->AddView(&host);
  if (!doc->OnNewDocument()) throw std::runtime_error("new document failed");
  canvas = std::make_unique<CPageCanvas>(context, doc.get(), &host);
  host.canvas = canvas.get();
  canvas->OnSize(800, 600);
  context.AddDocument(doc.get());
}

// Takes things down from the outside in: the context forgets the document first, the host's raw
// pointer is cleared before the canvas it points to is destroyed, and the views are detached while
// the document still exists.
TestDoc::~TestDoc() {
  context.RemoveDocument(doc.get());
  host.canvas = nullptr;
  canvas.reset();
  doc->RemoveView(&host);
  doc->RemoveView(&tree);
  doc.reset();
}

EditingTest::EditingTest() {
  // Set first, so that the settings path asked for next lies in this test's own directory.
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  const fs::path settings = tw4800::editor::Registry().GetSettingsFile();
  fs::create_directories(settings.parent_path());
  // Opening for writing creates the file or empties it, so the test starts without stored
  // settings.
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
  for (int i = 0; i < pages; ++i) {
    auto* page = new CFolderPage();
    // Names count from 1 while the loop counts from 0: three pages become P1, P2 and P3.
    page->SetFolderType(kFolderPage);
    page->SetFolderName("P" + std::to_string(i + 1));
    page->SetDimension(100, 129);
    page->SetMaxNrOfWidgets(50);
    device->AddFolder(page);
  }
  return device;
}

// Null when the folder at this index is not a page.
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
  // The link counts are kept by hand here: button, page and device each gain one, matching the
  // three pointers set above.
  target->IncreaseLink();
  page->IncreaseLink();
  device->IncreaseLink();
  return a;
}

// A jump names no target button, so only the page and the device gain a link.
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
  // The point (-1, -1) tells the caller that the canvas has no view for the button.
  if (!view) return {-1, -1};
  const Rect r = d.Canvas().RecalculateRect(view->GetScrnCoordinates());
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void EditingTest::Select(TestDoc& d, CWidgetButton* button) {
  CFolder* device = nullptr;
  // Searches two folder levels for the page that holds the button and opens it, since Centre needs
  // the button's view. Setting device ends the outer loop.
  for (int i = 0; i < d->GetNrOfFolders() && !device; ++i) {
    CFolder* f = d->GetFolder(i);
    for (int j = 0; j < f->GetNrOfFolders(); ++j) {
      auto* p = dynamic_cast<CFolderPage*>(f->GetFolder(j));
      for (int k = 0; p && k < p->GetNrOfWidgets(); ++k)
        if (p->GetWidget(k) == button) {
          d.Canvas().OpenPage(p);
          device = f;
        }
    }
  }
  const CPoint c = Centre(d, button);
  // A failed ASSERT leaves only this function; the calling test carries on unless it checks for
  // the failure itself.
  ASSERT_EQ(d.Canvas().SetSelection(c.x, c.y), kSelButton);
  ASSERT_EQ(d.context.Selection().Button().GetWidgetButton(), button);
}

std::string MakeBmp(int width, int height, unsigned rgb) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16,
  // while a width of 28 needs 84 and stays at 84.
  const int rowBytes = (width * 3 + 3) & ~3;
  const unsigned imageSize = static_cast<unsigned>(rowBytes * height);
  // 54 bytes are the 14-byte file header and the 40-byte info header. The zero fill also serves
  // the header fields not written below, among them the compression field, where 0 means
  // uncompressed.
  std::string out(54 + imageSize, '\0');
  auto put16 = [&](size_t at, unsigned v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
  };
  auto put32 = [&](size_t at, unsigned v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<unsigned>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<unsigned>(width));
  // A positive height means that the bottom row is stored first, which makes no difference to a
  // picture of one colour.
  put32(22, static_cast<unsigned>(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, imageSize);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = 54 + static_cast<size_t>(y * rowBytes + x * 3);
      // Pixels are stored blue, green, red, so 0x112233 becomes the bytes 33 22 11.
      out[at] = char(rgb & 0xFF);
      out[at + 1] = char((rgb >> 8) & 0xFF);
      out[at + 2] = char((rgb >> 16) & 0xFF);
    }
  return out;
}

void InstallTestResources() {
  tw4800::model::SetBitmapResourceLoader([](int id) -> std::optional<std::string> {
    if (id == 141) return MakeBmp(28, 22, 0xAAAAAA);
    if (id == 202) return MakeBmp(28, 22, 0x555555);
    return std::nullopt;
  });
}

}  // namespace tw4800::editing::test
