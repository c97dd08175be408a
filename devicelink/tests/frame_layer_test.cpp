#include <gtest/gtest.h>

#include "engine_rig.h"

namespace tw4800::devicelink::test {
namespace {

TEST(LoaderFrames, SendsFramesWithLengthTwiceAndChecksum) {
  ManualEngine m;
  const std::uint8_t data[] = {0x10, 0x20, 0x30};
  m.engine.SetTimeoutTicks(9);
  m.engine.QueueFrame(0x00, CH_READ, data, 3);
  EXPECT_EQ(m.engine.TxBuffer(), (std::vector<std::uint8_t>{0x68, 3, 3, 0x68, 0x00, 0x00, 8, 0x10,
                                                            0x20, 0x30, 0x68, 0x16}));
  EXPECT_EQ(m.engine.CurrentChannel(), CH_READ);
  EXPECT_EQ(m.engine.TriesLeft(CH_READ), 5);
}

TEST(LoaderFrames, ChannelsAboveEightAreIgnored) {
  ManualEngine m;
  m.engine.QueueFrame(0x00, 9, nullptr, 0);
  EXPECT_TRUE(m.engine.TxBuffer().empty());
  EXPECT_EQ(m.engine.CurrentChannel(), NO_CHANNEL);
}

TEST(LoaderFrames, GivesUpAfterFiveSendsWithOneTimeout) {
  ManualEngine m;
  m.knowTarget(234, {0x1000, 0x1000, 0, 0});
  m.queueProgram(0x1000, {1});
  int sends = 0;
  for (int t = 0; t < 200 && m.jobs() > 0; ++t) {
    m.engine.JobTick();
    for (const auto& f : m.sent()) sends += f.channel == CH_PROGRAM;
  }
  EXPECT_EQ(sends, 5);
  EXPECT_EQ(m.jobs(), 0);
  EXPECT_EQ(m.error(), "Communication timed out !");
}

TEST(LoaderFrames, IdlePollGivesUpAfterFiveSendsOfOneTick) {
  ManualEngine m;
  int polls = 0;
  for (int t = 0; t < 10; ++t) {
    m.engine.JobTick();
    // The tick that gives up starts the next poll at once; it is not counted.
    if (m.unlocked([&] { return m.engine.GetLinkStatus(); }) == LINK_NO_TARGET) break;
    for (const auto& f : m.sent()) polls += f.channel == CH_TARGET_INFO;
  }
  EXPECT_EQ(polls, 5);
  EXPECT_EQ(m.unlocked([&] { return m.engine.GetLinkStatus(); }), LINK_NO_TARGET);
}

struct DropCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  bool guard;  // the receive guard starts
};

class LoaderDroppedFrames : public ::testing::TestWithParam<DropCase> {};

TEST_P(LoaderDroppedFrames, LeaveTheRequestWaiting) {
  ManualEngine m;
  m.engine.JobTick();  // idle poll on channel 0
  m.sent();
  m.feed(GetParam().bytes);
  EXPECT_EQ(m.engine.CurrentChannel(), CH_TARGET_INFO);
  EXPECT_TRUE(m.engine.Busy());
  EXPECT_EQ(m.engine.ReceiveGuard() > 0, GetParam().guard);
  EXPECT_EQ(m.unlocked([&] { return m.engine.GetLinkStatus(); }), LINK_NOT_YET);
}

std::vector<std::uint8_t> badChecksum() {
  auto f = targetFrame(0, targetInfo(234, {}));
  f[f.size() - 2] ^= 1;
  return f;
}
std::vector<std::uint8_t> longLength() {
  return {0x68, 251, 251, 0x68};
}
std::vector<std::uint8_t> lengthMismatch() { return {0x68, 2, 3, 0x68}; }
std::vector<std::uint8_t> badControl() { return {0x68, 0, 0, 0x68, 0x81}; }
std::vector<std::uint8_t> badEnd() {
  auto f = targetFrame(0, targetInfo(234, {}));
  f.back() = 0x17;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Receiver, LoaderDroppedFrames,
    ::testing::Values(DropCase{"WrongChecksum", badChecksum(), true},
                      DropCase{"LengthAbove250", longLength(), true},
                      DropCase{"LengthsDiffer", lengthMismatch(), true},
                      DropCase{"ControlBitsSet", badControl(), true},
                      DropCase{"WrongEnd", badEnd(), true},
                      DropCase{"HostRequestReadBack", targetFrame(0, {}, 0x00), false},
                      DropCase{"ChannelAboveEight", targetFrame(9, {}), false},
                      DropCase{"Noise", {0x00, 0x55, 0xAA}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoaderFrames, GuardDropsBytesForThreeTicks) {
  ManualEngine m;
  m.engine.JobTick();
  m.sent();
  m.feed(longLength());
  m.feed(targetFrame(0, targetInfo(234, {})));  // dropped, and the guard is set back to 3
  EXPECT_EQ(m.engine.ReceiveGuard(), 3);
  for (int i = 0; i < 3; ++i) m.engine.FrameTick();
  EXPECT_EQ(m.engine.ReceiveGuard(), 0);
  m.feed(targetFrame(0, targetInfo(234, {})));
  EXPECT_EQ(m.unlocked([&] { return m.engine.GetLinkStatus(); }), LINK_READY);
}

TEST(LoaderFrames, WrongChecksumIsSentAgainAtTheTimeout) {
  ManualEngine m;
  m.engine.JobTick();
  m.sent();
  m.feed(badChecksum());
  // One tick of the channel's time-out, plus the three guard ticks in which time stands.
  for (int i = 0; i < 4; ++i) m.engine.FrameTick();
  const auto again = m.sent();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].channel, CH_TARGET_INFO);
}

TEST(LoaderFrames, AckWithoutCurrentChannelIsIgnored) {
  ManualEngine m;
  m.feed({ACK_BYTE});
  EXPECT_EQ(m.engine.CurrentChannel(), NO_CHANNEL);
  EXPECT_FALSE(m.engine.Busy());
}

TEST(LoaderFrames, QueuedRequestWaitsForTheCurrentChannel) {
  ManualEngine m;
  m.engine.SetTimeoutTicks(2);
  m.engine.QueueFrame(0, CH_CLEAR_MEMORY, nullptr, 0);
  m.engine.QueueFrame(0, CH_BLANK_CHECK, nullptr, 0);
  auto first = m.sent();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].channel, CH_CLEAR_MEMORY);
  m.engine.ChannelDone(CH_CLEAR_MEMORY);
  auto second = m.sent();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].channel, CH_BLANK_CHECK);
}

