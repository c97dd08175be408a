// The application at work in real time: how long a touch takes to reach the IR driver, and
// what the running firmware costs at rest with the use mode on screen.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../tests/app/sample_config.h"
#include "firmware/app.h"
#include "firmware/boot.h"
#include "firmware/heap.h"
#include "firmware/sys.h"
#include "firmware/test_hooks.h"
#include "forward.h"
#include "tw4800/kernel.h"
#include "tw4800/simframe.h"
#include "tw4800/ui.h"

using namespace tw4800;
namespace fs = std::filesystem;

namespace {

double processCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The sample configuration translated into a private folder; the command line that loads it.
struct SampleImage {
  fs::path dir;
  std::string commandLine;
  SampleImage() {
    char tmpl[] = "/tmp/tw4800-app-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    fs::create_directories(dir / "Bitmaps");
    fs::create_directories(dir / "run");
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    ui::setHeadlessEcho(false);
    const auto bmp = fwapp::framePicture();
    std::ofstream(dir / "Bitmaps" / "frame.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    std::ofstream(dir / "panelsmith.xml", std::ios::binary) << fwapp::sampleConfig();
    translator::TranslateForward((dir / "panelsmith.xml").string(), (dir / "panelsmith.cf").string(), 0);
    commandLine = "\"" + (dir / "panelsmith.cf").string() + "\"";
  }
  ~SampleImage() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

struct RunningFirmware {
  std::thread thread;
  explicit RunningFirmware(const std::string& commandLine) {
    kernel::SetClock(kernel::Clock::Real);
    firmware::SetAppController(firmware::ApplicationController());
    firmware::hooks::Reset();
    SimResetInput();
    thread = std::thread([commandLine] { FirmwareMain(commandLine.c_str()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));  // splash, beeps, first page
  }
  ~RunningFirmware() {
    ShutdownFirmware();
    thread.join();
    MemRelease();
    firmware::SetAppController(nullptr);
    kernel::SetClock(kernel::Clock::Virtual);
  }
};

// Touch down on the held-code button until the IR driver is called, then release. The driver
// polls the touch screen every 100 ms, so the latency is that poll's wait (0 to 100 ms) plus
// our routing; the touches come at varying phases of the poll, so the largest latency less
// the poll period bounds our part.
void BM_TouchToIrDriver(benchmark::State& state) {
  SampleImage image;
  RunningFirmware fw(image.commandLine);
  std::vector<double> latencies;
  unsigned phase = 0;
  for (auto _ : state) {
    const std::size_t before = firmware::hooks::IrSends().size();
    const auto t0 = std::chrono::steady_clock::now();
    SimSetTouchState(10, 30, 1);
    while (firmware::hooks::IrSends().size() == before) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto t1 = std::chrono::steady_clock::now();
    latencies.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    SimSetTouchState(-1, -1, 0);
    phase = (phase + 37) % 100;
    std::this_thread::sleep_for(std::chrono::milliseconds(700 + phase));  // release, stop, end report
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["latency_max_ms"] = latencies.back();
  state.counters["latency_median_ms"] = latencies[latencies.size() / 2];
  state.counters["beyond_poll_max_ms"] = std::max(0.0, latencies.back() - 100.0);
}
BENCHMARK(BM_TouchToIrDriver)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// The use mode on screen, nothing touched: the process's CPU share over the idle seconds.
void BM_UseModeIdleRealTime(benchmark::State& state) {
  SampleImage image;
  const auto idle = std::chrono::milliseconds(state.range(0));
  for (auto _ : state) {
    RunningFirmware fw(image.commandLine);
    const double c0 = processCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(idle);
    const double cpu = processCpuSeconds() - c0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(wall);
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["mode"] = ControllerGetModeType();
  }
}
BENCHMARK(BM_UseModeIdleRealTime)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
