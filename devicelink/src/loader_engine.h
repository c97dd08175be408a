// CLoaderEngine: the boot-loader engine. One worker thread reads the COM ports, feeds the frame
// layer, ticks the frame and command layers and flushes the transmit buffer; the caller's
// thread queues jobs and watches the engine through the getters.
//
// The frame layer (loader_frame.cpp), the command layer (loader_jobs.cpp) and the COM layer
// (loader_com.cpp) are methods of this class, as they share its state. Their worker-side
// methods expect the engine lock to be held; tests drive them directly with a fake clock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "memory_image.h"
#include "protocol_log.h"
#include "tw4800/serial_line.h"

namespace tw4800::devicelink {

inline constexpr std::uint8_t LINK_READY = 0;
inline constexpr std::uint8_t LINK_NO_TARGET = 2;
inline constexpr std::uint8_t LINK_NOT_YET = 3;

enum Job : std::uint8_t {
  JOB_CLEAR_MEMORY = 1,
  JOB_PROGRAM = 2,
  JOB_START_APPLICATION = 3,
  JOB_SECTOR_PASS = 6,
  JOB_BLANK_CHECK = 7,
  JOB_READ_RANGE = 9,
};

enum Channel : std::uint8_t {
  CH_TARGET_INFO = 0,
  CH_CLEAR_MEMORY = 1,
  CH_PROGRAM = 2,
  CH_START_APPLICATION = 3,
  CH_BLANK_CHECK = 4,
  CH_SECTOR = 5,
  CH_VERIFY = 6,
  CH_READ = 8,
};

inline constexpr std::uint8_t ACK_BYTE = 0x90;
inline constexpr std::uint8_t FRAME_START = 0x68;
inline constexpr std::uint8_t FRAME_END = 0x16;
inline constexpr std::uint8_t NO_CHANNEL = 0xFF;
inline constexpr int kChannels = 9;
inline constexpr int kMaxJobs = 16;
inline constexpr int kMaxErrorText = 199;
inline constexpr int kTxCapacity = 1000;
inline constexpr int kReadPerPoll = 200;
inline constexpr int kPortCount = 6;
inline constexpr int kPassUs = 2000;  // the worker passes at least this often

// The boot-loader link's ports: COM1 to COM6, or 0 for all of them. "Illegal COM-Port" for any
// other.
inline ErrorText CheckPortSetting(int portSetting) {
  if (portSetting < 0 || portSetting > kPortCount) return "Illegal COM-Port";
  return std::nullopt;
}

// Bounds of ours on waits the protocol leaves open (in ticks or rounds).
inline constexpr int kReplyWaitTicks = 1500;      // reply after a clear or blank-check ack (30 s)
inline constexpr int kGuardPauseTicks = 25;       // time-outs pause at most this long for noise
inline constexpr int kMaxProgramRestarts = 3;     // status-0 program replies per job
inline constexpr int kMaxSectorWaits = 100;       // "not yet" acks for one sector request

class CLoaderEngine {
 public:
  explicit CLoaderEngine(serial::LineOpener& opener = serial::LineOpener::system(),
                         serial::Clock& clock = serial::Clock::system());
  ~CLoaderEngine();
  CLoaderEngine(const CLoaderEngine&) = delete;
  CLoaderEngine& operator=(const CLoaderEngine&) = delete;

  // ---- caller's thread ----
  ErrorText Start(int portSetting, int baud);
  ErrorText Stop();
  bool IsRunning() const { return worker_.joinable(); }

  void QueueClearMemory();
  void QueueBlankCheck();
  void QueueProgram();
  void QueueStartApplication();
  void QueueSectorPass();
  void QueueReadRange(std::uint32_t start, std::uint32_t size);

  ErrorText GetErrorText();
  int GetJobCount();
  int GetProgress();
  std::uint8_t GetLinkStatus();
  int GetBootLoaderVersion();
  std::string GetTargetName();
  std::string GetTargetText();
  std::uint32_t GetRangeStart(int range);
  std::uint32_t GetRangeSize(int range);

  // Base below 0: Intel HEX or S-record text replacing the image; else raw bytes from base.
  ErrorText LoadFile(std::istream& in, std::int64_t base);
  // Type 3: the bytes start..end inclusive (0xFF in the gaps), written to `path` through a
  // temporary file renamed over it. "SaveBin error" when the file cannot be written whole.
  ErrorText SaveFile(const std::filesystem::path& path, int type, std::uint32_t start,
                     std::uint32_t end);
  void ClearImage();
  CMemoryImage& Image() { return image_; }
  // An error text when a byte of `image` lies outside the target's memory ranges (as far as
  // the target has told them).
  ErrorText CheckImageInRanges(const CMemoryImage& image);

  void StartLog(const std::filesystem::path& path);
  void StopLog();

  // ---- worker side, public for the layer tests (engine lock held unless stated) ----

  // What Start does on the caller's thread, without the thread (tests then call WorkerPass).
  ErrorText BeginRun(int portSetting, int baud);
  // One pass of the worker loop without its sleep: the baud-rate check, then one poll. Takes
  // the lock itself.
  void WorkerPass();
  // Ends a run begun without a thread.
  void EndRun();
  void Poll();  // takes the lock itself
  std::mutex& Lock() { return mu_; }

  int TickLength() const { return tickLength_; }
  void UpdateTickLength();

