// The "SCIHandlingTask": the remote's ASCII command interface on its serial port. Each command
// line begins with a four-letter word; the device answers "ACK\n\r" or "NAK\n\r", then acts
// itself, asks the IR task to send or learn, or posts an event to the application. The
// behaviour is a small state machine of SCI states, one current at a time.
#include <atomic>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app_internal.h"
#include "firmware/sys.h"
#include "tw4800/flash.h"

namespace tw4800::firmware::app {

namespace {

enum class Kind : std::uint8_t {
  Idle,          // "SCIIdle"
  Parsing,       // "SCIParsingMessage"
  LearningIR,    // "SCILearningIR"
  WaitAck,       // "SCIWaitACK"
  SendBinData,   // "SCISendBinData"
  WaitBinData,   // "SCIWaitBinData"
  SendingIR,     // "SCISendingIR"
  ReceivingIR,   // "SCIReceivingIR"
};

// One state and the fields its class needs (unused ones stay 0).
struct SciState {
  Kind kind = Kind::Idle;
  char mode = 'B';                    // learning, wait-ACK, send-bin
  std::uint8_t* bytes = nullptr;      // wait-ACK, send-bin, sending: owned code bytes
  std::uint16_t length = 0;           // their count
  std::uint8_t a = 0, b = 0;          // sending: kept, not used
  std::int16_t repeat = 0;            // sending
  std::uint8_t device = 0, function = 0;
  std::uint16_t codeSet = 0xFFFF;
  std::uint8_t channel = 1, receiveMode = 0;  // receiving
  const char* line = nullptr;                 // parsing: the command line (valid during enter)
};

struct SciHandler;
struct SciObserver {
  const ObserverTable* vtbl;
  SciHandler* handler;
};

struct SciHandler {
  SciObserver observer;
  TaskReceiver* receiver;
  Forwarder* toApp;  // the application proxy
  Forwarder* toIr;   // the IR proxy
  SciState state;
  SciState pending;      // wait-bin: the "SCISendingIR" that takes the raw bytes
  bool hasPending;
  bool halted;           // the boot loader took the device over
  std::uint8_t* retired; // the code bytes of the last send, kept until the next one ends
};

constexpr std::uint32_t kCodes[] = {EvIrToSci, EvIrLearned, EvIrLearnFailed, EvSerial1, EvSerial2, EvSerial3,
                                    EvTwoWayData};

// ---- output ------------------------------------------------------------------------------------

void write(const char* text) {
  SysSerialWrite(reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
}

template <typename... A>
void writef(const char* format, A... args) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, args...);
  write(buffer);
}

void ack() { write("ACK\n\r"); }
void nak() { write("NAK\n\r"); }

// ---- proxies -----------------------------------------------------------------------------------

void post(Forwarder* f, std::uint32_t code, std::uintptr_t data, std::uintptr_t p1, std::uintptr_t p2) {
  Message* m = nullptr;
  if (Message_Create(&m, code, data, p1, p2) != kOk) return;  // not posted; the command stays acknowledged
  Forwarder_Post(f, m);
  Message_Destroy(&m);
}

void event(SciHandler* h, std::uint32_t code, std::uintptr_t p1 = 0) { post(h->toApp, code, 0, p1, 0); }

void requestSendIr(SciHandler* h, const std::uint8_t* bytes, unsigned length, unsigned repeat) {
  if (bytes == nullptr) return;
  post(h->toIr, EvSciIrSend, reinterpret_cast<std::uintptr_t>(bytes), length & 0xFFFF, repeat & 0xFF);
}
void requestSendDb(SciHandler* h, unsigned device, unsigned set, unsigned function, unsigned repeat) {
  const std::uintptr_t p1 = ((static_cast<std::uintptr_t>(device & 0xFF) << 16) | (set & 0xFFFF)) << 8 | (function & 0xFF);
  post(h->toIr, EvSciIrSendDb, 0, p1, repeat & 0xFF);
}
void requestStopIr(SciHandler* h) { post(h->toIr, EvSciIrStop, 0, 0, 0); }
void requestLearnIr(SciHandler* h) { post(h->toIr, EvSciIrLearn, 0, 0, 0); }

// ---- arguments ---------------------------------------------------------------------------------

// An unsigned decimal number after optional white space, within [min, max]. False for no
// digits, a value out of range or one beyond 32 bits; the cursor then stays where it was.
bool parseNumber(const char*& cursor, std::uint32_t min, std::uint32_t max, std::uint32_t* out) {
  const char* p = cursor;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p < '0' || *p > '9') return false;
  std::uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + static_cast<unsigned>(*p - '0');
    if (v > 0xFFFFFFFFull) return false;
  }
  if (v < min || v > max) return false;
  *out = static_cast<std::uint32_t>(v);
  cursor = p;
  return true;
}

