// With the real translator library: a written configuration becomes a CF image, and the image
// read back through the translator opens as the same folders, links included.
#include <gtest/gtest.h>

#include "documents/testing/DocumentFixtures.h"

namespace fs = std::filesystem;
using namespace tw4800::config::test;

TEST(TranslatorIntegration, WrittenXmlTranslatesAndComesBack) {
  Env env;
  auto d = richDocument(env);
  CFactoryTW4800 f;
  ASSERT_EQ(f.SaveArchitecture(d->doc.get(), false), 1);
  ASSERT_EQ(f.TranslateToCF(), 1);
  const fs::path cf = env.data() / "panelsmith.cf";
  ASSERT_TRUE(fs::exists(cf));
  EXPECT_GT(fs::file_size(cf), 100u);

  fs::create_directories(env / "DATA_UPLOAD");
  fs::copy_file(cf, env / "DATA_UPLOAD" / "panelsmith.bin");
  CFactoryTW4800 back;
  ASSERT_EQ(back.TranslateToXML(), 1);
  auto e = newDocument();
  CFactoryTW4800 reader;
  ASSERT_EQ(reader.LoadXMLFile(e->doc.get(), (env / "DATA_UPLOAD" / "panelsmith.xml").string()), 1)
      << reader.GetLastError();
  ASSERT_EQ(e->doc->GetNrOfFolders(), 4);
  EXPECT_EQ(e->doc->GetFolder(1)->GetFolderName(), "TV");
  EXPECT_EQ(e->doc->GetFolder(2)->GetFolderName(), "DVD");
  // The TV's "Exit" key links to its "Menu" key, by key number through the image.
  CHardkey* exit = e->doc->GetFolder(1)->GetHardkey(17);
  ASSERT_EQ(exit->GetNrOfActions(), 1);
  auto* alias = dynamic_cast<CActionAlias*>(exit->GetAction(0));
  ASSERT_NE(alias, nullptr);
  ASSERT_NE(alias->GetHardkey(), nullptr);
  EXPECT_EQ(alias->GetHardkey()->GetHardkeyName(), "Menu");
}
