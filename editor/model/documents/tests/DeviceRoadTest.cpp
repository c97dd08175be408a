// The editor's device road end to end over a pseudo-terminal pair with the remote double: a
// document is downloaded (XML, bitmaps, CF image, serial link) and lands in the double's flash
// as the translator wrote it, is uploaded back into a document, the remote is reverted to the
// installed factory image, and every failure ends with its message and nothing changed.
#include <gtest/gtest.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>

#include "device/testing/RemoteOnCom3.h"
#include "TW4800_Translate.h"
#include "device/ProgressHandshake.h"
#include "device/UploadBody.h"
#include "documents/testing/DocumentFixtures.h"
#include "files/Compression.h"
#include "files/WorkFolders.h"
#include "tw4800/cf_format.h"
#include "tw4800/settings_store.h"
#include "tw4800/ui.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tw4800::config::test;
using tw4800::testdouble::Faults;
using tw4800::testdouble::RemoteDouble;

constexpr std::uint32_t kCf = RemoteDouble::kCfStart;
constexpr std::size_t kArea = 64 * 1024;  // the part of the configuration area the tests look at
constexpr int kLargeDevices = 12;         // devices of a configuration too large for the remote

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return at + 4 <= b.size() ? std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 |
                                  std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 3]} << 24
                            : 0;
}

std::vector<std::uint8_t> bytesOf(const fs::path& p) {
  const std::string s = readText(p);
  return {s.begin(), s.end()};
}

// A 24-bit BMP of noise: its device stream is longer than a bitmap record can carry.
std::string noisyBmp(int w, int h) {
  const int row = (w * 3 + 3) & ~3;
  std::string f(54 + static_cast<std::size_t>(row) * h, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<std::uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  f[26] = 1;
  f[28] = 24;
  std::uint32_t x = 12345;
  for (std::size_t i = 54; i < f.size(); ++i) {
    x = x * 1103515245u + 12345u;
    f[i] = static_cast<char>((x >> 16) & 0xC0);
  }
  return f;
}

// Folders, their pages and hard keys, and each page's buttons (label and place), one a line.
std::vector<std::string> outline(CDocTW4800& doc) {
  std::vector<std::string> lines;
  for (int f = 0; f < doc.GetNrOfFolders(); ++f) {
    const CFolder* folder = doc.GetFolder(f);
    lines.push_back("folder " + folder->GetFolderName() + " type " + std::to_string(folder->GetFolderType()) +
                    " keys " + std::to_string(folder->GetNrOfHardkeys()));
    for (int p = 0; p < folder->GetNrOfFolders(); ++p) {
      const auto* page = dynamic_cast<const CFolderPage*>(folder->GetFolder(p));
      if (!page) continue;
      lines.push_back(" page of " + std::to_string(page->GetNrOfWidgets()));
      for (int w = 0; w < page->GetNrOfWidgets(); ++w) {
        const auto* b = dynamic_cast<const CWidgetButton*>(page->GetWidget(w));
        const CPoint at = page->GetWidget(w)->GetPosition();
        lines.push_back("  " + (b ? b->GetLabel() : std::string("widget")) + " at " + std::to_string(at.x) +
                        "," + std::to_string(at.y));
      }
    }
  }
  return lines;
}

struct DeviceRoad : RemoteOnCom3 {
  Env env;

  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (env / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (env / "state").c_str(), 1);
    tw4800::SettingsStore().writeDword("Connection", 3, true);
    tw4800::ui::setHeadlessProgressPeriod(20);
    fs::create_directories(env.data());
    start({});
  }
  std::vector<std::uint8_t> flash() { return remote->flash(kCf, kArea); }

  // The image the translator writes for `doc` at the creation time that `flashed` carries.
  std::vector<std::uint8_t> translated(CDocTW4800& doc, const std::vector<std::uint8_t>& flashed) {
    namespace cf = tw4800::cf;
    std::uint32_t seg = le32(flashed, cf::CfRootRecord::kSegHeader);
    if (seg >= kCf) seg -= kCf;
    const cf::CfDate d = cf::unpackDate(le32(flashed, seg + cf::CfSegHeaderRecord::kCreationDate));
    const cf::CfTime t = cf::unpackTime(le32(flashed, seg + cf::CfSegHeaderRecord::kCreationTime));
    std::tm when{};
    when.tm_year = static_cast<int>(d.year) - 1900;
    when.tm_mon = static_cast<int>(d.month) - 1;
    when.tm_mday = static_cast<int>(d.day);
    when.tm_hour = static_cast<int>(t.hours);
    when.tm_min = static_cast<int>(t.minutes);
    when.tm_sec = static_cast<int>(t.seconds);
    const fs::path work = env / "expected";
    fs::create_directories(work);
    CFactoryTW4800 f;
    f.SetWorkFolder(work.string());
    f.SetWriteTime(when);
    EXPECT_EQ(f.SaveArchitecture(&doc, false), 1);
    EXPECT_EQ(TW4800_Translate((work / "panelsmith.xml").string(), (work / "expected.cf").string(), 1, 0), 1);
    return bytesOf(work / "expected.cf");
  }
};

