// What a reverse call waits for on the disk: its files go into a folder that the caller reads
// at once, so only a replace of files that were there needs their new content on the disk
// before the old is given up.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "reverse_fixture.h"

namespace {

std::atomic<int> gSyncs{0};

template <class F>
F* next(const char* name) {
  return reinterpret_cast<F*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// Every sync of this test program is counted, then done.
extern "C" int fsync(int fd) {
  ++gSyncs;
  static auto* real = next<int(int)>("fsync");
  return real(fd);
}
extern "C" int fdatasync(int fd) {
  ++gSyncs;
  static auto* real = next<int(int)>("fdatasync");
  return real(fd);
}
extern "C" int syncfs(int fd) {
  ++gSyncs;
  static auto* real = next<int(int)>("syncfs");
  return real(fd);
}
extern "C" void sync() {
  ++gSyncs;
  static auto* real = next<void()>("sync");
  real();
}

using namespace tw4800::testing;
namespace cf = tw4800::cf;
namespace fs = std::filesystem;

namespace {

// A home module whose page shows `pictures` bitmaps, one per button.
std::vector<std::uint8_t> imageWithPictures(int pictures) {
  ImageBuilder b;
  b.segHeader("V1.0");
  b.settings();
  const auto home = b.module(cf::kTypeHomeModule, b.label("Home"));
  b.w32(0, cf::CfRootRecord::kHomeModule, home);
  std::vector<std::uint32_t> buttons;
  for (int i = 0; i < pictures; ++i) {
    const auto button = b.button(static_cast<std::uint8_t>(i), 0, b.label("B"));
    b.w32(button, cf::CfButtonRecord::kBitmapNormal,
          b.bitmap(4, 2, {0, 1, 2, 3, static_cast<std::uint8_t>(i % 4), 2, 1, 0}));
    buttons.push_back(button);
  }
  b.page(home, buttons);
  return b.finish();
}

TEST_F(ReverseTest, AFreshFolderIsNotSynced) {
  ASSERT_TRUE(writeBytes(imagePath(), imageWithPictures(10)));
  gSyncs = 0;
  ASSERT_EQ(tw4800::ReverseTranslate(imagePath(), xmlPath()), 0);
  EXPECT_EQ(gSyncs, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(bitmaps()), fs::directory_iterator()), 10);
}

TEST_F(ReverseTest, ReplacedFilesAreSyncedOnceBeforeTheyReplace) {
  ASSERT_TRUE(writeBytes(imagePath(), imageWithPictures(10)));
  ASSERT_EQ(tw4800::ReverseTranslate(imagePath(), xmlPath()), 0);
  // The same folder again: the XML and every picture are replaced.
  gSyncs = 0;
  ASSERT_EQ(tw4800::ReverseTranslate(imagePath(), xmlPath()), 0);
  EXPECT_EQ(gSyncs, 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(bitmaps()), fs::directory_iterator()), 10)
      << "no staged file stays";
  // Only the XML is there from before.
  fs::remove_all(bitmaps());
  gSyncs = 0;
  ASSERT_EQ(tw4800::ReverseTranslate(imagePath(), xmlPath()), 0);
  EXPECT_EQ(gSyncs, 1);
}

}  // namespace