// "ON\r" gives 1, "OFF\r" 0, anything else -1.
int onOff(const char* arg) {
  if (std::strncmp(arg, "ON\r", 3) == 0) return 1;
  if (std::strncmp(arg, "OFF\r", 4) == 0) return 0;
  return -1;
}

// ---- state machine -----------------------------------------------------------------------------

void setState(SciHandler* h, const SciState& next);

void retire(SciHandler* h, std::uint8_t* bytes) {
  // A send request travels through the IR mailbox; its bytes stay valid until a later send
  // ends, so the IR task never reads a freed block.
  if (h->retired) MemFree(h->retired);
  h->retired = bytes;
}

// Releases what the ending state holds (not called when its bytes pass to the next state).
void release(SciHandler* h, SciState& s) {
  if (s.bytes) {
    if (s.kind == Kind::SendingIR) retire(h, s.bytes);
    else MemFree(s.bytes);
  }
  s.bytes = nullptr;
}

void dropPending(SciHandler* h) {
  if (!h->hasPending) return;
  release(h, h->pending);
  h->hasPending = false;
}

SciState idleState() { return SciState{}; }

// The command table ("SCIParsingMessage" enter). Returns the next state; `stay` is set when
// the parsing state stays current (the boot loader has the device).
SciState parse(SciHandler* h, const char* line, bool* stay) {
  *stay = false;
  const std::size_t n = std::strlen(line);
  char word[5] = {};
  if (n >= 4) std::memcpy(word, line, 4);
  const char* arg = n >= 5 ? line + 5 : line + n;
  auto is = [&](const char* w) { return std::memcmp(word, w, 4) == 0 && n >= 4; };

  struct Simple {
    const char* word;
    std::uint32_t code;
  };
  static constexpr Simple kEvents[] = {{"CBPR", EvSciCBPR}, {"COLE", EvSciCOLE}, {"CORE", EvSciCORE},
                                       {"GCON", EvSciGCON}, {"GPOW", EvSciGPOW}, {"GTIL", EvSciGTIL},
                                       {"SFCC", EvSciSFCC}, {"SLEE", EvSciSLEE}, {"STDM", EvSciSTDM},
                                       {"STEX", EvSciSTEX}, {"STRT", EvSciSTRT}};
  for (const Simple& s : kEvents) {
    if (is(s.word)) {
      ack();
      event(h, s.code);
      return idleState();
    }
  }
  struct Switch {
    const char* word;
    std::uint32_t code;
  };
  static constexpr Switch kSwitches[] = {
      {"SBLT", EvSciSBLT}, {"SKPD", EvSciSKPD}, {"SLCD", EvSciSLCD}, {"STSC", EvSciSTSC}};
  for (const Switch& s : kSwitches) {
    if (is(s.word)) {
      const int v = onOff(arg);
      if (v < 0) {
        nak();
      } else {
        ack();
        event(h, s.code, static_cast<std::uintptr_t>(v));
      }
      return idleState();
    }
  }

  if (is("BEEP")) {
    std::uint32_t v = 0;
    if (!parseNumber(arg, 0, 0xFFFFFFFFu, &v)) {
      nak();
      return idleState();
    }
    ack();
    // The frequency is bits 8-23; the top byte gives the duration in tenths of a second.
    SysBeep(static_cast<int>((v >> 8) & 0xFFFF), static_cast<int>((v >> 24) * 100), static_cast<int>(v & 0xFF));
    return idleState();
  }
  if (is("BOOT")) {
    ack();
    SysEnterBootLoader();
    *stay = true;
    return idleState();
  }
  if (is("DLCF")) {
    ack();
    // The erase waits for every sector; it runs outside the critical region so that the
    // other tasks keep running meanwhile.
    FlashEraseSectors(0, 7);
    OS_EnterRegion();
    ack();
    OS_LeaveRegion();
    SysEnterBootLoader();
    *stay = true;
    return idleState();
  }
  if (is("GAPV")) {
    ack();
    const char* v = SysVersionString(1);
    writef("%s\n\r", v ? v : "");
    return idleState();
  }
  if (is("GBOV")) {
    ack();
    const char* v = SysVersionString(7);
    writef("%s OEM %ld\n\r", v ? v : "", static_cast<long>(SysOemId()));
    return idleState();
  }
  if (is("GCFI")) {
    OS_EnterRegion();
    ack();
    const std::uint32_t date = CfCreationDate(), time = CfCreationTime();
    const char* version = CfVersionString();
    writef("CF_Version v%02hd.%02hd\n\r", static_cast<short>(CfVersionMajor()), static_cast<short>(CfVersionMinor()));
    writef("CF_Product_ID %ld\n\r", static_cast<long>(CfProductId()));
    writef("CF_OEM_ID %ld\n\r", static_cast<long>(CfOemId()));
    writef("CF_VersionString \"%s\"\n\r", version ? version : "");
    writef("CF_Size %ld\n\r", static_cast<long>(CfImageSize()));
    writef("CF_CreationDate %02hd/%02hd/%02hd\n\r", static_cast<short>(date & 0xFFF),
           static_cast<short>((date >> 22) & 0xF), static_cast<short>((date >> 16) & 0x3F));
    writef("CF_CreationTime %02hd:%02hd:%02hd\n\r", static_cast<short>(time & 0x3F),
           static_cast<short>((time >> 26) & 0x3F), static_cast<short>((time >> 20) & 0x3F));
    writef("CF_MaximumSize %ld\n\r", 524288L);
    OS_LeaveRegion();
    return idleState();
  }
  if (is("GISV")) {
    ack();
    const char* v = SysSlaveVersion();
    if (v) writef("%s\n\r", v);
    else write("ERROR: Slave SW Version\n\r");
    return idleState();
  }
  if (is("GSEN")) {
    ack();
    std::uint32_t w[2] = {0, 0};
    if (const char* s = SysVersionString(11)) std::memcpy(w, s, std::min<std::size_t>(std::strlen(s) + 1, sizeof w));
    writef("SN: %06ld%08ld\n\r", static_cast<long>(w[1]), static_cast<long>(w[0]));
    return idleState();
  }
  if (is("GTIM")) {
    ack();
    int hh = 0, mm = 0, ss = 0;
    SysGetTime(&hh, &mm, &ss);
    writef("%02hd:%02hd:%02hd\n\r", static_cast<short>(hh), static_cast<short>(mm), static_cast<short>(ss));
    return idleState();
  }
  if (is("GUDV")) {
    ack();
    const char* v = SysDatabaseVersion();
    if (v) writef("%s\n\r", v);
    else write("INFO: Universal DB Not present\n\r");
    return idleState();
  }
  if (is("LEAR")) {
    char mode = 'B';
    const char c = n >= 6 ? line[5] : 0;
    if (c == 'A' || c == 'B') mode = c;
    else if (c != 0 && c != '\r') {
      nak();
      return idleState();
    }
    ack();
    SciState s;
    s.kind = Kind::LearningIR;
    s.mode = mode;
    return s;
  }
  if (is("REIR") || is("RIRD")) {
    ack();
    SciState s;
    s.kind = Kind::ReceivingIR;
    s.receiveMode = is("RIRD") ? 1 : 0;
    return s;
  }
  if (is("SCON") || is("STPN")) {
    std::uint32_t v = 0;
    if (!parseNumber(arg, 0, 255, &v)) {
      nak();
      return idleState();
    }
    ack();
    event(h, is("SCON") ? EvSciSCON : EvSciSTPN, v);
    return idleState();
  }
  if (is("SEEV")) {
    std::uint32_t code = 0, data = 0, p1 = 0, p2 = 0;
    if (!parseNumber(arg, 0x8101, EvKeyUp, &code) || !parseNumber(arg, 0, 0xFFFFFFFFu, &data) ||
        !parseNumber(arg, 0, 0xFFFFFFFFu, &p1) || !parseNumber(arg, 0, 0xFFFFFFFFu, &p2)) {
      nak();
      return idleState();
    }
    ack();
    // The data word of an event is a heap block or an image address to its receiver: a
    // number from the line must never become one, so it is always 0.
    post(h->toApp, code, 0, p1, p2);
    return idleState();
  }
  if (is("STIM") || is("STTR")) {
    ack();
    return idleState();
  }
  if (is("TRDB") || is("TRIR")) {
    const bool db = is("TRDB");
    std::uint32_t a = 0, b = 0, repeat = 0, x = 0, y = 0, z = 0;
    bool ok = parseNumber(arg, 0, 4, &a) && parseNumber(arg, 0, 16, &b) && parseNumber(arg, 0, 65535, &repeat);
    if (ok && db) ok = parseNumber(arg, 0, 255, &x) && parseNumber(arg, 0, 65535, &y) && parseNumber(arg, 0, 255, &z);
    if (ok && !db) ok = parseNumber(arg, 0, 100, &x);
    if (!ok) {
      nak();
      return idleState();
    }
    ack();
    SciState s;
    s.kind = Kind::SendingIR;
    s.a = static_cast<std::uint8_t>(a);
    s.b = static_cast<std::uint8_t>(b);
    s.repeat = static_cast<std::int16_t>(static_cast<std::uint16_t>(repeat));
    if (db) {
      s.device = static_cast<std::uint8_t>(x);
      s.codeSet = static_cast<std::uint16_t>(y);
      s.function = static_cast<std::uint8_t>(z);
      return s;
    }
    s.length = static_cast<std::uint16_t>(x);
    h->pending = s;
    h->hasPending = true;
    SciState w;
    w.kind = Kind::WaitBinData;
    w.length = s.length;
    return w;
  }
  nak();
  return idleState();
}

