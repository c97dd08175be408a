/*
 * Checks path handling and file writing against a real folder tree that the fixture builds anew
 * for each test: a Bitmaps folder with one file, and outside.txt beside it. Some tests cover
 * splitting and resolving names, where backslashes and letter case are accepted but leaving the
 * folder or passing through a link is not. Others cover reading, unique names and the atomic
 * write, using directory counts to catch leftover scratch files and a recorder to see the order of
 * system calls.
 */
#include "tw4800/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tw4800/testing/SyncRecorder.h"

namespace fs = std::filesystem;
namespace paths = tw4800::paths;

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time in separate folders.
    root = fs::temp_directory_path() / ("tw4800-paths-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "Bitmaps");
    std::ofstream(root / "Bitmaps" / "Button.bmp") << "x";
    std::ofstream(root / "outside.txt") << "y";
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(PathsTest, SplitsAtEitherSeparator) {
  EXPECT_EQ(paths::fileName("a\\b/c.bmp"), "c.bmp");
  EXPECT_EQ(paths::fileName("c.bmp"), "c.bmp");
  EXPECT_EQ(paths::folderOf("a/b\\c.bmp"), "a/b");
  EXPECT_EQ(paths::folderOf("c.bmp"), "");
}

TEST_F(PathsTest, RefusesPathsThatLeaveTheFolder) {
  // Both separators and a drive letter count, and a/.. is refused although it would end in the
  // folder itself.
  for (const char* bad : {"", "/etc/passwd", "..\\x", "Bitmaps/../../x", "c:\\x.bmp", "a/..", "\\abs"}) {
    EXPECT_FALSE(paths::safeComponents(bad).has_value()) << bad;
    EXPECT_FALSE(paths::resolveInside(root / "Bitmaps", bad).has_value()) << bad;
  }
}

TEST_F(PathsTest, ResolvesBackslashesAndCase) {
  auto p = paths::resolveInside(root, "bitmaps\\BUTTON.BMP");
  ASSERT_TRUE(p);
  // The result has the spelling found on disk, not the one asked for.
  EXPECT_EQ(*p, root / "Bitmaps" / "Button.bmp");
  EXPECT_FALSE(paths::resolveInside(root, "Bitmaps/missing.bmp"));
  // With false the last part may be missing and keeps its given spelling, while the folder is
  // still matched to Bitmaps.
  auto fresh = paths::resolveInside(root, "bitmaps/new.bmp", false);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(*fresh, root / "Bitmaps" / "new.bmp");
}

TEST_F(PathsTest, DoesNotFollowSymbolicLinks) {
  fs::create_symlink(root / "outside.txt", root / "Bitmaps" / "link.bmp");
  fs::create_directory_symlink(root, root / "Bitmaps" / "up");
  EXPECT_FALSE(paths::resolveInside(root / "Bitmaps", "link.bmp"));
  EXPECT_FALSE(paths::resolveInside(root / "Bitmaps", "up/outside.txt"));
  // The refusal can be told from a missing or unsafe path.
  EXPECT_TRUE(paths::resolvesThroughLink(root / "Bitmaps", "LINK.bmp"));
  EXPECT_TRUE(paths::resolvesThroughLink(root / "Bitmaps", "up/outside.txt"));
  // The link comes first on the way, so it decides although the file behind it is missing; in the
  // next case the missing folder comes first.
  EXPECT_TRUE(paths::resolvesThroughLink(root / "Bitmaps", "up/missing.txt"));
  EXPECT_FALSE(paths::resolvesThroughLink(root / "Bitmaps", "missing/link.bmp"));
  EXPECT_FALSE(paths::resolvesThroughLink(root / "Bitmaps", "../Bitmaps/link.bmp"));
  EXPECT_FALSE(paths::resolvesThroughLink(root, "outside.txt"));
}

TEST_F(PathsTest, AtomicWriteReplacesWholeOrNotAtAll) {
  const fs::path f = root / "file.xml";
  ASSERT_TRUE(paths::writeFileAtomic(f, "first"));
  ASSERT_TRUE(paths::writeFileAtomic(f, "second"));
  EXPECT_EQ(*paths::readFile(f), "second");
  EXPECT_FALSE(paths::writeFileAtomic(root / "no-such-folder" / "f", "x"));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(root)) ++entries;
  EXPECT_EQ(entries, 3u);  // Bitmaps, outside.txt, file.xml: no temporary left behind
}

