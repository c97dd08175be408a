// The remote double as lines of a fake clock: what the host writes reaches the double at once,
// and a read that waits moves the clock on to the double's next byte or to its deadline.
#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "remote_double.h"
#include "tw4800/serial_line.h"

namespace tw4800::testdouble {

class FakeClock final : public serial::Clock {
 public:
  std::uint64_t nowMs() override { return nowUs_ / 1000; }
  void sleepMs(int ms) override { nowUs_ += static_cast<std::uint64_t>(ms > 0 ? ms : 0) * 1000; }
  std::uint64_t nowUs() override { return nowUs_; }
  void advanceUs(std::uint64_t us) { nowUs_ += us; }
  void setUs(std::uint64_t us) {
    std::uint64_t now = nowUs_;
    while (us > now && !nowUs_.compare_exchange_weak(now, us)) {
    }
  }

 private:
  std::atomic<std::uint64_t> nowUs_{1000000};  // a worker thread may sleep on it too
};

class FakeLine final : public serial::Line {
 public:
  FakeLine(RemoteDouble& remote, FakeClock& clock, int* opens) : remote_(remote), clock_(clock) {
    if (opens) ++*opens;
  }
  bool configure(const serial::LineSettings& s) override {
    remote_.lineSettings(s.baud, true, s.parity == serial::Parity::Odd);
    settings = s;
    return true;
  }
  long read(std::uint8_t* buf, std::size_t n, int waitMs) override {
    if (pending_.empty()) {
      pending_ = remote_.takeDue(clock_.nowUs());
      pos_ = 0;
    }
    if (pending_.empty() && waitMs > 0) {
      const std::uint64_t deadline = clock_.nowUs() + static_cast<std::uint64_t>(waitMs) * 1000;
      const auto next = remote_.nextDue();
      if (next && *next <= deadline) {
        clock_.setUs(*next);
        pending_ = remote_.takeDue(clock_.nowUs());
        pos_ = 0;
      } else {
        clock_.setUs(deadline);
        return 0;
      }
    }
    std::size_t k = 0;
    while (k < n && pos_ < pending_.size()) buf[k++] = pending_[pos_++];
    if (pos_ >= pending_.size()) pending_.clear();
    return static_cast<long>(k);
  }
  long write(const std::uint8_t* buf, std::size_t n, int) override {
    remote_.receive(buf, n, clock_.nowUs());
    return static_cast<long>(n);
  }
  serial::LineSettings settings;

 private:
  RemoteDouble& remote_;
  FakeClock& clock_;
  std::vector<std::uint8_t> pending_;
  std::size_t pos_ = 0;
};

// Ports of the fake machine: each COM number may be wired to a remote double.
class FakeOpener final : public serial::LineOpener {
 public:
  explicit FakeOpener(FakeClock& clock) : clock_(clock) {}
  void wire(int port, RemoteDouble* remote) { remotes_[port] = remote; }
  std::unique_ptr<serial::Line> open(int port, std::string* error) override {
    auto it = remotes_.find(port);
    if (it == remotes_.end() || !it->second) {
      if (error) *error = "no such port";
      return nullptr;
    }
    return std::make_unique<FakeLine>(*it->second, clock_, &opens);
  }
  int opens = 0;

 private:
  FakeClock& clock_;
  std::map<int, RemoteDouble*> remotes_;
};

}  // namespace tw4800::testdouble
