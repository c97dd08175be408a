// The second edition's twins: document tables, writer differences, no translator.
#include <gtest/gtest.h>

#include "files/Compression.h"
#include "documents/testing/DocumentFixtures.h"
#include "documents/testing/TranslatorStandIn.h"

namespace fs = std::filesystem;
using namespace tw4800::config::test;

namespace {

// Builds a document of this edition, reads its start values, then saves it and looks inside the
// archive. The fixture attaches a fake tree and a fake page before it calls OnNewDocument and
// keeps the result in ok. The second test adds a device, saves, unpacks the archive and searches
// the XML for text peculiar to this edition, then asks the same document for a CF image.
struct DocLXA720 {
  DocLXA720() {
    doc.AddView(&tree);
    doc.AddView(&page);
    ok = doc.OnNewDocument();
  }
  // The views are declared after doc and so are destroyed before it. Detaching them here lets
  // doc's own destructor run with neither of them registered.
  ~DocLXA720() {
    doc.RemoveView(&tree);
    doc.RemoveView(&page);
  }
  CDocLXA720 doc;
  FakeTree tree;
  FakePage page;
  bool ok = false;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(LXA720, DocumentTables) {
  Env env;
  DocLXA720 d;
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.doc.GetEdition(), Edition::LXA720);
  CFolder* home = d.doc.GetFolder(0);
  EXPECT_EQ(home->GetFolderName(), "TaveloZEM");
  EXPECT_EQ(home->GetNrOfHardkeys(), 18);
  EXPECT_EQ(d.doc.GetNrOfGIDs(), 3);
  EXPECT_EQ(d.doc.GetGIDName(0x410), "Browse Forward");
  EXPECT_EQ(d.doc.GetDSN(), "ODBC;UID=Admin;PWD=71kQ4Wz2;DSN=LXA720DAT");
  EXPECT_EQ(d.doc.GetTitle(), "LXA720 - [Untitled]");
}

TEST(LXA720, WriterAndArchiveDiffer) {
  Env env;
  translator() = {};
  DocLXA720 d;
  addDevice(d.doc, "TV", 1);
  d.doc.SetFileName((env / "z.zcf").string());
  ASSERT_TRUE(d.doc.SaveFile(0));
  CCompression c;
  EXPECT_EQ(c.GetGlobalComment((env / "z.zcf").string()), "Type:000\nVersion:001.000\n");
  fs::create_directories(env / "x");
  ASSERT_TRUE(c.Extract((env / "z.zcf").string(), (env / "x").string()));
  const std::string xml = readText(env / "x" / "panelsmith.xml");
  EXPECT_TRUE(has(xml, "<!--written by ZEM Edit-->\n"));
  EXPECT_TRUE(has(xml, "<chars>Device</chars>"));
  EXPECT_TRUE(has(xml, "<flags>18</flags>"));
  EXPECT_TRUE(has(xml, "<oemid>b861</oemid>"));
  EXPECT_TRUE(has(xml, "<type>3912</type>\n\t\t\t\t<!-- KeyType : f-key -->"));

  // The overview: its own colours and 22-pixel bitmaps.
  auto* page = static_cast<CFolderPage*>(d.doc.GetFolder(0)->GetFolder(0));
  auto* b = static_cast<CWidgetButton*>(page->GetWidget(0));
  EXPECT_EQ(b->GetColor(0), 0xAAAAAAu);
  EXPECT_EQ(b->GetColorText(0), 0x000000u);
  EXPECT_EQ(b->GetDimension().GetHeight(), 22);

  // No translator for this edition: a launch or download stops after the XML.
  d.doc.SetModified(true);
  EXPECT_FALSE(d.doc.PrepareCFImage());
  EXPECT_TRUE(translator().calls.empty());
  EXPECT_TRUE(fs::exists(env.data() / "panelsmith.xml"));
}
