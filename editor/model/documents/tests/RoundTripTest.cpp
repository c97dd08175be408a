// Save, open, save again: the same configuration, and damaged archives refused cleanly.
#include <gtest/gtest.h>
#include <zip.h>

#include <sys/wait.h>
#include <unistd.h>

#include <list>
#include <tuple>

#include "files/Compression.h"
#include "documents/testing/DocumentFixtures.h"
#include "files/WorkFolders.h"

namespace fs = std::filesystem;
using namespace tw4800::config;
using namespace tw4800::config::test;

namespace {

// Saves a document to `archive` through its own save (overview regenerated, archive packed).
bool save(Doc& d, const fs::path& archive) {
  d.doc->SetFileName(archive.string());
  return d.doc->SaveFile(0);
}

std::unique_ptr<Doc> open(const fs::path& archive, bool* ok = nullptr) {
  auto d = newDocument();
  d->doc->SetFileName(archive.string());
  const bool r = d->doc->LoadFile();
  if (ok) *ok = r;
  return d;
}

std::string xmlIn(const Env& env, const fs::path& archive, const char* where) {
  const fs::path dir = env / where;
  fs::create_directories(dir);
  CCompression c;
  if (!c.Extract(archive.string(), dir.string())) return "<no archive>";
  std::string x = readText(dir / "panelsmith.xml");
  // The clock is the one field that differs between two saves.
  for (const char* tag : {"<creationdate>", "<creationtime>"}) {
    const size_t a = x.find(tag);
    if (a != std::string::npos) x.erase(a, x.find('<', a + 1) - a);
  }
  return x;
}

}  // namespace

TEST(RoundTrip, DocumentArchiveDocumentArchiveGivesEqualXml) {
  Env env;
  auto first = richDocument(env);
  // A specific database code is written but, having no ids in the model, not read back.
  auto* blank = static_cast<CWidgetButton*>(
      static_cast<CFolderPage*>(first->doc->GetFolder(1)->GetFolder(1))->GetWidget(0));
  ASSERT_EQ(blank->GetNrOfActions(), 3);
  blank->RemoveAction(2);
  ASSERT_TRUE(save(*first, env / "one.zcf"));
  bool ok = false;
  auto second = open(env / "one.zcf", &ok);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(second->doc->GetModified());
  ASSERT_TRUE(save(*second, env / "two.zcf"));
  const std::string a = xmlIn(env, env / "one.zcf", "x1");
  const std::string b = xmlIn(env, env / "two.zcf", "x2");
  EXPECT_EQ(a, b);
  if (a != b) writeText("/tmp/tw4800-roundtrip-a.xml", a), writeText("/tmp/tw4800-roundtrip-b.xml", b);
  EXPECT_EQ(listTree(env / "x1"), listTree(env / "x2"));
  EXPECT_EQ(readText(env / "x1" / "Bitmaps" / "Bitmap_id1.bmp"), readText(env / "x2" / "Bitmaps" / "Bitmap_id1.bmp"));
  // DATA is left empty after saving and opening.
  EXPECT_TRUE(fs::is_empty(env.data()));

  // The opened model: links and counts as saved.
  CFolder* tv = second->doc->GetFolder(1);
  ASSERT_NE(tv, nullptr);
  EXPECT_EQ(tv->GetFolderName(), "TV");
  CHardkey* exit = tv->GetHardkey(17);
  ASSERT_EQ(exit->GetNrOfActions(), 1);
  auto* toMenu = dynamic_cast<CActionAlias*>(exit->GetAction(0));
  ASSERT_NE(toMenu, nullptr);
  EXPECT_EQ(toMenu->GetHardkey(), tv->GetHardkey(18));  // Menu, not the key at the number's position
  EXPECT_EQ(second->doc->GetFolder(2)->GetHardkey(19)->IsLinked(), 1);  // DVD's Status
}