  // Frame layer.
  void SetTimeoutTicks(int ticks) { replyTimeout_ = ticks; }
  void QueueFrame(std::uint8_t control, std::uint8_t channel, const std::uint8_t* data, int length);
  void SendChannelFrame(std::uint8_t channel);
  void FrameTick();
  void NextChannel();
  void ChannelDone(std::uint8_t channel);
  void ReceiveByte(std::uint8_t byte);
  void ResetReceiver();
  // Ends the wait for the line to settle once it is over: the request waiting for it goes out.
  void SettleLine();
  std::uint8_t CurrentChannel() const { return current_; }
  int ReceiveGuard() const { return guard_; }
  int TriesLeft(int channel) const { return slots_[channel].tries; }

  // Command layer.
  void JobTick();
  void DispatchJob();
  void SendRequest(std::uint8_t channel, const std::uint8_t* data, int length);
  void OnAck(std::uint8_t control, std::uint8_t channel);
  void OnReplyFrame(std::uint8_t address, std::uint8_t channel, const std::uint8_t* data, int length);
  void OnChannelTimeout(std::uint8_t control, std::uint8_t channel);
  void JobDone();
  void DropAllJobs();
  bool Busy() const { return busy_; }

  // COM layer.
  ErrorText OpenPorts();
  ErrorText OpenPort(int index);
  void ClosePorts();
  int ReadPorts(std::uint8_t* buffer, int count);
  void AppendTx(std::uint8_t byte);
  void ClearTx() { tx_.clear(); }
  void FlushTx();
  const std::vector<std::uint8_t>& TxBuffer() const { return tx_; }

 private:
  void WorkerThread();
  // Waits until a port has input or the clock reaches `untilUs`.
  void waitForInput(std::uint64_t untilUs);
  void markFlushed();
  void writeToPorts(const std::vector<std::uint8_t>& bytes);
  void logSent(const std::vector<std::uint8_t>& bytes);
  void setError(std::string text);
  void queueJob(Job job);
  // No job under way: the state of the one that ended is cleared.
  void resetJobState();
  void sendNextProgramBlock();
  void sendNextReadBlock();
  void sendNextSector();
  void startSectorPass();
  void countSectors(std::uint32_t sectorSize);
  void takeTargetInfo(const std::uint8_t* data, int length);
  void onReadReply(const std::uint8_t* data, int length);
  void frameReceived();
  std::optional<std::string> checkInRanges(const CMemoryImage& image);

  serial::LineOpener& opener_;
  serial::Clock& clock_;
  std::mutex mu_;
  CMemoryImage image_;
  CProtocolLog log_;

  // Engine state.
  int portSetting_ = 0;
  int baud_ = 115200;
  int tickLength_ = 50;
  std::atomic<int> stop_{0};
  std::thread worker_;
  bool threadless_ = false;
  std::deque<Job> jobs_;
  bool busy_ = false;
  std::string error_;
  int progress_ = 0;
  std::uint8_t linkStatus_ = LINK_NOT_YET;
  int version_ = 0;
  std::string targetText_, targetName_;
  std::array<std::uint32_t, 3> rangeStart_{}, rangeSize_{};
  std::uint64_t lastTick_ = 0, timeBase_ = 0;
  int seenBaud_ = 0, seenPort_ = -1;

  // Frame layer.
  struct Slot {
    std::uint8_t control = 0;
    std::uint8_t tries = 0;
    std::vector<std::uint8_t> data;
    int sends = 0;                                  // copies of this request sent
    std::uint64_t firstSentUs = 0, lastSentUs = 0;  // when the first and the last went out
  };
  std::array<Slot, kChannels> slots_{};
  std::uint8_t current_ = NO_CHANNEL;
  bool currentFlushed_ = false;  // the current channel's frame has gone out to the ports
  // After an answer to a request that went out more than once, no frame goes out before this
  // time (0: none), so that a late answer to another copy cannot stand for the next request.
  std::uint64_t settleUntilUs_ = 0;
  int replyTimeout_ = 6;
  int countdown_ = 0;
  int guard_ = 0;
  int guardRun_ = 0;
  enum class Rx { Idle, Length, LengthRepeated, StartRepeated, Control, Address, Channel, Data,
                  Checksum, End };
  Rx rx_ = Rx::Idle;
  std::uint8_t rxControl_ = 0, rxAddress_ = 0, rxChannel_ = 0, rxLength_ = 0, rxSum_ = 0;
  int rxIndex_ = 0;
  std::array<std::uint8_t, 256> rxData_{};

  // Command layer.
  std::uint8_t awaiting_ = NO_CHANNEL;  // the channel whose answer the running request waits for
  std::uint64_t programCursor_ = 0;
  std::size_t programmed_ = 0, programTotal_ = 0;
  int programRestarts_ = 0;
  std::uint64_t readCursor_ = 0;
  int readCount_ = 0;
  int sectorIndex_ = 0, sectorsRange0_ = 0, sectorsAll_ = 0;
  std::array<std::uint8_t, 8> lastSector_{};
  int sectorCountdown_ = 0;
  int sectorWaits_ = 0;
  int replyWait_ = 0;

  // COM layer.
  std::array<std::unique_ptr<serial::Line>, kPortCount> ports_{};
  bool portsOpen_ = false;
  std::vector<std::uint8_t> tx_;
};

}  // namespace tw4800::devicelink
