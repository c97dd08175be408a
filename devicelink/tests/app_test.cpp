// The exports' bodies on the fake machine, for every path that ends before the boot-loader
// engine starts (the end-to-end tests run the others on pseudo-terminals).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "device_link_app.h"
#include "fake_line.h"
#include "tw4800/ui.h"

namespace tw4800::devicelink {
namespace {

namespace fs = std::filesystem;
using testdouble::Faults;
using testdouble::FakeClock;
using testdouble::FakeOpener;
using testdouble::RemoteDouble;

// Runs the application object on a fake clock and a fake opener. The clock is declared before the
// opener that uses it, and the application after both, so members are destroyed in the reverse,
// valid order.
struct LinkExports : ::testing::Test {
  FakeClock clock;
  FakeOpener opener{clock};
  std::unique_ptr<RemoteDouble> remote = std::make_unique<RemoteDouble>();
  std::unique_ptr<CDeviceLinkApp> app;
  fs::path dir;

  void SetUp() override {
    ui::setHeadlessEcho(false);
    // Shown messages are kept outside the fixture, so those of an earlier test would upset the
    // counts here.
    ui::clearShown();
    dir = fs::temp_directory_path() /
          ("tw4800_app_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The name of a parameterised test contains a slash, as in "TouchesNothing/DownloadMissing",
    // so more than one folder level may have to be made.
    fs::create_directories(dir);
    app = std::make_unique<CDeviceLinkApp>(opener, clock);
  }
  void TearDown() override {
    // The application goes first, so nothing of it is still using the folder when that is removed.
    app.reset();
    fs::remove_all(dir);
  }
  // Must come before wire(), which hands the opener a raw pointer to the current remote; replacing
  // the remote afterwards would leave that pointer dangling.
  void use(Faults f) { remote = std::make_unique<RemoteDouble>(std::move(f)); }
  void wire() { opener.wire(1, remote.get()); }
  // Creates a file of the given size in the test's folder and returns its path. Its content is
  // nothing but 'x', so it serves as a raw image, not as a valid hex file.
  std::string file(const std::string& name, std::size_t size) {
    const auto p = dir / name;
    std::ofstream(p, std::ios::binary) << std::string(size, 'x');
    return p.string();
  }
  std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (const auto& m : ui::shownMessages()) t.push_back(m.text);
    return t;
  }
  long count(const std::string& word) {
    long n = 0;
    // rfind with position 0 can match just at the start, so a command counts if it begins with the
    // word, whatever arguments follow.
    for (const auto& c : remote->commands()) n += c.rfind(word, 0) == 0;
    return n;
  }
};

// An image that cannot be read, or holds nothing, is refused before the command link says
// anything, so "DLCF" never erases the remote (an empty one would otherwise be "programmed" at
// once and reported as a success). Only a regular file is read: a FIFO would block the open for
// ever, a folder reads as nothing.
enum class ImageFile { Missing, Empty, Fifo, Folder };

struct ImageCase {
  const char* name;
  ImageFile kind;
  const char* text;  // the start of the error text
  bool reset;        // ResetApplication, else Download
};

class LinkExportsUnusableImage : public LinkExports,
                                 public ::testing::WithParamInterface<ImageCase> {};

// The remote is wired and its flash filled beforehand, so both a command sent too early and an
// erase would show up in the checks.
TEST_P(LinkExportsUnusableImage, TouchesNothing) {
  wire();
  const std::vector<std::uint8_t> kept = {1, 2, 3};
  remote->setFlash(RemoteDouble::kCfStart, kept);
  std::string path = (dir / "image.bin").string();
  switch (GetParam().kind) {
    case ImageFile::Missing: break;
    // The returned path is dropped because it names the same file as path.
    case ImageFile::Empty: file("image.bin", 0); break;
    case ImageFile::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case ImageFile::Folder: fs::create_directory(path); break;
  }
  // A valid hex file holding just the end record: 00 + 00 + 00 + 01 + FF = 0x100, whose low byte
  // is 0. With it in order, the image is what a reset has to stumble over.
  std::ofstream(dir / "app.hex", std::ios::binary) << ":00000001FF\r\n";
  const auto result = GetParam().reset ? app->ResetApplication((dir / "app.hex").string(), path, 1)
                                       : app->Download(path, 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(remote->commands(), std::vector<std::string>{});
  EXPECT_EQ(remote->flash(RemoteDouble::kCfStart, kept.size()), kept);
  EXPECT_FALSE(app->Command().IsOpen());
  // Exactly one message is expected, so the refusal must not be reported a second time further up.
  ASSERT_EQ(ui::shownMessages().size(), 1u);
  EXPECT_EQ(ui::shownMessages()[0].title, "Error occured");
  EXPECT_EQ(ui::shownMessages()[0].text, GetParam().text + path);
}

// Pairs each of the four kinds of unusable image with both exports. An empty file has its own
// text; the other three count as files that cannot be opened.
INSTANTIATE_TEST_SUITE_P(
    Exports, LinkExportsUnusableImage,
    ::testing::Values(
        ImageCase{"DownloadMissing", ImageFile::Missing, "Can not open file ", false},
        ImageCase{"DownloadEmpty", ImageFile::Empty, "Empty image file ", false},
        ImageCase{"DownloadFifo", ImageFile::Fifo, "Can not open file ", false},
        ImageCase{"DownloadFolder", ImageFile::Folder, "Can not open file ", false},
        ImageCase{"ResetMissing", ImageFile::Missing, "Can not open file ", true},
        ImageCase{"ResetEmpty", ImageFile::Empty, "Empty image file ", true},
        ImageCase{"ResetFifo", ImageFile::Fifo, "Can not open file ", true},
        ImageCase{"ResetFolder", ImageFile::Folder, "Can not open file ", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The image is usable here, so the refusal must come from the application file. With a blocking
// open of the FIFO the test would hang, since nothing ever writes to it.
TEST_F(LinkExports, ResetRefusesAnApplicationFileThatIsNoRegularFile) {
  wire();
  const auto fifo = dir / "app.hex";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(app->ResetApplication(fifo.string(), file("image.bin", 100), 1), 0);
  EXPECT_EQ(remote->commands(), std::vector<std::string>{});
  EXPECT_EQ(texts(), (std::vector<std::string>{"Can not open file " + fifo.string()}));
}

// The configuration area from 0xF00000 holds 512 KiB, whatever maximum the remote reports: a
// longer image is refused before "DLCF" erases the remote.
TEST_F(LinkExports, ImageLongerThanTheConfigurationAreaIsRefusedWhateverTheRemoteReports) {
  // 600000 is more than the area's 512 KiB = 524288 bytes, so the reported maximum alone would let
  // an image of 524289 bytes pass.
  use(Faults{.maximumSize = "600000"});
  wire();
  const std::vector<std::uint8_t> kept = {1, 2, 3};
  remote->setFlash(RemoteDouble::kCfStart, kept);
  const std::string image = file("a.bin", RemoteDouble::kCfSize + 1);
  EXPECT_EQ(app->Download(image, 1), 0);
  // Download refuses without a message, while the reset below names the first address past the
  // area: F00000 + 80000 = F80000 hex.
  EXPECT_TRUE(ui::shownMessages().empty());
  std::ofstream(dir / "app.hex", std::ios::binary) << ":00000001FF\r\n";
  EXPECT_EQ(app->ResetApplication((dir / "app.hex").string(), image, 1), 0);
  EXPECT_EQ(texts(),
            (std::vector<std::string>{"Image data outside the target's memory at f80000"}));
  EXPECT_EQ(remote->commands(), std::vector<std::string>{});
  EXPECT_EQ(remote->flash(RemoteDouble::kCfStart, kept.size()), kept);
  EXPECT_FALSE(app->Command().IsOpen());
}

// The counterpart at the boundary: exactly the area's size passes. The remote never enters its
// boot loader, so the call ends with 0 before the engine starts; the "DLCF" shows that the size
// check let the image through.
TEST_F(LinkExports, ImageThatFillsTheConfigurationAreaGoesOn) {
  use(Faults{.maximumSize = "600000", .noBootEntry = true});
  wire();
  EXPECT_EQ(app->Download(file("a.bin", RemoteDouble::kCfSize), 1), 0);
  EXPECT_GE(count("DLCF"), 1);
}

// The open command link holds the port. No "GCFI" goes out, so the refusal comes before the device
// is asked for anything.
TEST_F(LinkExports, DownloadWhileTheCommandLinkIsOpenIsRefused) {
  wire();
  app->StartComm(1);
  EXPECT_EQ(app->Download(file("a.bin", 10), 1), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Serial Port is occupied!"}));
  EXPECT_EQ(count("GCFI"), 0);
}

// Port 4 is not wired, so opening it fails. Without a scripted answer the headless dialog gives
// Cancel, which ends the call after one question.
TEST_F(LinkExports, DownloadWithoutDeviceAsksAndCancelReturnsZero) {
  EXPECT_EQ(app->Download(file("a.bin", 10), 4), 0);
  EXPECT_EQ(texts(),
            (std::vector<std::string>{"Are you sure your\nOxaTavelo is properly connected?"}));
}

TEST_F(LinkExports, RetryAsksAgainUntilCancel) {
  use(Faults{.silent = true});
  wire();
  // Two retries and a cancel make three rounds, each with one "GCFI" and one question.
  ui::scriptAnswers({ui::kRetry, ui::kRetry, ui::kCancel});
  EXPECT_EQ(app->Download(file("a.bin", 10), 1), 0);
  EXPECT_EQ(ui::shownMessages().size(), 3u);
  EXPECT_EQ(count("GCFI"), 3);
}

// One byte over the reported maximum. Unlike the unusable images above, this limit is known only
// after the remote has answered, so the check is that "DLCF" stays unsent rather than that nothing
// was sent.
TEST_F(LinkExports, ImageLongerThanTheMaximumSizeFailsSilently) {
  use(Faults{.maximumSize = "100"});
  wire();
  EXPECT_EQ(app->Download(file("a.bin", 101), 1), 0);
  EXPECT_TRUE(ui::shownMessages().empty());
  EXPECT_EQ(count("DLCF"), 0);
  EXPECT_FALSE(app->Command().IsOpen());
}

// The limit is inclusive: 100 bytes against a maximum of 100 go on to "DLCF".
TEST_F(LinkExports, ImageOfExactlyTheMaximumSizeGoesOn) {
  use(Faults{.maximumSize = "100", .noBootEntry = true});
  wire();
  EXPECT_EQ(app->Download(file("a.bin", 100), 1), 0);
  EXPECT_GE(count("DLCF"), 1);
}

TEST_F(LinkExports, DeviceThatNeverEntersItsBootLoaderIsNotAskedForEver) {
  use(Faults{.noBootEntry = true});
  wire();
  EXPECT_EQ(app->Download(file("a.bin", 10), 1), 0);
  // The number of requests is bounded by kBootEntryRounds; after them the user is asked once, and
  // the headless Cancel ends the call.
  EXPECT_EQ(count("DLCF"), kBootEntryRounds);
  ASSERT_EQ(ui::shownMessages().size(), 1u);
  EXPECT_EQ(ui::shownMessages()[0].buttons, ui::Buttons::RetryCancel);
  EXPECT_FALSE(app->Loader().IsStarted());
}

struct SizeCase {
  const char* name;
  Faults faults;
};

class LinkExportsUploadSizes : public LinkExports, public ::testing::WithParamInterface<SizeCase> {};

// Without a size there is no telling how much to read. The upload must stop before it creates its
// output and before "BOOT", which would leave the remote in its boot loader.
TEST_P(LinkExportsUploadSizes, WithoutAUsableSizeNothingIsWritten) {
  use(GetParam().faults);
  wire();
  const auto out = dir / "upload.bin";
  EXPECT_EQ(app->Upload(out.string(), 1), 0);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(count("BOOT"), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"The device reported no usable configuration size."}));
}

// Covers a size that is absent, zero, not a number, and one that parses but is far too large:
// 4294967295 is 2^32 - 1.
INSTANTIATE_TEST_SUITE_P(
    Exports, LinkExportsUploadSizes,
    ::testing::Values(SizeCase{"Missing", Faults{.omitMaximumSize = true}},
                      SizeCase{"Zero", Faults{.maximumSize = "0"}},
                      SizeCase{"NotANumber", Faults{.maximumSize = "large"}},
                      SizeCase{"Huge", Faults{.maximumSize = "4294967295"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkExports, ConfigurationInfoValuesAndLines) {
  wire();
  char buf[256] = {};
  EXPECT_EQ(app->Get_GCFI_Substring(8, buf, 1), 1);
  // The value keeps the blank that separates it from its name.
  EXPECT_STREQ(buf, " 524288");
  std::memset(buf, 0, sizeof buf);
  app->Get_GCFI_Substring(0, buf, 1);
  const std::string all = buf;
  // Index 0 asks for the whole text, here eight lines with a line feed each.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 8);
  EXPECT_EQ(all.rfind("CF_Version v01.07\n", 0), 0u);
  // Old contents show the difference between an emptied buffer and an untouched one: an index past
  // the last line must write an empty string.
  std::strcpy(buf, "old");
  app->Get_GCFI_Substring(20, buf, 1);
  EXPECT_STREQ(buf, "");
  EXPECT_FALSE(app->Command().IsOpen());
}

// Port 0 uses the link that is already open, and the call leaves it open. In the test above the
// call opened the link itself and therefore closed it again.
TEST_F(LinkExports, ConfigurationInfoOnAnOpenLinkWithPortZero) {
  wire();
  app->StartComm(1);
  char buf[256] = {};
  app->Get_GCFI_Substring(3, buf, 0);
  EXPECT_STREQ(buf, " 48001");
  EXPECT_TRUE(app->Command().IsOpen());
  app->CloseComm();
  EXPECT_FALSE(app->Command().IsOpen());
}

struct VersionCase {
  const char* name;
  Faults faults;
  const char* expected;  // nullptr: the buffer keeps its contents
};

class LinkExportsBootVersion : public LinkExports, public ::testing::WithParamInterface<VersionCase> {};

// The return value is 1 even without an accepted reply, so the buffer is the only sign. It starts
// out zeroed, which is why an untouched buffer compares equal to "".
TEST_P(LinkExportsBootVersion, FillsTheBufferOnlyWithAnAcceptedReply) {
  use(GetParam().faults);
  wire();
  char buf[256] = {};
  EXPECT_EQ(app->Get_GBOV_Substring(buf, 1), 1);
  EXPECT_STREQ(buf, GetParam().expected ? GetParam().expected : "");
  EXPECT_FALSE(app->Command().IsOpen());
}

// The late answer comes after 1200000 us = 1.2 s, beyond what the command link waits for.
INSTANTIATE_TEST_SUITE_P(
    Exports, LinkExportsBootVersion,
    ::testing::Values(
        VersionCase{"Answers", {}, "ACK\n\rTW4800 Bootloader V2.34 OEM 48001\n\r"},
        VersionCase{"Silent", Faults{.silent = true}, nullptr},
        VersionCase{"Nak", Faults{.cannedReply = "NAK\n\r"}, nullptr},
        VersionCase{"Garbled", Faults{.garble = true}, nullptr},
        VersionCase{"Late", Faults{.answerDelayUs = 1200000}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The reply has 3 + 400 = 403 characters. Cut to 255 plus the terminator it fills indexes 0 to
// 255, so the 'z' at 256 must survive; the larger buffer makes an overrun visible.
TEST_F(LinkExports, LongReplyIsCutTo255Characters) {
  use(Faults{.cannedReply = "ACK" + std::string(400, 'v')});
  wire();
  char buf[300];
  std::memset(buf, 'z', sizeof buf);
  app->Get_GAPV_Substring(buf, 1);
  EXPECT_EQ(std::strlen(buf), 255u);
  EXPECT_EQ(buf[256], 'z');
}

TEST_F(LinkExports, ResetChecksItsFilesBeforeItErasesTheDevice) {
  wire();
  const std::string image = file("image.bin", 100);
  EXPECT_EQ(app->ResetApplication((dir / "missing.hex").string(), image, 1), 0);
  // The data record's bytes add up to 01 + 00 + 20 + 00 + 77 = 98 hex, so its checksum would have
  // to be 68; FF is wrong on purpose.
  std::ofstream(dir / "bad.hex", std::ios::binary) << ":0100200077FF\r\n";
  EXPECT_EQ(app->ResetApplication((dir / "bad.hex").string(), image, 1), 0);
  EXPECT_EQ(count("DLCF"), 0);
  const auto t = texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1], "Error in line 1: CheckSum error !");
}

TEST_F(LinkExports, ResetWithoutCommandLinkFails) {
  EXPECT_EQ(app->ResetApplication(file("a.hex", 1), file("b.bin", 1), 3), 0);
}

// Without a started loader the calls differ in what they return: the boot information gives 1 but
// leaves the buffer alone, closing gives 1, and restoring gives 0.
TEST_F(LinkExports, LoaderCallsWithoutAStartedLink) {
  char buf[256] = "untouched";
  EXPECT_EQ(app->GetMorvikBootInfo(buf), 1);
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(app->RestoreApplication(file("a.hex", 1), file("b.bin", 1)), 0);
  EXPECT_EQ(app->CloseMorvik(), 1);
  EXPECT_EQ(app->BootMode(1, buf), 0);  // the headless answer to Retry/Cancel is Cancel
  EXPECT_FALSE(app->Loader().IsStarted());
  EXPECT_EQ(ui::shownMessages().back().title, "");
}

// The boot-loader link takes COM1 to COM6 (0: all of them). Any other port is refused before a
// command goes out: "DLCF" would erase the remote and "BOOT" leave it in its boot loader.
struct PortCase {
  const char* name;
  int port;
  // A plain function pointer, so exports with different arguments can share one test body.
  unsigned char (*call)(CDeviceLinkApp& app, const std::string& dir, int port);
};

class LinkExportsLoaderPort : public LinkExports, public ::testing::WithParamInterface<PortCase> {};

TEST_P(LinkExportsLoaderPort, IsRefusedBeforeAnyCommandGoesOut) {
  // The refused port is wired all the same; otherwise a command sent by mistake would reach no
  // remote and go unnoticed.
  opener.wire(GetParam().port, remote.get());
  const std::vector<std::uint8_t> kept = {1, 2, 3};
  remote->setFlash(RemoteDouble::kCfStart, kept);
  // Both input files are usable, which leaves the port as the only ground for refusal.
  std::ofstream(dir / "app.hex", std::ios::binary) << ":00000001FF\r\n";
  std::ofstream(dir / "image.bin", std::ios::binary) << std::string(100, 'x');
  EXPECT_EQ(GetParam().call(*app, dir.string(), GetParam().port), 0);
  EXPECT_EQ(remote->commands(), std::vector<std::string>{});
  EXPECT_EQ(remote->flash(RemoteDouble::kCfStart, kept.size()), kept);
  EXPECT_EQ(remote->mode(), RemoteDouble::Mode::Application);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Illegal COM-Port"}));
  EXPECT_FALSE(app->Command().IsOpen());
  EXPECT_FALSE(app->Loader().IsStarted());
}

unsigned char download(CDeviceLinkApp& app, const std::string& dir, int port) {
  return app.Download(dir + "/image.bin", port);
}
unsigned char upload(CDeviceLinkApp& app, const std::string& dir, int port) {
  return app.Upload(dir + "/upload.bin", port);
}
unsigned char reset(CDeviceLinkApp& app, const std::string& dir, int port) {
  return app.ResetApplication(dir + "/app.hex", dir + "/image.bin", port);
}

// 7 is the first port above the range and -1 lies below it. 0 is left out because it stands for
// all ports.
INSTANTIATE_TEST_SUITE_P(Exports, LinkExportsLoaderPort,
                         ::testing::Values(PortCase{"DownloadCom7", 7, download},
                                           PortCase{"DownloadCom12", 12, download},
                                           PortCase{"UploadCom7", 7, upload},
                                           PortCase{"UploadBelowOne", -1, upload},
                                           PortCase{"ResetCom7", 7, reset}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkExports, IllegalLoaderPortIsReported) {
  // Starting returns 1 although the port is refused; the refusal shows in the message and in
  // IsStarted.
  EXPECT_EQ(app->StartMorvik(7), 1);
  EXPECT_FALSE(app->Loader().IsStarted());
  EXPECT_EQ(texts(), (std::vector<std::string>{"Illegal COM-Port"}));
}

}  // namespace
}  // namespace tw4800::devicelink
