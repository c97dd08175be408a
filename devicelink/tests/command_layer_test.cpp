/*
 * Tests the boot-loader engine's jobs at two levels. Whole jobs run in EngineRig against a
 * simulated target until the queue is idle, then the target's flash, the error text and the block
 * counts are compared. Single steps use ManualEngine: a test states the target's version and
 * ranges, queues a job, calls JobTick, takes the frames sent and feeds a hand-made answer. Taking
 * the sent frames empties the list, so a bare sent() call discards requests that would upset a
 * later count. The last tests cover starting, timing and stopping the engine itself.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "engine_rig.h"

namespace tw4800::devicelink::test {
namespace {

constexpr std::uint32_t kApp = RemoteDouble::kAppStart;
constexpr std::uint32_t kCf = RemoteDouble::kCfStart;

std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed = 7) {
  std::vector<std::uint8_t> v(n);
  // i * 31 + seed repeats every 256 bytes; the xor with i >> 8 makes neighbouring stretches
  // differ, so data stored at a wrong offset is noticed. With seed 7, v[0] is 7 and v[256] is 7 ^
  // 1 = 6.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 31 + seed) ^ (i >> 8));
  return v;
}

// Waits for the rig's target, puts `cf` into the image at the CF start and programs it; fails
// when the target is not found or the queue is still busy after `limitMs`.
::testing::AssertionResult programCf(EngineRig& rig, const std::vector<std::uint8_t>& cf,
                                     int limitMs = 600000) {
  if (!rig.ready()) return ::testing::AssertionFailure() << "no target found";
  rig.engine.Image().Add(kCf, cf.size(), cf.data());
  rig.engine.QueueProgram();
  // An idle queue does not mean success: a job ended by an error also leaves it empty, so callers
  // check the error text themselves.
  if (!rig.runUntilIdle(limitMs))
    return ::testing::AssertionFailure() << "jobs left after " << limitMs << " ms";
  return ::testing::AssertionSuccess();
}

// The tests of whole jobs run against a target on a paced line and against one that answers
// at once (a pseudo-terminal without pacing, a USB virtual COM port).
class LoaderJobsOnEitherLine : public ::testing::TestWithParam<Pacing> {};

INSTANTIATE_TEST_SUITE_P(Lines, LoaderJobsOnEitherLine,
                         ::testing::Values(Pacing::Line, Pacing::None),
                         [](const auto& info) { return std::string(pacingName(info.param)); });

TEST_P(LoaderJobsOnEitherLine, ProgramsTheImageIntoTheTarget) {
  EngineRig rig({}, GetParam());
  ASSERT_TRUE(rig.ready());
  // Neither size is a multiple of 240, so both areas end in a short block; the different seeds
  // would expose data written to the wrong area.
  const auto app = pattern(1000), cf = pattern(70000, 3);
  rig.engine.Image().Add(kApp, app.size(), app.data());
  rig.engine.Image().Add(kCf, cf.size(), cf.data());
  rig.engine.QueueProgram();
  ASSERT_TRUE(rig.runUntilIdle());
  EXPECT_EQ(rig.error(), "");
  EXPECT_EQ(rig.engine.GetProgress(), 100);
  EXPECT_EQ(rig.remote.flash(kApp, app.size()), app);
  EXPECT_EQ(rig.remote.flash(kCf, cf.size()), cf);
  // The bytes just after the image must still be erased, so the short last block may not be padded
  // with other values.
  EXPECT_EQ(rig.remote.flash(kApp + 1000, 4), std::vector<std::uint8_t>(4, 0xFF));
  EXPECT_EQ(rig.remote.programBlocks(), 5 + 292);  // 1000 = 4 x 240 + 40; 70000 = 291 x 240 + 160
  EXPECT_TRUE(rig.remote.violations().empty());
}

// Each frame carries four address bytes before its data: 240 + 4 = 244, 1 + 4 = 5 and 3 + 4 = 7.
// The 241st byte starts a block at 0x1000 + 240 = 0x10F0, and the gap up to 0x2000 starts another.
TEST(LoaderJobs, ProgramBlocksStopAtGapsAndAt240Bytes) {
  ManualEngine m;
  m.knowTarget(234, {0x1000, 0x10000, 0, 0});
  const auto a = pattern(241), b = pattern(3);
  m.engine.Image().Add(0x1000, a.size(), a.data());
  m.engine.Image().Add(0x2000, b.size(), b.data());
  m.queue(&CLoaderEngine::QueueProgram);
  std::vector<std::size_t> lengths;
  std::vector<std::uint32_t> addresses;
  m.engine.JobTick();
  // The bound turns a job that never ends into a failed check instead of a hang. Each
  // acknowledgement fed in brings out the next block.
  for (int i = 0; i < 5 && m.jobs() > 0; ++i) {
    for (const auto& f : m.sent()) {
      lengths.push_back(f.data.size());
      addresses.push_back(static_cast<std::uint32_t>(f.data[0] | f.data[1] << 8 | f.data[2] << 16));
    }
    m.feed({ACK_BYTE});
  }
  EXPECT_EQ(lengths, (std::vector<std::size_t>{244, 5, 7}));
  EXPECT_EQ(addresses, (std::vector<std::uint32_t>{0x1000, 0x10F0, 0x2000}));
  EXPECT_EQ(m.jobs(), 0);
}

// With nothing to program the job must end in its first tick; no answer will come that could end
// it later.
TEST(LoaderJobs, EmptyImageProgramsNothing) {
  ManualEngine m;
  m.knowTarget(234, {0x1000, 0x1000, 0, 0});
  m.queue(&CLoaderEngine::QueueProgram);
  m.engine.JobTick();
  EXPECT_EQ(m.jobs(), 0);
  EXPECT_TRUE(m.sent().empty());
  EXPECT_EQ(m.error(), "");
}

// The ranges are pairs of start and size, so the first covers 0x1000 to 0x1FFF. The cases begin
// one byte before it, run one byte past it, fall into the gap between the ranges and lie below
// both. No frame may go out, so the check has to precede the first block.
TEST(LoaderJobs, ImageBytesOutsideTheTargetRangesAreAnError) {
  struct Case {
    std::uint32_t address;
    std::size_t count;
    std::vector<std::uint32_t> ranges;
  };
  const std::vector<std::uint32_t> kRanges = {0x1000, 0x1000, 0x8000, 0x100};
  // The last case lies in range 1, but below range 0's start, where programming begins.
  for (const Case& c : {Case{0x0FFF, 2, kRanges}, Case{0x1FFF, 2, kRanges}, Case{0x5000, 1, kRanges},
                       Case{0x100, 1, kRanges}, Case{0x1000, 1, {0x8000, 0x100, 0x1000, 0x100}}}) {
    ManualEngine m;
    m.knowTarget(234, c.ranges);
    m.queueProgram(c.address, pattern(c.count));
    m.engine.JobTick();
    EXPECT_TRUE(m.sent().empty()) << std::hex << c.address;
    EXPECT_EQ(m.jobs(), 0);
    EXPECT_NE(m.error().find("outside the target's memory"), std::string::npos) << c.address;
  }
}

TEST_P(LoaderJobsOnEitherLine, ReadsARangeIn120ByteBlocks) {
  EngineRig rig({}, GetParam());
  ASSERT_TRUE(rig.ready());
  const auto cf = pattern(250);
  rig.remote.setFlash(kCf, cf);
  rig.engine.QueueReadRange(kCf, 250);
  ASSERT_TRUE(rig.runUntilIdle());
  EXPECT_EQ(rig.error(), "");
  std::string out;
  // The end address is inclusive, hence 249 for 250 bytes.
  rig.engine.Image().SaveBinaryRange(out, kCf, kCf + 249);
  EXPECT_EQ(out, std::string(cf.begin(), cf.end()));
  std::vector<int> reads;
  for (int ch : rig.remote.channelsSeen())
    if (ch == CH_READ) reads.push_back(ch);
  // 250 bytes take three requests: 120 + 120 + 10.
  EXPECT_EQ(reads.size(), 3u);
}

// The reply is built from the address and count of the request, so a case can state its deviation
// relative to what was asked. A null error with taken false means the reply is dropped and the job
// keeps waiting.
struct ReadCase {
  const char* name;
  std::function<std::vector<std::uint8_t>(std::uint32_t cursor, int count)> reply;
  const char* error;  // nullptr: the block is taken (or ignored) and the job goes on
  bool taken;
};

class LoaderReadReplies : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LoaderReadReplies, AreJudgedBeforeTheyAreStored) {
  ManualEngine m;
  m.knowTarget(234, {});
  // Two blocks of 120, so after a good first reply the job is still queued and its second request
  // can be seen.
  m.queueRead(0x2000, 240);
  m.engine.JobTick();
  ASSERT_EQ(m.sent().size(), 1u);
  m.feed(targetFrame(CH_READ, GetParam().reply(0x2000, 120)));
  if (GetParam().error) {
    EXPECT_EQ(m.error(), GetParam().error);
    EXPECT_EQ(m.jobs(), 0);
    // An error ends the job, so the checks on its progress below do not apply.
    return;
  }
  EXPECT_EQ(m.error(), "");
  EXPECT_EQ(m.jobs(), 1);
  auto next = m.sent();
  // A reply that is taken moves the job on at once; an ignored one triggers neither a new request
  // nor a change to the image.
  EXPECT_EQ(next.size(), GetParam().taken ? 1u : 0u);
  EXPECT_EQ(m.engine.Image().GetTotalBytes(), GetParam().taken ? 120u : 0u);
}

// Builds status, four address bytes, a count byte and the data. The stated count and the number of
// bytes really carried are separate arguments so that they can contradict each other.
std::vector<std::uint8_t> readReply(std::uint8_t status, std::uint32_t address, int count,
                                    int carried) {
  std::vector<std::uint8_t> d = {status};
  putU32(d, address);
  d.push_back(static_cast<std::uint8_t>(count));
  for (int i = 0; i < carried; ++i) d.push_back(static_cast<std::uint8_t>(i));
  return d;
}

// A count of 0 without data is taken as a whole block, so 120 bytes are stored although none were
// carried. Counts that exceed the carried bytes or the request are ignored, as is a reply cut to
// two bytes. A bad status or an address ahead of the request ends the job.
INSTANTIATE_TEST_SUITE_P(
    Read, LoaderReadReplies,
    ::testing::Values(
        ReadCase{"Whole", [](std::uint32_t a, int n) { return readReply(0, a, n, n); }, nullptr, true},
        ReadCase{"CountZeroFillsFF", [](std::uint32_t a, int) { return readReply(0, a, 0, 0); },
                 nullptr, true},
        ReadCase{"CountAboveItsBytes",
                 [](std::uint32_t a, int n) { return readReply(0, a, n + 1, n); }, nullptr, false},
        ReadCase{"MoreThanRequested",
                 [](std::uint32_t a, int n) { return readReply(0, a, n + 5, n + 5); }, nullptr, false},
        ReadCase{"Truncated", [](std::uint32_t a, int) { return readReply(0, a, 0, 0).size() > 3
                                                                   ? std::vector<std::uint8_t>{0, 1}
                                                                   : std::vector<std::uint8_t>{}; },
                 nullptr, false},
        ReadCase{"IllegalAddress", [](std::uint32_t a, int n) { return readReply(1, a, n, n); },
                 "Illegal Address: 2000", false},
        ReadCase{"OtherStatus", [](std::uint32_t a, int n) { return readReply(7, a, n, n); },
                 "Error 7: Could not read from 2000", false},
        ReadCase{"WrongAddress", [](std::uint32_t a, int n) { return readReply(0, a + 0x10, n, n); },
                 "Error: Read from wrong adr: 2010 instead of 2000", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoaderJobs, RepeatedReadReplyOfAnEarlierBlockIsIgnored) {
  ManualEngine m;
  m.knowTarget(234, {});
  m.queueRead(0x2000, 240);
  m.engine.JobTick();
  m.sent();
  const auto first = targetFrame(CH_READ, readReply(0, 0x2000, 120, 120));
  m.feed(first);
  ASSERT_EQ(m.sent().size(), 1u);  // the second block's request
  // The repeat carries 0x2000 while the job now waits for 0x2000 + 120 = 0x2078. An address
  // already passed counts as a late duplicate, unlike one ahead of the request, which is an error.
  m.feed(first);                   // its repeat
  EXPECT_EQ(m.error(), "");
  EXPECT_EQ(m.engine.Image().GetTotalBytes(), 120u);
  m.feed(targetFrame(CH_READ, readReply(0, 0x2078, 120, 120)));
  EXPECT_EQ(m.jobs(), 0);
  EXPECT_EQ(m.engine.Image().GetTotalBytes(), 240u);
}

// A bare acknowledgement in place of data is taken as the sign of a target that cannot read, and
// ends the job at once with its own text.
TEST_P(LoaderJobsOnEitherLine, AcknowledgedReadMeansNoReadSupport) {
  EngineRig rig(Faults{.ackReads = true}, GetParam());
  ASSERT_TRUE(rig.ready());
  rig.engine.QueueReadRange(kCf, 10);
  ASSERT_TRUE(rig.runUntilIdle());
  EXPECT_EQ(rig.error(), "Target does not support reading !");
}

TEST(LoaderJobs, TargetInformationIsTakenAsFarAsItIsWhole) {
  ManualEngine m;
  // The reported version carries an extra bit, 0x4000, which must not appear in the version
  // number: 234 is expected.
  m.knowTarget(0x4000 | 234, {0x100, 0x200, 0x300, 0x400});
  auto get = [&](auto f) { return m.unlocked(f); };
  EXPECT_EQ(get([&] { return m.engine.GetBootLoaderVersion(); }), 234);
  EXPECT_EQ(get([&] { return m.engine.GetTargetName(); }), "TW4800");
  EXPECT_EQ(get([&] { return m.engine.GetTargetText(); }), "boot");
  EXPECT_EQ(get([&] { return m.engine.GetRangeSize(1); }), 0x400u);
  // Only status, version and texts: sizes 0, starts kept.
  m.engine.JobTick();
  m.sent();
  m.feed(targetFrame(0, targetInfo(230, {}, "other", "NAME")));
  // A shorter reply replaces what it lacks in two ways: the missing sizes become 0, while the
  // starts from the earlier reply stay.
  EXPECT_EQ(get([&] { return m.engine.GetRangeSize(0); }), 0u);
  EXPECT_EQ(get([&] { return m.engine.GetRangeStart(1); }), 0x300u);
  EXPECT_EQ(get([&] { return m.engine.GetTargetName(); }), "NAME");
  // A text longer than its reply is not taken.
  m.engine.JobTick();
  m.sent();
  auto info = targetInfo(231, {}, "x", "y");
  // The length now claims 40 bytes, more than the reply holds. The earlier text stays, but the
  // version, which does not depend on it, is still taken.
  info[5] = 40;
  m.feed(targetFrame(0, info));
  EXPECT_EQ(get([&] { return m.engine.GetTargetText(); }), "other");
  EXPECT_EQ(get([&] { return m.engine.GetBootLoaderVersion(); }), 231);
}

// Runs a whole sector pass and returns its requests as pairs of address and size. An empty
// request, with which the pass opens, is recorded as {0, 0}. Every request is answered with an
// empty frame on the sector channel, which moves the pass on.
std::vector<std::pair<std::uint32_t, std::uint32_t>> sectorRequests(ManualEngine& m) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  m.queue(&CLoaderEngine::QueueSectorPass);
  m.engine.JobTick();
  for (int i = 0; i < 10 && m.jobs() > 0; ++i) {
    for (const auto& f : m.sent()) {
      if (f.data.size() == 8)
        out.emplace_back(f.data[0] | f.data[1] << 8 | f.data[2] << 16 | f.data[3] << 24,
                         f.data[4] | f.data[5] << 8 | f.data[6] << 16 | f.data[7] << 24);
      else
        out.emplace_back(0, 0);
    }
    m.feed(targetFrame(CH_SECTOR, {}));
  }
  return out;
}

// Sectors are asked for in steps of 4096 bytes with a short last one: 10000 = 4096 + 4096 + 1808
// and 5000 = 4096 + 904. The second range follows without another empty request.
TEST(LoaderJobs, SectorPassWalksBothRanges) {
  ManualEngine m;
  m.knowTarget(234, {0x10000, 10000, 0xF00000, 5000});
  using P = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(sectorRequests(m),
            (std::vector<P>{{0, 0}, {0x10000, 4096}, {0x11000, 4096}, {0x12000, 1808},
                            {0xF00000, 4096}, {0xF01000, 904}}));
  EXPECT_EQ(m.jobs(), 0);
}

TEST(LoaderJobs, NotYetAcknowledgementAsksAgainAfter20Ticks) {
  // The two versions lie on either side of the change in behaviour at 234.
  for (int version : {233, 234}) {
    ManualEngine m;
    m.knowTarget(version, {0x10000, 10000, 0, 0});
    m.queue(&CLoaderEngine::QueueSectorPass);
    m.engine.JobTick();
    m.sent();
    m.feed(targetFrame(CH_SECTOR, {}));
    auto first = m.sent();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(first[0].data.size(), 8u);
    // A bare acknowledgement, without a frame on the sector channel, means that the target is not
    // finished yet.
    m.feed({ACK_BYTE});
    // 19 ticks must stay quiet and the 20th must send, which pins the waiting time exactly.
    m.ticks(19);
    EXPECT_TRUE(m.sent().empty());
    m.ticks(1);
    auto again = m.sent();
    ASSERT_EQ(again.size(), 1u);
    // Before 2.34 the pass starts over with the empty request; later the request is repeated.
    EXPECT_EQ(again[0].data.size(), version < 234 ? 0u : 8u) << version;
  }
}

// The target keeps answering, so this is not a case of silence: the number of waits has to be
// limited. The bound of 1000 rounds only keeps the test itself from hanging.
TEST(LoaderJobs, EndlessNotYetAcknowledgementsEndTheJob) {
  ManualEngine m;
  m.knowTarget(234, {0x10000, 4096, 0, 0});
  m.queue(&CLoaderEngine::QueueSectorPass);
  m.engine.JobTick();
  m.sent();
  m.feed(targetFrame(CH_SECTOR, {}));
  int rounds = 0;
  for (; rounds < 1000 && m.jobs() > 0; ++rounds) {
    m.sent();
    m.feed({ACK_BYTE});
    m.ticks(20);
  }
  EXPECT_EQ(m.jobs(), 0);
  EXPECT_LE(rounds, kMaxSectorWaits + 1);
  EXPECT_EQ(m.error(), "Communication timed out !");
}

// Data found by a blank check is reported but ends that job alone, so the start of the application
// queued behind it still goes out. Only the low byte of the reported value enters the text:
// 0x12345633 gives 33.
TEST(LoaderJobs, BlankCheckFindingDataLetsTheQueueGoOn) {
  ManualEngine m;
  m.knowTarget(234, {0x10000, 4096, 0, 0});
  m.queue(&CLoaderEngine::QueueBlankCheck);
  m.queue(&CLoaderEngine::QueueStartApplication);
  m.engine.JobTick();
  m.sent();
  m.feed({ACK_BYTE});
  EXPECT_EQ(m.unlocked([&] { return m.engine.GetProgress(); }), 50);
  std::vector<std::uint8_t> place;
  putU32(place, 0x10010);
  putU32(place, 0x12345633);
  m.feed(targetFrame(CH_BLANK_CHECK, place));
  EXPECT_EQ(m.error(), "Target memory not blank: 33 at 10010");
  m.engine.JobTick();
  auto next = m.sent();
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].channel, CH_START_APPLICATION);
}

// In contrast to the blank check, a failed clear also removes the jobs behind it, so the
// application is not started on memory in an unknown state.
TEST(LoaderJobs, FailedClearDropsTheQueue) {
  ManualEngine m;
  m.knowTarget(234, {0x10000, 4096, 0, 0});
  m.queue(&CLoaderEngine::QueueClearMemory);
  m.queue(&CLoaderEngine::QueueStartApplication);
  m.engine.JobTick();
  m.sent();
  m.feed({ACK_BYTE});
  std::vector<std::uint8_t> place;
  putU32(place, 0x10004);
  putU32(place, 0x0000AA55);
  m.feed(targetFrame(CH_CLEAR_MEMORY, place));
  EXPECT_EQ(m.error(), "Could not clear target memory: 55 at 10004");
  EXPECT_EQ(m.jobs(), 0);
}

TEST_P(LoaderJobsOnEitherLine, AcknowledgedClearWithoutItsResultEndsInBoundedTime) {
  EngineRig rig(Faults{.ackWithoutReply = true}, GetParam());
  ASSERT_TRUE(rig.ready());
  rig.engine.QueueClearMemory();
  // Allows the full wait for a reply at 20 ms a tick, the tick length at 115200 baud, and 10 s on
  // top for the rest of the exchange.
  EXPECT_TRUE(rig.runUntilIdle(kReplyWaitTicks * 20 + 10000));
  EXPECT_EQ(rig.error(), "Communication timed out !");
}

struct ProgramReplyCase {
  std::uint8_t status;
  const char* error;
};

class LoaderProgramReplies : public ::testing::TestWithParam<ProgramReplyCase> {};

// The reply holds a status byte, the address and the value found. The text shows the low byte of
// the value, so 0x1234 appears as 34, and a status without a text of its own is given by number.
TEST_P(LoaderProgramReplies, EndTheJobWithTheirText) {
  ManualEngine m;
  m.knowTarget(234, {0x1000, 0x1000, 0, 0});
  m.queueProgram(0x1000, pattern(4));
  m.engine.JobTick();
  m.sent();
  std::vector<std::uint8_t> r = {GetParam().status};
  putU32(r, 0x1002);
  putU32(r, 0x1234);
  m.feed(targetFrame(CH_PROGRAM, r));
  EXPECT_EQ(m.error(), GetParam().error);
  EXPECT_EQ(m.jobs(), 0);
}

INSTANTIATE_TEST_SUITE_P(Program, LoaderProgramReplies,
                         ::testing::Values(ProgramReplyCase{1, "Illegal Address: 1002"},
                                           ProgramReplyCase{2, "Could not program: 34 at 1002"},
                                           ProgramReplyCase{9, "Error 9: Could not program 34 at 1002"}));

// Two restarts must be absorbed and still leave the right data in flash. With 1000 of them the job
// has to give up by itself, well before the target would stop, and within 20 s on the fake clock.
TEST_P(LoaderJobsOnEitherLine, ProgramRestartsAreTakenAFewTimesOnly) {
  const auto cf = pattern(500);
  {
    EngineRig rig(Faults{.restartProgram = 2}, GetParam());
    ASSERT_TRUE(programCf(rig, cf));
    EXPECT_EQ(rig.error(), "");
    EXPECT_EQ(rig.remote.flash(kCf, cf.size()), cf);
  }
  {
    EngineRig rig(Faults{.restartProgram = 1000}, GetParam());
    ASSERT_TRUE(programCf(rig, cf, 20000));
    EXPECT_EQ(rig.error(), "Target keeps restarting the programming at f00000");
  }
}

// 5000 bytes would take 21 blocks, but the target vanishes after 3. programCf still succeeds,
// because the time-out empties the queue; the failure shows in the error text.
TEST_P(LoaderJobsOnEitherLine, SilentTargetEndsTheJobWithTimeOut) {
  EngineRig rig(Faults{.vanishAfterBlocks = 3}, GetParam());
  ASSERT_TRUE(programCf(rig, pattern(5000)));
  EXPECT_EQ(rig.error(), "Communication timed out !");
  EXPECT_EQ(rig.remote.programBlocks(), 3);
}

struct LossCase {
  const char* name;
  Faults faults;
};

class LoaderRecoveredLosses : public ::testing::TestWithParam<std::tuple<LossCase, Pacing>> {};

TEST_P(LoaderRecoveredLosses, StillProgramEveryByte) {
  EngineRig rig(std::get<0>(GetParam()).faults, std::get<1>(GetParam()));
  // 3000 bytes make 13 blocks, so a fault set for one of the first few blocks strikes while others
  // are still to come.
  const auto cf = pattern(3000);
  ASSERT_TRUE(programCf(rig, cf));
  EXPECT_EQ(rig.error(), "");
  EXPECT_EQ(rig.remote.flash(kCf, cf.size()), cf);
}

// Crosses the five kinds of loss with both kinds of line, since an answer that comes at once meets
// the resend logic at other moments than a paced one.
INSTANTIATE_TEST_SUITE_P(
    Faults, LoaderRecoveredLosses,
    ::testing::Combine(
        ::testing::Values(LossCase{"DroppedAck", Faults{.dropAck = 4}},
                          LossCase{"CorruptFrame", Faults{.corruptFrame = 2}},
                          LossCase{"RepeatedAnswers", Faults{.repeatAnswers = true}},
                          LossCase{"LateAnswers", Faults{.replyDelayUs = 250000}},
                          // The held acknowledgement comes just after the resend of its block,
                          // whose own acknowledgement then follows the next block out: that block
                          // is lost and must be sent again.
                          LossCase{"LateAckThenLostBlock", Faults{.lateAck = 3, .loseProgram = 5}}),
        ::testing::Values(Pacing::Line, Pacing::None)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + pacingName(std::get<1>(info.param));
    });

// An empty optional means success, so value_or("") gives the error text. Port 7 with 14400 baud
// reports the baud rate, which shows that the rate is checked before the port.
TEST(LoaderEngine, StartRefusesBadArguments) {
  FakeClock clock;
  FakeOpener opener(clock);
  CLoaderEngine engine(opener, clock);
  EXPECT_EQ(engine.Start(7, 115200).value_or(""), "Illegal COM-Port");
  EXPECT_EQ(engine.Start(7, 14400).value_or(""), "Illegal BaudRate");
  EXPECT_EQ(engine.Start(-1, 115200).value_or(""), "Illegal COM-Port");
  EXPECT_EQ(engine.Stop().value_or(""), "No thread to terminate");
  EXPECT_FALSE(engine.IsRunning());
}

// The tick is 50 ms until a run has begun and made its first worker pass; then it grows as the
// rate falls, from 20 ms at 115200 baud to 1018 ms at 1200. BeginRun returns an error, so
// ASSERT_FALSE means it started.
TEST(LoaderEngine, TickLengthFollowsTheBaudRate) {
  for (auto [baud, tick] : {std::pair{115200, 20}, std::pair{1200, 1018}, std::pair{19200, 73}}) {
    FakeClock clock;
    FakeOpener opener(clock);
    CLoaderEngine engine(opener, clock);
    EXPECT_EQ(engine.TickLength(), 50);
    ASSERT_FALSE(engine.BeginRun(0, baud));
    engine.WorkerPass();
    EXPECT_EQ(engine.TickLength(), tick) << baud;
    engine.EndRun();
  }
}

TEST(LoaderEngine, LateWorkerRunsOneTickNotFive) {
  EngineRig rig(Faults{.bootSilent = true});
  rig.runMs(100);
  const auto before = rig.remote.channelsSeen().size();
  // A pause of 100 ms is worth five ticks of 20 ms. The missed ticks must not be made up in a
  // burst, so at most one more frame may reach the target.
  rig.clock.sleepMs(100);
  rig.engine.WorkerPass();
  EXPECT_LE(rig.remote.channelsSeen().size(), before + 1);
}

// A new run must forget what the last one learned: the version returns to 0 and the status to "not
// yet". Only after a stretch of silence, here 400 ms, may it turn into "no target".
TEST(LoaderEngine, SecondRunReportsNotYetUntilTheTargetAnswers) {
  EngineRig rig;
  ASSERT_TRUE(rig.ready());
  rig.engine.EndRun();
  rig.remote.faults().bootSilent = true;
  ASSERT_FALSE(rig.engine.BeginRun(1, 115200));
  EXPECT_EQ(rig.engine.GetLinkStatus(), LINK_NOT_YET);
  EXPECT_EQ(rig.engine.GetBootLoaderVersion(), 0);
  rig.runMs(400);
  EXPECT_EQ(rig.engine.GetLinkStatus(), LINK_NO_TARGET);
}

TEST(LoaderEngine, ThreadStartsAndStops) {
  EngineRig rig;
  // The rig has already begun a run of its own, which has to end before the threaded one can
  // start.
  rig.engine.EndRun();
  // The worker thread with the fake clock: it only has to come up and go down again.
  ASSERT_FALSE(rig.engine.Start(1, 115200));
  EXPECT_TRUE(rig.engine.IsRunning());
  EXPECT_EQ(rig.engine.Start(1, 115200).value_or(""), "Thread already running");
  EXPECT_FALSE(rig.engine.Stop());
  EXPECT_FALSE(rig.engine.IsRunning());
  ASSERT_FALSE(rig.engine.BeginRun(1, 115200));  // for the rig's EndRun
}

}  // namespace
}  // namespace tw4800::devicelink::test
