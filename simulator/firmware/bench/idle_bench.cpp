// Cost of the firmware at rest in real time (what a simulator left open all day uses), of one
// task switch, and of the heap.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "firmware/boot.h"
#include "firmware/heap.h"
#include "tw4800/kernel.h"

using namespace tw4800;

namespace {

double processCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Boots the firmware on the real clock without an image and measures the process's CPU share
// over the idle seconds after the boot (keypad and touch polls, clock poll, countdowns).
void BM_IdleFirmwareRealTime(benchmark::State& state) {
  const auto idle = std::chrono::milliseconds(state.range(0));
  for (auto _ : state) {
    kernel::SetClock(kernel::Clock::Real);
    std::thread firmware([] { FirmwareMain(""); });
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));  // past the splash and beeps
    const unsigned long long w0 = kernel::SchedulerWakeups();
    const double c0 = processCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(idle);
    const double cpu = processCpuSeconds() - c0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const unsigned long long wakeups = kernel::SchedulerWakeups() - w0;
    ShutdownFirmware();
    firmware.join();
    MemRelease();
    state.SetIterationTime(wall);
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["scheduler_wakeups_per_s"] = static_cast<double>(wakeups) / wall;
  }
  kernel::SetClock(kernel::Clock::Virtual);
}
BENCHMARK(BM_IdleFirmwareRealTime)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One mail from one task to another and back, in virtual time: two task switches each way.
void BM_MailboxPingPong(benchmark::State& state) {
  kernel::SetClock(kernel::Clock::Virtual);
  OS_InitKern();
  static OS_MAILBOX ping, pong;
  static unsigned char a[4 * 4], b[4 * 4];
  OS_CreateMB(&ping, 4, 4, a);
  OS_CreateMB(&pong, 4, 4, b);
  static OS_TASK echo;
  kernel::CreateTask(&echo, "echo", 60, [] {
    for (;;) {
      int v;
      OS_GetMail(&ping, &v);
      OS_PutMail(&pong, &v);
    }
  });
  kernel::RunUntilIdle();
  int v = 0;
  for (auto _ : state) {
    OS_PutMailCond(&ping, &v);
    kernel::RunUntilIdle();
    OS_GetMailCond(&pong, &v);
    ++v;
  }
  kernel::Stop();
}
BENCHMARK(BM_MailboxPingPong);

void BM_HeapMessageSizedAllocFree(benchmark::State& state) {
  kernel::SetClock(kernel::Clock::Virtual);
  OS_InitKern();
  MemInit();
  void* volatile sink = nullptr;
  for (auto _ : state) {
    sink = MemAlloc(40);
    MemFree(sink);
  }
  MemRelease();
  kernel::Stop();
}
BENCHMARK(BM_HeapMessageSizedAllocFree);

}  // namespace
