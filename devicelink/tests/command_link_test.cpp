/*
 * Runs the command link against a simulated remote on a fake clock, so waits of seconds cost no
 * real time. A test picks the remote's faults, wires it to port 2 and opens the link, then
 * compares what the link returns with the commands the remote recorded, its mode and the fake time
 * that passed. Parsing alone needs no open port.
 */
#include <gtest/gtest.h>

#include "command_link.h"
#include "fake_line.h"

namespace tw4800::devicelink {
namespace {

using testdouble::Faults;
using testdouble::FakeClock;
using testdouble::FakeOpener;
using testdouble::RemoteDouble;

// Members are destroyed in reverse order, so the link goes before the remote, the opener and the
// clock it works with.
struct CommandLinkTest : ::testing::Test {
  FakeClock clock;
  FakeOpener opener{clock};
  std::unique_ptr<RemoteDouble> remote = std::make_unique<RemoteDouble>();
  CCommandLink link{opener, clock};

  // Must come before open(): the opener keeps the raw pointer, which a later replacement of the
  // remote would leave dangling.
  void use(Faults f) { remote = std::make_unique<RemoteDouble>(std::move(f)); }
  void open() {
    opener.wire(2, remote.get());
    link.Open(2);
    ASSERT_TRUE(link.IsOpen());
  }
};

TEST_F(CommandLinkTest, WakeUpSendsTwoDummiesAndWaitsForSilence) {
  open();
  const auto t0 = clock.nowMs();
  link.WakeUp();
  EXPECT_GE(clock.nowMs() - t0, 2000u);
  EXPECT_EQ(remote->commands(), (std::vector<std::string>{"DUMMY", "DUMMY"}));
}

TEST_F(CommandLinkTest, ConfigurationInfoIsSplitIntoLinesAndValues) {
  open();
  const std::string reply = link.GetCFInfo();
  // rfind with position 0 can match only at index 0, so this is a prefix test.
  ASSERT_EQ(reply.rfind("ACK\n\r", 0), 0u);
  link.ParseCFInfo(reply);
  // ACK, eight CF_ lines and the empty piece after the last LF CR make 10.
  EXPECT_EQ(link.GetCount(), 10);
  EXPECT_EQ(link.GetLine(0), "ACK");
  EXPECT_EQ(link.GetValue(0), "ACK");
  EXPECT_EQ(link.GetLine(1), "CF_Version v01.07");
  EXPECT_EQ(link.GetValue(1), " v01.07");
  EXPECT_EQ(link.GetLine(8), "CF_MaximumSize 524288");
  EXPECT_EQ(link.GetValue(8), " 524288");
  EXPECT_EQ(link.GetLine(9), "");
  // Indexes outside 0 to 9 give an empty string.
  EXPECT_EQ(link.GetLine(10), "");
  EXPECT_EQ(link.GetValue(-1), "");
}

TEST_F(CommandLinkTest, SecondParseReplacesTheFirst) {
  link.ParseCFInfo("ACK\n\rfirst 1\n\r");
  link.ParseCFInfo("ACK\n\rsecond 2\n\r");
  EXPECT_EQ(link.GetLine(1), "second 2");
  EXPECT_EQ(link.GetCount(), 3);
}

struct ReplyCase {
  const char* name;
  std::string canned;
  bool accepted;
};

class CommandLinkReplies : public CommandLinkTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(CommandLinkReplies, AreAcceptedOnlyWithAnAcknowledgement) {
  // The canned text answers every command, the dummies included.
  use(Faults{.cannedReply = GetParam().canned});
  open();
  const std::string r = link.GetAppVersion();
  EXPECT_EQ(!r.empty(), GetParam().accepted);
  if (GetParam().accepted) {
    EXPECT_EQ(r, GetParam().canned);
  }
  // A rejected version reply wakes the device again.
  const auto commands = remote->commands();
  const auto dummies = std::count(commands.begin(), commands.end(), "DUMMY");
  EXPECT_EQ(dummies, GetParam().accepted ? 0 : 2);
}

// An @ in place of the A still passes; in Garbage the ACK starts at index 1, which is not enough.
INSTANTIATE_TEST_SUITE_P(
    Cmd, CommandLinkReplies,
    ::testing::Values(ReplyCase{"Ack", "ACK\n\rV1\n\r", true},
                      ReplyCase{"AtCk", "@CK\n\rV1\n\r", true},
                      ReplyCase{"Nak", "NAK\n\r", false},
                      ReplyCase{"Garbage", "xACK\n\r", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLinkTest, SilentDeviceGivesEmptyReplies) {
  use(Faults{.silent = true});
  open();
  EXPECT_EQ(link.GetCFInfo(), "");
  EXPECT_EQ(link.GetBootVersion(), "");
}

TEST_F(CommandLinkTest, LateAnswerIsNoAnswer) {
  use(Faults{.answerDelayUs = 1500000});
  open();
  EXPECT_EQ(link.GetCFInfo(), "");
}

TEST_F(CommandLinkTest, ClosedLinkSendsNothingAndWaitsForNothing) {
  // Any wait would move the fake clock, so equal times at the end show that there was none.
  const auto t0 = clock.nowMs();
  link.WakeUp();
  EXPECT_EQ(link.GetCFInfo(), "");
  EXPECT_FALSE(link.WaitForA());
  EXPECT_EQ(clock.nowMs(), t0);
}

// The word picks the call under test: DLCF takes PrepareDownload, any other value EnterBootLoader.
struct EntryCase {
  const char* name;
  std::string word;
  Faults faults;
  bool entered;
};

class CommandLinkBootEntry : public CommandLinkTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(CommandLinkBootEntry, WaitsForTheAcknowledgementThatMeansTheBootLoaderRuns) {
  use(GetParam().faults);
  open();
  const bool ok = GetParam().word == "DLCF" ? link.PrepareDownload() : link.EnterBootLoader();
  EXPECT_EQ(ok, GetParam().entered);
  // The link ends up closed whether or not the entry succeeded.
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(remote->mode() == RemoteDouble::Mode::BootLoader, GetParam().entered);
}

INSTANTIATE_TEST_SUITE_P(
    Cmd, CommandLinkBootEntry,
    ::testing::Values(
        // Both acknowledgements of a quick erase arrive together: the second is still found.
        EntryCase{"DownloadQuickErase", "DLCF", {}, true},
        EntryCase{"DownloadSlowErase", "DLCF", Faults{.eraseDelayUs = 3000000}, true},
        EntryCase{"DownloadNoEntry", "DLCF", Faults{.noBootEntry = true}, false},
        EntryCase{"DownloadNak", "DLCF", Faults{.cannedReply = "NAK\n\r"}, false},
        EntryCase{"Boot", "BOOT", {}, true},
        EntryCase{"BootSilent", "BOOT", Faults{.silent = true}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLinkDecimal, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    unsigned long value;
  };
  // The limit is 32 bits even where unsigned long is wider: 4294967295 is read, one more gives 0,
  // and so does text without a leading number.
  for (const Case c : {Case{" 524288", 524288}, Case{"  12x", 12}, Case{"", 0}, Case{" abc", 0},
                       Case{" 4294967295", 4294967295ul}, Case{" 4294967296", 0},
                       Case{" 99999999999999999999", 0}})
    EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace tw4800::devicelink
