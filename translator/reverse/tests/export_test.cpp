// The library export with direction 0 runs the reverse translation and keeps its error code.
#include "TW4800_Translate.h"
#include "reverse_fixture.h"

using namespace tw4800::testing;

namespace {

// The export returns 1 for success and 0 for failure, the reverse of ReverseTranslate, whose own
// code is fetched with TW4800_GetError.
TEST_F(ReverseTest, ExportDirection0ReportsTheReverseErrorCode) {
  ImageBuilder good;
  const auto home = good.module(tw4800::cf::kTypeHomeModule, good.label("Home"));
  good.w32(0, tw4800::cf::CfRootRecord::kHomeModule, home);
  ASSERT_TRUE(writeBytes(imagePath(), good.finish()));
  EXPECT_EQ(TW4800_Translate(imagePath(), xmlPath(), 0, 0), 1);
  EXPECT_EQ(TW4800_GetError(), 0);
  EXPECT_TRUE(std::filesystem::exists(xmlPath()));

  ImageBuilder other;
  // Only the edition, at byte 2 of the root, is set.
  other.w32(0, 2, tw4800::kEditionLXA720);
  ASSERT_TRUE(writeBytes(imagePath(), other.finish()));
  // A separate output name, because the XML of the first call still exists.
  EXPECT_EQ(TW4800_Translate(imagePath(), dir.file("other.xml"), 0, 0), 0);
  EXPECT_EQ(TW4800_GetError(), tw4800::kReverseBadImage);
  EXPECT_FALSE(std::filesystem::exists(dir.file("other.xml")));
}

}  // namespace
