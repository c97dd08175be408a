// A configuration edited only through the sheet's pages is saved, translated into a CF image and
// read back through the translator's reverse direction: the typed values are in the image.
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PropsFixture.h"
#include "TW4800_Translate.h"
#include "dialogs/DeviceKeyboard.h"
#include "dialogs/DlgAddBeep.h"
#include "editing/IPropertiesSheet.h"
#include "files/Factory.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "pages/ActionListEditor.h"
#include "pages/PropPgeButtonActions.h"
#include "pages/PropPgeLXA720General.h"
#include "pages/PropPgeLXA720Settings.h"
#include "pages/PropPgeLabel.h"
#include "tw4800/cp1252.h"

namespace tw4800::props::test {

using namespace tw4800::editing;
namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// The value of the first <tag>value</tag> field.
std::string Field(const std::string& xml, const std::string& tag) {
  const std::string open = "<" + tag + ">";
  const auto at = xml.find(open);
  if (at == std::string::npos) return {};
  const auto from = at + open.size();
  return xml.substr(from, xml.find('<', from) - from);
}
unsigned long Hex(std::string text) {
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) text = text.substr(2);
  return text.empty() ? 0 : std::stoul(text, nullptr, 16);
}
}  // namespace

TEST_F(PropsTest, AConfigurationTypedOnThePagesReachesTheImage) {
  CFolderDevice* device = AddDevice("D", 1);
  CWidgetButton* button = AddButton(Page(device, 0), "", 10, 10, 30, 12);
  // Label with device symbols, typed on the keyboard.
  SelectButton(Page(device, 0), button);
  sheet->SetActiveTab(kTabLabel);
  CDeviceKeyboard* kb = sheet->LabelPage()->Keyboard();
  kb->SetMode(1);
  QTest::mouseClick(kb->Key(1174), Qt::LeftButton);  // W
  kb->SetMode(2);
  QTest::mouseClick(kb->Key(1186), Qt::LeftButton);  // 0x80
  kb->SetMode(3);
  QTest::mouseClick(kb->Key(1161), Qt::LeftButton);  // 0xC0
  const std::string label = std::string("W\x80\xC0");
  ASSERT_EQ(button->GetLabel(), label);
  // A beep on its action list.
  CActionListEditor::SetDialogRunner([](QDialog& d) {
    auto& beep = dynamic_cast<CDlgAddBeep&>(d);
    beep.show();
    beep.FrequencyEdit()->setText("2500");
    beep.DurationEdit()->setText("0.3");
    beep.accept();
    return beep.result() == QDialog::Accepted;
  });
  sheet->ActionsPage()->Editor()->OnAddBeep();
  CActionListEditor::SetDialogRunner({});
  // Version and time-outs on the home folder's pages.
  SelectFolder(Home(), kSelTreeHome);
  QLineEdit* version = sheet->GeneralPage()->VersionEdit();
  version->clear();
  QTest::keyClicks(version, "Rel 7");
  Activate(sheet->SettingsPage());
  sheet->SettingsPage()->LcdEdit()->clear();
  QTest::keyClicks(sheet->SettingsPage()->LcdEdit(), "45");
  sheet->SettingsPage()->BacklightEdit()->clear();
  QTest::keyClicks(sheet->SettingsPage()->BacklightEdit(), "12");

  // Saved: the label's bytes are in the XML.
  const fs::path work = dir.path() / "work";
  fs::create_directories(work);
  CFactoryTW4800 factory;
  factory.SetWorkFolder(work.string());
  ASSERT_EQ(factory.SaveArchitecture(doc.get(), false), 1) << factory.GetLastError();
  const std::string xml = ReadAll(work / "panelsmith.xml");
  // Labels with device symbols are written character by character.
  const std::string chars = "<extended_char>87</extended_char>\n\t\t\t\t<extended_char>128</extended_char>\n\t\t\t\t"
                            "<extended_char>192</extended_char>";
  EXPECT_NE(xml.find(chars), std::string::npos);
  EXPECT_EQ(Field(xml, "version"), "Rel 7");

  // Translated to the image and back.
  const fs::path image = work / "image.cf";
  ASSERT_EQ(TW4800_Translate((work / "panelsmith.xml").string(), image.string(), 1, 0), 1);
  const fs::path back = dir.path() / "back" / "back.xml";
  fs::create_directories(back.parent_path());
  ASSERT_EQ(TW4800_Translate(image.string(), back.string(), 0, 0), 1) << TW4800_GetError();
  const std::string reverse = ReadAll(back);
  EXPECT_NE(reverse.find("<extended_char>128</extended_char>"), std::string::npos);
  EXPECT_NE(reverse.find("<extended_char>192</extended_char>"), std::string::npos);
  EXPECT_EQ(Field(reverse, "version"), "Rel 7");
  EXPECT_EQ(Hex(Field(reverse, "lcdtimeout")), 45u);
  EXPECT_EQ(Hex(Field(reverse, "lcdbacklighttimeout")), 12u);
  for (const std::string* text : {&xml, &reverse}) {
    EXPECT_NE(text->find("<frequency>2500</frequency>"), std::string::npos);
    EXPECT_NE(text->find("<duration>3</duration>"), std::string::npos);  // 0.3 s
  }
}

}  // namespace tw4800::props::test
