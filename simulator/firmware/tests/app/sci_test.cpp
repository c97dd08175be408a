// The serial command interface in virtual time: command lines go in through the test hooks,
// replies come out of the serial output, events land in the stand-in controller's record.
#include <cctype>

#include "app_fixture.h"
#include "app_internal.h"
#include "firmware/events.h"
#include "firmware/objects.h"
#include "tw4800/cfaccess.h"
#include "tw4800/flash.h"

namespace fwapp {
namespace {

namespace hooks = tw4800::firmware::hooks;
using Bytes = std::vector<std::uint8_t>;

class Sci : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    image_ = translate(sampleConfig());
    ShutdownFirmware();
    MemRelease();
    tw4800::kernel::SetClock(tw4800::kernel::Clock::Virtual);
    tw4800::firmware::SysSetLocalTimeSource(fakeLocalTime);
    tw4800::firmware::SetAppController(nullptr);  // the stand-in records what reaches the APP task
    hooks::Reset();
    SimResetInput();
    line_ = "\"" + image_.string() + "\"";
    FirmwareMain(line_.c_str());
    advance(3000);
    onTask([] {
      tw4800::firmware::app::IRHandlingTaskCreate();
      tw4800::firmware::app::SCIHandlingTaskCreate();
    });
    advance(100);
    hooks::ClearSerialOutput();
    tw4800::firmware::ClearAppEvents();
  }

  // Sends one command line and returns what the device wrote in the next `ms`.
  static std::string command(std::string_view line, long long ms = 50) {
    hooks::ClearSerialOutput();
    EXPECT_TRUE(hooks::PostSerialLine(line));
    advance(ms);
    return hooks::SerialOutput();
  }
  static std::vector<tw4800::firmware::AppEvent> events() {
    int n = 0;
    const auto* e = tw4800::firmware::AppEvents(&n);
    return {e, e + n};
  }
  static Bytes f1(std::uint16_t v) {
    std::uint8_t out[tw4800::firmware::kCodeBufferSize];
    return Bytes(out, out + tw4800::firmware::EncodeCodeF1(v, out));
  }

  fs::path image_;
  std::string line_;
};

// `text` has the shape of `pattern`, in which 9 stands for any digit.
bool shaped(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i]) return false;
  return true;
}

constexpr char kAck[] = "ACK\n\r";
constexpr char kNak[] = "NAK\n\r";

