// The configuration archive: packing, unpacking, comments, hostile entries and folder clean-up.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zip.h>

#include <cctype>
#include <csignal>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/Compression.h"
#include "files/WorkFolders.h"
#include "tw4800/testing/SyncRecorder.h"
#include "tw4800/testing/TempFolder.h"

namespace fs = std::filesystem;
using namespace tw4800::config;
using namespace tw4800::testing;

namespace {

// For makeArchive, a `symlink` entry carries the link's target path in `data`, and a `dir` entry
// ignores `data`. The name goes into the archive exactly as given, so a case can use backslashes,
// a drive letter or "..".
struct Entry {
  std::string name;
  std::string data;
  bool dir = false;
  bool symlink = false;
};

// Builds an archive entry by entry with libzip, as another tool might.
void makeArchive(const fs::path& file, const std::vector<Entry>& entries, const std::string& comment = {}) {
  int err = 0;
  // ZIP_TRUNCATE drops whatever archive is already at this path. Tests that call makeArchive again
  // on the same path therefore start from no entries and no comment.
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const auto& e : entries) {
    zip_int64_t idx;
    if (e.dir) {
      idx = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      // The last argument, 0, tells libzip that it does not own the buffer. The bytes are read
      // later, in zip_close, so `entries` has to stay alive and unchanged until then.
      zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
      // With ZIP_FL_OVERWRITE an entry of exactly the same name is replaced instead of refused.
      // Names that differ in case stay separate entries, which the "later entry wins" case needs.
      idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
    }
    ASSERT_GE(idx, 0) << e.name;
    // For a Unix entry the file mode sits in the upper 16 bits of the external attributes. S_IFLNK
    // | 0777 is 0xA1FF, so the value stored is 0xA1FF0000. Without it the entry would be an
    // ordinary file that holds a path as its text.
    if (e.symlink)
      zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  if (!comment.empty()) zip_set_archive_comment(za, comment.data(), static_cast<zip_uint16_t>(comment.size()));
  // libzip writes the archive only here, so errors from reading the buffers or writing the file
  // show up in this result. The ASSERT macros return without a value, which is why this helper is
  // void and reports through the test framework.
  ASSERT_EQ(zip_close(za), 0);
}

// `names` and `methods` run in parallel: the same index describes the same entry, in the order the
// archive stores them.
struct ArchiveInfo {
  std::vector<std::string> names;
  std::vector<int> methods;
  std::string comment;
};

ArchiveInfo inspect(const fs::path& file) {
  ArchiveInfo info;
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
  if (!za) return info;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    // Both the name and the comment below are copied, because libzip's pointers end with the
    // handle that zip_discard releases. zip_discard also closes without writing anything back.
    info.names.push_back(st.name);
    info.methods.push_back(st.comp_method);
  }
  int len = 0;
  const char* c = zip_get_archive_comment(za, &len, ZIP_FL_ENC_RAW);
  if (c) info.comment.assign(c, static_cast<size_t>(len));
  zip_discard(za);
  return info;
}

// The fixture is built anew for each test. The archive path lies beside `src` and `dst` rather
// than inside them, so listings of the two folders can be compared directly without the archive
// appearing in either.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(src());
    // The long run of one character gives deflate something to shrink. The bitmap writes below
    // name a folder that was not made first, so they rely on writeText creating missing parent
    // folders.
    writeText(src() / "panelsmith.xml", std::string(2000, 'x') + "<ConfigurationFile/>\n");
    writeText(src() / "Bitmaps" / "Bitmap_id1.bmp", std::string(500, '\1'));
    writeText(src() / "Bitmaps" / "Bitmap_id2.bmp", "BM second");
    fs::create_directories(dst());
  }
  fs::path src() const { return dir / "src"; }
  fs::path dst() const { return dir / "dst"; }
  fs::path zcf() const { return dir / "out.zcf"; }
  TempFolder dir;
};

}  // namespace