TEST_F(DeviceRoad, DownloadLandsInFlashAsTranslatedAndUploadReadsItBack) {
  start(Faults{.maximumSize = "65536"});  // the upload reads this much back
  auto doc = richDocument(env);
  (*doc)->SetModified(true);  // the overview pages are rebuilt first
  remote->setFlash(kCf, std::vector<std::uint8_t>(kArea, 0x5A));
  (*doc)->OnToolsDownload();
  EXPECT_EQ(boxes(), std::vector<std::string>{"Download Ok"});
  EXPECT_EQ(env.host.status, (std::vector<std::string>{"Downloading...", "Ready"}));
  EXPECT_EQ(listTree(env.data()), "");
  const auto flashed = flash();
  const auto image = translated(**doc, flashed);
  ASSERT_GT(image.size(), 100u);
  ASSERT_LT(image.size(), kArea);
  EXPECT_EQ(std::vector<std::uint8_t>(flashed.begin(), flashed.begin() + static_cast<long>(image.size())), image);
  EXPECT_EQ(std::vector<std::uint8_t>(flashed.begin() + static_cast<long>(image.size()), flashed.end()),
            std::vector<std::uint8_t>(kArea - image.size(), 0xFF));
  EXPECT_TRUE(remote->violations().empty());

  // Files in DATA_UPLOAD that the translator did not write are not packed (nor deleted).
  writeText(env.app() / "DATA_UPLOAD" / "stale.txt", "left over");
  writeText(env.app() / "DATA_UPLOAD" / "panelsmith.zcf", "old archive");
  tw4800::ui::clearShown();
  std::vector<std::string> steps;
  fs::path archive;
  ASSERT_TRUE(tw4800::device::RunUpload([&](std::string s) { steps.push_back(std::move(s)); }, archive));
  EXPECT_EQ(steps, (std::vector<std::string>{"Checking connected device", "Uploading", "Converting data",
                                             "converting data..."}));
  EXPECT_EQ(archive, env.app() / "DATA_UPLOAD" / "panelsmith.zcf");
  EXPECT_EQ(readText(env.app() / "DATA_UPLOAD" / "stale.txt"), "left over");
  EXPECT_FALSE(fs::exists(env.app() / "DATA_UPLOAD" / "panelsmith.bin"));
  {
    CCompression zip;
    const fs::path look = env / "look";
    fs::create_directories(look);
    ASSERT_TRUE(zip.Extract(archive.string(), look.string()));
    EXPECT_FALSE(fs::exists(look / "stale.txt"));
    EXPECT_TRUE(fs::exists(look / "panelsmith.xml"));
  }
  EXPECT_TRUE(boxes().empty());

  // The uploaded configuration opens and writes the XML the first one wrote.
  auto back = newDocument();
  ASSERT_TRUE((*back)->SetFileName(archive.string()));
  ASSERT_TRUE((*back)->LoadFile());
  // The reverse direction renumbers the bitmaps and names the pages anew, so the two are
  // compared by what they hold: folders, pages, buttons with their labels and places.
  EXPECT_EQ(outline(**back), outline(**doc));
  EXPECT_GT(outline(**doc).size(), 10u);
}

