// The whole library over pseudo-terminal pairs, against the remote double.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "pty_remote.h"
#include "tw4800/morvik.h"
#include "tw4800/paths.h"
#include "tw4800/ui.h"

namespace {

namespace fs = std::filesystem;
using tw4800::testdouble::Faults;
using tw4800::testdouble::Pacing;
using tw4800::testdouble::PtyRemote;
using tw4800::testdouble::RemoteDouble;

// The port number the tests pass to the library. It must match the digit in TW4800_COM3, the
// variable through which start() names the double's pseudo-terminal.
constexpr int kPort = 3;
constexpr std::uint32_t kCf = RemoteDouble::kCfStart;
constexpr std::uint32_t kApp = RemoteDouble::kAppStart;

// Repeatable noise from a linear congruential generator: the same size and seed give the same
// bytes, so a failure can be reproduced. Differing seeds keep the application and the image apart,
// so a mix-up of the two areas shows in the comparison.
std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> v(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    // Takes bits 16 to 23 of the state, because the low bits of such a generator repeat after
    // short periods. From x = 1, the next state is 0x41C67EA6 and the byte 0xC6.
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return v;
}

// Every test runs against a double paced at each mode's line and against one that answers at
// once, as a peer on a pseudo-terminal without pacing or a USB virtual COM port does.
struct MorvikEndToEnd : ::testing::TestWithParam<Pacing> {
  std::unique_ptr<RemoteDouble> remote;
  // Declared after the double it is built on, so that it is destroyed before it.
  std::unique_ptr<PtyRemote> pty;
  fs::path dir;