TEST(LoaderFrames, AckReadBeforeItsRequestWentOutDoesNotCount) {
  ManualEngine m;
  m.knowTarget(234, {0x1000, 0x1000, 0, 0});
  m.queueProgram(0x1000, std::vector<std::uint8_t>(300, 0xAB));
  m.engine.JobTick();
  ASSERT_EQ(m.sent().size(), 1u);
  // The first block's ack and a repeat of it in the same read: the second block is queued by
  // the first, and the repeat must not count for it.
  m.feed({ACK_BYTE, ACK_BYTE});
  auto frames = m.sent();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].data.size(), 4u + 60u);
  EXPECT_EQ(m.jobs(), 1);
  m.feed({ACK_BYTE});
  EXPECT_EQ(m.jobs(), 0);
}

std::uint32_t blockAddress(const HostFrame& f) {
  return static_cast<std::uint32_t>(f.data[0] | f.data[1] << 8 | f.data[2] << 16);
}

// A target on a pseudo-terminal or a USB virtual COM port answers before the frame could have
// passed a real line: its acknowledgement counts for the request that went out.
TEST(LoaderFrames, AckThatComesAtOnceCountsForTheRequestThatWentOut) {
  ManualEngine m;
  m.knowTarget(234, {0x1000, 0x1000, 0, 0});
  m.queueProgram(0x1000, std::vector<std::uint8_t>(480, 0xAB));
  m.engine.JobTick();
  m.engine.FlushTx();  // no time passes before the answer
  m.feed({ACK_BYTE});
  auto frames = m.sent();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(blockAddress(frames[0]), 0x1000u + 240);
  m.feed({ACK_BYTE});
  EXPECT_EQ(m.jobs(), 0);
  EXPECT_EQ(m.error(), "");
}

// A block sent again after its time-out may be acknowledged twice, and an acknowledgement does
// not say which block it answers. The second one must never count for the next block, which
// may have been lost: the next block waits until it has passed.
TEST(LoaderFrames, AnswerToAResentRequestLetsTheLineSettleBeforeTheNext) {
  ManualEngine m;
  m.knowTarget(234, {0x1000, 0x1000, 0, 0});
  m.queueProgram(0x1000, std::vector<std::uint8_t>(480, 0xAB));
  m.engine.JobTick();
  const std::uint64_t first = m.clock.nowUs();
  ASSERT_EQ(m.sent().size(), 1u);
  m.clock.advanceUs(150000);
  m.ticks(9);  // the time-out: the block goes out again
  const std::uint64_t second = m.clock.nowUs();
  auto again = m.sent();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(blockAddress(again[0]), 0x1000u);
  // The answer to the first copy comes late, after the second copy went out.
  m.clock.setUs(second + 50000);
  const std::uint64_t answered = m.clock.nowUs();
  m.feed({ACK_BYTE});
  EXPECT_TRUE(m.sent().empty());
  // The answer to the second copy, as late after it as the first was after the first copy.
  m.clock.setUs(answered + (second - first));
  m.ticks(1);
  EXPECT_TRUE(m.sent().empty());
  m.feed({ACK_BYTE});
  EXPECT_EQ(m.jobs(), 1);
  // Then the next block goes out, and only its own acknowledgement ends the job.
  m.clock.advanceUs(100000);
  m.ticks(1);
  auto next = m.sent();
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(blockAddress(next[0]), 0x1000u + 240);
  EXPECT_EQ(m.jobs(), 1);
  m.feed({ACK_BYTE});
  EXPECT_EQ(m.jobs(), 0);
  EXPECT_EQ(m.error(), "");
}

