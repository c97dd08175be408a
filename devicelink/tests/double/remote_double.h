// A test double of the remote: in application mode it answers the ASCII command link as the
// remote's firmware does, in boot-loader mode it speaks the target side of the frame
// protocol and keeps the programmed bytes. It works on bytes and a clock in microseconds, so
// it runs in memory (FakeLine) or on a pseudo-terminal pair (PtyRemote). It can be told to
// misbehave (Faults).
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tw4800::testdouble {

struct Faults {
  // Application mode.
  bool silent = false;             // answers nothing
  bool garble = false;             // answers with noise instead of its replies
  std::string cannedReply{};       // when set: the answer to every command
  std::uint64_t answerDelayUs = 0; // answers this late
  bool omitMaximumSize = false;    // GCFI without its CF_MaximumSize line
  std::string maximumSize = "524288";
  bool noBootEntry = false;        // acknowledges DLCF / BOOT once, then stays silent
  std::uint64_t eraseDelayUs = 0;  // time the DLCF erase takes before its second acknowledgement
  // Boot-loader mode.
  bool bootSilent = false;         // the boot loader never answers
  int dropAck = 0;                 // drops the n-th acknowledgement (1-based; 0: none)
  int corruptFrame = 0;            // spoils the checksum of the n-th reply frame
  int vanishAfterBlocks = -1;      // falls silent after this many program blocks
  int vanishAfterReads = -1;       // falls silent after this many read requests
  bool ackWithoutReply = false;    // acknowledges clear and blank check, never sends the result
  int restartProgram = 0;          // answers a program block this many times with status 0
  bool repeatAnswers = false;      // every acknowledgement and reply frame is sent twice
  std::uint64_t replyDelayUs = 0;  // reply frames and acknowledgements this late
  bool babble = false;             // sends spoilt frame starts every millisecond (boot loader)
  bool readCountMismatch = false;  // read replies claim one byte more than they carry
  bool ackReads = false;           // acknowledges read requests instead of answering
  int lateAck = 0;                 // holds the acknowledgement of the n-th program request
                                   // until the host begins its next frame (its resend)
  int loseProgram = 0;             // the n-th program request is lost on the line
};

// How the double's line is timed: each mode at its own line rate (Line), or not at all (None:
// it answers the moment a command or frame is complete, as a peer on a pseudo-terminal without
// line pacing or a USB virtual COM port that ignores the baud rate does).
enum class Pacing { Line, None };

// "Paced" or "Unpaced", for the names of parametrised tests.
const char* pacingName(Pacing p);

class RemoteDouble {
 public:
  enum class Mode { Application, BootLoader };

  static constexpr std::uint32_t kAppStart = 0x010000, kAppSize = 0x070000;
  static constexpr std::uint32_t kCfStart = 0xF00000, kCfSize = 0x080000;

  explicit RemoteDouble(Faults faults = {});

  // Bytes from the host at `nowUs`.
  void receive(const std::uint8_t* data, std::size_t n, std::uint64_t nowUs);
  // The host's line settings (checked against what the mode needs).
  void lineSettings(int baud, bool raw, std::optional<bool> oddParity = std::nullopt);
  // Output bytes due at or before nowUs, and when the next falls due.
  std::vector<std::uint8_t> takeDue(std::uint64_t nowUs);
  std::optional<std::uint64_t> nextDue();
  // Models a line of `baud` bits per second and `bitsPerByte` bits a byte in both directions,
  // byte for byte without rounding (baud 0: no pacing).
  void setPacing(int baud, int bitsPerByte = 11);
  // Paces each mode at its own line: the command link's 19200 baud 8N1 (10 bits a byte), the
  // boot loader's 115200 baud 8O1 (11 bits a byte).
  void setLinePacing();
  // Pacing::Line is setLinePacing(); Pacing::None takes every pacing away.
  void setPacing(Pacing p);

  Mode mode();
  void setMode(Mode m);
  Faults& faults() { return faults_; }  // change only while the host is not talking
  // Changes the faults while the host may be talking.
  template <typename F>
  void changeFaults(F f) {
    std::lock_guard lock(mu_);
    f(faults_);
  }

  // Flash contents (0xFF where erased) of the address range.
  std::vector<std::uint8_t> flash(std::uint32_t address, std::size_t count);
  void setFlash(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
  std::vector<std::string> commands();    // command words received in application mode
  std::vector<std::string> violations();  // line settings that did not fit the mode
  std::vector<int> channelsSeen();        // channels of the boot-loader requests, in order
  int programBlocks();
  // Time from the first program request to the last one's end, in microseconds.
  std::uint64_t programSpanUs();
  int appStarts();

 private:
  int judge();
  void onAppByte(std::uint8_t b, std::uint64_t now);
  void onCommand(const std::string& line, std::uint64_t now);
  void onBootByte(std::uint8_t b, std::uint64_t now);
  void onFrame(std::uint8_t channel, const std::vector<std::uint8_t>& data, std::uint64_t now);
  void send(const std::string& text, std::uint64_t now, std::uint64_t delayUs = 0);
  void sendBytes(std::vector<std::uint8_t> bytes, std::uint64_t now, std::uint64_t delayUs);
  void ack(std::uint64_t now);
  void reply(std::uint8_t channel, const std::vector<std::uint8_t>& data, std::uint64_t now);
  std::uint8_t* cell(std::uint64_t address);
  void eraseAll();

  struct Out {
    std::uint64_t dueNs;
    std::uint8_t byte;
  };
  // One direction of the line: when its last byte ends, in nanoseconds, and the remainder of
  // the division that gave it, so that byte times add up exactly.
  struct Pace {
    std::uint64_t atNs = 0, remainder = 0;
  };
  // The end of a byte that starts no earlier than `fromNs`.
  std::uint64_t nextByte(Pace& p, std::uint64_t fromNs);

  std::mutex mu_;
  Faults faults_;
  Mode mode_ = Mode::Application;
  std::uint64_t lineBaud_ = 0, lineBits_ = 11;  // baud 0: unpaced
  bool modePaced_ = false;
  Pace in_, out_pace_;
  std::uint64_t babbleUs_ = 0;
  std::deque<Out> out_;
  std::string line_;
  bool lineOk_ = true, lineBad_ = false, frameBad_ = false;
  int baud_ = 19200;
  bool raw_ = true;
  std::optional<bool> odd_;
  bool entered_ = false;  // noBootEntry: DLCF/BOOT answered once
  std::vector<std::uint8_t> appFlash_, cfFlash_;
  std::vector<std::string> commands_, violations_;
  std::vector<int> channels_;
  int reads_ = 0, acks_ = 0, frames_ = 0, blocks_ = 0, restarts_ = 0, appStarts_ = 0;
  int programRequests_ = 0;
  bool vanished_ = false, heldAck_ = false;
  std::uint64_t frameStartNs_ = 0, firstBlockNs_ = 0, lastBlockNs_ = 0;
  // Boot-loader receiver.
  int rxState_ = 0;
  std::uint8_t rxLen_ = 0, rxSum_ = 0, rxChannel_ = 0;
  std::vector<std::uint8_t> rxData_;
};

}  // namespace tw4800::testdouble
