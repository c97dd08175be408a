// The boot-loader frame layer: channel slots with resends, and the receiver's state machine.
#include "loader_engine.h"

namespace tw4800::devicelink {

void CLoaderEngine::QueueFrame(std::uint8_t control, std::uint8_t channel, const std::uint8_t* data,
                               int length) {
  if (channel >= kChannels) return;
  Slot& s = slots_[channel];
  s.control = control;
  s.tries = 6;
  s.sends = 0;
  s.data.assign(data, data + length);
  if (current_ == NO_CHANNEL && settleUntilUs_ == 0) SendChannelFrame(channel);
}

void CLoaderEngine::SendChannelFrame(std::uint8_t channel) {
  Slot& s = slots_[channel];
  const auto length = static_cast<std::uint8_t>(s.data.size());
  AppendTx(FRAME_START);
  AppendTx(length);
  AppendTx(length);
  AppendTx(FRAME_START);
  AppendTx(s.control);
  AppendTx(0x00);
  AppendTx(channel);
  std::uint8_t sum = static_cast<std::uint8_t>(s.control + channel);
  for (std::uint8_t b : s.data) {
    AppendTx(b);
    sum = static_cast<std::uint8_t>(sum + b);
  }
  AppendTx(sum);
  AppendTx(FRAME_END);
  current_ = channel;
  currentFlushed_ = false;
  ++s.sends;
  countdown_ = replyTimeout_;
  if (s.tries > 0) --s.tries;
}

void CLoaderEngine::FrameTick() {
  SettleLine();
  if (guard_ > 0) {
    --guard_;
    // Noise pauses the time-outs, but only for a while: a line that never stops sending
    // must not hold a request open for ever.
    if (++guardRun_ <= kGuardPauseTicks) return;
  } else {
    guardRun_ = 0;
  }
  if (current_ == NO_CHANNEL || countdown_ == 0) return;
  if (--countdown_ > 0) return;
  Slot& s = slots_[current_];
  if (s.tries > 1) {
    SendChannelFrame(current_);
    return;
  }
  s.tries = 0;
  const std::uint8_t channel = current_;
  OnChannelTimeout(s.control, channel);
  // The time-out handler may already have sent a new request.
  if (current_ == channel) NextChannel();
}

void CLoaderEngine::NextChannel() {
  const int from = current_ == NO_CHANNEL ? kChannels - 1 : current_;
  for (int i = 1; i <= kChannels - 1 + (current_ == NO_CHANNEL ? 1 : 0); ++i) {
    const int ch = (from + i) % kChannels;
    if (slots_[ch].tries > 0) {
      SendChannelFrame(static_cast<std::uint8_t>(ch));
      return;
    }
  }
  current_ = NO_CHANNEL;
  countdown_ = 0;
}

void CLoaderEngine::ChannelDone(std::uint8_t channel) {
  if (channel >= kChannels) return;
  Slot& s = slots_[channel];
  s.tries = 0;
  if (channel != current_) return;
  countdown_ = 0;
  if (s.sends > 1) {
    // Another copy of this request may still be answered, and an acknowledgement does not say
    // which request it answers. Taking this answer as one to the first copy, an answer to the
    // last copy comes as long after it; the line settles until then (and a tick more) before
    // the next request goes out. A copy still waiting in the transmit buffer counts as sent now.
    const std::uint64_t now = clock_.nowUs();
    const std::uint64_t last = currentFlushed_ ? s.lastSentUs : now;
    const std::uint64_t spread = last > s.firstSentUs ? last - s.firstSentUs : 0;
    settleUntilUs_ = now + spread + static_cast<std::uint64_t>(tickLength_) * 1000;
    current_ = NO_CHANNEL;
    return;
  }
  NextChannel();
}

void CLoaderEngine::SettleLine() {
  if (settleUntilUs_ == 0 || clock_.nowUs() < settleUntilUs_) return;
  settleUntilUs_ = 0;
  if (current_ == NO_CHANNEL) NextChannel();
}

void CLoaderEngine::ResetReceiver() {
  rx_ = Rx::Idle;
  guard_ = 3;
}

void CLoaderEngine::ReceiveByte(std::uint8_t b) {
  if (guard_ > 0) {
    guard_ = 3;
    return;
  }
  switch (rx_) {
    case Rx::Idle:
      if (b == FRAME_START) {
        rx_ = Rx::Length;
      } else if (b == ACK_BYTE) {
        // An acknowledgement concerns the current channel's request once that request has
        // gone out: a byte read in the same poll that queued it answers an earlier request.
        // While the line settles after a request that went out more than once, no channel is
        // current, so a late answer to one of its copies is dropped.
        if (current_ != NO_CHANNEL && currentFlushed_) {
          const std::uint8_t channel = current_;
          const std::uint8_t control = slots_[channel].control;
          ChannelDone(channel);
          OnAck(control, channel);
        }
      }
      return;
    case Rx::Length:
      if (b > 250) break;
      rxLength_ = b;
      rxIndex_ = 0;
      rx_ = Rx::LengthRepeated;
      return;
    case Rx::LengthRepeated:
      if (b != rxLength_) break;
      rx_ = Rx::StartRepeated;
      return;
    case Rx::StartRepeated:
      if (b != FRAME_START) break;
      rxSum_ = 0;
      rx_ = Rx::Control;
      return;
    case Rx::Control:
      if (b & 0x7F) break;
      rxControl_ = b;
      rxSum_ = static_cast<std::uint8_t>(rxSum_ + b);
      rx_ = Rx::Address;
      return;
    case Rx::Address:
      rxAddress_ = b;
      rxSum_ = static_cast<std::uint8_t>(rxSum_ + b);
      rx_ = Rx::Channel;
      return;
    case Rx::Channel:
      rxChannel_ = b;
      rxSum_ = static_cast<std::uint8_t>(rxSum_ + b);
      rx_ = rxLength_ == 0 ? Rx::Checksum : Rx::Data;
      return;
    case Rx::Data:
      rxData_[rxIndex_++] = b;
      rxSum_ = static_cast<std::uint8_t>(rxSum_ + b);
      if (rxIndex_ == rxLength_) rx_ = Rx::Checksum;
      return;
    case Rx::Checksum:
      if (b != rxSum_) break;
      rx_ = Rx::End;
      return;
    case Rx::End:
      if (b != FRAME_END) break;
      rx_ = Rx::Idle;
      if ((rxControl_ & 0x80) && rxChannel_ < kChannels) frameReceived();
      return;
  }
  ResetReceiver();
}

// A valid target frame. Only the answer that the running request waits for ends its channel;
// a late or repeated frame of another channel leaves the current request and its time-out
// alone.
void CLoaderEngine::frameReceived() {
  const std::uint8_t channel = rxChannel_;
  if (channel == awaiting_) {
    if (channel == CH_READ && !jobs_.empty() && jobs_.front() == JOB_READ_RANGE) {
      // A read reply that does not describe itself correctly is refused like a damaged frame
      // (the request is sent again at its time-out); a repeat of an earlier block is ignored.
      const int count = rxLength_ >= 6 ? rxData_[5] : -1;
      if (count < 0 || rxLength_ != 6 + count || count > readCount_) return;
      const std::uint32_t address = static_cast<std::uint32_t>(rxData_[1]) |
                                    static_cast<std::uint32_t>(rxData_[2]) << 8 |
                                    static_cast<std::uint32_t>(rxData_[3]) << 16 |
                                    static_cast<std::uint32_t>(rxData_[4]) << 24;
      if (rxData_[0] == 0 && address < readCursor_ && address >= rangeStart_[2]) return;
    }
    ChannelDone(channel);
    OnReplyFrame(rxAddress_, channel, rxData_.data(), rxLength_);
    return;
  }
  if (channel == CH_VERIFY) {
    setError("Protocoll error: Unexpected verify frame received");
  } else if (channel == CH_READ && !jobs_.empty() && jobs_.front() != JOB_READ_RANGE) {
    setError("Protocoll error: Unexpected read frame received");
  }
}

}  // namespace tw4800::devicelink