// The order is part of the expectation: the XML comes first, and a folder's own entry comes before
// the files in it. Index 1 is the folder entry, which holds no data, so its method is not checked.
TEST_F(ArchiveTest, PacksXmlThenFolderEntryThenBitmapsDeflatedWithComment) {
  CCompression c;
  ASSERT_TRUE(c.Compress(src().string(), zcf().string(), archiveComment(1))) << c.GetLastError();
  const auto info = inspect(zcf());
  EXPECT_EQ(info.names, (std::vector<std::string>{"panelsmith.xml", "Bitmaps/", "Bitmaps/Bitmap_id1.bmp",
                                                  "Bitmaps/Bitmap_id2.bmp"}));
  EXPECT_EQ(info.methods[0], ZIP_CM_DEFLATE);
  EXPECT_EQ(info.methods[2], ZIP_CM_DEFLATE);
  EXPECT_EQ(info.comment, "Type:001\nVersion:001.000\n");
  // Nothing but the archive is left beside it.
  EXPECT_EQ(listTree(dir.path()).find(".tmp"), std::string::npos);
}

// The standard form of an atomic replace: the scratch archive reaches the disk before it is
// renamed over the target, the folder's new entry after that.
TEST_F(ArchiveTest, TheArchiveIsFlushedBeforeTheRenameAndItsFolderAfter) {
  writeText(zcf(), "old");
  // The target exists in both rounds: first the text "old", then the archive that the first round
  // wrote. Pack and Compress thus both have to go through a replacement.
  for (bool fromMemory : {false, true}) {
    SCOPED_TRACE(fromMemory);
    SyncRecorder sync;
    CCompression c;
    ASSERT_TRUE(fromMemory ? c.Pack({{"panelsmith.xml", "<ConfigurationFile/>"}}, zcf().string(),
                                    archiveComment(1))
                           : c.Compress(src().string(), zcf().string(), archiveComment(1)))
        << c.GetLastError();
    const auto events = sync.events();
    // This has to be a fatal check, since stepping back three from the end is valid only with at
    // least three events. Events before the last three are left unchecked.
    ASSERT_GE(events.size(), 3u);
    const auto last = events.end() - 3;
    // "fsync " is six characters long, so what remains is the path. The scratch name is not known
    // beforehand; it is taken from the flush event and then has to turn up again in the rename.
    const std::string scratch = last[0].substr(6);
    EXPECT_EQ(last[0], "fsync " + scratch);
    // A rename is atomic only within one file system, so the scratch file has to be in the
    // target's own folder and not in a general temporary folder.
    EXPECT_EQ(fs::path(scratch).parent_path(), dir.path());
    EXPECT_EQ(last[1], "rename " + scratch + " " + zcf().string());
    EXPECT_EQ(last[2], "fsync " + dir.path().string());
  }
}

TEST_F(ArchiveTest, SavedArchiveKeepsTheModeOfTheFileItReplaces) {
  // A new archive is an ordinary file (0644); one saved over an archive keeps that file's mode.
  const struct {
    const char* what;
    int before;  // -1: no archive yet
    int after;
  } cases[] = {{"new archive", -1, 0644}, {"group-writable archive", 0664, 0664}, {"private archive", 0600, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove(zcf(), ec);
    if (c.before >= 0) {
      writeText(zcf(), "old");
      // perm_options::replace sets exactly these bits, whatever mode writeText and the process
      // umask gave the file.
      fs::permissions(zcf(), static_cast<fs::perms>(c.before), fs::perm_options::replace);
    }
    CCompression z;
    ASSERT_TRUE(z.Compress(src().string(), zcf().string(), archiveComment(1))) << z.GetLastError();
    EXPECT_EQ(static_cast<int>(fs::status(zcf()).permissions() & fs::perms::mask), c.after);
  }
}

TEST_F(ArchiveTest, RoundTripRestoresTreeAndBytes) {
  CCompression c;
  ASSERT_TRUE(c.Compress(src().string(), zcf().string(), archiveComment(1)));
  ASSERT_TRUE(c.Extract(zcf().string(), dst().string())) << c.GetLastError();
  // The listings compare equal although the roots differ, so listTree has to give paths relative
  // to the folder it is passed. They show names only; the two reads below compare the bytes.
  EXPECT_EQ(listTree(dst()), listTree(src()));
  EXPECT_EQ(readText(dst() / "Bitmaps" / "Bitmap_id1.bmp"), std::string(500, '\1'));
  EXPECT_EQ(readText(dst() / "panelsmith.xml"), readText(src() / "panelsmith.xml"));
}

TEST_F(ArchiveTest, OtherZipToolsReadOurArchive) {
  CCompression c;
  ASSERT_TRUE(c.Compress(src().string(), zcf().string(), archiveComment(1)));
  if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip not installed";
  // The single quotes let a temporary path with spaces through the shell as one argument. A quote
  // character within the path would end the argument early.
  const std::string q = "'" + zcf().string() + "'";
  EXPECT_EQ(std::system(("unzip -tq " + q + " >/dev/null").c_str()), 0);
  EXPECT_EQ(std::system(("zipinfo " + q + " >/dev/null").c_str()), 0);
}

TEST_F(ArchiveTest, ArchiveOfAnotherZipToolOpens) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip not installed";
  // The doubled backslashes leave `\n` for the shell's printf to turn into line feeds. zip -z then
  // reads the archive comment from standard input. The cd makes the stored names relative to the
  // source folder.
  const std::string cmd = "cd '" + src().string() + "' && zip -qr -9 '" + zcf().string() +
                          "' panelsmith.xml Bitmaps && printf 'Type:001\\nVersion:001.000\\n' | zip -qz '" +
                          zcf().string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  CCompression c;
  // zip(1) stores the comment with CR LF line ends; the numbers still read.
  EXPECT_EQ(commentNumber(c.GetGlobalComment(zcf().string()), "Type:"), 1);
  EXPECT_EQ(commentNumber(c.GetGlobalComment(zcf().string()), "Version:"), 1);
  ASSERT_TRUE(c.Extract(zcf().string(), dst().string())) << c.GetLastError();
  EXPECT_EQ(listTree(dst()), listTree(src()));
}

