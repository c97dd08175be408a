// The boot-loader COM layer: COM1 to COM6 (or one of them) at the engine's baud rate, 8O1.
#include <poll.h>

#include <cstdio>

#include "loader_engine.h"

namespace tw4800::devicelink {
namespace {
constexpr int kWriteLimitMs = 1000;  // a port that takes no bytes for this long is given up
}

ErrorText CLoaderEngine::OpenPorts() {
  if (portsOpen_) return std::nullopt;
  portsOpen_ = true;
  bool any = false;
  for (int i = 0; i < kPortCount; ++i) {
    ports_[i].reset();
    if (portSetting_ != 0 && portSetting_ != i + 1) continue;
    if (auto e = OpenPort(i)) {
      log_.LogText(*e);
      log_.LogText("\r\n");
    } else {
      char line[32];
      std::snprintf(line, sizeof line, " COM Port %d open\r\n", i + 1);
      log_.LogText(line);
    }
    any = any || ports_[i] != nullptr;
  }
  if (!any) return "None of the selected com ports is available !";
  return std::nullopt;
}

ErrorText CLoaderEngine::OpenPort(int index) {
  ports_[index] = opener_.open(index + 1);
  if (!ports_[index]) return "Can not open com-port";
  // A port whose settings are refused stays open and is used as it is (pseudo-terminals keep
  // the speed but not the parity).
  if (!ports_[index]->configure({baud_, 8, serial::Parity::Odd, 1})) return "Com-port problem";
  return std::nullopt;
}

void CLoaderEngine::ClosePorts() {
  for (auto& p : ports_) p.reset();
  portsOpen_ = false;
  log_.LogText("\r\n\r\n All COMPORTS closed \r\n\r\n");
}

int CLoaderEngine::ReadPorts(std::uint8_t* buffer, int count) {
  for (auto& p : ports_) {
    if (!p) continue;
    const long n = p->read(buffer, static_cast<std::size_t>(count), 0);
    if (n > 0) return static_cast<int>(n);
  }
  return 0;
}

void CLoaderEngine::AppendTx(std::uint8_t byte) {
  if (tx_.size() < kTxCapacity) tx_.push_back(byte);
}

void CLoaderEngine::writeToPorts(const std::vector<std::uint8_t>& bytes) {
  for (auto& p : ports_) {
    if (!p) continue;
    std::size_t done = 0;
    const std::uint64_t deadline = clock_.nowMs() + kWriteLimitMs;
    while (done < bytes.size()) {
      const std::uint64_t now = clock_.nowMs();
      if (now >= deadline) break;
      const long w =
          p->write(bytes.data() + done, bytes.size() - done, static_cast<int>(deadline - now));
      if (w < 0) break;
      done += static_cast<std::size_t>(w);
    }
  }
}

void CLoaderEngine::logSent(const std::vector<std::uint8_t>& bytes) {
  char head[32];
  std::snprintf(head, sizeof head, "  %d >>>>  ", static_cast<int>(bytes.size()));
  log_.LogText(head);
  for (std::uint8_t b : bytes) log_.LogByte(b);
}

void CLoaderEngine::markFlushed() {
  if (current_ != NO_CHANNEL && !currentFlushed_) {
    Slot& s = slots_[current_];
    const std::uint64_t now = clock_.nowUs();
    if (s.sends == 1) s.firstSentUs = now;
    s.lastSentUs = now;
  }
  currentFlushed_ = true;
}

void CLoaderEngine::FlushTx() {
  if (tx_.empty()) return;
  markFlushed();
  writeToPorts(tx_);
  logSent(tx_);
  tx_.clear();
}

void CLoaderEngine::waitForInput(std::uint64_t untilUs) {
  pollfd fds[kPortCount];
  nfds_t n = 0;
  for (const auto& p : ports_) {
    if (!p) continue;
    const int fd = p->pollDescriptor();
    if (fd < 0) {
      n = 0;  // a line poll() cannot watch: plain passes
      break;
    }
    fds[n++] = {fd, POLLIN, 0};
  }
  const std::uint64_t now = clock_.nowUs();
  if (now >= untilUs) return;
  const std::uint64_t left = untilUs - now;
  if (n == 0) {
    clock_.sleepMs(static_cast<int>((left + 999) / 1000));
    return;
  }
  const timespec wait{static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
  if (::ppoll(fds, n, &wait, nullptr) <= 0) return;
  for (nfds_t i = 0; i < n; ++i) {
    // A line that hangs up or fails stays "readable" for ever: it gets the plain passes.
    if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      const std::uint64_t after = clock_.nowUs();
      if (after < untilUs) clock_.sleepMs(static_cast<int>((untilUs - after + 999) / 1000));
      return;
    }
  }
}

}  // namespace tw4800::devicelink
