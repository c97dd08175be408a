/*
 * Gives a numbered serial port timed reads and writes on top of a line obtained from an opener; a
 * non-null line is what counts as open. One time-out value serves both directions and is turned
 * into a deadline on the clock when a transfer starts. The return value of a read does not tell
 * whether bytes came, so callers go by the count.
 */
#include "tw4800/serial_port.h"

#include <algorithm>
#include <cstdint>

namespace {
// A write without a time-out of its own still ends: a line that takes nothing for this long
// has failed.
constexpr int kWriteSafetyMs = 5000;
constexpr int kPurgeChunks = 64;  // a line that never stops sending still ends a purge
}  // namespace

using tw4800::serial::Clock;
using tw4800::serial::LineOpener;

CSerialPort::CSerialPort() : CSerialPort(LineOpener::system(), Clock::system()) {}

CSerialPort::CSerialPort(LineOpener& opener, Clock& clock) : opener_(opener), clock_(clock) {}

CSerialPort::~CSerialPort() {
  Close();
  portNumber_ = 0;
}

bool CSerialPort::Open(int port, int timeoutMs) {
  // An open port keeps its line, whatever port number is asked for now.
  if (line_) return true;
  line_ = opener_.open(port);
  if (!line_) return false;
  const bool settings = line_->configure({19200, 8, tw4800::serial::Parity::None, 1});
  // DTR and RTS control disabled. Lines without them (pseudo-terminals) refuse; that is no
  // failure of the settings.
  line_->setControlLines(false, false);
  const bool timeouts = SetTimeout(std::max(timeoutMs, 0));
  if (settings && timeouts) portNumber_ = port;
  return true;
}

bool CSerialPort::Close() {
  if (!line_) return false;
  line_.reset();
  return true;
}

bool CSerialPort::IsOpen() const { return line_ != nullptr; }

bool CSerialPort::SetTimeout(int timeoutMs, int* previous) {
  if (!line_) return false;
  if (previous) *previous = readTimeout_;
  readTimeout_ = std::max(timeoutMs, 0);
  writeTimeout_ = readTimeout_;
  return true;
}

bool CSerialPort::Read(void* buffer, unsigned count, unsigned* read) {
  if (!line_ || count == 0) {
    if (line_ && read) *read = 0;
    return true;
  }
  auto* p = static_cast<std::uint8_t*>(buffer);
  unsigned got = 0;
  // Without a time-out a single read takes what has already arrived.
  if (readTimeout_ == 0) {
    const long r = line_->read(p, count, 0);
    if (r < 0) return true;
    got = static_cast<unsigned>(r);
  } else {
    // The deadline is fixed before the loop, so bytes trickling in cannot extend it: with 100 ms
    // and 4 of 10 bytes after 30 ms, the other 6 have 70 ms left.
    const std::uint64_t deadline = clock_.nowMs() + static_cast<std::uint64_t>(readTimeout_);
    while (got < count) {
      const std::uint64_t now = clock_.nowMs();
      if (now >= deadline) break;
      const long r = line_->read(p + got, count - got, static_cast<int>(deadline - now));
      if (r < 0) return true;  // a failed read stores nothing
      got += static_cast<unsigned>(r);
    }
  }
  if (read) *read = got;
  return true;
}

bool CSerialPort::Write(const void* buffer, unsigned count, unsigned* written) {
  if (!line_) return false;
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  const int limit = writeTimeout_ > 0 ? writeTimeout_ : kWriteSafetyMs;
  const std::uint64_t deadline = clock_.nowMs() + static_cast<std::uint64_t>(limit);
  unsigned done = 0;
  while (done < count) {
    const std::uint64_t now = clock_.nowMs();
    if (now >= deadline) break;
    const long w = line_->write(p + done, count - done, static_cast<int>(deadline - now));
    if (w < 0) return false;
    done += static_cast<unsigned>(w);
  }
  // A write cut short by the deadline still reports its partial count, but returns false.
  if (written) *written = done;
  return done == count;
}

int CSerialPort::ReadByte() {
  if (!line_) return -1;
  std::uint8_t b = 0;
  // Preset to 0 because a failed read leaves the count untouched.
  unsigned n = 0;
  Read(&b, 1, &n);
  return n == 1 ? b : -1;
}

// Drops pending input with the time-out set to 0, so no read waits, then restores the former
// time-out. At most 64 x 128 = 8192 bytes are dropped.
bool CSerialPort::Purge() {
  if (!line_) return false;
  int found = 0;
  if (!SetTimeout(0, &found)) return false;
  std::uint8_t chunk[128];
  for (int i = 0; i < kPurgeChunks; ++i) {
    unsigned n = 0;
    Read(chunk, sizeof chunk, &n);
    if (n == 0) break;
  }
  return SetTimeout(found);
}
