#include "PropsFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>

#include <filesystem>
#include <fstream>

#include "bmp_builder.h"
#include "dialogs/DeviceKeyboard.h"
#include "documents/DocLXA720.h"
#include "editing/ViewButton.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "pages/PropPage.h"
#include "shell/Registry.h"
#include "tw4800/ui.h"

namespace tw4800::props::test {

namespace fs = std::filesystem;

PropsTest::PropsTest(Edition edition) {
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  const fs::path settings = tw4800::editor::Registry().GetSettingsFile();
  fs::create_directories(settings.parent_path());
  std::ofstream(settings) << "";
  tw4800::ui::setHeadlessEcho(false);
  tw4800::ui::clearShown();
  context.ApplyStartupDepths();
  if (edition == Edition::LXA720) doc = std::make_unique<CDocLXA720>();
  else doc = std::make_unique<CDocTW4800>();
  doc->AddView(&tree);
  doc->AddView(&host);
  if (!doc->OnNewDocument()) throw std::runtime_error("new document failed");
  canvas = std::make_unique<tw4800::editing::CPageCanvas>(context, doc.get(), &host);
  host.canvas = canvas.get();
  canvas->OnSize(800, 600);
  context.AddDocument(doc.get());
  sheet = std::make_unique<CPropShtProperties>(context, [this](int code) { return MainFrame(code); });
  context.SetPropertiesSheet(sheet.get());
  context.Selection().SetPropertiesSheet(sheet.get());
  sheet->show();
  doc->SetModified(false);
}

PropsTest::~PropsTest() {
  context.Selection().SetPropertiesSheet(nullptr);
  context.SetPropertiesSheet(nullptr);
  sheet.reset();
  context.RemoveDocument(doc.get());
  host.canvas = nullptr;
  canvas.reset();
  doc->RemoveView(&host);
  doc->RemoveView(&tree);
  doc.reset();
  tw4800::ui::scriptAnswers({});
}

int PropsTest::MainFrame(int code) {
  reports.push_back(code);
  if (code >= 2 && code <= 6) {
    doc->SetModified(true);
    doc->UpdateAllViews(nullptr, 99 + code, nullptr);
  }
  return 1;
}

CFolderDevice* PropsTest::AddDevice(const std::string& name, int pages) {
  auto* device = new CFolderDevice();
  device->SetFolderType(kFolderDevice);
  device->SetFolderName(name);
  device->SetDimension(100, 129);
  doc->AddFolder(device);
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

CFolderPage* PropsTest::Page(CFolder* device, int index) { return dynamic_cast<CFolderPage*>(device->GetFolder(index)); }

CWidgetButton* PropsTest::AddButton(CFolderPage* page, const std::string& label, int x, int y, int w, int h) {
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

void PropsTest::SelectButton(CFolderPage* page, CWidgetButton* button) {
  canvas->OpenPage(page);
  auto* view = canvas->FindViewButton(button);
  ASSERT_NE(view, nullptr);
  const auto r = canvas->RecalculateRect(view->GetScrnCoordinates());
  ASSERT_EQ(canvas->SetSelection((r.left + r.right) / 2, (r.top + r.bottom) / 2), tw4800::editing::kSelButton);
  ASSERT_EQ(context.Selection().Button().GetWidgetButton(), button);
}

void PropsTest::SelectFolder(CFolder* folder, int kind) {
  auto& sel = context.Selection();
  if (kind == tw4800::editing::kSelTreePage) sel.Page().SetFolderPage(static_cast<CFolderPage*>(folder));
  if (kind == tw4800::editing::kSelTreeDevice) sel.Device().SetFolderDevice(static_cast<CFolderDevice*>(folder));
  if (kind == tw4800::editing::kSelTreeHome) sel.Home().SetFolderHome(static_cast<CFolderHome*>(folder));
  sel.SetSelection(kind, doc.get());
}

CFolderHome* PropsTest::Home() const { return dynamic_cast<CFolderHome*>(doc->GetFolder(0)); }

std::string PropsTest::WriteBmp(const std::string& name, int width, int height, unsigned char grey) {
  namespace bt = tw4800::bitmap::testing;
  bt::BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.data = bt::packRows(width, height, 24, false,
                           std::vector<std::uint32_t>(static_cast<size_t>(width) * height,
                                                      grey * 0x010101u));
  const std::vector<std::uint8_t> bytes = bt::makeBmp(spec);
  const std::string out(bytes.begin(), bytes.end());
  const fs::path path = dir.path() / name;
  std::ofstream(path, std::ios::binary) << out;
  return path.string();
}

void PropsTest::Activate(CPropPage* page) {
  const int index = sheet->Tabs()->indexOf(page);
  ASSERT_GE(index, 0);
  sheet->Tabs()->setCurrentIndex(index);
}

std::string Bytes(const QString& text) { return QStringToBytes(text); }

}  // namespace tw4800::props::test
