// What a reverse call waits for on the disk: its files go into a folder that the caller reads
// at once, so only a replace of an earlier result needs what the call wrote on the disk before
// the old is given up, and nothing else.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "reverse_fixture.h"

namespace {

std::atomic<int> gWholeSyncs{0};  // of a whole file system, or of all of them
std::vector<std::string> gSynced;  // the files and folders flushed one by one

template <class F>
F* next(const char* name) {
  return reinterpret_cast<F*>(::dlsym(RTLD_NEXT, name));
}

void noteSynced(int fd) {
  char path[PATH_MAX] = {};
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
  gSynced.emplace_back(path, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

// Every sync of this test program is noted, then done.
extern "C" int fsync(int fd) {
  noteSynced(fd);
  static auto* real = next<int(int)>("fsync");
  return real(fd);
}
extern "C" int fdatasync(int fd) {
  noteSynced(fd);
  static auto* real = next<int(int)>("fdatasync");
  return real(fd);
}
extern "C" int syncfs(int fd) {
  ++gWholeSyncs;
  static auto* real = next<int(int)>("syncfs");
  return real(fd);
}
extern "C" void sync() {
  ++gWholeSyncs;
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

void resetSyncs() {
  gWholeSyncs = 0;
  gSynced.clear();
}

TEST_F(ReverseTest, AFreshFolderIsNotSynced) {
  ASSERT_TRUE(writeBytes(imagePath(), imageWithPictures(10)));
  resetSyncs();
  ASSERT_EQ(tw4800::ReverseTranslate(imagePath(), xmlPath()), 0);
  EXPECT_EQ(gWholeSyncs, 0);
  EXPECT_EQ(gSynced, std::vector<std::string>{});
  EXPECT_EQ(std::distance(fs::directory_iterator(bitmaps()), fs::directory_iterator()), 10);
}

// Replacing an earlier result flushes the call's files (ten pictures, the XML) and the folders
// it changed (the pictures' and the XML's), never a whole file system.
TEST_F(ReverseTest, ReplacingAnEarlierResultFlushesOnlyWhatTheCallWrote) {
  ASSERT_TRUE(writeBytes(imagePath(), imageWithPictures(10)));
  ASSERT_EQ(tw4800::ReverseTranslate(imagePath(), xmlPath()), 0);
  const std::string folder = fs::canonical(dir.path()).string();
  for (const bool picturesThere : {true, false}) {
    SCOPED_TRACE(picturesThere ? "the XML and the pictures were there" : "only the XML was there");
    if (!picturesThere) fs::remove_all(bitmaps());
    resetSyncs();
    ASSERT_EQ(tw4800::ReverseTranslate(imagePath(), xmlPath()), 0);
    EXPECT_EQ(gWholeSyncs, 0);
    EXPECT_EQ(gSynced.size(), 13u) << ::testing::PrintToString(gSynced);
    for (const std::string& p : gSynced) EXPECT_EQ(p.rfind(folder, 0), 0u) << p;
    EXPECT_EQ(std::count(gSynced.begin(), gSynced.end(), folder), 1) << "the XML's folder, once";
    EXPECT_EQ(std::distance(fs::directory_iterator(bitmaps()), fs::directory_iterator()), 10)
        << "no staged file stays";
  }
}

}  // namespace