TEST_F(ArchiveTest, AnEntryKeptInMemoryIsNotWritten) {
  const struct {
    // `kept` is what `keep.bytes` has to hold afterwards; nullopt means that no top-level entry
    // matched and the field stayed unset, which differs from an entry with empty content.
    const char* what;
    std::vector<Entry> entries;
    std::optional<std::string> kept;
  } cases[] = {
      {"exact name", {{"panelsmith.xml", "<a/>"}, {"Bitmaps/Bitmap_id1.bmp", "b"}}, "<a/>"},
      {"other case, the later entry wins", {{"Panelsmith.XML", "<a/>"}, {"panelsmith.xml", "<b/>"}}, "<b/>"},
      {"only in a sub-folder", {{"Bitmaps/panelsmith.xml", "<a/>"}}, std::nullopt},
      {"absent", {{"other.xml", "<a/>"}}, std::nullopt},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove_all(dst());
    fs::create_directories(dst());
    makeArchive(zcf(), k.entries);
    CCompression c;
    CCompression::InMemory keep{"panelsmith.xml", std::nullopt, {}};
    ASSERT_TRUE(c.Extract(zcf().string(), dst().string(), &keep)) << c.GetLastError();
    EXPECT_EQ(keep.bytes, k.kept);
    // The iterator is not recursive, so "Bitmaps/panelsmith.xml" does not count here. Names are
    // lowered first because "Panelsmith.XML" has to be held back from disk just like the exact
    // spelling.
    for (const auto& e : fs::directory_iterator(dst())) {  // no top-level XML file was written
      std::string n = e.path().filename().string();
      for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_NE(n, "panelsmith.xml");
    }
    // Keeping one entry in memory must not stop the others: entries in a sub-folder still have to
    // reach the disk, including one that shares the kept file's name.
    for (const auto& e : k.entries) {
      if (e.name.find('/') != std::string::npos) {
        EXPECT_TRUE(fs::exists(dst() / e.name)) << e.name;
      }
    }
  }
}

// A backslash counts as a folder separator, and "Bitmaps" goes into the existing "BITMAPS" instead
// of making a second folder. The file itself keeps the archive's spelling, "Bitmap_Id1.bmp".
TEST_F(ArchiveTest, BackslashNamesAndCaseFoldIntoExistingFolders) {
  fs::create_directories(dst() / "BITMAPS");
  makeArchive(zcf(), {{"Bitmaps\\Bitmap_Id1.bmp", "one"}, {"Panelsmith.xml", "<x/>"}});
  CCompression c;
  ASSERT_TRUE(c.Extract(zcf().string(), dst().string())) << c.GetLastError();
  EXPECT_EQ(readText(dst() / "BITMAPS" / "Bitmap_Id1.bmp"), "one");
  EXPECT_EQ(readText(dst() / "Panelsmith.xml"), "<x/>");
}