TEST(RoundTrip, ALargeArchiveOpensAsItsXmlFileReads) {
  // Large enough that the archive's parse takes memory of its own, made ready while the archive
  // unpacks; the XML file's parse takes the heap.
  Env env;
  auto first = largeDocument(env, 3);
  ASSERT_TRUE(save(*first, env / "one.zcf"));
  const fs::path unpacked = env / "x1";
  fs::create_directories(unpacked);
  ASSERT_TRUE(CCompression().Extract((env / "one.zcf").string(), unpacked.string()));
  ASSERT_GT(fs::file_size(unpacked / "panelsmith.xml"), std::uintmax_t{1} << 20);

  bool ok = false;
  auto fromArchive = open(env / "one.zcf", &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(fs::is_empty(env.data()));
  auto fromFile = newDocument();
  CFactoryTW4800 factory;
  ASSERT_EQ(factory.LoadXMLFile(fromFile->doc.get(), (unpacked / "panelsmith.xml").string()), 1);
  EXPECT_EQ(fromArchive->doc->GetNrOfFolders(), 4);

  ASSERT_TRUE(save(*fromArchive, env / "two.zcf"));
  ASSERT_TRUE(save(*fromFile, env / "three.zcf"));
  const std::string a = xmlIn(env, env / "two.zcf", "x2");
  const std::string b = xmlIn(env, env / "three.zcf", "x3");
  EXPECT_TRUE(a == b) << "the two saves differ";  // not EXPECT_EQ: its diff of megabytes takes minutes
  if (a != b) writeText("/tmp/tw4800-roundtrip-a.xml", a), writeText("/tmp/tw4800-roundtrip-b.xml", b);
  EXPECT_EQ(listTree(env / "x2"), listTree(env / "x3"));
}

TEST(RoundTrip, ArchiveHoldsTheEntriesOtherToolsExpect) {
  Env env;
  auto d = richDocument(env);
  ASSERT_TRUE(save(*d, env / "a.zcf"));
  int err = 0;
  zip_t* za = zip_open((env / "a.zcf").c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(za, nullptr);
  EXPECT_STREQ(zip_get_name(za, 0, 0), "panelsmith.xml");
  EXPECT_STREQ(zip_get_name(za, 1, 0), "Bitmaps/");
  EXPECT_STREQ(zip_get_name(za, 2, 0), "Bitmaps/Bitmap_id1.bmp");
  zip_discard(za);
  CFactory f;
  EXPECT_EQ(f.GetDocumentType((env / "a.zcf").string()), 1);
  EXPECT_EQ(f.GetDocumentVersionMajor((env / "a.zcf").string()), 1);
  // No comment, or no archive at all: -1, which the open command refuses.
  za = zip_open((env / "bare.zcf").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  zip_file_add(za, "x", zip_source_buffer(za, "x", 1, 0), 0);
  zip_close(za);
  EXPECT_EQ(f.GetDocumentType((env / "bare.zcf").string()), -1);
  EXPECT_EQ(f.GetDocumentVersionMajor((env / "bare.zcf").string()), -1);
  EXPECT_EQ(f.GetDocumentType((env / "missing.zcf").string()), -1);
  EXPECT_FALSE(f.GetLastError().empty());
}

TEST(RoundTrip, DamagedArchivesLeaveNoDocumentAndNoFiles) {
  Env env;
  auto good = richDocument(env);
  ASSERT_TRUE(save(*good, env / "good.zcf"));
  const std::string bytes = readText(env / "good.zcf");

  auto archiveOf = [&](const std::vector<std::pair<std::string, std::string>>& entries) {
    const fs::path p = env / "made.zcf";
    int err = 0;
    zip_t* za = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    std::list<std::string> keep;  // the buffers live until the archive is closed
    for (const auto& [name, data] : entries) {
      keep.push_back(data);
      zip_file_add(za, name.c_str(), zip_source_buffer(za, keep.back().data(), keep.back().size(), 0),
                   ZIP_FL_ENC_RAW);
    }
    zip_close(za);
    return readText(p);
  };
  struct Case {
    const char* what;
    std::string archive;
  };
  const std::string xml = xmlIn(env, env / "good.zcf", "xg");
  const Case cases[] = {
      {"truncated", bytes.substr(0, bytes.size() * 2 / 3)},
      {"not an archive", "PK\3\4 nothing else"},
      {"no XML inside", archiveOf({{"other.txt", "x"}})},
      {"XML that does not parse", archiveOf({{"panelsmith.xml", xml.substr(0, xml.size() / 2)}})},
      {"cyclic pages", archiveOf({{"panelsmith.xml",
                                   "<ConfigurationFile><Modules><module id=\"1\"><type>8004</type><firstpage "
                                   "id=\"1\"/></module></Modules><Pages><page id=\"1\"><next id=\"1\"/></page>"
                                   "</Pages></ConfigurationFile>"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeText(env / "bad.zcf", c.archive);
    bool ok = true;
    auto d = open(env / "bad.zcf", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(d->doc->GetNrOfFolders(), 0);
    EXPECT_TRUE(fs::is_empty(env.data()));
  }
}

TEST(RoundTrip, AHostileEntryIsSkippedAndTheRestOpens) {
  Env env;
  auto good = richDocument(env);
  ASSERT_TRUE(save(*good, env / "good.zcf"));
  xmlIn(env, env / "good.zcf", "xg");
  const std::string xml = readText(env / "xg" / "panelsmith.xml");
  const std::string bitmap = readText(env / "xg" / "Bitmaps" / "Bitmap_id1.bmp");
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> hostile;
  } cases[] = {
      {"entry above the folder", {{"../escape.txt", "x"}}},
      {"absolute entry", {{"/tmp/tw4800-config-abs.txt", "x"}}},
      {"bitmap reaching out of its folder", {{"Bitmaps/../../escape.txt", "x"}}},
      {"two of them", {{"../escape.txt", "x"}, {"/tmp/tw4800-config-abs.txt", "x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = env / "hostile.zcf";
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    std::list<std::string> keep;  // the buffers live until the archive is closed
    auto add = [&](const std::string& name, const std::string& data) {
      keep.push_back(data);
      zip_file_add(za, name.c_str(), zip_source_buffer(za, keep.back().data(), keep.back().size(), 0),
                   ZIP_FL_ENC_RAW);
    };
    add(c.hostile.front().first, c.hostile.front().second);
    add("panelsmith.xml", xml);
    add("Bitmaps/Bitmap_id1.bmp", bitmap);
    for (size_t i = 1; i < c.hostile.size(); ++i) add(c.hostile[i].first, c.hostile[i].second);
    const std::string comment = archiveComment(1);
    zip_set_archive_comment(za, comment.data(), static_cast<zip_uint16_t>(comment.size()));
    ASSERT_EQ(zip_close(za), 0);

    bool ok = false;
    auto d = open(file, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(d->doc->GetNrOfFolders(), good->doc->GetNrOfFolders());
    EXPECT_TRUE(fs::is_empty(env.data()));
    EXPECT_FALSE(fs::exists(env / "escape.txt"));
    EXPECT_FALSE(fs::exists("/tmp/tw4800-config-abs.txt"));
  }
}

TEST(RoundTrip, AnArchiveInsideTheWorkingFolderIsSavedAndOpenedWhole) {
  for (const char* where : {"DATA/inside.zcf", "DATA/Bitmaps/inside.zcf"}) {
    SCOPED_TRACE(where);
    Env env;
    auto d = richDocument(env);
    const fs::path archive = env / where;
    fs::create_directories(archive.parent_path());  // the folder the user picked exists
    ASSERT_TRUE(save(*d, archive));
    ASSERT_TRUE(fs::exists(archive));
    // Packed from the working folder without itself or its scratch file; DATA holds only it.
    const std::string x = xmlIn(env, archive, "x1");
    EXPECT_NE(x.find("<ConfigurationFile>"), std::string::npos);
    EXPECT_EQ(listTree(env / "x1").find("inside.zcf"), std::string::npos) << listTree(env / "x1");
    EXPECT_EQ(listTree(env / "x1").find(".tmp"), std::string::npos);
    EXPECT_EQ(listTree(env.data()), std::string(where).find("Bitmaps") == std::string::npos
                                        ? "inside.zcf\n"
                                        : "Bitmaps/\nBitmaps/inside.zcf\n");
    // Saved again over itself, then opened from there: the archive stays.
    ASSERT_TRUE(save(*d, archive));
    bool ok = false;
    auto back = open(archive, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back->doc->GetNrOfFolders(), d->doc->GetNrOfFolders());
    EXPECT_TRUE(fs::exists(archive));
    for (int i = 0; i < d->doc->GetNrOfFolders(); ++i)
      EXPECT_EQ(back->doc->GetFolder(i)->GetFolderName(), d->doc->GetFolder(i)->GetFolderName());
    EXPECT_EQ(listTree(env.data()).find("panelsmith"), std::string::npos);
  }
}

TEST(RoundTrip, MissingBitmapAndDanglingReferencesAreTolerated) {
  Env env;
  auto d = newDocument();
  const std::string xml =
      "<ConfigurationFile><Modules><module id=\"1\"><type>8004</type><firstpage id=\"1\"/><name id=\"77\"/>"
      "</module></Modules><Pages><page id=\"1\"><item id=\"1\"/><item id=\"2\"/><next id=\"9\"/></page></Pages>"
      "<Items><item id=\"1\"><type>3101</type><bitmap_normal id=\"4\"/><label id=\"99\"/>"
      "<actionlist id=\"42\"/></item></Items>"
      "<Bitmaps><bitmap id=\"4\"><type>1800</type><data>.\\Bitmaps\\Bitmap_id4.bmp</data></bitmap></Bitmaps>"
      "</ConfigurationFile>";
  int err = 0;
  zip_t* za = zip_open((env / "t.zcf").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  zip_file_add(za, "panelsmith.xml", zip_source_buffer(za, xml.data(), xml.size(), 0), 0);
  zip_close(za);
  d->doc->SetFileName((env / "t.zcf").string());
  ASSERT_TRUE(d->doc->LoadFile());
  CFolder* home = d->doc->GetFolder(0);
  ASSERT_EQ(home->GetNrOfFolders(), 1);
  auto* page = static_cast<CFolderPage*>(home->GetFolder(0));
  ASSERT_EQ(page->GetNrOfWidgets(), 1);
  auto* b = static_cast<CWidgetButton*>(page->GetWidget(0));
  EXPECT_EQ(b->GetLabel(), "");
  EXPECT_EQ(b->GetNrOfActions(), 0);
  EXPECT_EQ(b->GetDimension().GetWidth(), 28);  // the default bitmap of a new button
}

// A saved archive is packed from memory: it must hold what packing the written files would.
TEST(RoundTrip, ArchivePackedFromMemoryEqualsTheWrittenFilesPacked) {
  Env env;
  auto d = richDocument(env);
  CFactoryTW4800 files;
  files.SetWriteTime(fixedTime());
  files.SetWorkFolder((env / "written").string());
  ASSERT_EQ(files.SaveArchitecture(d->doc.get(), false), 1);
  CCompression zip;
  ASSERT_TRUE(zip.Compress((env / "written").string(), (env / "from-files.zcf").string(), archiveComment(1)));

  d->doc->SetFileName((env / "from-memory.zcf").string());
  CFactoryTW4800 memory;
  memory.SetWriteTime(fixedTime());
  ASSERT_EQ(memory.SaveArchitecture(d->doc.get(), true), 1) << memory.GetLastError();
  EXPECT_TRUE(fs::is_empty(env.data()));

  auto entries = [](const fs::path& archive) {
    std::vector<std::tuple<std::string, int, std::string>> out;  // name, method, bytes
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!za) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
      zip_stat_t st;
      zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
      std::string bytes(st.size, '\0');
      if (zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0)) {
        zip_fread(f, bytes.data(), bytes.size());
        zip_fclose(f);
      }
      out.emplace_back(st.name, st.comp_method, bytes);
    }
    int len = 0;
    const char* c = zip_get_archive_comment(za, &len, ZIP_FL_ENC_RAW);
    out.emplace_back("<comment>", 0, c ? std::string(c, static_cast<size_t>(len)) : std::string());
    zip_discard(za);
    return out;
  };
  const auto expected = entries(env / "from-files.zcf");
  ASSERT_GT(expected.size(), 3u);
  EXPECT_EQ(entries(env / "from-memory.zcf"), expected);
}

TEST(RoundTrip, SavingThroughASymbolicLinkWritesTheFileItNames) {
  Env env;
  auto d = richDocument(env);
  const fs::path real = env / "real" / "target.zcf";
  fs::create_directories(real.parent_path());
  ASSERT_TRUE(save(*d, real));
  struct Case {
    const char* name;
    fs::path link;
    fs::path to;  // as the link holds it
  };
  fs::create_directories(env / "links" / "deeper");
  const Case cases[] = {
      {"absolute", env / "links" / "abs.zcf", real},
      {"relative", env / "links" / "rel.zcf", fs::path("..") / "real" / "target.zcf"},
      {"chain", env / "links" / "deeper" / "chain.zcf", fs::path("..") / "abs.zcf"},
  };
  for (const Case& k : cases) fs::create_symlink(k.to, k.link);
  const std::string links = listTree(env / "links");
  int labels = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    bool ok = false;
    auto doc = open(k.link, &ok);
    ASSERT_TRUE(ok);
    doc->doc->GetFolder(1)->SetFolderName("Changed " + std::to_string(++labels));
    ASSERT_TRUE(doc->doc->SaveFile(0));
    EXPECT_TRUE(fs::is_symlink(k.link));
    EXPECT_EQ(fs::read_symlink(k.link), k.to);
    EXPECT_EQ(open(real)->doc->GetFolder(1)->GetFolderName(), "Changed " + std::to_string(labels));
    EXPECT_EQ(listTree(env / "links"), links);
    EXPECT_EQ(listTree(env / "real"), "target.zcf\n");  // the scratch file was written beside it
  }
  // A loop of links is refused and leaves both links.
  fs::create_symlink("loop-b.zcf", env / "links" / "loop-a.zcf");
  fs::create_symlink("loop-a.zcf", env / "links" / "loop-b.zcf");
  EXPECT_FALSE(save(*d, env / "links" / "loop-a.zcf"));
  EXPECT_TRUE(fs::is_symlink(env / "links" / "loop-a.zcf"));
  EXPECT_TRUE(fs::is_symlink(env / "links" / "loop-b.zcf"));
}

// A process id that no longer runs: a child that has ended and been reaped.
static pid_t endedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

TEST(RoundTrip, ScratchFilesOfKilledSavesGoAtTheNextSaveOrOpen) {
  const pid_t deadPid = endedProcess();
  const std::string dead = std::to_string(deadPid);
  const std::string alive = std::to_string(::getppid());
  auto hex = [](pid_t pid) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(pid));
    return std::string(buf);
  };
  struct Case {
    std::string name;
    bool removed;
  };
  const std::vector<Case> cases = {
      {".mine.zcf." + dead + "-0-0123456789abcdef.tmp", true},
      {".mine.zcf." + dead + "-12-fedcba9876543210.tmp.Ab3xYz", true},
      {".other.zcf." + dead + "-3-00000000ffffffff.tmp", true},
      {".mine.zcf." + alive + "-0-0123456789abcdef.tmp", false},  // its writer still runs
      {".mine.zcf." + dead + "-0-0123456789abcdeg.tmp", false},   // not the name's pattern
      {".mine.zcf." + dead + "-0-0123456789abcde.tmp", false},
      {"mine.zcf." + dead + "-0-0123456789abcdef.tmp", false},
      {".mine.zcf." + dead + "-0-0123456789abcdef.tmp.toolong", false},
      {".mine.zcf." + dead + "-0-0123456789abcdef.tmpx", false},
      {".tw4800-" + hex(deadPid) + "-0123abcd.tmp", true},
      {".tw4800-" + hex(deadPid) + "-0123abcd.tmp.Ab3xYz", true},
      {".tw4800-" + hex(::getppid()) + "-0123abcd.tmp", false},
      {".tw4800-" + hex(deadPid) + "-0123abcg.tmp", false},
      {".tw4800-" + hex(deadPid) + "-0123abc.tmp", false},
      {"tw4800-" + hex(deadPid) + "-0123abcd.tmp", false},
      {"notes.txt", false},
  };
  for (const char* step : {"save", "open"}) {
    SCOPED_TRACE(step);
    Env env;
    const fs::path folder = env / "mine";
    auto d = richDocument(env);
    fs::create_directories(folder);
    ASSERT_TRUE(save(*d, folder / "mine.zcf"));
    for (const Case& k : cases) writeText(folder / k.name, "scratch");
    // A link of that name is not a writer's file and stays.
    const std::string link = ".link.zcf." + dead + "-0-0123456789abcdef.tmp";
    fs::create_symlink("notes.txt", folder / link);
    if (std::string(step) == "save")
      ASSERT_TRUE(save(*d, folder / "mine.zcf"));
    else
      ASSERT_TRUE(open(folder / "mine.zcf")->doc->GetNrOfFolders() > 0);
    for (const Case& k : cases) EXPECT_EQ(fs::exists(folder / k.name), !k.removed) << k.name;
    EXPECT_TRUE(fs::is_symlink(folder / link));
  }
}

// The scratch name does not grow with the target's name: every name the system takes saves.
TEST(RoundTrip, FileNamesUpToTheSystemsLimitSaveAndOpen) {
  Env env;
  auto d = richDocument(env);
  const fs::path folder = env / "long";
  fs::create_directories(folder);
  // A path has at most 260 characters: the names are given relative to their folder.
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  for (size_t length : {218u, 219u, 240u, 255u}) {
    SCOPED_TRACE(length);
    const fs::path archive = std::string(length - 4, 'n') + ".zcf";
    ASSERT_TRUE(d->doc->SetFileName(archive.string()));
    EXPECT_TRUE(d->doc->SaveFile(0));
    bool ok = false;
    open(archive, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(listTree(folder), archive.string() + "\n");
    fs::remove(archive);
  }
  fs::current_path(before);
}
