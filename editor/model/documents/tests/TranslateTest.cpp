// The translator calls, against a stand-in of the library's export.
#include <gtest/gtest.h>

#include "documents/testing/DocumentFixtures.h"
#include "documents/testing/TranslatorStandIn.h"

using namespace tw4800::config::test;

TEST(Translate, CallsTheExportWithTheWorkingFolders) {
  Env env;
  translator() = {};
  CFactoryTW4800 none;
  EXPECT_EQ(none.TranslateToCF(), 0);  // no document: nothing called
  EXPECT_TRUE(translator().calls.empty());

  auto d = newDocument();
  CFactoryTW4800 f;
  ASSERT_EQ(f.SaveArchitecture(d->doc.get(), false), 1);
  EXPECT_TRUE(std::filesystem::exists(env.data() / "panelsmith.xml"));
  EXPECT_EQ(f.TranslateToCF(), 1);
  EXPECT_EQ(f.TranslateToXML(), 1);
  ASSERT_EQ(translator().calls.size(), 2u);
  EXPECT_EQ(translator().calls[0].in, (env.data() / "panelsmith.xml").string());
  EXPECT_EQ(translator().calls[0].out, (env.data() / "panelsmith.cf").string());
  EXPECT_EQ(translator().calls[0].direction, 1);
  EXPECT_EQ(translator().calls[0].base, 0);
  EXPECT_EQ(translator().calls[1].in, (env / "DATA_UPLOAD" / "panelsmith.bin").string());
  EXPECT_EQ(translator().calls[1].out, (env / "DATA_UPLOAD" / "panelsmith.xml").string());
  EXPECT_EQ(translator().calls[1].direction, 0);

  struct Case {
    unsigned char result;
    bool throws;
    unsigned char expect;
  };
  for (const Case c : {Case{0, false, 0}, Case{1, true, 0}, Case{7, false, 0}}) {
    translator().result = c.result;
    translator().throws = c.throws;
    EXPECT_EQ(f.TranslateToCF(), c.expect);
    EXPECT_EQ(f.TranslateToXML(), c.expect);
  }
  translator() = {};
}

TEST(Translate, PrepareCFImageRegeneratesAModifiedOverview) {
  Env env;
  translator() = {};
  auto d = newDocument();
  addDevice(**d, "TV", 1);
  d->doc->SetModified(true);
  EXPECT_TRUE(d->doc->PrepareCFImage());
  EXPECT_EQ(d->doc->GetFolder(0)->GetFolder(0)->GetFolderName(), "Device Overview 1");
  EXPECT_EQ(static_cast<CFolderPage*>(d->doc->GetFolder(0)->GetFolder(0))->GetNrOfWidgets(), 1);
  EXPECT_EQ(translator().calls.size(), 1u);
  translator().result = 0;
  EXPECT_FALSE(d->doc->PrepareCFImage());
  translator() = {};
}
