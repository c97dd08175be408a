// The converter's five calls, as the translator makes them for every bitmap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "bmp_builder.h"
#include "dib_converter.h"
#include "tw4800/testing/TempFolder.h"

namespace tw4800::bitmap {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DibConverter, FiveCallsWriteTheStreamFile) {
  const tw4800::testing::TempFolder folder("dib");
  const std::filesystem::path& dir = folder.path();
  testing::BmpSpec s{.width = 4, .height = 1, .bitsPerPixel = 8, .palette = testing::kGreyPalette};
  // One row of four pixels whose palette indices run 3, 2, 1, 0, so each grey occurs once and a
  // swapped order would show.
  s.data = testing::packRows(4, 1, 8, false, {3, 2, 1, 0});
  const Bytes file = testing::makeBmp(s);
  std::ofstream(dir / "in.bmp", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());

  DibConverter dib;
  dib.DibCreate();
  EXPECT_FALSE(dib.DibSaveFile(dir / "none.dta", DibConverter::kDeviceStreamFile));  // nothing loaded
  // A missing file is reported like a truncated one, and the failed load must not spoil the next.
  EXPECT_EQ(dib.DibLoadFile(dir / "missing.bmp"), LoadError::FileTooShort);
  EXPECT_EQ(dib.DibLoadFile(dir / "in.bmp"), LoadError::None);
  EXPECT_FALSE(dib.DibSaveFile(dir / "early.dta", DibConverter::kDeviceStreamFile));  // not reduced yet
  dib.DibReduceToPalette();
  // Four pixels of two bits fill one byte, which follows 32 bytes of other stream data: 32 + 1 =
  // 33.
  EXPECT_EQ(dib.streamSize(), 33u);
  // The stream is ready by now, so the refusal can only come from the format argument.
  EXPECT_FALSE(dib.DibSaveFile(dir / "other.dta", 1));
  // An older, longer file of the same name keeps nothing of its own.
  std::ofstream(dir / "out.dta", std::ios::binary) << std::string(100, 'x');
  ASSERT_TRUE(dib.DibSaveFile(dir / "out.dta", DibConverter::kDeviceStreamFile));
  EXPECT_EQ(dib.savedStream().size(), 33u);
  dib.DibDestroy();
  // Destroying drops the stream in memory, while the saved file stays and is read back next.
  EXPECT_EQ(dib.streamSize(), 0u);
  std::ifstream in(dir / "out.dta", std::ios::binary);
  const Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(got.size(), 33u);
  // 0xE4 is 11 10 01 00 in binary, the levels 3, 2, 1, 0 with the first pixel in the highest bits.
  EXPECT_EQ(got[32], 0xE4);
  const auto back = decodeDeviceStream(got);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->levels, (std::vector<std::uint8_t>{3, 2, 1, 0}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tw4800::bitmap
