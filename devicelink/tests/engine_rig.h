// Helpers of the engine tests: frames built and taken apart, and an engine wired to the remote
// double in memory under a fake clock.
#pragma once

#include <vector>

#include "fake_line.h"
#include "loader_engine.h"

namespace tw4800::devicelink::test {

using testdouble::FakeClock;
using testdouble::FakeOpener;
using testdouble::Faults;
using testdouble::Pacing;
using testdouble::RemoteDouble;

struct HostFrame {
  std::uint8_t channel;
  std::vector<std::uint8_t> data;
};

// The host frames in a transmit buffer, in order (an unparsable rest ends the list).
inline std::vector<HostFrame> hostFrames(const std::vector<std::uint8_t>& tx) {
  std::vector<HostFrame> out;
  std::size_t i = 0;
  while (i + 9 <= tx.size() && tx[i] == 0x68) {
    const std::size_t l = tx[i + 1];
    if (i + 9 + l > tx.size()) break;
    out.push_back({tx[i + 6], std::vector<std::uint8_t>(tx.begin() + static_cast<long>(i + 7),
                                                         tx.begin() + static_cast<long>(i + 7 + l))});
    i += 9 + l;
  }
  return out;
}

inline std::vector<std::uint8_t> targetFrame(std::uint8_t channel, std::vector<std::uint8_t> data,
                                             std::uint8_t control = 0x80) {
  std::vector<std::uint8_t> f = {0x68, static_cast<std::uint8_t>(data.size()),
                                 static_cast<std::uint8_t>(data.size()), 0x68, control, 0x00, channel};
  std::uint8_t sum = static_cast<std::uint8_t>(control + channel);
  for (auto b : data) {
    f.push_back(b);
    sum = static_cast<std::uint8_t>(sum + b);
  }
  f.push_back(sum);
  f.push_back(0x16);
  return f;
}

inline void putU32(std::vector<std::uint8_t>& d, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline std::vector<std::uint8_t> targetInfo(int version, std::vector<std::uint32_t> ranges,
                                            std::string text = "boot", std::string name = "TW4800") {
  std::vector<std::uint8_t> d = {0x00};
  putU32(d, static_cast<std::uint32_t>(version));
  d.push_back(static_cast<std::uint8_t>(text.size()));
  d.insert(d.end(), text.begin(), text.end());
  d.push_back(static_cast<std::uint8_t>(name.size()));
  d.insert(d.end(), name.begin(), name.end());
  for (auto r : ranges) putU32(d, r);
  return d;
}

// An engine without ports: the tests feed bytes and ticks by hand (engine lock held).
struct ManualEngine {
  FakeClock clock;
  FakeOpener opener{clock};
  CLoaderEngine engine{opener, clock};
  std::unique_lock<std::mutex> lock{engine.Lock(), std::defer_lock};

  ManualEngine() { lock.lock(); }
  ~ManualEngine() { lock.unlock(); }

  void feed(const std::vector<std::uint8_t>& bytes) {
    for (auto b : bytes) engine.ReceiveByte(b);
  }
  // The frames sent since the last call (the buffer counts as flushed, and the clock moves on
  // by their time on the line, so that what is fed next can answer them).
  std::vector<HostFrame> sent() {
    auto f = hostFrames(engine.TxBuffer());
    const auto bytes = engine.TxBuffer().size();
    engine.FlushTx();
    clock.advanceUs(bytes * 11 * 1000000 / 115200 + 1);
    return f;
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) engine.JobTick();
  }
  // Answers the idle poll with target information, so that the engine knows the ranges.
  void knowTarget(int version, std::vector<std::uint32_t> ranges) {
    engine.JobTick();
    sent();
    feed(targetFrame(0, targetInfo(version, std::move(ranges))));
  }
  void queue(void (CLoaderEngine::*q)()) {
    lock.unlock();
    (engine.*q)();
    lock.lock();
  }
  // Puts `data` into the image at `at` and queues its programming.
  void queueProgram(std::uint32_t at, const std::vector<std::uint8_t>& data) {
    engine.Image().Add(at, data.size(), data.data());
    queue(&CLoaderEngine::QueueProgram);
  }
  // Queues reading `size` bytes from `start`.
  void queueRead(std::uint32_t start, std::uint32_t size) {
    lock.unlock();
    engine.QueueReadRange(start, size);
    lock.lock();
  }
  template <typename F>
  auto unlocked(F f) {
    lock.unlock();
    auto r = f();
    lock.lock();
    return r;
  }
  std::string error() { return unlocked([&] { return engine.GetErrorText().value_or(""); }); }
  int jobs() { return unlocked([&] { return engine.GetJobCount(); }); }
};

// An engine on COM1, where the remote double waits in its boot loader, on a paced line or
// answering at once.
struct EngineRig {
  FakeClock clock;
  FakeOpener opener{clock};
  RemoteDouble remote;
  CLoaderEngine engine{opener, clock};

  explicit EngineRig(Faults f = {}, Pacing pacing = Pacing::Line) : remote(f) {
    remote.setPacing(pacing);
    remote.setMode(RemoteDouble::Mode::BootLoader);
    opener.wire(1, &remote);
    engine.BeginRun(1, 115200);
  }
  ~EngineRig() { engine.EndRun(); }

  void runMs(int ms) {
    for (int t = 0; t < ms; t += 2) {
      engine.WorkerPass();
      clock.sleepMs(2);
    }
  }
  // Worker passes 2 ms apart until the queue is empty; false when `limitMs` passed first.
  bool runUntilIdle(int limitMs = 600000) {
    for (int t = 0; t < limitMs; t += 2) {
      engine.WorkerPass();
      clock.sleepMs(2);
      if (engine.GetJobCount() == 0) return true;
    }
    return false;
  }
  bool ready() {
    for (int t = 0; t < 1000; t += 2) {
      engine.WorkerPass();
      clock.sleepMs(2);
      if (engine.GetLinkStatus() == LINK_READY) return true;
    }
    return false;
  }
  std::string error() { return engine.GetErrorText().value_or(""); }
};

}  // namespace tw4800::devicelink::test