TEST_F(ArchiveTest, SaveFailureKeepsPreviousArchive) {
  CCompression c;
  ASSERT_TRUE(c.Compress(src().string(), zcf().string(), archiveComment(1)));
  const std::string before = readText(zcf());
  // The first failure comes from a source folder that does not exist. The comparison with `before`
  // at the end covers this call as well as the one that runs into the size limit.
  EXPECT_FALSE(c.Compress((dir / "missing").string(), zcf().string(), archiveComment(1)));
  EXPECT_FALSE(c.GetLastError().empty());
  // Packing that fails half-way (here: a file size limit while the archive is written).
  std::string noise;
  // The seed only has to be non-zero, as xorshift never leaves zero. The 20000 bytes stay about
  // that size when deflated, far over the 8000-byte limit below, so writing starts and then fails
  // part-way.
  std::uint32_t x = 2463534242u;  // xorshift: bytes that deflate cannot shrink
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    noise += static_cast<char>(x & 0xFF);
  }
  writeText(src() / "noise.bin", noise);
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  // Passing the file size limit raises SIGXFSZ, which by default ends the process. Ignored, the
  // signal leaves the write to fail with an error that Compress can report.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again without privileges.
  small.rlim_cur = 8000;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool packed = c.Compress(src().string(), zcf().string(), archiveComment(1));
  // The limit and the handler are put back before any check runs, so a failing check cannot leave
  // them in force for later tests or for the test's own output.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(packed);
  EXPECT_TRUE(readText(zcf()) == before);
  EXPECT_EQ(listTree(dir.path()).find(".tmp"), std::string::npos);
}

