// The boot-loader command layer: jobs turned into channel requests, and the target's answers.
#include <algorithm>
#include <cstdio>

#include "loader_engine.h"

namespace tw4800::devicelink {
namespace {

// With the 4 address bytes a full request carries 244 data bytes, which must fit the frame's
// one-byte length.
constexpr int kProgramBlock = 240;
// The reply adds 6 bytes in front of the data, 126 in all; the receiver refuses lengths above 250.
constexpr int kReadBlock = 120;
constexpr std::uint32_t kSectorSize = 4096;
constexpr char kTimedOut[] = "Communication timed out !";

// Little-endian, keeping the low 32 bits: 0x12345678 becomes 78 56 34 12.
void putU32(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A little-endian u32 of the reply, with missing bytes read as 0.
std::uint32_t getU32(const std::uint8_t* data, int length, int at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    if (at + i < length) v |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
  return v;
}

template <typename... A>
std::string format(const char* f, A... a) {
  char buf[kMaxErrorText + 1];
  std::snprintf(buf, sizeof buf, f, a...);
  return buf;
}

}  // namespace

void CLoaderEngine::JobTick() {
  // Comes first, so a request that times out here frees the engine and the next one can be
  // dispatched in the same tick.
  FrameTick();
  if (!busy_) DispatchJob();
  // After the acknowledgement the frame layer no longer times this request, so this counter alone
  // bounds the wait for the result.
  if (replyWait_ > 0 && --replyWait_ == 0) {
    // The target acknowledged a clear or blank check and never sent its result.
    setError(kTimedOut);
    DropAllJobs();
  }
  // The pause after a "not yet" acknowledgement is over. Below version 234 the whole pass starts
  // again from the first sector; otherwise the last sector request is repeated and sectorIndex_
  // stays put.
  if (sectorCountdown_ > 0 && --sectorCountdown_ == 0) {
    if (version_ < 234) {
      startSectorPass();
    } else {
      SendRequest(CH_SECTOR, lastSector_.data(), 8);
    }
  }
}

void CLoaderEngine::DispatchJob() {
  // With nothing to do the engine keeps asking for target information, which refreshes the link
  // status, version and ranges.
  if (jobs_.empty()) {
    SendRequest(CH_TARGET_INFO, nullptr, 0);
    return;
  }
  // The job is not taken off the queue here. If busy_ is cleared while it is still at the front,
  // the next tick runs it again from its beginning.
  switch (jobs_.front()) {
    case JOB_CLEAR_MEMORY: SendRequest(CH_CLEAR_MEMORY, nullptr, 0); break;
    case JOB_START_APPLICATION: SendRequest(CH_START_APPLICATION, nullptr, 0); break;
    case JOB_BLANK_CHECK: SendRequest(CH_BLANK_CHECK, nullptr, 0); break;
    case JOB_PROGRAM:
      if (auto e = checkInRanges(image_)) {
        setError(*e);
        DropAllJobs();
        return;
      }
      programTotal_ = image_.GetTotalBytes();
      progress_ = 0;
      programCursor_ = rangeStart_[0];
      programmed_ = 0;
      sendNextProgramBlock();
      break;
    case JOB_SECTOR_PASS:
      sectorWaits_ = 0;
      startSectorPass();
      break;
    case JOB_READ_RANGE:
      progress_ = 0;
      readCursor_ = rangeStart_[2];
      sendNextReadBlock();
      break;
  }
}

// Every byte of the image must lie in one of the target's ranges, and not below range 0's
// start, where the program job begins: a byte that would be skipped would never reach the
// device while the download reported success.
ErrorText CLoaderEngine::CheckImageInRanges(const CMemoryImage& image) {
  std::lock_guard lock(mu_);
  return checkInRanges(image);
}

std::optional<std::string> CLoaderEngine::checkInRanges(const CMemoryImage& image) {
  // Until the target has told a size, every address from range 0's start upwards is accepted.
  const bool known = rangeSize_[0] > 0 || rangeSize_[1] > 0;
  for (const auto& b : image.Blocks()) {
    std::uint64_t at = b.start;
    while (at < b.end()) {
      std::uint64_t inside = 0;  // end of the range that holds `at`, 0 when none does
      for (int r = 0; r < 2; ++r) {
        const std::uint64_t s = rangeStart_[r], e = s + rangeSize_[r];
        if (at >= rangeStart_[0] && at >= s && (known ? at < e : r == 0))
          inside = known ? e : b.end();
      }
      if (inside == 0) return format("Image data outside the target's memory at %x",
                                     static_cast<unsigned>(at));
      // Goes on at the end of the range just matched, so a block may span adjoining ranges. With
      // ranges 0x1000 to 0x1FFF and 0x2000 to 0x27FF, a block from 0x1800 to 0x23FF is checked at
      // 0x1800, then at 0x2000, and passes.
      at = inside;
    }
  }
  return std::nullopt;
}

void CLoaderEngine::SendRequest(std::uint8_t channel, const std::uint8_t* data, int length) {
  busy_ = true;
  ClearTx();
  // Set before QueueFrame, which may send at once and start the countdown from this value. An
  // unanswered request goes out five times, so a job's request fails after about 45 ticks and a
  // target query after about 5.
  SetTimeoutTicks(channel == CH_TARGET_INFO ? 1 : 9);
  // Only a reply frame on this channel will be accepted as the answer.
  awaiting_ = channel;
  QueueFrame(0x00, channel, data, length);
}

void CLoaderEngine::JobDone() {
  if (!jobs_.empty()) jobs_.pop_front();
  resetJobState();
}

void CLoaderEngine::DropAllJobs() {
  // The error text and progress are left alone, so the caller can still read how the job ended.
  jobs_.clear();
  resetJobState();
}

void CLoaderEngine::resetJobState() {
  busy_ = false;
  sectorCountdown_ = 0;
  replyWait_ = 0;
  // Reset when a job ends and not in DispatchJob, because a restart passes through DispatchJob and
  // would wipe its own count.
  programRestarts_ = 0;
  awaiting_ = NO_CHANNEL;
}

void CLoaderEngine::sendNextProgramBlock() {
  // An empty image ends the job here, before the division by the total.
  if (programTotal_ == 0) {
    JobDone();
    return;
  }
  // Counts the bytes of earlier blocks: for 480 bytes the first block shows 0 and the second 50.
  progress_ = static_cast<int>(programmed_ * 100 / programTotal_);
  std::uint8_t request[4 + kProgramBlock];
  const std::size_t n = image_.GetNextData(programCursor_, request + 4, kProgramBlock);
  // Reached on the acknowledgement of the last block, so the job ends only once the target has
  // taken everything.
  if (n == 0) {
    progress_ = 100;
    JobDone();
    return;
  }
  putU32(request, programCursor_);
  programCursor_ += n;
  programmed_ += n;
  SendRequest(CH_PROGRAM, request, static_cast<int>(n) + 4);
}

void CLoaderEngine::sendNextReadBlock() {
  // Signed 64-bit, so a size of 0 gives a count of 0 and ends the job, even at start 0. A size of
  // 300 is read as 120, 120 and 60.
  const std::int64_t end = std::int64_t{rangeStart_[2]} + rangeSize_[2] - 1;
  const std::int64_t count =
      std::min<std::int64_t>(kReadBlock, end - static_cast<std::int64_t>(readCursor_) + 1);
  if (count <= 0) {
    progress_ = 100;
    JobDone();
    return;
  }
  if (rangeSize_[2] > 0)
    progress_ = static_cast<int>((readCursor_ - rangeStart_[2]) * 100 / rangeSize_[2]);
  std::uint8_t request[5];
  putU32(request, readCursor_);
  request[4] = static_cast<std::uint8_t>(count);
  // Kept as the upper limit for the reply's byte count and as the length of the fill when the
  // reply brings no data.
  readCount_ = static_cast<int>(count);
  SendRequest(CH_READ, request, 5);
}

void CLoaderEngine::countSectors(std::uint32_t size) {
  sectorIndex_ = 0;
  // Rounds up, in 64 bits so that a large size cannot overflow: 10000 bytes make 3 sectors. Each
  // range is rounded by itself, since the second begins with a sector of its own.
  sectorsRange0_ = static_cast<int>((std::uint64_t{rangeSize_[0]} + size - 1) / size);
  sectorsAll_ = sectorsRange0_ + static_cast<int>((std::uint64_t{rangeSize_[1]} + size - 1) / size);
}

void CLoaderEngine::startSectorPass() {
  countSectors(kSectorSize);
  // The empty request opens the pass; its reply leads to sendNextSector and the first sector.
  SendRequest(CH_SECTOR, nullptr, 0);
}

void CLoaderEngine::sendNextSector() {
  if (sectorIndex_ >= sectorsAll_) {
    progress_ = 100;
    JobDone();
    return;
  }
  // sectorsAll_ is above 0 here, because the check above already ended a pass without sectors.
  progress_ = sectorIndex_ * 100 / sectorsAll_;
  std::uint64_t address, length = kSectorSize;
  if (sectorIndex_ < sectorsRange0_) {
    address = std::uint64_t{rangeStart_[0]} + std::uint64_t{kSectorSize} * sectorIndex_;
    // A range's last sector covers just what remains: for 10000 bytes the third has 10000 - 8192 =
    // 1808.
    if (sectorIndex_ == sectorsRange0_ - 1)
      length = rangeSize_[0] - std::uint64_t{kSectorSize} * sectorIndex_;
  } else {
    const std::uint64_t offset = std::uint64_t{kSectorSize} * (sectorIndex_ - sectorsRange0_);
    address = rangeStart_[1] + offset;
    if (sectorIndex_ == sectorsAll_ - 1) length = rangeSize_[1] - offset;
  }
  putU32(lastSector_.data(), address);
  putU32(lastSector_.data() + 4, length);
  SendRequest(CH_SECTOR, lastSector_.data(), 8);
  ++sectorIndex_;
}

void CLoaderEngine::OnAck(std::uint8_t, std::uint8_t channel) {
  switch (channel) {
    case CH_CLEAR_MEMORY:
    case CH_BLANK_CHECK:
      progress_ = 50;
      // The acknowledgement only says that the work has begun; the result comes later as a frame,
      // so busy_ and awaiting_ stay set.
      replyWait_ = kReplyWaitTicks;
      break;
    case CH_PROGRAM:
      // Here the acknowledgement means the block was accepted. The queue may be empty if the jobs
      // were dropped while it was on its way.
      if (!jobs_.empty()) sendNextProgramBlock();
      break;
    case CH_START_APPLICATION:
      JobDone();
      break;
    case CH_SECTOR:
      // Counts acknowledgements in a row without a reply frame: 100 are waited out, the next one
      // ends the job.
      if (++sectorWaits_ > kMaxSectorWaits) {
        setError(kTimedOut);
        DropAllJobs();
        break;
      }
      sectorCountdown_ = 20;
      break;
    case CH_READ:
      setError("Target does not support reading !");
      DropAllJobs();
      break;
    default:
      busy_ = false;
      awaiting_ = NO_CHANNEL;
      break;
  }
}

void CLoaderEngine::takeTargetInfo(const std::uint8_t* d, int length) {
  if (length < 1) return;
  linkStatus_ = d[0];
  int at = 1;
  if (length >= 5) {
    // The version is the low 10 bits of the little-endian word at offset 1.
    version_ = static_cast<int>(getU32(d, length, 1) & 0x3FF);
    at = 5;
  } else {
    return;
  }
  // Cleared first, so a reply that ends early leaves the missing sizes at 0 instead of keeping old
  // ones.
  rangeSize_[0] = 0;
  rangeSize_[1] = 0;
  for (std::string* text : {&targetText_, &targetName_}) {
    if (at >= length) return;
    const int n = d[at];
    // A text longer than 50 bytes or running past the reply ends the parsing; fields already taken
    // stay.
    if (n > 50 || at + 1 + n > length) return;
    text->assign(reinterpret_cast<const char*>(d + at + 1), static_cast<std::size_t>(n));
    at += 1 + n;
  }
  std::uint32_t* fields[] = {&rangeStart_[0], &rangeSize_[0], &rangeStart_[1], &rangeSize_[1]};
  for (std::uint32_t* f : fields) {
    if (length - at < 4) return;
    *f = getU32(d, length, at);
    at += 4;
  }
}

void CLoaderEngine::OnReplyFrame(std::uint8_t, std::uint8_t channel, const std::uint8_t* d,
                                 int length) {
  // Cases that go on with the job set this again through SendRequest.
  busy_ = false;
  switch (channel) {
    case CH_TARGET_INFO:
      awaiting_ = NO_CHANNEL;
      takeTargetInfo(d, length);
      break;
    case CH_CLEAR_MEMORY:
      if (length == 0) {
        JobDone();
      } else {
        setError(format("Could not clear target memory: %.2x at %x", getU32(d, length, 4) & 0xFF,
                        getU32(d, length, 0)));
        DropAllJobs();
      }
      break;
    case CH_PROGRAM: {
      const int status = length > 0 ? d[0] : 0;
      const std::uint32_t address = getU32(d, length, 1), data = getU32(d, length, 5) & 0xFF;
      if (status == 0) {
        // The target asks to start the job over; it may do so only a few times.
        awaiting_ = NO_CHANNEL;
        // The job stays queued and busy_ is clear, so the next tick starts it over. The fourth
        // such reply within one job drops the queue.
        if (++programRestarts_ > kMaxProgramRestarts) {
          setError(format("Target keeps restarting the programming at %x", address));
          DropAllJobs();
        }
        break;
      }
      if (status == 1) {
        setError(format("Illegal Address: %x", address));
      } else if (status == 2) {
        setError(format("Could not program: %.2x at %x", data, address));
      } else {
        setError(format("Error %d: Could not program %.2x at %x", status, data, address));
      }
      DropAllJobs();
      break;
    }
    case CH_BLANK_CHECK:
      if (length > 0)
        setError(format("Target memory not blank: %.2x at %x", getU32(d, length, 4) & 0xFF,
                        getU32(d, length, 0)));
      // A memory that is not blank ends just this job and later ones still run, whereas a failed
      // clear drops them all.
      JobDone();
      break;
    case CH_SECTOR:
      sectorCountdown_ = 0;
      sectorWaits_ = 0;
      if (!jobs_.empty() && jobs_.front() == JOB_SECTOR_PASS) {
        sendNextSector();
      } else {
        awaiting_ = NO_CHANNEL;
      }
      break;
    case CH_READ:
      onReadReply(d, length);
      break;
    default:
      awaiting_ = NO_CHANNEL;
      break;
  }
}

void CLoaderEngine::onReadReply(const std::uint8_t* d, int length) {
  if (jobs_.empty()) {
    awaiting_ = NO_CHANNEL;
    return;
  }
  if (jobs_.front() != JOB_READ_RANGE) {
    setError("Protocoll error: Unexpected read frame received");
    awaiting_ = NO_CHANNEL;
    return;
  }
  const int status = length > 0 ? d[0] : 0;
  const std::uint32_t address = getU32(d, length, 1);
  std::string error;
  if (status == 1) {
    error = format("Illegal Address: %x", address);
  } else if (status != 0) {
    error = format("Error %d: Could not read from %x", status, address);
  }
  // Checked last, so a wrong address replaces a status error in the text.
  if (address != readCursor_)
    error = format("Error: Read from wrong adr: %x instead of %x", address,
                   static_cast<unsigned>(readCursor_));
  if (!error.empty()) {
    setError(error);
    DropAllJobs();
    return;
  }
  // frameReceived has already checked that the count matches the frame's length and is not above
  // readCount_.
  const int count = length >= 6 ? d[5] : 0;
  if (count > 0) {
    image_.AddLocked(readCursor_, static_cast<std::size_t>(count), d + 6);
    // The target may send fewer bytes than asked; the next request begins right after those
    // received.
    readCursor_ += static_cast<std::uint64_t>(count);
  } else {
    // A reply without data stands for a whole block of 0xFF, which keeps the read moving forward.
    std::vector<std::uint8_t> fill(static_cast<std::size_t>(readCount_), 0xFF);
    image_.AddLocked(readCursor_, fill.size(), fill.data());
    readCursor_ += fill.size();
  }
  sendNextReadBlock();
}

void CLoaderEngine::OnChannelTimeout(std::uint8_t, std::uint8_t channel) {
  // A silent target is only a link state while idle; during a job it is an error that drops the
  // queue.
  if (channel == CH_TARGET_INFO) {
    linkStatus_ = LINK_NO_TARGET;
  } else if (!jobs_.empty()) {
    DropAllJobs();
    setError(kTimedOut);
  }
  busy_ = false;
  awaiting_ = NO_CHANNEL;
}

}  // namespace tw4800::devicelink
