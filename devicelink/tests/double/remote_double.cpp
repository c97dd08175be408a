/*
 * Simulates the remote device behind a serial line, with an application mode that takes text
 * commands and a boot mode that takes binary frames. receive() gives each byte an arrival time,
 * judges it against the line settings and feeds the parser of the current mode; a complete command
 * or frame queues its answer in out_ with due times, which takeDue() and nextDue() hand to the
 * transport. Public methods lock mu_, and the private helpers rely on that lock being held. Faults
 * change the answers at fixed points, mostly by counting requests or replies.
 */
#include "remote_double.h"

#include <algorithm>
#include <cstdio>

#include "tw4800/edition.h"

namespace tw4800::testdouble {
namespace {

// Little endian; bytes past the end count as zero, so {0x10, 0x20} read at 0 gives 0x2010.
std::uint32_t u32(const std::vector<std::uint8_t>& d, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    if (at + i < d.size()) v |= static_cast<std::uint32_t>(d[at + i]) << (8 * i);
  return v;
}

void putU32(std::vector<std::uint8_t>& d, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

RemoteDouble::RemoteDouble(Faults faults)
    : faults_(std::move(faults)), appFlash_(kAppSize, 0xFF), cfFlash_(kCfSize, 0xFF) {}

// A baud of 0 or less means bytes take no line time. These values have no effect while modePaced_
// is set, since nextByte then takes its rate from the mode.
void RemoteDouble::setPacing(int baud, int bitsPerByte) {
  std::lock_guard lock(mu_);
  lineBaud_ = baud > 0 ? static_cast<std::uint64_t>(baud) : 0;
  lineBits_ = static_cast<std::uint64_t>(bitsPerByte);
}

void RemoteDouble::setLinePacing() {
  std::lock_guard lock(mu_);
  modePaced_ = true;
}

// setLinePacing takes the lock itself, so it is called before this method locks.
void RemoteDouble::setPacing(Pacing p) {
  if (p == Pacing::Line) {
    setLinePacing();
    return;
  }
  std::lock_guard lock(mu_);
  modePaced_ = false;
  lineBaud_ = 0;
}

const char* pacingName(Pacing p) { return p == Pacing::Line ? "Paced" : "Unpaced"; }

// Returns when a byte has passed the line. A byte starts at fromNs or, if the line is still busy,
// right after the one before it. The remainder carries the lost fractions of a nanosecond: at
// 19200 baud and 10 bits, three bytes take 520833, 520833 and 520834 ns, exactly 1562500 together.
std::uint64_t RemoteDouble::nextByte(Pace& p, std::uint64_t fromNs) {
  if (fromNs > p.atNs) {
    p.atNs = fromNs;
    p.remainder = 0;
  }
  const bool app = mode_ == Mode::Application;
  const std::uint64_t baud = modePaced_ ? (app ? 19200 : 115200) : lineBaud_;
  const std::uint64_t bits = modePaced_ ? (app ? 10 : 11) : lineBits_;
  // Without pacing the time still never runs backwards, which keeps the bytes in order.
  if (baud == 0) return p.atNs;
  const std::uint64_t ns = bits * 1000000000 + p.remainder;
  p.atNs += ns / baud;
  p.remainder = ns % baud;
  return p.atNs;
}

RemoteDouble::Mode RemoteDouble::mode() {
  std::lock_guard lock(mu_);
  return mode_;
}

void RemoteDouble::setMode(Mode m) {
  std::lock_guard lock(mu_);
  mode_ = m;
}

// Null means the address lies in neither flash area. The 64-bit parameter lets callers add an
// offset to a 32-bit address without wrapping to 0.
std::uint8_t* RemoteDouble::cell(std::uint64_t a) {
  if (a >= kAppStart && a < kAppStart + kAppSize) return &appFlash_[a - kAppStart];
  if (a >= kCfStart && a < kCfStart + kCfSize) return &cfFlash_[a - kCfStart];
  return nullptr;
}

// Addresses outside both areas read as 0xFF, like erased cells.
std::vector<std::uint8_t> RemoteDouble::flash(std::uint32_t address, std::size_t count) {
  std::lock_guard lock(mu_);
  std::vector<std::uint8_t> out(count, 0xFF);
  for (std::size_t i = 0; i < count; ++i)
    if (auto* c = cell(std::uint64_t{address} + i)) out[i] = *c;
  return out;
}

// Writes past the programming rules of channel 2, so cells need not be erased first; bytes outside
// both areas are dropped.
void RemoteDouble::setFlash(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
  std::lock_guard lock(mu_);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (auto* c = cell(std::uint64_t{address} + i)) *c = bytes[i];
}

std::vector<std::string> RemoteDouble::commands() {
  std::lock_guard lock(mu_);
  return commands_;
}

std::vector<std::string> RemoteDouble::violations() {
  std::lock_guard lock(mu_);
  return violations_;
}

std::vector<int> RemoteDouble::channelsSeen() {
  std::lock_guard lock(mu_);
  return channels_;
}

int RemoteDouble::programBlocks() {
  std::lock_guard lock(mu_);
  return blocks_;
}

// Runs from the start of the first written block's frame to the last byte of the latest one, so
// refused or lost requests at either end do not count.
std::uint64_t RemoteDouble::programSpanUs() {
  std::lock_guard lock(mu_);
  return (lastBlockNs_ - firstBlockNs_) / 1000;
}

int RemoteDouble::appStarts() {
  std::lock_guard lock(mu_);
  return appStarts_;
}

// Bytes that arrive under other settings than the mode needs are what a UART would make of
// them: the other link's speed gives noise that is dropped, any other mismatch spoils the
// command or frame being received and is recorded as a violation.
int RemoteDouble::judge() {
  const bool app = mode_ == Mode::Application;
  const int want = app ? 19200 : 115200, other = app ? 115200 : 19200;
  // The application mode needs parity that is not odd, the boot mode odd parity. Without a parity
  // value, as when the transport cannot tell, parity is not judged.
  if (baud_ == want && raw_ && (!odd_ || *odd_ == !app)) return 1;
  if (baud_ == other) return 0;
  char v[96];
  std::snprintf(v, sizeof v, "%s mode: %d baud, raw %d, odd parity %d",
                app ? "application" : "boot", baud_, raw_ ? 1 : 0, odd_ ? (*odd_ ? 1 : 0) : -1);
  // Each distinct mismatch is kept once, so a long frame under wrong settings leaves one entry and
  // not one per byte.
  if (std::find(violations_.begin(), violations_.end(), v) == violations_.end())
    violations_.push_back(v);
  return -1;
}

void RemoteDouble::lineSettings(int baud, bool raw, std::optional<bool> oddParity) {
  std::lock_guard lock(mu_);
  baud_ = baud;
  raw_ = raw;
  odd_ = oddParity;
}

void RemoteDouble::receive(const std::uint8_t* data, std::size_t n, std::uint64_t nowUs) {
  std::lock_guard lock(mu_);
  for (std::size_t i = 0; i < n; ++i) {
    // A byte has arrived once it has passed the line: one byte time after it could start.
    const std::uint64_t at = nextByte(in_, nowUs * 1000);
    // Judged per byte, because the byte before it may have switched the mode. The line time is
    // taken first, so dropped noise still occupies the line.
    const int fit = judge();
    if (fit == 0) continue;  // the other link's speed: noise
    lineOk_ = fit > 0;
    if (mode_ == Mode::Application) {
      onAppByte(data[i], at);
    } else {
      onBootByte(data[i], at);
    }
  }
}

std::vector<std::uint8_t> RemoteDouble::takeDue(std::uint64_t nowUs) {
  std::lock_guard lock(mu_);
  std::vector<std::uint8_t> bytes;
  // Looking at the front is enough: all output goes through one Pace, so due times never decrease
  // along the queue.
  while (!out_.empty() && out_.front().dueNs <= nowUs * 1000) {
    bytes.push_back(out_.front().byte);
    out_.pop_front();
  }
  // The noise starts once the last answers of the application mode are out.
  if (faults_.babble && mode_ == Mode::BootLoader && (babbleUs_ != 0 || out_.empty())) {
    // Zero means the noise has not begun. If it begins at 10000 us, a call at 13500 us yields
    // three pairs and leaves 13000 here for the next call.
    if (babbleUs_ == 0) babbleUs_ = nowUs;
    // Frame starts with a length no frame has: every pair is a receive error at the host.
    for (; babbleUs_ + 1000 <= nowUs; babbleUs_ += 1000) {
      bytes.push_back(0x68);
      bytes.push_back(0xFB);
    }
  }
  return bytes;
}

std::optional<std::uint64_t> RemoteDouble::nextDue() {
  std::lock_guard lock(mu_);
  if (faults_.babble && mode_ == Mode::BootLoader && (babbleUs_ != 0 || out_.empty()))
    return babbleUs_ + 1000;
  if (out_.empty()) return std::nullopt;
  // Rounded up, so that takeDue() at the returned time does find the byte: 1500 ns gives 2 us,
  // where 1 us would be too early.
  return (out_.front().dueNs + 999) / 1000;
}

// Times inside the double are nanoseconds; delays are given in microseconds.
void RemoteDouble::sendBytes(std::vector<std::uint8_t> bytes, std::uint64_t now,
                             std::uint64_t delayUs) {
  // The delay counts from the request, not from the end of earlier output; nextByte still queues
  // these bytes behind whatever is on the line.
  const std::uint64_t from = now + delayUs * 1000;
  for (std::uint8_t b : bytes) out_.push_back({nextByte(out_pace_, from), b});
}

void RemoteDouble::send(const std::string& text, std::uint64_t now, std::uint64_t delayUs) {
  sendBytes(std::vector<std::uint8_t>(text.begin(), text.end()), now, delayUs);
}

// ---- Application firmware ----

void RemoteDouble::onAppByte(std::uint8_t b, std::uint64_t now) {
  if (b == '\n' && line_.empty()) return;  // the host's LF after its CR
  // One misread byte spoils the whole command up to its CR. The LF skipped above does not count,
  // so it cannot spoil the next command.
  if (!lineOk_) lineBad_ = true;
  if (b != '\r') {
    // Longer input is cut at 256 characters and still runs at its CR.
    if (line_.size() < 256) line_.push_back(static_cast<char>(b));
    return;
  }
  const std::string line = line_;
  const bool bad = lineBad_;
  line_.clear();
  lineBad_ = false;
  if (bad) return;  // what arrived at the wrong settings is no command
  onCommand(line, now);
}

void RemoteDouble::onCommand(const std::string& line, std::uint64_t now) {
  const std::string word = line.substr(0, 4);
  // Recorded before any fault applies, so tests see commands that got no answer too. Only the
  // first four characters choose the answer: DUMMY matches no word and gets a NAK.
  commands_.push_back(line);
  if (faults_.silent) return;
  const std::uint64_t delay = faults_.answerDelayUs;
  // Returns before the words are looked at, so with a canned reply DLCF and BOOT never change the
  // mode.
  if (!faults_.cannedReply.empty()) {
    send(faults_.cannedReply, now, delay);
    return;
  }
  if (faults_.garble) {
    send("\x13#%\xFFK\x01garbage\n\r", now, delay);
    return;
  }
  if (word == "GCFI") {
    std::string r = "ACK\n\r";
    r += "CF_Version v01.07\n\r";
    r += "CF_Product_ID 4800\n\r";
    r += "CF_OEM_ID " + std::to_string(kEditionTW4800) + "\n\r";
    r += "CF_VersionString \"TW4800 configuration\"\n\r";
    r += "CF_Size 65536\n\r";
    r += "CF_CreationDate 2026/12/21\n\r";
    r += "CF_CreationTime 12:30:00\n\r";
    // Sent last, so leaving it out does not shift the index of the other lines.
    if (!faults_.omitMaximumSize) r += "CF_MaximumSize " + faults_.maximumSize + "\n\r";
    send(r, now, delay);
  } else if (word == "GBOV") {
    send("ACK\n\rTW4800 Bootloader V2.34 OEM " + std::to_string(kEditionTW4800) + "\n\r", now, delay);
  } else if (word == "GAPV") {
    send("ACK\n\rTW4800 Application V1.36\n\r", now, delay);
  } else if (word == "DLCF" || word == "BOOT") {
    // Only the first request is acknowledged, and the mode stays as it is.
    if (faults_.noBootEntry) {
      if (!entered_) send("ACK\n\r", now, delay);
      entered_ = true;
      return;
    }
    // Both acknowledgements are queued before mode_ changes, because nextByte paces them by the
    // current mode. The erase itself happens at once; only its acknowledgement waits for
    // eraseDelayUs.
    send("ACK\n\r", now, delay);
    if (word == "DLCF") {
      std::fill(cfFlash_.begin(), cfFlash_.end(), 0xFF);  // the configuration sectors
      send("ACK\n\r", now, delay + faults_.eraseDelayUs);
    }
    mode_ = Mode::BootLoader;
    rxState_ = 0;
  } else {
    send("NAK\n\r", now, delay);
  }
}

// ---- Boot loader ----

void RemoteDouble::onBootByte(std::uint8_t b, std::uint64_t now) {
  if (!lineOk_) frameBad_ = true;
  // A frame is 68 len len 68, a zero, one byte of any value, the channel, len data bytes, the sum
  // and 16. The sum covers everything from the zero to the last data byte, modulo 256: 68 00 00 68
  // 00 01 05 06 16 is channel 5 without data. A byte that fails its check ends the frame and is
  // not tried as a new start.
  switch (rxState_) {
    case 0:
      if (b == 0x68) {
        rxState_ = 1;
        frameBad_ = !lineOk_;
        // The time given is the end of the byte, so one byte time is taken off to get its start:
        // 11 bits at 115200 baud are 95486 ns.
        frameStartNs_ = now - (modePaced_ ? 11 * 1000000000ull / 115200
                               : lineBaud_ ? lineBits_ * 1000000000 / lineBaud_ : 0);
        // A late acknowledgement leaves only when the host starts another frame, so it meets a
        // host that has already moved on or is repeating itself.
        if (heldAck_) {
          heldAck_ = false;
          ack(now);
        }
      }
      return;
    case 1: rxLen_ = b; rxState_ = 2; return;
    case 2: rxState_ = b == rxLen_ ? 3 : 0; return;
    case 3: rxState_ = b == 0x68 ? 4 : 0; return;
    case 4: rxSum_ = b; rxState_ = b == 0x00 ? 5 : 0; return;
    case 5: rxSum_ = static_cast<std::uint8_t>(rxSum_ + b); rxState_ = 6; return;
    case 6:
      rxSum_ = static_cast<std::uint8_t>(rxSum_ + b);
      rxChannel_ = b;
      rxData_.clear();
      rxState_ = rxLen_ ? 7 : 8;
      return;
    case 7:
      rxSum_ = static_cast<std::uint8_t>(rxSum_ + b);
      rxData_.push_back(b);
      if (rxData_.size() == rxLen_) rxState_ = 8;
      return;
    case 8: rxState_ = b == rxSum_ ? 9 : 0; return;
    case 9:
      rxState_ = 0;
      // A frame with a wrong end byte or any misread byte gets no answer and is not listed in
      // channels_; the host has to notice by its own timeout.
      if (b == 0x16 && !frameBad_) onFrame(rxChannel_, rxData_, now);
      return;
  }
}

void RemoteDouble::ack(std::uint64_t now) {
  // Counts from 1 and includes dropped acknowledgements, so a dropAck of 0 matches none. Repeated
  // copies count once.
  ++acks_;
  if (faults_.dropAck == acks_) return;
  const int copies = faults_.repeatAnswers ? 2 : 1;
  for (int i = 0; i < copies; ++i) sendBytes({0x90}, now, faults_.replyDelayUs);
}

void RemoteDouble::reply(std::uint8_t channel, const std::vector<std::uint8_t>& data,
                         std::uint64_t now) {
  ++frames_;
  std::vector<std::uint8_t> f = {0x68, static_cast<std::uint8_t>(data.size()),
                                 static_cast<std::uint8_t>(data.size()), 0x68, 0x80, 0x01, channel};
  std::uint8_t sum = static_cast<std::uint8_t>(0x80 + 0x01 + channel);
  for (std::uint8_t b : data) {
    f.push_back(b);
    sum = static_cast<std::uint8_t>(sum + b);
  }
  // Only the sum is changed, so the host sees a well-formed frame that fails just that check.
  if (faults_.corruptFrame == frames_) sum = static_cast<std::uint8_t>(sum + 1);
  f.push_back(sum);
  f.push_back(0x16);
  const int copies = faults_.repeatAnswers ? 2 : 1;
  for (int i = 0; i < copies; ++i) sendBytes(f, now, faults_.replyDelayUs);
}

void RemoteDouble::eraseAll() {
  std::fill(appFlash_.begin(), appFlash_.end(), 0xFF);
  std::fill(cfFlash_.begin(), cfFlash_.end(), 0xFF);
}

void RemoteDouble::onFrame(std::uint8_t channel, const std::vector<std::uint8_t>& d,
                           std::uint64_t now) {
  // Listed before the silence check, so unanswered requests stay visible to tests.
  channels_.push_back(channel);
  if (faults_.bootSilent || vanished_) return;
  switch (channel) {
    case 0: {
      std::vector<std::uint8_t> r = {0x00};
      putU32(r, 234);
      const std::string text = "TW4800 boot loader", name = "TW4800";
      r.push_back(static_cast<std::uint8_t>(text.size()));
      r.insert(r.end(), text.begin(), text.end());
      r.push_back(static_cast<std::uint8_t>(name.size()));
      r.insert(r.end(), name.begin(), name.end());
      putU32(r, kAppStart);
      putU32(r, kAppSize);
      putU32(r, kCfStart);
      putU32(r, kCfSize);
      reply(0, r, now);
      break;
    }
    case 1:
      ack(now);
      eraseAll();
      if (!faults_.ackWithoutReply) reply(1, {}, now);
      break;
    case 2: {
      // Counts every program request, repeats included, with the first as 1.
      if (++programRequests_ == faults_.loseProgram) {
        channels_.pop_back();  // it never reached the target
        return;
      }
      // Compares blocks already written: with 2, two blocks succeed and the next request silences
      // the boot loader. A negative value turns this off.
      if (faults_.vanishAfterBlocks >= 0 && blocks_ >= faults_.vanishAfterBlocks) {
        vanished_ = true;
        return;
      }
      if (restarts_ < faults_.restartProgram) {
        ++restarts_;
        std::vector<std::uint8_t> r = {0x00};
        putU32(r, u32(d, 0));
        putU32(r, 0);
        reply(2, r, now);
        return;
      }
      const std::uint32_t address = u32(d, 0);
      // The whole block is checked before a byte is written, so a refused block leaves the flash
      // unchanged. A cell that already holds the wanted value passes, which lets the host repeat a
      // block whose acknowledgement was lost. The refusal starts with 1 for an address outside the
      // flash or 2 for a cell with another value, then gives the address and the wanted byte.
      for (std::size_t i = 4; i < d.size(); ++i) {
        std::uint8_t* c = cell(std::uint64_t{address} + i - 4);
        std::vector<std::uint8_t> r;
        if (!c || (*c != 0xFF && *c != d[i])) {
          r.push_back(c ? 2 : 1);
          putU32(r, static_cast<std::uint32_t>(address + i - 4));
          putU32(r, d[i]);
          reply(2, r, now);
          return;
        }
      }
      // cell() cannot return null here, since the loop above has checked each address.
      for (std::size_t i = 4; i < d.size(); ++i) *cell(std::uint64_t{address} + i - 4) = d[i];
      if (blocks_++ == 0) firstBlockNs_ = frameStartNs_;
      lastBlockNs_ = now;
      if (programRequests_ == faults_.lateAck) {
        heldAck_ = true;
      } else {
        ack(now);
      }
      break;
    }
    case 3:
      // Acknowledged before the mode changes, so the answer is still paced at the boot loader's
      // rate.
      ack(now);
      ++appStarts_;
      mode_ = Mode::Application;
      line_.clear();
      break;
    case 4: {
      ack(now);
      if (faults_.ackWithoutReply) break;
      // Reports the address and value of the first cell that is not 0xFF, application area first;
      // an empty reply means both areas are erased.
      std::vector<std::uint8_t> r;
      for (std::uint64_t a = kAppStart; a < kAppStart + kAppSize && r.empty(); ++a)
        if (*cell(a) != 0xFF) putU32(r, static_cast<std::uint32_t>(a)), putU32(r, *cell(a));
      for (std::uint64_t a = kCfStart; a < kCfStart + kCfSize && r.empty(); ++a)
        if (*cell(a) != 0xFF) putU32(r, static_cast<std::uint32_t>(a)), putU32(r, *cell(a));
      reply(4, r, now);
      break;
    }
    case 5:
      reply(5, {0x00}, now);
      break;
    case 8: {
      // With 1, the first read is answered and the second silences the boot loader.
      if (faults_.vanishAfterReads >= 0 && reads_++ >= faults_.vanishAfterReads) {
        vanished_ = true;
        return;
      }
      if (faults_.ackReads) {
        ack(now);
        break;
      }
      const std::uint32_t address = u32(d, 0);
      const std::uint8_t count = d.size() > 4 ? d[4] : 0;
      std::vector<std::uint8_t> r = {0x00};
      putU32(r, address);
      // Under the fault only the stated count grows: a request for 4 bytes is answered with count
      // 5 and 4 bytes of data.
      r.push_back(static_cast<std::uint8_t>(count + (faults_.readCountMismatch ? 1 : 0)));
      for (int i = 0; i < count; ++i) {
        const std::uint8_t* c = cell(std::uint64_t{address} + i);
        r.push_back(c ? *c : 0xFF);
      }
      reply(8, r, now);
      break;
    }
    default:
      break;
  }
}

}  // namespace tw4800::testdouble