// Enters `s` (now current); returns true with `next` set when it names a following state.
bool enter(SciHandler* h, SciState& s, SciState* next) {
  switch (s.kind) {
    case Kind::Idle: SysSerialListenCommands(); return false;
    case Kind::Parsing: {
      bool stay = false;
      *next = parse(h, s.line, &stay);
      s.line = nullptr;
      if (stay) {
        h->halted = true;
        return false;
      }
      return true;
    }
    case Kind::LearningIR: requestLearnIr(h); return false;
    case Kind::WaitAck:
      writef("SUCCESS %d\n\r", s.mode == 'A' ? 2 * s.length : s.length);
      SysSerialListenAck();
      return false;
    case Kind::SendBinData:
      if (s.mode == 'A') {
        static const char kHex[] = "0123456789ABCDEF";
        for (unsigned i = 0; i < s.length; ++i) {
          SysSerialWriteChar(kHex[s.bytes[i] >> 4]);
          SysSerialWriteChar(kHex[s.bytes[i] & 0xF]);
        }
        write("\n\r");
      } else if (s.length > 0) {
        SysSerialWrite(s.bytes, s.length);
      }
      *next = idleState();
      return true;
    case Kind::WaitBinData: SysSerialWriteChar(static_cast<char>(s.length)); return false;
    case Kind::SendingIR: {
      SysSerialListenCommands();
      const unsigned repeat = s.repeat >= 0 ? static_cast<unsigned>(s.repeat) & 0xFF : 0;
      if (s.length > 0) requestSendIr(h, s.bytes, s.length, repeat);
      else requestSendDb(h, s.device, s.codeSet, s.function, repeat);
      return false;
    }
    case Kind::ReceivingIR:
      SysTwoWayAddChannel(1);
      if (s.receiveMode == 0) SysTwoWayStartSlow();
      return false;
  }
  return false;
}