// Words that answer ACK or NAK and post at most one event, with their argument checks.
TEST_F(Sci, AcknowledgedWordsPostTheirEventsAndBadArgumentsAreRefused) {
  struct Case {
    const char* line;
    bool accepted;
    std::uint32_t code;  // 0: no event
    std::uintptr_t param1;
    std::uintptr_t param2;
  };
  const Case cases[] = {
      {"DUMMY", false, 0, 0, 0},  // the host's wake-up word
      {"STDM", true, 0x8B01, 0, 0},      {"STRT", true, 0x8B02, 0, 0},     {"CBPR", true, 0x8B03, 0, 0},
      {"GPOW", true, 0x8B05, 0, 0},      {"SLEE", true, 0x8B09, 0, 0},     {"GCON", true, 0x8B0C, 0, 0},
      {"COLE", true, 0x8B0D, 0, 0},      {"CORE", true, 0x8B0E, 0, 0},     {"GTIL", true, 0x8B0F, 0, 0},
      {"SFCC", true, 0x8B10, 0, 0},      {"STEX", true, 0x8B12, 0, 0},
      {"SBLT ON", true, 0x8B06, 1, 0},   {"SBLT OFF", true, 0x8B06, 0, 0}, {"SBLT on", false, 0, 0, 0},
      {"SBLT", false, 0, 0, 0},          {"SKPD ON", true, 0x8B07, 1, 0},  {"SLCD OFF", true, 0x8B08, 0, 0},
      {"STSC ON", true, 0x8B0B, 1, 0},   {"STSC ONE", false, 0, 0, 0},
      {"SCON 12", true, 0x8B04, 12, 0},  {"SCON 300", false, 0, 0, 0},     {"SCON", false, 0, 0, 0},
      {"SCON x", false, 0, 0, 0},        {"STPN 255", true, 0x8B0A, 255, 0}, {"STPN 256", false, 0, 0, 0},
      {"SEEV 33537 0 5 0", true, 0x8301, 5, 0},
      {"SEEV 33537 4096 5 7", true, 0x8301, 5, 7},  // the data word never comes from the line
      {"SEEV 33024 0 0 0", false, 0, 0, 0},  // 0x8100: below the range
      {"SEEV 33539 0 0 0", false, 0, 0, 0},  // 0x8303: above it
      {"SEEV 33537 0 5", false, 0, 0, 0},    // a number missing
      {"STIM", true, 0, 0, 0},           {"STTR", true, 0, 0, 0},
      {"ULCF", false, 0, 0, 0},          {"gapv", false, 0, 0, 0},         {"GA", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    tw4800::firmware::ClearAppEvents();
    EXPECT_EQ(command(c.line), c.accepted ? kAck : kNak);
    const auto e = events();
    if (c.code == 0) {
      EXPECT_TRUE(e.empty());
      continue;
    }
    ASSERT_EQ(e.size(), 1u) << (e.empty() ? 0 : e[0].code) << " " << hooks::SerialOutput();
    EXPECT_EQ(e[0].code, c.code);
    EXPECT_EQ(e[0].data, 0u);
    EXPECT_EQ(e[0].param1, c.param1);
    EXPECT_EQ(e[0].param2, c.param2);
  }
}

TEST_F(Sci, VersionClockAndImageTexts) {
  EXPECT_EQ(command("GAPV"), std::string(kAck) + SysVersionString(1) + "\n\r");
  EXPECT_EQ(command("GBOV"), std::string(kAck) + SysVersionString(7) + " OEM " + std::to_string(SysOemId()) + "\n\r");
  EXPECT_TRUE(shaped(command("GTIM"), "ACK\n\r99:99:99\n\r"));
  const std::string sn = command("GSEN");
  EXPECT_TRUE(sn.size() >= 25 && shaped(sn.substr(0, 9), "ACK\n\rSN: ") && sn.ends_with("\n\r") &&
              std::all_of(sn.begin() + 9, sn.end() - 2, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      << sn;
  const std::string isv = command("GISV"), udv = command("GUDV");
  EXPECT_EQ(isv, std::string(kAck) + (SysSlaveVersion() ? std::string(SysSlaveVersion()) : "ERROR: Slave SW Version") + "\n\r");
  EXPECT_EQ(udv, std::string(kAck) + (SysDatabaseVersion() ? std::string(SysDatabaseVersion()) : "INFO: Universal DB Not present") + "\n\r");

  const std::string cfi = command("GCFI");
  std::vector<std::string> lines;
  for (std::size_t from = 0, at; (at = cfi.find("\n\r", from)) != std::string::npos; from = at + 2)
    lines.push_back(cfi.substr(from, at - from));
  ASSERT_EQ(lines.size(), 9u) << cfi;
  EXPECT_EQ(lines[0], "ACK");
  char version[40];
  std::snprintf(version, sizeof version, "CF_Version v%02u.%02u", CfVersionMajor(), CfVersionMinor());
  EXPECT_EQ(lines[1], version);
  EXPECT_EQ(lines[2], "CF_Product_ID " + std::to_string(CfProductId()));
  EXPECT_EQ(lines[3], "CF_OEM_ID " + std::to_string(CfOemId()));
  EXPECT_EQ(lines[4], std::string("CF_VersionString \"") + CfVersionString() + "\"");
  EXPECT_EQ(lines[5], "CF_Size " + std::to_string(CfImageSize()));
  const std::uint32_t d = CfCreationDate(), t = CfCreationTime();
  char date[40], time[40];
  std::snprintf(date, sizeof date, "CF_CreationDate %02u/%02u/%02u", d & 0xFFF, (d >> 22) & 0xF, (d >> 16) & 0x3F);
  std::snprintf(time, sizeof time, "CF_CreationTime %02u:%02u:%02u", t & 0x3F, (t >> 26) & 0x3F, (t >> 20) & 0x3F);
  EXPECT_EQ(lines[6], date);
  EXPECT_EQ(lines[7], time);
  EXPECT_EQ(lines[8], "CF_MaximumSize 524288");
}

TEST_F(Sci, BeepTakesFrequencyDurationAndVolumeFromItsWord) {
  struct Case {
    std::uint32_t value;
    int frequency, duration, volume;
  };
  const Case cases[] = {
      {(3u << 24) | (1000u << 8) | 64u, 1000, 300, 64},
      {0xFFFFFFFFu, 0xFFFF, 25500, 255},  // the top byte is the duration, not part of the frequency
  };
  for (const Case& c : cases) {
    hooks::Reset();
    EXPECT_EQ(command("BEEP " + std::to_string(c.value)), kAck);
    const auto b = hooks::Beeps();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].frequency, c.frequency);
    EXPECT_EQ(b[0].duration, c.duration);
    EXPECT_EQ(b[0].volume, c.volume);
  }
  hooks::Reset();
  EXPECT_EQ(command("BEEP"), kNak);
  EXPECT_EQ(command("BEEP 4294967296"), kNak);
  EXPECT_TRUE(hooks::Beeps().empty());
}

TEST_F(Sci, LearnReportsTheCodeAndSendsItAfterTheHostsAck) {
  // The simulated learner answers after 5 s with {0x70, 00 00 0F 44}.
  EXPECT_EQ(command("LEAR", 5200), "ACK\n\rSUCCESS 4\n\r");
  EXPECT_EQ(command("ACK"), std::string("\x00\x00\x0F\x44", 4));
  EXPECT_EQ(command("LEAR A", 5200), "ACK\n\rSUCCESS 8\n\r");
  EXPECT_EQ(command("ACK"), "00000F44\n\r");
  // Without the host's ACK nothing is sent and the interface is idle again.
  EXPECT_EQ(command("LEAR B", 5200), "ACK\n\rSUCCESS 4\n\r");
  EXPECT_EQ(command("NO"), "");
  EXPECT_EQ(command("LEAR", 5200), "ACK\n\rSUCCESS 4\n\r");
  ASSERT_TRUE(hooks::PostSerialTimeout());
  advance(50);
  EXPECT_EQ(command("STIM"), kAck);
  EXPECT_EQ(command("LEAR C"), kNak);
  EXPECT_EQ(hooks::IrLearns(), 4);
}

TEST_F(Sci, ALearnedBlockWithoutCodeBytesIsAFailure) {
  for (unsigned length : {0u, 1u}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(command("LEAR"), kAck);
    auto* block = static_cast<std::uint8_t*>(MemAlloc(4));
    ASSERT_NE(block, nullptr);
    const tw4800::firmware::MainMail mail{tw4800::firmware::EvLearnCode, reinterpret_cast<std::uintptr_t>(block), length, 0};
    hooks::ClearSerialOutput();
    ASSERT_EQ(OS_PutMailCond(SysMainMailbox(), &mail), 0);
    // The IR task takes it once the learner's own 5 s are over; the learner's answer, which
    // follows, finds the interface idle.
    advance(5200);
    EXPECT_EQ(hooks::SerialOutput(), "FAILED 0\n\r");
    EXPECT_EQ(command("STIM"), kAck);
  }
}

TEST_F(Sci, RawCodesAreSentWithTheirRepeatAndStoppedBySttr) {
  EXPECT_EQ(command("TRIR 0 0 3 4"), std::string(kAck) + "\x04");  // the expected length
  ASSERT_TRUE(hooks::PostSerialBytes({1, 2, 3, 4}));
  advance(50);
  ASSERT_EQ(hooks::IrSends().size(), 1u);
  EXPECT_EQ(hooks::IrSends()[0].code, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(hooks::IrSends()[0].repeat, 3u);
  advance(1200);  // the end of the send makes the interface idle (after a stop request)
  EXPECT_EQ(command("STIM"), kAck);

  hooks::Reset();
  EXPECT_EQ(command("TRIR 4 16 0 2"), std::string(kAck) + "\x02");
  ASSERT_TRUE(hooks::PostSerialBytes({9, 8}));
  advance(50);
  ASSERT_EQ(hooks::IrSends().size(), 1u);
  EXPECT_EQ(hooks::IrSends()[0].repeat, 0u);  // until stopped
  EXPECT_EQ(command("GAPV"), "");             // other lines are taken without a reply
  EXPECT_EQ(command("STTR", 400), kAck);
  EXPECT_GE(hooks::IrStops(), 1);
  EXPECT_EQ(command("STIM"), kAck);

  // A negative repeat (as 16 bits) sends with repeat 0.
  hooks::Reset();
  EXPECT_EQ(command("TRIR 0 0 65535 1"), std::string(kAck) + "\x01");
  ASSERT_TRUE(hooks::PostSerialBytes({7}));
  advance(50);
  ASSERT_EQ(hooks::IrSends().size(), 1u);
  EXPECT_EQ(hooks::IrSends()[0].repeat, 0u);
  EXPECT_EQ(command("STTR", 400), kAck);
}

TEST_F(Sci, RawCodeArgumentsShortBlocksAndTimeouts) {
  for (const char* bad : {"TRIR 5 0 0 4", "TRIR 0 17 0 4", "TRIR 0 0 65536 4", "TRIR 0 0 0 101", "TRIR 0 0 0",
                          "TRDB 0 0 1 256 54 1", "TRDB 0 0 1 13 54"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(command(bad), kNak);
  }
  // Fewer bytes than announced: nothing is sent.
  EXPECT_EQ(command("TRIR 0 0 1 4"), std::string(kAck) + "\x04");
  hooks::ClearSerialOutput();
  ASSERT_TRUE(hooks::PostSerialBytes({1, 2}));
  advance(50);
  EXPECT_EQ(hooks::SerialOutput(), kNak);
  EXPECT_TRUE(hooks::IrSends().empty());
  // The driver gives up waiting for the bytes.
  EXPECT_EQ(command("TRIR 0 0 1 4"), std::string(kAck) + "\x04");
  ASSERT_TRUE(hooks::PostSerialTimeout());
  advance(50);
  EXPECT_EQ(command("STIM"), kAck);
  EXPECT_TRUE(hooks::IrSends().empty());
}

TEST_F(Sci, DatabaseCodesAreLookedUpAndSent) {
  // TV (device 13), code set 54, Power (function 1).
  EXPECT_EQ(command("TRDB 0 0 2 13 54 1", 400), kAck);
  ASSERT_EQ(hooks::IrSends().size(), 1u);
  EXPECT_EQ(hooks::IrSends()[0].code, f1(0x000C));
  EXPECT_EQ(hooks::IrSends()[0].repeat, 2u);
  advance(300);
  EXPECT_EQ(command("STIM"), kAck);
}

TEST_F(Sci, TwoWayReceiveReportsTheChannelsText) {
  for (const char* word : {"REIR", "RIRD"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(command(word), kAck);
    EXPECT_EQ(tw4800::firmware::SysTwoWayChannelCount(), 1);
    EXPECT_EQ(command("GAPV"), "");  // waits for its data
    hooks::ClearSerialOutput();
    reportTwoWay("21.5", 2);  // another channel
    advance(50);
    EXPECT_EQ(hooks::SerialOutput(), "");
    reportTwoWay(word[1] == 'E' ? "21.5" : " ", 1);
    advance(50);
    EXPECT_EQ(hooks::SerialOutput(), word[1] == 'E' ? "SUCCESS 21.5\n\r" : "FAILED\n\r");
    EXPECT_EQ(tw4800::firmware::SysTwoWayChannelCount(), 0);
    EXPECT_EQ(command("STIM"), kAck);
  }
}

TEST_F(Sci, BootLoaderWordsEndTheInterface) {
  EXPECT_EQ(command("BOOT"), kAck);
  EXPECT_EQ(command("GAPV"), "");
}

TEST_F(Sci, DlcfErasesTheConfigurationWithoutStallingOtherTasks) {
  static OS_TASK probe;
  static std::atomic<int> ticks{0};
  ticks = 0;
  tw4800::kernel::CreateTask(&probe, "probe", 40, [] {
    for (;;) {
      OS_Delay(10);
      ++ticks;
    }
  });
  hooks::ClearSerialOutput();
  ASSERT_TRUE(hooks::PostSerialLine("DLCF"));
  advance(500);  // inside the erase of eight sectors (200 ms each)
  EXPECT_EQ(hooks::SerialOutput(), kAck);
  EXPECT_GE(ticks.load(), 30);  // the other tasks ran during the erase
  advance(1500);
  EXPECT_EQ(hooks::SerialOutput(), std::string(kAck) + kAck);
  const std::uint8_t* flash = FlashSpan(0, 64);
  ASSERT_NE(flash, nullptr);
  for (unsigned i = 0; i < 64; ++i) EXPECT_EQ(flash[i], 0xFF) << i;
  EXPECT_EQ(command("GAPV"), "");
  OS_Terminate(&probe);
}

}  // namespace
}  // namespace fwapp
