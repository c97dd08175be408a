// The XML writer: golden files of whole documents, and the writer's edge cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "documents/testing/DocumentFixtures.h"

namespace fs = std::filesystem;
using namespace tw4800::config::test;

namespace {

// Compares with a golden file; TW4800_UPDATE_GOLDEN=1 rewrites it instead.
void expectGolden(const std::string& name, const std::string& text) {
  const fs::path file = fs::path(TW4800_CONFIG_GOLDEN_DIR) / name;
  // Only the presence of the variable counts, so an empty value or 0 switches to rewriting too.
  // Nothing is compared in that mode: the test passes whatever the text is.
  if (std::getenv("TW4800_UPDATE_GOLDEN")) {
    // Binary mode keeps the bytes exactly as the writer made them, since the comparison is byte
    // for byte.
    std::ofstream(file, std::ios::binary) << text;
    return;
  }
  EXPECT_EQ(text, readGolden(name)) << "golden file " << file;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The cast is unchecked: `i` must be the index of an existing page, below the page count that was
// given to addDevice.
CFolderPage* pageOf(CFolder* f, int i) { return static_cast<CFolderPage*>(f->GetFolder(i)); }

}  // namespace

TEST(XmlWriter, NewDocumentGolden) {
  Env env;
  auto d = newDocument();
  expectGolden("new_document.xml", xmlOf(**d, env.data()));
}

TEST(XmlWriter, RichDocumentGolden) {
  Env env;
  auto d = richDocument(env);
  const std::string xml = xmlOf(**d, env.data());
  expectGolden("rich_document.xml", xml);
  // The bitmap files lie beside the XML under the names its data fields give.
  EXPECT_TRUE(fs::exists(env.data() / "Bitmaps" / "Bitmap_id1.bmp"));
  EXPECT_TRUE(has(xml, "<data>.\\Bitmaps\\Bitmap_id1.bmp</data>"));
}

TEST(XmlWriter, NewDocumentNumbering) {
  Env env;
  auto d = newDocument();
  const std::string xml = xmlOf(**d, env.data());
  // Fifteen programmable keys as items 1 to 15 with lists 1 to 15; two key labels; page 1
  // named by label 3; the home module named by label 4, no next, no extdata.
  for (int i = 1; i <= 15; ++i) EXPECT_TRUE(has(xml, "<key id=\"" + std::to_string(i) + "\"/>")) << i;
  // Together with the loop above this pins the count at exactly fifteen. The closing quote belongs
  // to the pattern, so id 1 cannot match inside id 15.
  EXPECT_FALSE(has(xml, "<key id=\"16\"/>"));
  EXPECT_TRUE(has(xml, "<actionlist id=\"15\">"));
  // Labels share one counter in writing order: the two key labels take 1 and 2, the page 3 and the
  // module 4. The tabs and line breaks are part of the expectation, so a change of indentation
  // fails here.
  EXPECT_TRUE(has(xml, "<page id=\"1\">\n\t\t\t\t<type>4101</type>\n\t\t\t\t<name id=\"3\"/>\n\t\t\t</page>"));
  EXPECT_TRUE(has(xml, "<name id=\"4\"/>\n\t\t\t\t<firstpage id=\"1\"/>\n\t\t\t\t<key id=\"1\"/>"));
  EXPECT_TRUE(has(xml, "<homemodule id=\"1\"/>"));
  // Searched without brackets or id, so that a device module in whatever form would be found. The
  // same goes for the open-ended pattern on the next line.
  EXPECT_FALSE(has(xml, "devicemodule"));
  EXPECT_FALSE(has(xml, "<next"));
}

TEST(XmlWriter, EdgeCases) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture: each case builds from `doc`
    // alone. The document is always a new one whose home folder is module 1, which makes the first
    // added device module 2.
    void (*build)(CDocTW4800& doc);
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"label with a blank is written byte by byte",
       [](CDocTW4800& doc) { addButton(pageOf(addDevice(doc, "D", 1), 0), "Mute 2", 0, 0); },
       {"<extended_char>77</extended_char>\n\t\t\t\t<extended_char>117</extended_char>\n\t\t\t\t<extended_char>116</extended_char>\n\t\t\t\t<extended_char>101</extended_char>\n\t\t\t\t<extended_char>32</extended_char>\n\t\t\t\t<extended_char>50</extended_char>"},
       {}},
      {"letters and digits are one chars field",
       [](CDocTW4800& doc) { addButton(pageOf(addDevice(doc, "D", 1), 0), "Mute2", 0, 0); },
       {"<chars>Mute2</chars>"},
       {}},
      {"empty label",
       [](CDocTW4800& doc) { addButton(pageOf(addDevice(doc, "D", 1), 0), "", 0, 0); },
       {"<chars></chars>"},
       {}},
      {"button at y 0 and a colour outside the table",
       [](CDocTW4800& doc) {
         // y 0 is expected as 21 in the file while x 7 stays 7, so only the vertical position is
         // shifted. The colour has no table entry and comes out as index 0.
         auto* b = addButton(pageOf(addDevice(doc, "D", 1), 0), "B", 7, 0);
         b->SetColor(0, 0x010203);
       },
       {"<color_normal>0</color_normal>", "<position_x>7</position_x>\n\t\t\t\t<position_y>21</position_y>"},
       {}},
      {"bitmap index 0 and none",
       [](CDocTW4800& doc) {
         auto* b = addButton(pageOf(addDevice(doc, "D", 1), 0), "B", 0, 0);
         // The first bitmap has index 0 in the document and id 1 in the file. Index 0 must
         // therefore count as a bitmap, while the state that was never set gets no element at all.
         const int i = doc.SetBitmap(141);
         b->SetBitmap(0, i, doc.GetBitmapDimension(i));
       },
       {"<bitmap_normal id=\"1\"/>"},
       {"bitmap_pressed"}},
      {"jump to a page that is gone, link to a button that is gone",
       [](CDocTW4800& doc) {
         auto* dev = addDevice(doc, "D", 1);
         auto* b = addButton(pageOf(dev, 0), "B", 0, 0);
         // Targets outside the document, alive while the file is written.
         static CFolderPage stray;
         static CWidgetButton strayButton;
         // The stray page is in none of the writer's jump tables, so the jump falls back to module
         // 1, page 1. The link below does the same and names button 0, which is no real button
         // because positions count from 1.
         auto* jump = new CActionAlias();
         jump->SetActionType(kActionAlias);
         jump->SetAliasType(kAliasJump);
         jump->SetFolderPage(&stray);
         b->AddAction(jump);
         auto* link = new CActionAlias();
         link->SetActionType(kActionAlias);
         link->SetAliasType(kAliasButtonLink);
         link->SetWidgetButton(&strayButton);
         b->AddAction(link);
       },
       {"<type>0D0A</type>\n\t\t\t\t<!-- Action Jump Alias! -->\n\t\t\t\t<moduleptr id=\"1\"/>\n\t\t\t\t<pageptr id=\"1\"/>",
        "<moduleptr id=\"1\"/>\n\t\t\t\t<pageptr id=\"1\"/>\n\t\t\t\t<buttonptr id=\"0\"/>"},
       {}},
      {"hard-key link to Status names its key number 21 and position 20",
       [](CDocTW4800& doc) {
         auto* dev = addDevice(doc, "D", 1);
         auto* b = addButton(pageOf(dev, 0), "B", 0, 0);
         auto* a = new CActionAlias();
         a->SetActionType(kActionAlias);
         a->SetAliasType(kAliasHardkeyLink);
         a->SetFolderDevice(dev);
         // Index 19 counts from 0, so the position in the file is 19 + 1 = 20. The id is the key's
         // own number, 21, and cannot be derived from the position in the same way.
         a->SetHardkey(dev->GetHardkey(19));
         dev->IncreaseLink();
         dev->GetHardkey(19)->IncreaseLink();
         b->AddAction(a);
       },
       {"<moduleptr id=\"2\"/>\n\t\t\t\t<keyid id=\"21\" position=\"20\"/>"},
       {}},
      {"hard key with a built-in function",
       [](CDocTW4800& doc) { addDevice(doc, "D", 0)->GetHardkey(8)->SetGID(0x12); },
       {"<type>3989</type>\n\t\t\t\t<!-- KeyType : Volume - -->\n\t\t\t\t<gid>12</gid>\n\t\t\t</item>"},
       {}},
      {"delay, beep and learned code forms",
       [](CDocTW4800& doc) {
         // The two delays, the beep and the code are added in this order and numbered from 1,
         // which is why the learned code is expected as action 4.
         auto* b = addButton(pageOf(addDevice(doc, "D", 1), 0), "B", 0, 0);
         auto* d = new CActionDelay();
         d->SetActionType(kActionDelay);
         d->SetDelay(1.5f);
         b->AddAction(d);
         // 0.7f is stored slightly below 0.7, so multiplying in double precision and cutting off
         // would give 699. The file must say 700.
         auto* d7 = new CActionDelay();
         d7->SetActionType(kActionDelay);
         d7->SetDelay(0.7f);
         b->AddAction(d7);
         auto* bp = new CActionBeep();
         bp->SetActionType(kActionBeep);
         bp->SetDuration(25);
         // The fraction is cut off, not rounded: 126.9 becomes 126.
         bp->SetVolume(126.9f);
         bp->SetFrequency(300);
         b->AddAction(bp);
         auto* ir = new CActionIRCode();
         ir->SetActionType(kActionIRCode);
         ir->SetIRCodeType(kIRCodeLearned);
         CCode c;
         // Code elements are written as lower-case hex without padding: 0x0A gives "a", not "0a"
         // or "10".
         c.AddCodeElement(0x0A);
         c.AddCodeElement(0xFF);
         ir->SetCode(c);
         b->AddAction(ir);
       },
       {"<duration>1500</duration>", "<duration>700</duration>",
        "<frequency>300</frequency>\n\t\t\t\t<volume>126</volume>\n\t\t\t\t<duration>25</duration>",
        " \t\t\t<action id=\"4\">\n\t\t\t\t<type>0D30</type>",
        "<duration>0;0</duration>\n\t\t\t\t<code>a</code>\n\t\t\t\t<code>ff</code>"},
       {}},
      {"beeps longer than the remote can hold play as the longest",
       [](CDocTW4800& doc) {
         auto* bp = new CActionBeep();
         bp->SetActionType(kActionBeep);
         // 320 must be limited to 255. Merely keeping the low byte would give 320 - 256 = 64, a
         // much shorter beep.
         bp->SetDuration(320);
         bp->SetFrequency(8000);
         doc.GetFolder(0)->GetHardkey(7)->AddAction(bp);
       },
       {"<frequency>8000</frequency>\n\t\t\t\t<volume>0</volume>\n\t\t\t\t<duration>255</duration>"},
       {}},
      {"version text: markup escaped, bytes XML cannot hold left out",
       [](CDocTW4800& doc) {
         CCFSegHeader h;
         // The control byte 0x01 disappears, the markup characters become entities, and the single
         // byte 0xE9 becomes the two UTF-8 bytes C3 A9.
         h.SetVersionString("a\x01<b>&\xE9");
         doc.GetSysProps().SetCCFSegHeader(h);
       },
       {"<version>a&lt;b&gt;&amp;\xC3\xA9</version>"},
       {}},
      {"device with an incomplete database selection, folder without pages",
       [](CDocTW4800& doc) {
         auto* dev = addDevice(doc, "D", 0);
         // Only the brand is set, which is not enough for an extdata element, so none may appear.
         // The device also has no pages, and its first page is written as 0, an id that no page
         // can have.
         CExtendedData e;
         CBrandID b;
         b.SetBrandId(1);
         e.SetBrandId(b);
         dev->SetExtendedData(e);
       },
       {"<firstpage id=\"0\"/>", "<devicemodule id=\"2\"/>", "<next id=\"2\"/>"},
       {"extdata"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder and document for each row keep ids and bitmap files of one case out of the
    // next.
    Env env;
    auto d = newDocument();
    c.build(**d);
    const std::string xml = xmlOf(**d, env.data());
    for (const auto& p : c.present) EXPECT_TRUE(has(xml, p)) << p << "\n" << xml;
    for (const auto& a : c.absent) EXPECT_FALSE(has(xml, a)) << a;
  }
}

TEST(XmlWriter, SavingTwiceGivesTheSameFileButTheClock) {
  Env env;
  auto d = richDocument(env);
  // The two saves go to different folders, so equal texts also show that the folder's path does
  // not get into the XML, and that saving leaves nothing behind in the document that alters the
  // next save.
  const std::string first = xmlOf(**d, env / "one");
  const std::string second = xmlOf(**d, env / "two");
  EXPECT_EQ(first, second);
  // A new factory is needed for each file: the id counters are never reset, so a used one would go
  // on numbering where it stopped.
  CFactoryTW4800 f;
  f.SetWorkFolder((env / "three").string());
  std::tm later = fixedTime();
  // Only the hour changes; the 34:56 expected below comes from fixedTime.
  later.tm_hour = 23;
  f.SetWriteTime(later);
  // Saved without an archive, because the XML is read from the work folder afterwards and saving
  // an archive would leave that folder empty.
  ASSERT_EQ(f.SaveArchitecture(d->doc.get(), false), 1);
  const std::string third = readText(env / "three" / "panelsmith.xml");
  EXPECT_NE(first, third);
  EXPECT_TRUE(has(third, "<creationtime>23:34:56</creationtime>"));
}