TEST(LoaderFrames, NoiseThatNeverStopsStillEndsTheRequest) {
  ManualEngine m;
  m.knowTarget(234, {0x1000, 0x1000, 0, 0});
  m.queueProgram(0x1000, {1});
  m.engine.JobTick();
  m.sent();
  int ticks = 0;
  for (; ticks < 2000 && m.jobs() > 0; ++ticks) {
    m.feed({0x68, 0xFF});  // a spoilt frame start at every tick keeps the guard up
    m.engine.JobTick();
    m.sent();
  }
  EXPECT_EQ(m.jobs(), 0);
  EXPECT_LT(ticks, 2000);
  EXPECT_EQ(m.error(), "Communication timed out !");
}

TEST(LoaderFrames, LateReplyOfAnotherChannelKeepsTheTimeOut) {
  ManualEngine m;
  m.knowTarget(234, {0x1000, 0x1000, 0, 0});
  m.queueProgram(0x1000, {1});
  m.engine.JobTick();
  m.sent();
  m.feed(targetFrame(0, targetInfo(234, {0x1000, 0x1000, 0, 0})));  // a late idle-poll reply
  EXPECT_EQ(m.engine.CurrentChannel(), CH_PROGRAM);
  EXPECT_TRUE(m.engine.Busy());
  int ticks = 0;
  for (; ticks < 200 && m.jobs() > 0; ++ticks) {
    m.engine.JobTick();
    m.sent();
  }
  EXPECT_EQ(m.error(), "Communication timed out !");
}

}  // namespace
}  // namespace tw4800::devicelink::test

namespace tw4800::devicelink::test {
namespace {

TEST(LoaderCom, TransmitBufferDropsBytesPastItsCapacity) {
  ManualEngine m;
  for (int i = 0; i < kTxCapacity + 1; ++i) m.engine.AppendTx(static_cast<std::uint8_t>(i));
  EXPECT_EQ(m.engine.TxBuffer().size(), static_cast<std::size_t>(kTxCapacity));
  EXPECT_EQ(m.engine.TxBuffer().back(), static_cast<std::uint8_t>(kTxCapacity - 1));
}

TEST(LoaderCom, AllPortsGetTheRequestsAndTheAnsweringOneIsHeard) {
  FakeClock clock;
  FakeOpener opener(clock);
  RemoteDouble on2, on5(Faults{.bootSilent = true});
  on2.setMode(RemoteDouble::Mode::BootLoader);
  on5.setMode(RemoteDouble::Mode::BootLoader);
  opener.wire(2, &on2);
  opener.wire(5, &on5);
  CLoaderEngine engine(opener, clock);
  ASSERT_FALSE(engine.BeginRun(0, 115200));
  for (int i = 0; i < 50 && engine.GetLinkStatus() != LINK_READY; ++i) {
    engine.WorkerPass();
    clock.sleepMs(2);
  }
  EXPECT_EQ(engine.GetLinkStatus(), LINK_READY);
  EXPECT_FALSE(on2.channelsSeen().empty());
  EXPECT_FALSE(on5.channelsSeen().empty());
  engine.EndRun();
}

TEST(LoaderCom, OpeningTwiceOpensOnce) {
  FakeClock clock;
  FakeOpener opener(clock);
  RemoteDouble remote;
  opener.wire(3, &remote);
  CLoaderEngine engine(opener, clock);
  ASSERT_FALSE(engine.BeginRun(3, 115200));
  EXPECT_EQ(opener.opens, 1);
  {
    std::lock_guard lock(engine.Lock());
    EXPECT_FALSE(engine.OpenPorts());
  }
  EXPECT_EQ(opener.opens, 1);
  engine.EndRun();
  std::lock_guard lock(engine.Lock());
  EXPECT_EQ(engine.OpenPorts().value_or(""), "");
  engine.ClosePorts();
  opener.wire(3, nullptr);
  EXPECT_EQ(engine.OpenPorts().value_or(""), "None of the selected com ports is available !");
}

}  // namespace
}  // namespace tw4800::devicelink::test