TEST_F(PathsTest, AtomicWriteKeepsTheTargetsMode) {
  const fs::path f = root / "Settings.ini";
  ASSERT_TRUE(paths::writeFileAtomic(f, "a"));
  fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(paths::writeFileAtomic(f, "b"));
  EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PathsTest, RenameNoReplaceKeepsAnExistingTarget) {
  std::ofstream(root / "a") << "a";
  EXPECT_FALSE(paths::renameNoReplace(root / "a", root / "outside.txt"));
  EXPECT_EQ(*paths::readFile(root / "outside.txt"), "y");
  // The source is still there after the refusal, so it can move to a free name.
  EXPECT_TRUE(paths::renameNoReplace(root / "a", root / "b"));
}

// Only a regular file is read: a FIFO is refused at once instead of waiting for a writer.
TEST_F(PathsTest, ReadFileRefusesWhatIsNoRegularFile) {
  ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(paths::readFile(root / "fifo"));
  EXPECT_FALSE(paths::readFile(root / "Bitmaps"));
  EXPECT_FALSE(paths::readFile(root / "none"));
  // The limit is inclusive: the file has 1 byte, so 0 refuses it and 1 reads it.
  EXPECT_FALSE(paths::readFile(root / "outside.txt", 0));
  EXPECT_EQ(*paths::readFile(root / "outside.txt", 1), "y");
}

TEST_F(PathsTest, UniqueFilesDoNotCollide) {
  auto a = paths::createUniqueFile(root, "pic-", ".dta");
  auto b = paths::createUniqueFile(root, "pic-", ".dta");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
}

// The standard form of an atomic replace: the scratch file reaches the disk before the rename,
// the folder's new entry after it.
TEST_F(PathsTest, AtomicWriteFlushesTheFileBeforeTheRenameAndTheFolderAfter) {
  const fs::path f = root / "Settings.ini";
  tw4800::testing::SyncRecorder sync;
  ASSERT_TRUE(paths::writeFileAtomic(f, "Welcome=1\n"));
  const auto events = sync.events();
  ASSERT_EQ(events.size(), 3u);
  // Drops the 6 characters of "fsync " to get the scratch file's path, which is not known
  // beforehand.
  const std::string scratch = events[0].substr(6);
  EXPECT_EQ(events[0], "fsync " + scratch);
  EXPECT_EQ(fs::path(scratch).parent_path(), root);
  EXPECT_EQ(events[1], "rename " + scratch + " " + f.string());
  EXPECT_EQ(events[2], "fsync " + root.string());
}

// A link is replaced by a plain file, or, when asked, stays and the file it names is replaced;
// the scratch file is written beside that file, whatever the length of its name.
TEST_F(PathsTest, AtomicWriteThroughALinkKeepsTheLink) {
  fs::create_directories(root / "real");
  // 255 bytes is the usual limit for a file name on Linux, so a scratch name made by adding to the
  // target's name would not fit.
  const std::string longName(255, 'n');
  for (const std::string& name : {std::string("Settings.ini"), longName}) {
    SCOPED_TRACE(name.size());
    const fs::path real = root / "real" / name, link = root / "Bitmaps" / name;
    ASSERT_TRUE(paths::writeFileAtomic(real, "old"));
    // The target is relative to the link's folder, so it must not be resolved against the working
    // directory.
    fs::create_symlink(fs::path("..") / "real" / name, link);
    ASSERT_TRUE(paths::writeFileAtomic(link, "new", /*followLink=*/true));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(*paths::readFile(real), "new");
    // Without followLink the link itself is replaced, so real still holds "new" afterwards.
    ASSERT_TRUE(paths::writeFileAtomic(link, "plain"));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(*paths::readFile(link), "plain");
    EXPECT_EQ(*paths::readFile(real), "new");
    // Both go away so that the check after the loop finds only what a write left behind.
    fs::remove(real);
    fs::remove(link);
  }
  EXPECT_TRUE(fs::is_empty(root / "real"));
  // A loop of links is refused.
  fs::create_symlink("loop-b", root / "loop-a");
  fs::create_symlink("loop-a", root / "loop-b");
  EXPECT_FALSE(paths::writeFileAtomic(root / "loop-a", "x", true));
}

TEST_F(PathsTest, ScratchFilesHaveAShortNameOfFixedLength) {
  auto a = paths::createScratchFile(root), b = paths::createScratchFile(root);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  for (const fs::path& p : {*a, *b}) {
    const std::string name = p.filename().string();
    // 8 characters of prefix and 4 of suffix leave 17 between them.
    EXPECT_EQ(name.size(), 29u) << name;
    EXPECT_TRUE(name.starts_with(".tw4800-") && name.ends_with(".tmp")) << name;
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
}
