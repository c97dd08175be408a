// Test hooks of the simulated device: what the firmware sent to its silent devices (serial
// port, piezo, IR transmitter), and input that no simulated driver produces (serial lines).
// Key and touch states are set through tw4800/simframe.h, the frame buffer and the LCD state
// are read through tw4800/gui.h. Every call is safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw4800::firmware::hooks {

struct Beep {
  int frequency;
  int duration;
  int volume;
  long long time;  // kernel time of the call
};

struct IrSend {
  bool database;                   // SysIrSendDbCode
  std::vector<std::uint8_t> code;  // SysIrSendCode / SysIrSend
  unsigned device;  // SysIrSendDbCode: the chip's device type
  unsigned set;
  unsigned function;
  unsigned repeat;
  long long time;
};

// Bytes written to the serial PC port (boot lines, replies), oldest first; at most 1 MiB is
// kept, older bytes are dropped.
std::string SerialOutput();
void ClearSerialOutput();

std::vector<Beep> Beeps();
std::vector<IrSend> IrSends();
int IrStops();
int IrLearns();

// Posts a received command line (CR appended) as 0xB101 into the main mailbox, with the
// line in a heap block named by param1. False when the block or the mail did not fit.
bool PostSerialLine(std::string_view line);

// Posts received raw bytes (a code after "TRIR") as 0xB102 into the main mailbox: `data` a
// heap block with the bytes, `param1` their count. False when the block or the mail did not fit.
bool PostSerialBytes(const std::vector<std::uint8_t>& bytes);
// Posts 0xB103, the serial driver's end of waiting.
bool PostSerialTimeout();

// The code of the last kernel error that stopped the firmware (OS_Error), 0 when none.
int LastKernelError();

// Forgets every record.
void Reset();

// Recording (the system layer calls these).
void RecordSerial(const unsigned char* bytes, int count);
void RecordBeep(int frequency, int duration, int volume);
void RecordIrSend(const IrSend& send);
void RecordIrStop();
void RecordIrLearn();
void RecordKernelError(int code);

}  // namespace tw4800::firmware::hooks
