/*
 * Keeps an in-memory record of what the firmware puts out (serial bytes, beeps, IR activity,
 * kernel errors) and feeds serial input into its main mailbox. The Record functions write to one
 * shared record under a single mutex, and the readers return copies taken under the same lock, so
 * a result does not change as tasks go on. The Post functions bypass that record: they pass a heap
 * block, or no block, by mail.
 */
#include "firmware/test_hooks.h"

#include <cstring>
#include <mutex>

#include "firmware/events.h"
#include "firmware/heap.h"
#include "firmware/objects.h"
#include "firmware/sys.h"
#include "tw4800/kernel.h"

namespace tw4800::firmware::hooks {

namespace {

constexpr std::size_t kSerialKeep = 1 << 20;
constexpr std::size_t kRecordKeep = 10000;

struct Records {
  // Not recursive: code that holds it must not call another function here that locks it.
  std::mutex m;
  std::string serial;
  std::vector<Beep> beeps;
  std::vector<IrSend> sends;
  int stops = 0;
  int learns = 0;
  int kernelError = 0;
};

Records& R() {
  static Records* r = new Records;  // never destroyed: tasks may still record at exit
  return *r;
}

}  // namespace

std::string SerialOutput() {
  std::lock_guard lock(R().m);
  const std::string& s = R().serial;
  // The buffer may hold up to twice the limit between trims, so the cut to the newest 1 MiB is
  // made here.
  return s.size() > kSerialKeep ? s.substr(s.size() - kSerialKeep) : s;
}

void ClearSerialOutput() {
  std::lock_guard lock(R().m);
  R().serial.clear();
}

std::vector<Beep> Beeps() {
  std::lock_guard lock(R().m);
  return R().beeps;
}

std::vector<IrSend> IrSends() {
  std::lock_guard lock(R().m);
  return R().sends;
}

int IrStops() {
  std::lock_guard lock(R().m);
  return R().stops;
}

int IrLearns() {
  std::lock_guard lock(R().m);
  return R().learns;
}

int LastKernelError() {
  std::lock_guard lock(R().m);
  return R().kernelError;
}

void Reset() {
  std::lock_guard lock(R().m);
  R().serial.clear();
  R().beeps.clear();
  R().sends.clear();
  R().stops = R().learns = R().kernelError = 0;
}

void RecordSerial(const unsigned char* bytes, int count) {
  if (bytes == nullptr || count <= 0) return;
  std::lock_guard lock(R().m);
  std::string& s = R().serial;
  s.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
  // Trimming only past 2 MiB avoids moving the whole tail on every append: at 2097153 bytes the
  // oldest 1048577 go.
  if (s.size() > 2 * kSerialKeep) s.erase(0, s.size() - kSerialKeep);
}

void RecordBeep(int frequency, int duration, int volume) {
  const long long t = OS_GetTime();
  std::lock_guard lock(R().m);
  // A full list drops new entries and keeps the earliest, unlike the serial text, until Reset
  // makes room.
  if (R().beeps.size() < kRecordKeep) R().beeps.push_back({frequency, duration, volume, t});
}

void RecordIrSend(const IrSend& send) {
  std::lock_guard lock(R().m);
  if (R().sends.size() < kRecordKeep) R().sends.push_back(send);
}

void RecordIrStop() {
  std::lock_guard lock(R().m);
  ++R().stops;
}

void RecordIrLearn() {
  std::lock_guard lock(R().m);
  ++R().learns;
}

void RecordKernelError(int code) {
  std::lock_guard lock(R().m);
  R().kernelError = code;
}

bool PostSerialLine(std::string_view line) {
  // Two extra bytes hold the carriage return and the terminating zero: "AB" takes four.
  auto* block = static_cast<char*>(MemAlloc(line.size() + 2));
  if (block == nullptr) return false;
  std::memcpy(block, line.data(), line.size());
  block[line.size()] = '\r';
  block[line.size() + 1] = 0;
  const MainMail mail{EvSerial1, 0, reinterpret_cast<std::uintptr_t>(block), 0};
  if (OS_PutMailCond(SysMainMailbox(), &mail) != 0) {
    // A refused mail leaves the block with this function; an accepted one takes it along.
    MemFree(block);
    return false;
  }
  return true;
}

bool PostSerialBytes(const std::vector<std::uint8_t>& bytes) {
  // Empty input still allocates one byte, so the mail carries a real block with length 0.
  auto* block = static_cast<std::uint8_t*>(MemAlloc(bytes.empty() ? 1 : bytes.size()));
  if (block == nullptr) return false;
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  const MainMail mail{EvSerial2, reinterpret_cast<std::uintptr_t>(block), bytes.size(), 0};
  if (OS_PutMailCond(SysMainMailbox(), &mail) != 0) {
    MemFree(block);
    return false;
  }
  return true;
}

bool PostSerialTimeout() {
  const MainMail mail{EvSerial3, 0, 0, 0};
  return OS_PutMailCond(SysMainMailbox(), &mail) == 0;
}

}  // namespace tw4800::firmware::hooks