void setState(SciHandler* h, const SciState& first) {
  SciState next = first;
  for (;;) {
    release(h, h->state);
    h->state = next;
    if (!enter(h, h->state, &next)) return;
  }
}

// Makes `next` current; the current state's bytes pass to it (not released).
void passOn(SciHandler* h, const SciState& next) {
  h->state.bytes = nullptr;
  setState(h, next);
}

void onLine(SciHandler* h, const char* line) {
  SciState& s = h->state;
  switch (s.kind) {
    case Kind::Idle: {
      SciState p;
      p.kind = Kind::Parsing;
      p.line = line;
      setState(h, p);
      break;
    }
    case Kind::WaitAck:
      if (std::strncmp(line, "ACK", 3) == 0) {
        SciState b = s;
        b.kind = Kind::SendBinData;
        passOn(h, b);
      } else {
        setState(h, idleState());
      }
      break;
    case Kind::SendingIR:
      if (std::strncmp(line, "STTR", 4) == 0) {
        ack();
        requestStopIr(h);
        setState(h, idleState());
      } else {
        SysSerialListenCommands();
      }
      break;
    default: break;
  }
}

void onRawBytes(SciHandler* h, std::uint8_t* bytes, std::size_t count) {
  if (h->state.kind != Kind::WaitBinData || !h->hasPending) {
    MemFree(bytes);
    return;
  }
  SciState send = h->pending;
  h->hasPending = false;
  if (count < send.length) {
    // Fewer bytes than announced: nothing is sent.
    MemFree(bytes);
    nak();
    setState(h, idleState());
    return;
  }
  if (send.length > 0) {
    send.bytes = bytes;
  } else {
    MemFree(bytes);
  }
  setState(h, send);
}