// Configurations the user saved inside the working folders outlive every step that empties
// them: opening, saving, download, simulator launch, upload and the editor's exit remove only
// the editor's own files.
TEST_F(DeviceRoad, ConfigurationsSavedInTheWorkingFoldersOutliveEveryCleanUp) {
  start(Faults{.maximumSize = "65536"});
  const fs::path upload = env.app() / "DATA_UPLOAD";
  const fs::path mine = env.data() / "mine.zcf";
  auto doc = richDocument(env);
  ASSERT_TRUE((*doc)->SetFileName(mine.string()));
  ASSERT_TRUE((*doc)->SaveFile(0));
  std::string saved = readText(mine);
  writeText(env.data() / "Bitmaps" / "nested.zcf", saved);
  writeText(upload / "theirs.zcf", saved);
  ASSERT_EQ(listTree(env.data()), "Bitmaps/\nBitmaps/nested.zcf\nmine.zcf\n");

  // A configuration saved under the editor's own archive name in DATA, by a document that is
  // closed before the editor ends.
  const fs::path own = env.data() / "panelsmith.zcf";
  auto ownDoc = richDocument(env);
  ASSERT_TRUE((*ownDoc)->SetFileName(own.string()));
  ASSERT_TRUE((*ownDoc)->SaveFile(0));
  const std::string ownSaved = readText(own);

  auto other = richDocument(env);
  ASSERT_TRUE((*other)->SetFileName((env / "other.zcf").string()));
  struct Step {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Step> steps = {
      {"open it",
       [&] {
         auto d = newDocument();
         ASSERT_TRUE((*d)->SetFileName(mine.string()));
         EXPECT_TRUE((*d)->LoadFile());
       }},
      {"save it again",
       [&] {
         EXPECT_TRUE((*doc)->SaveFile(0));
         saved = readText(mine);
         writeText(env.data() / "Bitmaps" / "nested.zcf", saved);
         writeText(upload / "theirs.zcf", saved);
       }},
      {"save another", [&] { EXPECT_TRUE((*other)->SaveFile(0)); }},
      {"open another",
       [&] {
         auto d = newDocument();
         ASSERT_TRUE((*d)->SetFileName((env / "other.zcf").string()));
         EXPECT_TRUE((*d)->LoadFile());
       }},
      {"download", [&] { (*other)->StartDownload(); }},
      {"simulator launch", [&] { (*other)->StartupEmulator("TW4800"); }},  // no launcher here
      {"upload",
       [&] {
         fs::path archive;
         EXPECT_TRUE(tw4800::device::RunUpload([](std::string) {}, archive));
       }},
      {"upload done",
       [&] {
         tw4800::config::cleanUpDir(upload);
         tw4800::config::cleanUpDir(env.data());
       }},
      {"close it", [&] { ownDoc.reset(); }},
      {"exit", [&] { CFactory().CleanUpDir(env.data().string()); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.run();
    EXPECT_TRUE(readText(own) == ownSaved);
    EXPECT_TRUE(readText(mine) == saved);
    EXPECT_TRUE(readText(env.data() / "Bitmaps" / "nested.zcf") == saved);
    EXPECT_TRUE(readText(upload / "theirs.zcf") == saved);
  }
  EXPECT_EQ(listTree(env.data()), "Bitmaps/\nBitmaps/nested.zcf\nmine.zcf\npanelsmith.zcf\n");
  EXPECT_EQ(listTree(upload), "theirs.zcf\n");
  // The document still names a file that is there and opens.
  EXPECT_FALSE((*doc)->GetModified());
  auto back = newDocument();
  ASSERT_TRUE((*back)->SetFileName(mine.string()));
  EXPECT_TRUE((*back)->LoadFile());
  EXPECT_EQ(outline(**back), outline(**doc));
}

TEST_F(DeviceRoad, RevertProgramsTheInstalledFactoryImage) {
  // The installation step's tool writes TW4800/default.bin into the application folder.
  const std::string app = env.app().string();
  char* argv[] = {const_cast<char*>(TW4800_FACTORY_IMAGE_TOOL), const_cast<char*>(app.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, TW4800_FACTORY_IMAGE_TOOL, nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto factory = bytesOf(env.app() / "TW4800" / "default.bin");
  ASSERT_GT(factory.size(), 46u);
  EXPECT_EQ(le32(factory, tw4800::cf::CfRootRecord::kEdition), 48001u);

  writeText(env.data() / "keep.txt", "untouched");
  auto doc = newDocument();
  tw4800::ui::scriptAnswers({tw4800::ui::kNo});
  (*doc)->OnToolsRevert();
  EXPECT_TRUE(remote->commands().empty());
  tw4800::ui::scriptAnswers({tw4800::ui::kYes});
  (*doc)->OnToolsRevert();
  EXPECT_EQ(boxes().back(), "Download Ok");
  EXPECT_EQ(remote->flash(kCf, factory.size()), factory);
  EXPECT_EQ(readText(env.data() / "keep.txt"), "untouched");
}

// An image larger than the remote's configuration area is refused before anything is sent,
// and the message gives both sizes.
TEST_F(DeviceRoad, AnImageLargerThanTheConfigurationAreaIsRefusedWithBothSizes) {
  auto doc = largeDocument(env, kLargeDevices);
  const std::vector<std::uint8_t> old(kArea, 0x5A);
  remote->setFlash(kCf, old);
  (*doc)->OnToolsDownload();
  ASSERT_EQ(boxes().size(), 1u);
  const std::string box = boxes()[0];
  EXPECT_EQ(box.find("The configuration needs "), 0u) << box;
  EXPECT_NE(box.find(" bytes on the remote control, more than its configuration area of 524288 bytes."),
            std::string::npos)
      << box;
  EXPECT_GT(std::stoul(box.substr(24)), 524288u) << box;
  EXPECT_TRUE(remote->commands().empty());
  EXPECT_EQ(flash(), old);
  EXPECT_EQ(listTree(env.data()), "");
}

struct Failure {
  const char* name;
  Faults faults;
  bool translationError;
  std::vector<std::string> boxes;
  bool flashKept;  // the remote's flash stays as it was
};

class DeviceRoadFailures : public DeviceRoad, public ::testing::WithParamInterface<Failure> {};

constexpr char kNoConnection[] = "The connection is not set-up correctly.\nPlease set-up the connection.";

TEST_P(DeviceRoadFailures, EndWithTheirMessageAndTheDocumentUntouched) {
  const Failure& f = GetParam();
  start(f.faults);
  auto doc = richDocument(env);
  if (f.translationError) {
    writeText(env / "noise.bmp", noisyBmp(600, 600));
    CWidgetButton* b = addButton((*doc)->GetFolder(1)->GetFolder(0), "Noise", 0, 40);
    const int n = (*doc)->SetBitmap((env / "noise.bmp").string());
    ASSERT_GE(n, 0);
    b->SetBitmap(0, n, (*doc)->GetBitmapDimension(n));
  }
  const std::string before = xmlOf(**doc, env / "before");
  const std::vector<std::uint8_t> old(kArea, 0x5A);
  remote->setFlash(kCf, old);
  (*doc)->OnToolsDownload();
  EXPECT_EQ(boxes(), f.boxes);
  EXPECT_FALSE((*doc)->GetModified());
  EXPECT_EQ(xmlOf(**doc, env / "after"), before);
  if (f.flashKept) {
    EXPECT_EQ(flash(), old);
  }
  if (f.translationError) {
    EXPECT_TRUE(remote->commands().empty());
  } else {
    EXPECT_EQ(listTree(env.data()), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Remotes, DeviceRoadFailures,
    ::testing::Values(
        Failure{"Silent", Faults{.silent = true}, false, {kNoConnection, "Download Failed!"}, true},
        Failure{"Garbling", Faults{.garble = true}, false, {kNoConnection, "Download Failed!"}, true},
        Failure{"Vanishing", Faults{.vanishAfterBlocks = 1}, false,
                {"Communication timed out !", "Download Failed!"}, false},
        Failure{"WrongEdition", Faults{.cannedReply = "ACK\n\rTW4800 Bootloader V2.34 OEM 47201\n\r"}, false,
                {"Trying to download into a device\nnot designed for this configuration file.", "Download Failed!"},
                true},
        Failure{"TranslationError", {}, true,
                {"Picture too large",
                 "The configuration could not be prepared for the device:\nthe translation failed"},
                true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct UploadFailure {
  const char* name;
  Faults faults;
  std::vector<std::string> boxes;
};

class DeviceRoadUploadFailures : public DeviceRoad, public ::testing::WithParamInterface<UploadFailure> {};

constexpr char kNotRecognized[] =
    "Device not recognized\nCheck connection with device, reset the device, and try again";

TEST_P(DeviceRoadUploadFailures, EndWithTheirMessageAndNoArchive) {
  start(GetParam().faults);
  writeText(env.app() / "DATA_UPLOAD" / "panelsmith.zcf", "left by an earlier run");
  fs::path archive;
  EXPECT_FALSE(tw4800::device::RunUpload([](std::string) {}, archive));
  EXPECT_TRUE(archive.empty());
  EXPECT_EQ(boxes(), GetParam().boxes);
  EXPECT_EQ(listTree(env.app() / "DATA_UPLOAD"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Remotes, DeviceRoadUploadFailures,
    ::testing::Values(
        UploadFailure{"Silent", Faults{.silent = true}, {kNotRecognized}},
        UploadFailure{"WrongEdition", Faults{.cannedReply = "ACK\n\rTW4800 Bootloader V2.34 OEM 47201\n\r"},
                      {kNotRecognized}},
        UploadFailure{"Vanishing", Faults{.maximumSize = "65536", .vanishAfterReads = 3},
                      {"Communication timed out !"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