  void SetUp() override {
    tw4800::ui::setHeadlessEcho(false);
    tw4800::ui::setHeadlessProgressPeriod(20);
    tw4800::ui::clearShown();
    // The process id and the test name keep concurrent runs apart. The name of a parametrised test
    // contains a slash, as in "BootModeThenRestore/Paced", so the folder has more than one new
    // level and needs create_directories.
    dir = fs::temp_directory_path() /
          ("tw4800_e2e_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    // The reset's trace file lives in the state folder: one of its own for each test.
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    // A well-behaved double in application mode is the default; a test that needs faults or the
    // boot loader calls start() again, which replaces it.
    start({});
  }
  void TearDown() override {
    pty.reset();
    unsetenv("TW4800_COM3");
    fs::remove_all(dir);
  }
  void start(Faults f, RemoteDouble::Mode mode = RemoteDouble::Mode::Application) {
    // The old terminal has to go before the double it was built on is replaced in the next line.
    pty.reset();
    remote = std::make_unique<RemoteDouble>(std::move(f));
    // Pacing, mode and faults are set before the terminal exists, so no host can be talking yet.
    remote->setPacing(GetParam());
    remote->setMode(mode);
    pty = std::make_unique<PtyRemote>(*remote);
    ASSERT_TRUE(pty->ok());
    setenv("TW4800_COM3", pty->slavePath().c_str(), 1);
  }
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto p = dir / name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before its path is returned.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (const auto& m : tw4800::ui::shownMessages()) t.push_back(m.text);
    return t;
  }
};

INSTANTIATE_TEST_SUITE_P(Lines, MorvikEndToEnd, ::testing::Values(Pacing::Line, Pacing::None),
                         [](const auto& info) {
                           return std::string(tw4800::testdouble::pacingName(info.param));
                         });

// An Intel HEX file of `data` at `address`, 32 bytes a record.
std::string hexFile(std::uint32_t address, const std::vector<std::uint8_t>& data) {
  std::string out;
  char buf[16];
  // Appends one record: byte count, 16-bit address, type, data and checksum. The checksum brings
  // the sum of the record's bytes to 0 modulo 256. The end record sums to 1 and so closes with FF:
  // ":00000001FF".
  auto record = [&](std::uint8_t type, std::uint16_t at, const std::uint8_t* d, std::size_t n) {
    unsigned sum = static_cast<unsigned>(n) + (at >> 8) + (at & 0xFF) + type;
    std::snprintf(buf, sizeof buf, ":%02X%04X%02X", static_cast<unsigned>(n), at, type);
    out += buf;
    for (std::size_t i = 0; i < n; ++i) {
      sum += d[i];
      std::snprintf(buf, sizeof buf, "%02X", d[i]);
      out += buf;
    }
    // The outer mask matters when the sum is a multiple of 256: 0x100 - 0 would print as three
    // digits, and the mask makes it 00.
    std::snprintf(buf, sizeof buf, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    out += buf;
  };
  // No 32-bit address has this upper half, so the first pass of the loop always writes an extended
  // address record.
  std::uint32_t upper = 0xFFFFFFFF;
  // The upper half is checked only where a record starts, so `address` should be a multiple of 32;
  // otherwise a record could straddle a 64 KiB boundary. 3000 bytes give 93 full records and one
  // of 24.
  for (std::size_t off = 0; off < data.size(); off += 32) {
    const std::uint32_t a = address + static_cast<std::uint32_t>(off);
    if ((a >> 16) != upper) {
      upper = a >> 16;
      // High byte first. For 0xF00000 the upper half is 0x00F0, which gives ":0200000400F00A".
      const std::uint8_t ext[2] = {static_cast<std::uint8_t>(upper >> 8),
                                   static_cast<std::uint8_t>(upper)};
      record(4, 0, ext, 2);
    }
    record(0, static_cast<std::uint16_t>(a & 0xFFFF), data.data() + off,
           std::min<std::size_t>(32, data.size() - off));
  }
  record(1, 0, nullptr, 0);
  return out;
}

TEST_P(MorvikEndToEnd, DownloadPutsExactlyTheImageIntoFlash) {
  const auto image = pattern(64 * 1024, 1);
  remote->setFlash(kCf + 64 * 1024, {0x12, 0x34});  // the erase of "DLCF" clears it
  ASSERT_EQ(Download(write("panelsmith.bin", image), kPort), 1);
  EXPECT_EQ(remote->flash(kCf, image.size()), image);
  EXPECT_EQ(remote->flash(kCf + 64 * 1024, 2), (std::vector<std::uint8_t>{0xFF, 0xFF}));
  EXPECT_EQ(remote->appStarts(), 1);
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(remote->violations().empty()) << remote->violations().front();
  EXPECT_TRUE(tw4800::ui::shownMessages().empty());
}

TEST_P(MorvikEndToEnd, UploadReturnsTheConfigurationArea) {
  // The reported maximum sets how much is uploaded: the file must hold exactly 65536 bytes
  // although the double's area is 524288 bytes long.
  start(Faults{.maximumSize = "65536"});
  const auto area = pattern(65536, 2);
  remote->setFlash(kCf, area);
  const auto out = dir / "upload.bin";
  ASSERT_EQ(Upload(out.string(), kPort), 1);
  const auto got = tw4800::paths::readFile(out);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, std::string(area.begin(), area.end()));
  EXPECT_TRUE(remote->violations().empty());
}

TEST_P(MorvikEndToEnd, UploadOfOneByteWritesOneByte) {
  start(Faults{.maximumSize = "1"});
  remote->setFlash(kCf, {0x5A});
  const auto out = dir / "one.bin";
  ASSERT_EQ(Upload(out.string(), kPort), 1);
  EXPECT_EQ(tw4800::paths::readFile(out).value_or(""), "\x5A");
}

TEST_P(MorvikEndToEnd, BootVersionOfTheDouble) {
  char buf[256] = {};
  EXPECT_EQ(Get_GBOV_Substring(buf, kPort), 1);
  EXPECT_STREQ(buf, "ACK\n\rTW4800 Bootloader V2.34 OEM 48001\n\r");
  EXPECT_TRUE(remote->violations().empty());
}

TEST_P(MorvikEndToEnd, SilentDoubleLeavesTheBufferEmpty) {
  start(Faults{.silent = true});
  char buf[256] = {};
  // The call reports 1 even though nothing answered; only the empty buffer tells the caller so.
  EXPECT_EQ(Get_GBOV_Substring(buf, kPort), 1);
  EXPECT_STREQ(buf, "");
}

TEST_P(MorvikEndToEnd, ResetProgramsApplicationAndImage) {
  const auto app = pattern(3000, 3), image = pattern(5000, 4);
  const auto hexPath = dir / "app.hex";
  std::ofstream(hexPath, std::ios::binary) << hexFile(kApp, app);
  remote->setFlash(kCf, {1, 2, 3});
  ASSERT_EQ(ResetApplication(hexPath.string(), write("image.bin", image), kPort), 1);
  EXPECT_EQ(remote->flash(kApp, app.size()), app);
  EXPECT_EQ(remote->flash(kCf, image.size()), image);
  // The trace file must be gone after a successful reset. SetUp pointed the state folder into this
  // test's own directory, so a file from another run cannot disturb the check.
  EXPECT_FALSE(fs::exists(tw4800::paths::userStateDir() / "MorvikLink.txt"));
  EXPECT_TRUE(remote->violations().empty());
}

TEST_P(MorvikEndToEnd, BootModeThenRestore) {
  start({}, RemoteDouble::Mode::BootLoader);
  tw4800::ui::scriptAnswers({tw4800::ui::kRetry});
  char name[256] = {};
  ASSERT_EQ(BootMode(kPort, name), 1);
  EXPECT_STREQ(name, "TW4800");
  char info[256] = {};
  GetMorvikBootInfo(info);
  EXPECT_STREQ(info, "BTL V2.34");
  const auto app = pattern(700, 5), image = pattern(900, 6);
  const auto hexPath = dir / "app.hex";
  std::ofstream(hexPath, std::ios::binary) << hexFile(kApp, app);
  // Takes no port: it runs on the link that BootMode left open, so BootMode has to succeed first.
  ASSERT_EQ(RestoreApplication(hexPath.string(), write("image.bin", image)), 1);
  EXPECT_EQ(remote->flash(kApp, app.size()), app);
  EXPECT_EQ(remote->flash(kCf, image.size()), image);
  // The link was stopped: a second restore has nothing to run on.
  EXPECT_EQ(RestoreApplication(hexPath.string(), write("image.bin", image)), 0);
}

TEST_P(MorvikEndToEnd, DoubleThatGoesAwayMidDownloadFails) {
  // At 240 bytes a block the image needs 84 blocks, so the double falls silent well before the
  // end, with 4800 bytes programmed.
  start(Faults{.vanishAfterBlocks = 20});
  const auto image = pattern(20000, 7);
  ASSERT_EQ(Download(write("panelsmith.bin", image), kPort), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Communication timed out !"}));
  EXPECT_EQ(remote->appStarts(), 0);
  // The blocks before it went away were programmed, each once.
  EXPECT_EQ(remote->flash(kCf, 20 * 240),
            std::vector<std::uint8_t>(image.begin(), image.begin() + 20 * 240));
  EXPECT_EQ(remote->programBlocks(), 20);
}

TEST_P(MorvikEndToEnd, CorruptedAndDroppedAnswersAreRecovered) {
  start(Faults{.dropAck = 5, .corruptFrame = 3});
  const auto image = pattern(10000, 8);
  ASSERT_EQ(Download(write("panelsmith.bin", image), kPort), 1);
  EXPECT_EQ(remote->flash(kCf, image.size()), image);
}

// A block acknowledged after its time-out is sent again; the late acknowledgement arrives
// just after the resend and the resend's own one just after the next block went out. That
// next block was lost on the line: it must be sent again, not counted as acknowledged.
TEST_P(MorvikEndToEnd, LateAcknowledgementDoesNotCoverALostBlock) {
  // The faults count requests, not blocks. Requests 1 to 4 carry blocks 1 to 4, request 5 is the
  // resend of block 4, and request 6 is therefore block 5, the one that gets lost.
  start(Faults{.lateAck = 4, .loseProgram = 6});
  const auto image = pattern(5000, 17);
  ASSERT_EQ(Download(write("panelsmith.bin", image), kPort), 1);
  EXPECT_EQ(remote->flash(kCf, image.size()), image);
  EXPECT_TRUE(tw4800::ui::shownMessages().empty());
}

TEST_P(MorvikEndToEnd, SilentBootLoaderFailsAfterThreeTries) {
  start(Faults{.bootSilent = true});
  ASSERT_EQ(Download(write("panelsmith.bin", pattern(100, 9)), kPort), 0);
  EXPECT_EQ(texts(), std::vector<std::string>(
                         3, "Connection with device failed, please reboot device just after pressing OK"));
}

// Whatever maximum the remote reports, an image its configuration area cannot hold is refused
// before "DLCF" erases it, as one above the reported maximum is: 0 without a message.
TEST_P(MorvikEndToEnd, ImageBeyondTheConfigurationAreaIsRefusedBeforeTheRemoteIsErased) {
  // The reported 600000 would let this image through; the 524288 bytes of the area are what must
  // stop it. The empty command list below shows that the refusal comes before any command is sent.
  start(Faults{.maximumSize = "600000"});
  remote->setFlash(kCf, {0x12, 0x34});
  ASSERT_EQ(Download(write("panelsmith.bin", pattern(600000, 10)), kPort), 0);
  EXPECT_TRUE(texts().empty()) << ::testing::PrintToString(texts());
  EXPECT_EQ(remote->commands(), std::vector<std::string>{});
  EXPECT_EQ(remote->flash(kCf, 2), (std::vector<std::uint8_t>{0x12, 0x34}));
  EXPECT_EQ(remote->mode(), RemoteDouble::Mode::Application);
}

TEST_P(MorvikEndToEnd, LateBootLoaderAnswersStillProgramEverything) {
  start(Faults{.replyDelayUs = 250000});
  const auto image = pattern(2000, 11);
  ASSERT_EQ(Download(write("panelsmith.bin", image), kPort), 1);
  EXPECT_EQ(remote->flash(kCf, image.size()), image);
}

TEST_P(MorvikEndToEnd, LineThatNeverStopsSendingEndsTheDownload) {
  start(Faults{.babble = true});
  ASSERT_EQ(Download(write("panelsmith.bin", pattern(100, 12)), kPort), 0);
  EXPECT_EQ(texts().size(), 3u) << ::testing::PrintToString(texts());
  EXPECT_EQ(remote->programBlocks(), 0);
}

// Pressing OK on the connection message restarts the engine, so a boot loader that comes up
// late is found on the next try.
struct WakeOnOk final : tw4800::ui::Backend {
  RemoteDouble* remote = nullptr;
  int boxes = 0;
  int messageBox(const tw4800::ui::Message&) override {
    ++boxes;
    // The double may be serving the line at this moment, so the change goes through the locking
    // changeFaults() and not through faults().
    remote->changeFaults([](Faults& f) { f.bootSilent = false; });
    return tw4800::ui::kOk;
  }
  // Must not return before poll() reports done; the sleep leaves 20 ms between polls.
  void runProgress(const tw4800::ui::ProgressSpec& spec) override {
    while (!spec.poll().done) usleep(20000);
  }
};

TEST_P(MorvikEndToEnd, BootLoaderThatComesUpLateIsFoundOnTheNextTry) {
  start(Faults{.bootSilent = true});
  WakeOnOk form;
  form.remote = remote.get();
  tw4800::ui::setBackend(&form);
  const auto image = pattern(3000, 13);
  const auto result = Download(write("panelsmith.bin", image), kPort);
  // The backend is a local object, so it is taken out before the first ASSERT, which could leave
  // the test and let the library keep a dangling pointer.
  tw4800::ui::setBackend(nullptr);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(form.boxes, 1);
  EXPECT_EQ(remote->flash(kCf, image.size()), image);
}

TEST_P(MorvikEndToEnd, ResetRefusesAnApplicationOutsideTheTargetMemoryBeforeClearing) {
  const auto hexPath = dir / "low.hex";
  // 0x100 lies below the application area, which starts at 0x010000. The message gives the address
  // in hexadecimal.
  std::ofstream(hexPath, std::ios::binary) << hexFile(0x100, pattern(64, 14));
  remote->setFlash(kApp, {9, 9, 9});
  ASSERT_EQ(ResetApplication(hexPath.string(), write("image.bin", pattern(100, 15)), kPort), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Image data outside the target's memory at 100"}));
  EXPECT_EQ(remote->flash(kApp, 3), (std::vector<std::uint8_t>{9, 9, 9}));
  // Channel 0 carries the target information; a request on another channel would mean that work on
  // the flash had begun.
  for (int ch : remote->channelsSeen()) EXPECT_EQ(ch, 0);
}

TEST_P(MorvikEndToEnd, FailedUploadLeavesTheOldFileWhole) {
  start(Faults{.maximumSize = "20000", .vanishAfterReads = 30});
  const auto out = dir / "upload.bin";
  std::ofstream(out, std::ios::binary) << "previous upload";
  // The double stops answering after 30 reads, so part of the data has already arrived. The old
  // file may be replaced only once the upload is complete.
  ASSERT_EQ(Upload(out.string(), kPort), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Communication timed out !"}));
  EXPECT_EQ(tw4800::paths::readFile(out).value_or(""), "previous upload");
}

TEST_P(MorvikEndToEnd, DownloadAfterAFailedOneWorks) {
  start(Faults{.vanishAfterBlocks = 5});
  const auto image = pattern(4000, 16);
  const auto path = write("panelsmith.bin", image);
  ASSERT_EQ(Download(path, kPort), 0);
  start({});  // the user reboots the remote
  // Drops the message of the failed download, which would otherwise fail the last check.
  tw4800::ui::clearShown();
  ASSERT_EQ(Download(path, kPort), 1);
  EXPECT_EQ(remote->flash(kCf, image.size()), image);
  EXPECT_TRUE(tw4800::ui::shownMessages().empty());
}

TEST_P(MorvikEndToEnd, BootInfoIsEmptyUntilTheTargetAnswers) {
  start(Faults{.bootSilent = true}, RemoteDouble::Mode::BootLoader);
  // Starting the link succeeds without an answer from the target, so 1 does not mean that a boot
  // loader is there.
  ASSERT_EQ(StartMorvik(kPort), 1);
  // The old text tells the two cases apart: an open link without an answer overwrites it with an
  // empty string, a closed link leaves it alone.
  char info[256] = "old";
  GetMorvikBootInfo(info);
  EXPECT_STREQ(info, "");
  EXPECT_EQ(CloseMorvik(), 1);
  std::strcpy(info, "old");
  GetMorvikBootInfo(info);  // no link: nothing copied
  EXPECT_STREQ(info, "old");
}

}  // namespace
