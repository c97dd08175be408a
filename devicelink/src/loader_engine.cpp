/*
 * Runs the link from start to stop: each pass of the worker checks the settings, ticks the job
 * layer when a tick is due, feeds received bytes to the frame receiver and writes out what these
 * steps left in tx_. The caller's thread only queues jobs and reads results, so mu_ guards the
 * state that both threads use. The ports are read and written without it. BeginRun must come
 * before any pass, since it sets the time base and the settings that the first pass compares. A
 * run with a thread ends through Stop, one without through EndRun.
 */
#include "loader_engine.h"

#include <cstdio>

#include "tw4800/paths.h"

namespace tw4800::devicelink {
namespace {

bool validBaud(int baud) {
  switch (baud) {
    case 1200: case 2400: case 4800: case 9600: case 19200: case 38400: case 57600: case 115200:
      return true;
    default:
      return false;
  }
}

}  // namespace

CLoaderEngine::CLoaderEngine(serial::LineOpener& opener, serial::Clock& clock)
    : opener_(opener), clock_(clock), log_(clock) {
  tx_.reserve(kTxCapacity);
}

CLoaderEngine::~CLoaderEngine() {
  // Stop joins the worker; destroying a std::thread that is still joinable would end the process.
  if (IsRunning()) Stop();
  if (threadless_) EndRun();
  std::lock_guard lock(mu_);
  log_.Close();
  log_.SetOn(false);
}

ErrorText CLoaderEngine::BeginRun(int portSetting, int baud) {
  // Both checks come before any change, so a refused call leaves the earlier settings alone.
  if (!validBaud(baud)) return "Illegal BaudRate";
  if (auto e = CheckPortSetting(portSetting)) return e;
  std::lock_guard lock(mu_);
  portSetting_ = portSetting;
  baud_ = baud;
  version_ = 0;
  linkStatus_ = LINK_NOT_YET;
  OpenPorts();
  stop_ = 0;
  // No accepted setting equals 0 baud or port -1, so the first pass sees a change, computes the
  // tick length and reopens the ports.
  seenBaud_ = 0;
  seenPort_ = -1;
  lastTick_ = 0;
  timeBase_ = clock_.nowMs();
  threadless_ = true;
  return std::nullopt;
}

ErrorText CLoaderEngine::Start(int portSetting, int baud) {
  if (IsRunning()) return "Thread already running";
  if (auto e = BeginRun(portSetting, baud)) return e;
  threadless_ = false;
  worker_ = std::thread([this] { WorkerThread(); });
  return std::nullopt;
}

ErrorText CLoaderEngine::Stop() {
  if (!IsRunning()) return "No thread to terminate";
  {
    std::lock_guard lock(mu_);
    DropAllJobs();
  }
  // The worker leaves its loop, closes the ports and sets stop_ back to 0, which ends the wait
  // below. The lock must be free by now, because the worker needs it for both its last pass and
  // the closing.
  stop_ = 1;
  while (stop_.load() != 0) clock_.sleepMs(10);
  worker_.join();
  return std::nullopt;
}

void CLoaderEngine::EndRun() {
  std::lock_guard lock(mu_);
  DropAllJobs();
  ClosePorts();
  threadless_ = false;
}

// In milliseconds, longer on slow lines: 115200 baud gives 10 + 10 = 20, 9600 baud gives 126 + 10
// = 136.
void CLoaderEngine::UpdateTickLength() { tickLength_ = 1210000 / baud_ + 10; }

void CLoaderEngine::WorkerPass() {
  {
    std::lock_guard lock(mu_);
    if (baud_ != seenBaud_ || portSetting_ != seenPort_) {
      UpdateTickLength();
      log_.LogTimeStamp();
      char line[96];
      std::snprintf(line, sizeof line, "Baudrate changed detected: %d baud -->  %d", seenBaud_,
                    baud_);
      log_.LogText(line);
      // OpenPorts returns at once while portsOpen_ is set, so new settings take effect only after
      // a close.
      ClosePorts();
      OpenPorts();
      seenBaud_ = baud_;
      seenPort_ = portSetting_;
    }
  }
  Poll();
}

void CLoaderEngine::WorkerThread() {
  // A pass at least every 2 ms, and one as soon as a port has input, so that the next
  // request leaves as soon as the target has answered.
  while (stop_.load() == 0) {
    // Taken before the pass, so the time the pass itself needs counts towards the 2 ms.
    const std::uint64_t start = clock_.nowUs();
    WorkerPass();
    waitForInput(start + kPassUs);
  }
  {
    std::lock_guard lock(mu_);
    ClosePorts();
  }
  stop_ = 0;
}

void CLoaderEngine::Poll() {
  {
    std::lock_guard lock(mu_);
    const std::uint64_t now = clock_.nowMs() - timeBase_;
    log_.LogTimeStamp();
    // Done in each pass and not just at ticks, so a request held back by settling leaves without
    // waiting for the next tick.
    SettleLine();
    // Ticks keep to a fixed grid: with a length of 20 and the last tick at 100, a pass at 121
    // ticks and records 120. A pass at 150 ticks once and records 150.
    if (now > lastTick_ + static_cast<std::uint64_t>(tickLength_)) {
      lastTick_ += static_cast<std::uint64_t>(tickLength_);
      if (now > lastTick_ + 20) lastTick_ = now;  // late ticks are dropped, not caught up
      JobTick();
    }
  }
  std::uint8_t rx[kReadPerPoll];
  const int n = ReadPorts(rx, kReadPerPoll);
  std::unique_lock lock(mu_);
  if (n > 0) {
    char head[32];
    std::snprintf(head, sizeof head, "  <<<< %d   ", n);
    log_.LogText(head);
    for (int i = 0; i < n; ++i) log_.LogByte(rx[i]);
    log_.LogText("\r\n");
    // Handling a byte may queue the next request, which then goes out at the end of this same
    // pass.
    for (int i = 0; i < n; ++i) ReceiveByte(rx[i]);
  }
  // The bytes go out without the lock, so the caller's thread never waits for a port.
  std::vector<std::uint8_t> out;
  out.swap(tx_);
  tx_.reserve(kTxCapacity);
  if (out.empty()) return;
  // Needs the lock and comes before the write: an acknowledgement counts only for a request marked
  // as flushed.
  markFlushed();
  lock.unlock();
  writeToPorts(out);
  lock.lock();
  logSent(out);
}

void CLoaderEngine::setError(std::string text) {
  if (text.size() > kMaxErrorText) text.resize(kMaxErrorText);
  error_ = std::move(text);
}

void CLoaderEngine::queueJob(Job job) {
  std::lock_guard lock(mu_);
  // Cleared even when the queue is full and the job is not taken.
  error_.clear();
  if (jobs_.size() < kMaxJobs) jobs_.push_back(job);
}

void CLoaderEngine::QueueClearMemory() { queueJob(JOB_CLEAR_MEMORY); }
void CLoaderEngine::QueueBlankCheck() { queueJob(JOB_BLANK_CHECK); }
void CLoaderEngine::QueueProgram() { queueJob(JOB_PROGRAM); }
void CLoaderEngine::QueueStartApplication() { queueJob(JOB_START_APPLICATION); }
void CLoaderEngine::QueueSectorPass() { queueJob(JOB_SECTOR_PASS); }

void CLoaderEngine::QueueReadRange(std::uint32_t start, std::uint32_t size) {
  {
    // The range is stored before the job is queued, so the worker cannot start the job with the
    // old one. Slot 2 belongs to reads; target information fills only slots 0 and 1.
    std::lock_guard lock(mu_);
    rangeStart_[2] = start;
    rangeSize_[2] = size;
  }
  image_.Clear();
  queueJob(JOB_READ_RANGE);
}

ErrorText CLoaderEngine::GetErrorText() {
  std::lock_guard lock(mu_);
  if (error_.empty()) return std::nullopt;
  return error_;
}

int CLoaderEngine::GetJobCount() {
  std::lock_guard lock(mu_);
  // Includes the job under way, which stays at the front until it is done or dropped.
  return static_cast<int>(jobs_.size());
}

int CLoaderEngine::GetProgress() {
  std::lock_guard lock(mu_);
  return progress_;
}

std::uint8_t CLoaderEngine::GetLinkStatus() {
  std::lock_guard lock(mu_);
  return linkStatus_;
}

int CLoaderEngine::GetBootLoaderVersion() {
  std::lock_guard lock(mu_);
  return version_;
}

std::string CLoaderEngine::GetTargetName() {
  std::lock_guard lock(mu_);
  return targetName_;
}

std::string CLoaderEngine::GetTargetText() {
  std::lock_guard lock(mu_);
  return targetText_;
}

std::uint32_t CLoaderEngine::GetRangeStart(int range) {
  std::lock_guard lock(mu_);
  return range >= 0 && range < 3 ? rangeStart_[range] : 0;
}

std::uint32_t CLoaderEngine::GetRangeSize(int range) {
  std::lock_guard lock(mu_);
  return range >= 0 && range < 3 ? rangeSize_[range] : 0;
}

ErrorText CLoaderEngine::LoadFile(std::istream& in, std::int64_t base) {
  if (base < 0) return image_.LoadTextFile(in);
  return image_.LoadBinary(in, static_cast<std::uint64_t>(base));
}

ErrorText CLoaderEngine::SaveFile(const std::filesystem::path& path, int type, std::uint32_t start,
                                  std::uint32_t end) {
  std::string bytes;
  if (type == 3 && start <= end) image_.SaveBinaryRange(bytes, start, end);
  if (!paths::writeFileAtomic(path, bytes)) return "SaveBin error";
  return std::nullopt;
}

void CLoaderEngine::ClearImage() { image_.Clear(); }

void CLoaderEngine::StartLog(const std::filesystem::path& path) {
  std::lock_guard lock(mu_);
  log_.SetOn(true);
  log_.Open(path);
}

void CLoaderEngine::StopLog() {
  std::lock_guard lock(mu_);
  log_.Close();
  log_.SetOn(false);
}

}  // namespace tw4800::devicelink