TEST_F(ArchiveTest, ATargetInsideThePackedFolderIsNeverPackedNorLeftBehind) {
  const std::vector<std::string> expected = {"panelsmith.xml", "Bitmaps/", "Bitmaps/Bitmap_id1.bmp",
                                             "Bitmaps/Bitmap_id2.bmp"};
  const struct {
    const char* what;
    const char* target;  // relative to the packed folder
    bool exists;
  } cases[] = {
      {"new archive in the folder", "self.zcf", false},
      {"over an archive in the folder", "self.zcf", true},
      {"new archive in a sub-folder", "Bitmaps/self.zcf", false},
      {"over an archive in a sub-folder", "Bitmaps/self.zcf", true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const fs::path target = src() / k.target;
    std::error_code ec;
    fs::remove(target, ec);
    if (k.exists) writeText(target, "an older archive");
    CCompression c;
    ASSERT_TRUE(c.Compress(src().string(), target.string(), archiveComment(1))) << c.GetLastError();
    EXPECT_EQ(inspect(target).names, expected);
    EXPECT_EQ(listTree(src()).find(".tmp"), std::string::npos) << listTree(src());
    // The target is removed again so that the next case packs the same four entries; a leftover
    // archive in the folder would be packed as a file under another target name.
    fs::remove(target, ec);
  }
}

TEST_F(ArchiveTest, HostileEntriesAreSkippedAndReportedTheRestIsWritten) {
  const std::vector<std::vector<Entry>> cases = {
      {{"../evil.txt", "x"}},
      {{"/tmp/tw4800-evil-abs.txt", "x"}},
      {{"Bitmaps/../../evil.txt", "x"}},
      {{"Bitmaps\\..\\..\\evil.txt", "x"}},
      {{"c:\\evil.txt", "x"}},
      {{"..\\evil.txt", "x"}},
      {{"link", "../", false, true}},
      {{"Bitmaps/", "", true}, {"Bitmaps/ln", "/etc", false, true}},
      {{"../evil.txt", "x"}, {"/tmp/tw4800-evil-abs.txt", "x"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    fs::remove_all(dst());
    fs::create_directories(dst());
    std::vector<Entry> entries = cases[i];
    // A good entry goes in right after the first one and another at the end, so extraction has to
    // carry on after a skip. In the last case the bitmap lands between two entries that must be
    // skipped. Each case has at least one entry, which keeps begin() + 1 valid.
    entries.insert(entries.begin() + 1, {"Bitmaps/Bitmap_id1.bmp", "good bitmap"});
    entries.push_back({"panelsmith.xml", "<x/>"});
    makeArchive(zcf(), entries);
    CCompression c;
    ASSERT_TRUE(c.Extract(zcf().string(), dst().string())) << c.GetLastError();
    size_t hostile = 0;
    // A plain folder entry is not expected to be skipped. The case with "Bitmaps/" and
    // "Bitmaps/ln" thus counts 1, and the last case counts 2.
    for (const auto& e : cases[i]) hostile += e.dir ? 0 : 1;
    EXPECT_EQ(c.GetSkippedEntries().size(), hostile);
    EXPECT_EQ(readText(dst() / "panelsmith.xml"), "<x/>");
    EXPECT_EQ(readText(dst() / "Bitmaps" / "Bitmap_id1.bmp"), "good bitmap");
    // Relative to `dst`, "../evil.txt" and "Bitmaps/../../evil.txt" both resolve to this path, one
    // level above the target folder.
    EXPECT_FALSE(fs::exists(dir / "evil.txt"));
    EXPECT_FALSE(fs::exists("/tmp/tw4800-evil-abs.txt"));
    for (const auto& e : fs::recursive_directory_iterator(dst()))
      EXPECT_FALSE(fs::is_symlink(fs::symlink_status(e.path()))) << e.path();
    // Nothing appeared beside the target folder.
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_TRUE(e.path().filename() == "src" || e.path().filename() == "dst" || e.path().filename() == "out.zcf")
          << e.path();
  }
}

TEST_F(ArchiveTest, ExtractNeverFollowsLinkInTargetFolder) {
  const fs::path outside = dir / "outside";
  fs::create_directories(outside);
  // The link stands in the middle of the entry's path. The entry has to be skipped rather than
  // written through the link, while the XML beside it is still written.
  fs::create_directory_symlink(outside, dst() / "Bitmaps");
  makeArchive(zcf(), {{"Bitmaps/Bitmap_id1.bmp", "x"}, {"panelsmith.xml", "<x/>"}});
  CCompression c;
  EXPECT_TRUE(c.Extract(zcf().string(), dst().string()));
  EXPECT_EQ(c.GetSkippedEntries(), std::vector<std::string>{"Bitmaps/Bitmap_id1.bmp"});
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_EQ(readText(dst() / "panelsmith.xml"), "<x/>");

  fs::remove(dst() / "Bitmaps");
  fs::remove(dst() / "panelsmith.xml");
  // Now the link is the last part of the path and points at a file that does not exist. An
  // ordinary open for writing would follow it and create "victim" outside the folder.
  fs::create_symlink(outside / "victim", dst() / "panelsmith.xml");
  makeArchive(zcf(), {{"panelsmith.xml", "x"}});
  EXPECT_TRUE(c.Extract(zcf().string(), dst().string()));
  // The same CCompression ran the extraction above, yet only this run's entry is listed: each
  // Extract starts a new list of skipped entries.
  EXPECT_EQ(c.GetSkippedEntries(), std::vector<std::string>{"panelsmith.xml"});
  EXPECT_FALSE(fs::exists(outside / "victim"));
}

TEST_F(ArchiveTest, AnEntryNeverOverwritesTheArchiveBeingRead) {
  // The archive lies in the folder it is unpacked into, and one entry has its name.
  makeArchive(dst() / "self.zcf", {{"self.zcf", "not the archive"}, {"panelsmith.xml", "<x/>"}});
  const std::string before = readText(dst() / "self.zcf");
  CCompression c;
  EXPECT_TRUE(c.Extract((dst() / "self.zcf").string(), dst().string()));
  EXPECT_EQ(c.GetSkippedEntries(), std::vector<std::string>{"self.zcf"});
  EXPECT_EQ(readText(dst() / "self.zcf"), before);
  EXPECT_EQ(readText(dst() / "panelsmith.xml"), "<x/>");
}

TEST_F(ArchiveTest, DamagedArchivesFail) {
  CCompression c;
  ASSERT_TRUE(c.Compress(src().string(), zcf().string(), archiveComment(1)));
  const std::string good = readText(zcf());

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string flipped = good;
  // A local header takes 30 bytes and the name "panelsmith.xml" 14, so without extra fields the
  // data starts at 44 and this is its 17th byte. The archive's structure stays intact, so the
  // damage can show only while unpacking or in the checksum.
  flipped[60] = static_cast<char>(flipped[60] ^ 0x55);  // inside the XML's deflated data
  // The archive comment is 25 bytes and the end record before it 22. Cutting 30 bytes takes the
  // comment and the last 5 bytes of the record, so no complete end record remains.
  const std::vector<Case> cases = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"cut before the end record", good.substr(0, good.size() - 30)},
      {"not an archive", "<?xml version=\"1.0\"?><ConfigurationFile/>"},
      {"empty file", ""},
      {"flipped data byte", flipped},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove_all(dst());
    fs::create_directories(dst());
    const fs::path bad = dir / "bad.zcf";
    writeText(bad, k.bytes);
    EXPECT_FALSE(c.Extract(bad.string(), dst().string()));
    EXPECT_FALSE(c.GetLastError().empty());
  }
  EXPECT_FALSE(c.Extract((dir / "nothing.zcf").string(), dst().string()));
}

// GetGlobalComment gives an empty string both for an archive without a comment and for a file that
// cannot be read. ReadGlobalComment tells them apart: an empty string for the first, nullopt for
// the second.
TEST_F(ArchiveTest, GlobalComment) {
  CCompression c;
  makeArchive(zcf(), {{"a", "b"}}, "Type:000\nVersion:001.000\n");
  EXPECT_EQ(c.GetGlobalComment(zcf().string()), "Type:000\nVersion:001.000\n");
  makeArchive(zcf(), {{"a", "b"}});
  EXPECT_EQ(c.GetGlobalComment(zcf().string()), "");
  EXPECT_EQ(c.ReadGlobalComment(zcf().string()), std::optional<std::string>(""));
  EXPECT_EQ(c.GetGlobalComment((dir / "missing.zcf").string()), "");
  EXPECT_EQ(c.ReadGlobalComment((dir / "missing.zcf").string()), std::nullopt);
}

// The number is the run of digits right after the first occurrence of the key. "Version:002.000"
// gives 2, as reading stops at the point; "Type:x12" gives 0, as the key is there but no digit
// follows; a missing key gives -1. In "Type:999Type:001" the first key wins with 999.
TEST(ArchiveComment, NumbersFromComment) {
  struct Case {
    const char* comment;
    int type;
    int major;
  };
  const Case cases[] = {
      {"Type:001\nVersion:001.000\n", 1, 1},
      {"Type:000\nVersion:001.000\n", 0, 1},
      {"Type:001\nVersion:002.000\n", 1, 2},
      {"", -1, -1},
      {"no keys here", -1, -1},
      {"Type:x12\nVersion:1", 0, 1},
      {"Type:12", 12, -1},
      {"Type:999Type:001", 999, -1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.comment);
    EXPECT_EQ(commentNumber(k.comment, "Type:"), k.type);
    EXPECT_EQ(commentNumber(k.comment, "Version:"), k.major);
  }
  EXPECT_EQ(archiveComment(1), "Type:001\nVersion:001.000\n");
  EXPECT_EQ(archiveComment(0), "Type:000\nVersion:001.000\n");
}

TEST(CleanUpDir, KeepsTheFileItIsToldToKeep) {
  TempFolder dir;
  const fs::path data = dir / "DATA";
  // One kept file lies at the top and one in the sub-folder. Bitmaps goes once it is empty but
  // stays while it holds the kept file, as the two expected listings show.
  for (const char* keep : {"panelsmith.zcf", "Bitmaps/Bitmap_id9.bmp"}) {
    SCOPED_TRACE(keep);
    writeText(data / "panelsmith.xml", "x");
    writeText(data / "Bitmaps" / "Bitmap_id1.bmp", "y");
    writeText(data / keep, "archive");
    cleanUpDir(data, data / keep);
    EXPECT_EQ(listTree(data), std::string(keep).find('/') == std::string::npos
                                  ? "panelsmith.zcf\n"
                                  : "Bitmaps/\nBitmaps/Bitmap_id9.bmp\n");
    // Without a second argument the kept file goes too. The data folder itself has to survive,
    // since fs::is_empty throws on a path that does not exist.
    cleanUpDir(data);
    EXPECT_TRUE(fs::is_empty(data));
  }
}

TEST(CleanUpDir, RemovesOnlyTheEditorsOwnFilesAndNeverFollowsLinks) {
  TempFolder dir;
  const fs::path data = dir / "DATA";
  struct Case {
    const char* name;
    bool removed;
  };
  // Names match whatever their case, but the place counts: the panelsmith files only at the top,
  // the bitmaps only in Bitmaps. At least one digit has to follow "Bitmap_id" directly, so
  // "Bitmap_id.bmp" and "Bitmap_idx1.bmp" stay.
  const Case cases[] = {
      {"panelsmith.xml", true},
      {"Panelsmith.XML", true},
      {"panelsmith.cf", true},
      {"panelsmith.bin", true},
      {"panelsmith.zcf", true},
      {"Bitmaps/Bitmap_id1.bmp", true},
      {"Bitmaps/Bitmap_Id17.bmp", true},
      {"BITMAPS/bitmap_id3.BMP", true},
      {"mine.zcf", false},
      {"panelsmith.xml.bak", false},
      {"Bitmaps/Bitmap_id.bmp", false},
      {"Bitmaps/Bitmap_idx1.bmp", false},
      {"Bitmaps/mine.zcf", false},
      {"Other/Bitmap_id1.bmp", false},
      {"Other/panelsmith.xml", false},
      {"Bitmap_id1.bmp", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    writeText(data / k.name, "x");
    // isWorkFile takes the path relative to the data folder. It has to give the same verdict as
    // cleanUpDir does on disk, so a change to the naming rules must reach both.
    EXPECT_EQ(isWorkFile(k.name), k.removed);
    cleanUpDir(data);
    EXPECT_EQ(fs::exists(data / k.name), !k.removed);
    EXPECT_TRUE(fs::is_directory(data));
    fs::remove_all(data);
  }
  // Links named like the editor's files go as links; what they point at stays.
  writeText(dir / "outside" / "keep.txt", "keep");
  fs::create_directories(data / "Bitmaps");
  fs::create_symlink(dir / "outside" / "keep.txt", data / "panelsmith.cf");
  fs::create_directory_symlink(dir / "outside", data / "Bitmaps" / "Bitmap_id2.bmp");
  cleanUpDir(data);
  EXPECT_TRUE(fs::is_empty(data));
  EXPECT_EQ(readText(dir / "outside" / "keep.txt"), "keep");
  // A link named Bitmaps is not entered.
  fs::create_directory_symlink(dir / "outside", data / "Bitmaps");
  // This name would count as a work file inside a real Bitmaps folder. Its survival therefore
  // shows that the link was not entered, not merely that the name did not match.
  writeText(dir / "outside" / "Bitmap_id1.bmp", "theirs");
  cleanUpDir(data);
  EXPECT_EQ(readText(dir / "outside" / "Bitmap_id1.bmp"), "theirs");
  cleanUpDir(dir / "missing");  // nothing happens
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(Extract, OverwritesNoFileItDidNotWriteAndListsWhatItMade) {
  TempFolder dir;
  const fs::path zcf = dir / "a.zcf", to = dir / "to";
  {
    CCompression c;
    ASSERT_TRUE(c.Pack({{"mine.zcf", "from the archive"},
                        {"Bitmaps", {}, true},
                        {"Bitmaps/Bitmap_id1.bmp", "b1"},
                        {"Extra/deep.txt", "d"}},
                       zcf.string(), "Type:001\nVersion:001.000\n"));
  }
  writeText(to / "mine.zcf", "the user's");
  CCompression c;
  ASSERT_TRUE(c.Extract(zcf.string(), to.string()));
  EXPECT_EQ(readText(to / "mine.zcf"), "the user's");
  EXPECT_EQ(c.GetSkippedEntries(), (std::vector<std::string>{"mine.zcf"}));
  // "Extra" has no entry of its own in the archive, yet it is listed because it was made for
  // "deep.txt". Folders come before what they hold. `to` is absent because writeText had already
  // made it, and the skipped "mine.zcf" is absent too.
  EXPECT_EQ(c.GetCreatedPaths(),
            (std::vector<fs::path>{to / "Bitmaps", to / "Bitmaps" / "Bitmap_id1.bmp", to / "Extra",
                                   to / "Extra" / "deep.txt"}));
}
