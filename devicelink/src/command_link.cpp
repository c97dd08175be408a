#include "command_link.h"

#include <cstdint>
#include <cstring>

namespace tw4800::devicelink {
namespace {
constexpr int kTimeoutMs = 1000;
constexpr int kBootWaitMs = 10000;
constexpr int kDrainLimit = 4096;  // a line that never falls silent still ends a wake-up
}  // namespace

void CCommandLink::Open(int port) { port_.Open(port, kTimeoutMs); }
bool CCommandLink::Close() { return port_.Close(); }
bool CCommandLink::IsOpen() const { return port_.IsOpen(); }

void CCommandLink::SendCommand(const std::string& word) {
  // One byte at a time, purging after each byte of the word, so nothing the device sends
  // while the command is typed stays in the input. The line end is not followed by a purge:
  // a device that answers at once must not lose the start of its reply.
  for (char c : word) {
    port_.Write(&c, 1);
    port_.Purge();
  }
  port_.Write("\r\n", 2);
}

void CCommandLink::drain() {
  for (int i = 0; i < kDrainLimit; ++i)
    if (port_.ReadByte() < 0) return;
}

void CCommandLink::WakeUp() {
  if (!IsOpen()) return;
  for (int i = 0; i < 2; ++i) {
    SendCommand("DUMMY");
    port_.Purge();
    drain();
  }
}

std::string CCommandLink::readReply() {
  char buf[1024] = {};
  unsigned n = 0;
  port_.Read(buf, 1023, &n);
  std::string reply(buf, strnlen(buf, sizeof buf));
  if (reply.rfind("@CK", 0) == 0 || reply.rfind("ACK", 0) == 0) return reply;
  return {};
}

std::string CCommandLink::GetCFInfo() {
  SendCommand("GCFI");
  return readReply();
}

std::string CCommandLink::GetBootVersion() {
  SendCommand("GBOV");
  std::string r = readReply();
  if (r.empty()) WakeUp();
  return r;
}

std::string CCommandLink::GetAppVersion() {
  SendCommand("GAPV");
  std::string r = readReply();
  if (r.empty()) WakeUp();
  return r;
}

void CCommandLink::ParseCFInfo(const std::string& reply) {
  lines_.clear();
  values_.clear();
  std::size_t from = 0;
  for (;;) {
    const std::size_t cr = reply.find('\r', from);
    std::string item;
    if (cr == std::string::npos) {
      item = reply.substr(from);
    } else {
      item = reply.substr(from, cr - from);
      if (!item.empty()) item.pop_back();  // the LF the device puts before its CR
    }
    lines_.push_back(item);
    const std::size_t blank = item.find(' ');
    values_.push_back(blank == std::string::npos ? item : item.substr(blank));
    if (cr == std::string::npos) break;
    from = cr + 1;
  }
}

std::string CCommandLink::GetLine(int i) const {
  return i >= 0 && i < static_cast<int>(values_.size()) ? lines_[i] : std::string();
}

std::string CCommandLink::GetValue(int i) const {
  return i >= 0 && i < static_cast<int>(values_.size()) ? values_[i] : std::string();
}

bool CCommandLink::WaitForA() {
  int previous = kTimeoutMs;
  if (!port_.SetTimeout(kBootWaitMs, &previous)) return false;
  char buf[3] = {};
  unsigned n = 0;
  port_.Read(buf, 3, &n);
  port_.SetTimeout(previous);
  return n > 0 && buf[0] == 'A';
}

bool CCommandLink::PrepareDownload() {
  SendCommand("DLCF");
  // The first acknowledgement, up to its CR and at most 10 bytes, is read and not judged. It
  // is read byte by byte: a device that erases quickly sends the second acknowledgement right
  // behind the first, and that one must be left for WaitForA.
  for (int i = 0; i < 10; ++i) {
    const int c = port_.ReadByte();
    if (c < 0 || c == '\r') break;
  }
  const bool ok = WaitForA();
  Close();
  return ok;
}

bool CCommandLink::EnterBootLoader() {
  SendCommand("BOOT");
  const bool ok = WaitForA();
  Close();
  return ok;
}

unsigned long ParseDecimal(const std::string& value) {
  std::size_t i = 0;
  while (i < value.size() && value[i] == ' ') ++i;
  std::uint64_t v = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    v = v * 10 + static_cast<unsigned>(value[i] - '0');
    if (v > 0xFFFFFFFFull) return 0;
  }
  return static_cast<unsigned long>(v);
}

}  // namespace tw4800::devicelink
