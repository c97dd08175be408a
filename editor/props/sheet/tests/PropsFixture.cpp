/*
 * Connects a real property sheet with one document and a small main frame, so that a test can
 * select something, edit it and look at the model, the undo steps and the reported codes.
 * Selections are put into the shared context, which hands them to the sheet. Reports travel the
 * other way, through MainFrame, which logs them in order and answers them.
 */
#include "PropsFixture.h"

#include <QtWidgets/QTabWidget>

#include <filesystem>
#include <fstream>

#include "dialogs/DeviceKeyboard.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "pages/PropPage.h"

namespace tw4800::props::test {

namespace fs = std::filesystem;

PropsTest::PropsTest(Edition edition) : doc(context, edition) {
  sheet = std::make_unique<CPropShtProperties>(context, [this](int code) { return MainFrame(code); });
  context.SetPropertiesSheet(sheet.get());
  context.Selection().SetPropertiesSheet(sheet.get());
  sheet->show();
  // Setting up must not look like an edit to the tests that check the flag.
  doc->SetModified(false);
}

// The context holds plain pointers to the sheet, so both are cleared before it is destroyed.
PropsTest::~PropsTest() {
  context.Selection().SetPropertiesSheet(nullptr);
  context.SetPropertiesSheet(nullptr);
  sheet.reset();
}

int PropsTest::MainFrame(int code) {
  reports.push_back(code);
  // Codes 2 to 6 are changes and become the view hints 101 to 105; others, such as 1 for a closed
  // window, are only logged.
  if (code >= 2 && code <= 6) {
    doc->SetModified(true);
    doc->UpdateAllViews(nullptr, 99 + code, nullptr);
  }
  return 1;
}

void PropsTest::SelectButton(CFolderPage* page, CWidgetButton* button) {
  doc.Canvas().OpenPage(page);
  // Selects by position, as a click would. If another button covers the centre, the second
  // assertion fails.
  const auto c = Centre(doc, button);
  ASSERT_EQ(doc.Canvas().SetSelection(c.x, c.y), tw4800::editing::kSelButton);
  ASSERT_EQ(context.Selection().Button().GetWidgetButton(), button);
}

// The kind must match the folder's real class, as the casts do not check it. The folder is stored
// before SetSelection announces it.
void PropsTest::SelectFolder(CFolder* folder, int kind) {
  auto& sel = context.Selection();
  if (kind == tw4800::editing::kSelTreePage) sel.Page().SetFolderPage(static_cast<CFolderPage*>(folder));
  if (kind == tw4800::editing::kSelTreeDevice) sel.Device().SetFolderDevice(static_cast<CFolderDevice*>(folder));
  if (kind == tw4800::editing::kSelTreeHome) sel.Home().SetFolderHome(static_cast<CFolderHome*>(folder));
  sel.SetSelection(kind, doc.get());
}

CFolderHome* PropsTest::Home() const { return dynamic_cast<CFolderHome*>(doc.doc->GetFolder(0)); }

std::string PropsTest::WriteBmp(const std::string& name, int width, int height, unsigned char grey) {
  const fs::path path = dir.path() / name;
  // Repeats the grey in all three colour bytes: 0x80 becomes 0x808080. The temporary stream closes
  // at the end of the statement, so the file is complete when its path is returned.
  std::ofstream(path, std::ios::binary) << tw4800::editing::test::MakeBmp(width, height, grey * 0x010101u);
  return path.string();
}

void PropsTest::Activate(CPropPage* page) {
  const int index = sheet->Tabs()->indexOf(page);
  // A page outside the current set has index -1.
  ASSERT_GE(index, 0);
  sheet->Tabs()->setCurrentIndex(index);
}

std::string Bytes(const QString& text) { return QStringToBytes(text); }

}  // namespace tw4800::props::test
