// The library's exports, called through the shared library as the editor calls them.
#include "TW4800_Translate.h"
#include "support.h"

namespace tw4800::translator::testing {
namespace {

std::string minimalXml() {
  return config(obj("Modules", "module", 1, el("type", "8004")), ref("homemodule", 1));
}

TEST_F(TranslatorTest, ForwardExportWritesTheImage) {
  writeText(xmlPath(), minimalXml());
  EXPECT_EQ(TW4800_Translate(xmlPath().string(), imagePath().string(), 1, 0), 1);
  const Bytes img = image();
  ASSERT_EQ(img.size(), 46u + 32 + 26 + 36);
  EXPECT_EQ(u32(img, cf::CfRootRecord::kHomeModule), 104u);
  // Any non-zero direction is forward; the base offsets every pointer.
  EXPECT_EQ(TW4800_Translate(xmlPath().string(), imagePath().string(), 7, 0x800000), 1);
  EXPECT_EQ(u32(image(), cf::CfRootRecord::kHomeModule), 0x800000u + 104);
  EXPECT_EQ(u32(image(), cf::CfRootRecord::kEndOfImage), 0x800000u + 140);
}

TEST_F(TranslatorTest, ForwardExportFailsWithoutTouchingTheReverseError) {
  const int before = TW4800_GetError();
  EXPECT_EQ(TW4800_Translate("", imagePath().string(), 1, 0), 0);
  EXPECT_EQ(TW4800_Translate((dir() / "none.xml").string(), imagePath().string(), 1, 0), 0);
  EXPECT_FALSE(fs::exists(imagePath()));
  EXPECT_EQ(TW4800_GetError(), before);
}

TEST_F(TranslatorTest, ReverseExportReportsAnUnreadableImage) {
  EXPECT_EQ(TW4800_Translate((dir() / "none.bin").string(), (dir() / "out.xml").string(), 0, 0), 0);
  EXPECT_EQ(TW4800_GetError(), 1);
  EXPECT_FALSE(fs::exists(dir() / "out.xml"));
}

}  // namespace
}  // namespace tw4800::translator::testing