void update(Observer* o, Event* e, Subject*) {
  SciHandler* h = reinterpret_cast<SciObserver*>(o)->handler;
  Message* m = TaskReceiver_CurrentMessage(h->receiver);
  if (m == nullptr) return;
  const std::uint32_t code = EventCodeOf(e);
  if (h->halted) {
    // The boot loader has the device: input is taken and dropped.
    if (code == EvSerial1 || code == EvSerial2) MemFree(reinterpret_cast<void*>(code == EvSerial1 ? m->param1 : m->data));
    if (code == EvTwoWayData) MemFree(reinterpret_cast<void*>(m->data));
    if (code == EvIrLearned) {
      auto* c = reinterpret_cast<Action*>(m->data);
      LearnedCode_Destroy(&c);
    }
    return;
  }
  switch (code) {
    case EvSerial1: {
      auto* line = reinterpret_cast<char*>(m->param1);
      if (line) onLine(h, line);
      MemFree(line);
      break;
    }
    case EvSerial2: onRawBytes(h, reinterpret_cast<std::uint8_t*>(m->data), m->param1); break;
    case EvSerial3:
      if (h->state.kind == Kind::WaitAck) setState(h, idleState());
      else if (h->state.kind == Kind::WaitBinData) {
        dropPending(h);
        setState(h, idleState());
      }
      break;
    case EvIrToSci:
      if (h->state.kind == Kind::SendingIR) {
        requestStopIr(h);
        setState(h, idleState());
      }
      break;
    case EvIrLearned: {
      // The serial interface's own copy of the learned code: freed here whatever the state.
      auto* c = reinterpret_cast<Action*>(m->data);
      if (h->state.kind == Kind::LearningIR && c && c->codeLength > 0) {
        auto* copy = static_cast<std::uint8_t*>(MemAlloc(c->codeLength));
        if (copy) {
          std::memcpy(copy, c->codeBytes, c->codeLength);
          SciState w;
          w.kind = Kind::WaitAck;
          w.mode = h->state.mode;
          w.bytes = copy;
          w.length = c->codeLength;
          setState(h, w);
        } else {
          write("FAILED 0\n\r");
          setState(h, idleState());
        }
      }
      LearnedCode_Destroy(&c);
      break;
    }
    case EvIrLearnFailed:
      if (h->state.kind == Kind::LearningIR) {
        write("FAILED 0\n\r");
        setState(h, idleState());
      }
      break;
    case EvTwoWayData:
      // A report without a text is the driver's poll of the channel, not its answer.
      if (h->state.kind == Kind::ReceivingIR && (m->param1 & 0xFF) == 1 && m->data != 0) {
        SysTwoWayStop();
        SysTwoWayRemoveChannel(1);
        const char* text = reinterpret_cast<const char*>(m->data);
        if (std::strcmp(text, " ") == 0) write("FAILED\n\r");
        else writef("SUCCESS %s\n\r", text);
        setState(h, idleState());
      }
      MemFree(reinterpret_cast<void*>(m->data));  // the interface's own copy
      break;
    default: break;
  }
}

const ObserverTable kHandlerTable = {"SCIHandler", update};

HandlerTask gTask;

void taskBody() {
  gTask.done = 0;
  SciHandler h{};
  h.observer = {&kHandlerTable, &h};
  if (SCIHandlingEventReceiver_Create(&h.receiver, SciMailbox()) == kOk &&
      MakeForwarder(&h.toApp, AppMailbox()) && MakeForwarder(&h.toIr, IrMailbox())) {
    Subject* s = AsSubject(h.receiver);
    setState(&h, idleState());
    for (std::uint32_t c : kCodes) Subject_Attach(s, reinterpret_cast<Observer*>(&h.observer), c);
    gTask.receiver = h.receiver;
    TaskReceiver_Run(h.receiver);
    gTask.receiver = nullptr;
    for (std::uint32_t c : kCodes) Subject_Detach(s, reinterpret_cast<Observer*>(&h.observer), c);
  }
  dropPending(&h);
  if (h.state.bytes) MemFree(h.state.bytes);
  if (h.retired) MemFree(h.retired);
  Forwarder_Destroy(&h.toIr);
  Forwarder_Destroy(&h.toApp);
  TaskReceiver_Destroy(&h.receiver);
  gTask.done = 1;
  for (;;) OS_Delay(100);
}

}  // namespace

int SCIHandlingTaskCreate() {
  HandlerTask_Start(&gTask, "SCIHandlingTask", taskBody, 650);
  return 0;
}

int SCIHandlingTaskStop() { return HandlerTask_Stop(&gTask); }

}  // namespace tw4800::firmware::app
