// Downloads 512 KiB to the remote double on a pseudo-terminal, with the double pacing its
// bytes at the boot-loader line rate (115200 baud, 8 data bits, odd parity, 1 stop bit: 11
// bits a byte), and reports the bytes per second beside the line's limit.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "pty_remote.h"
#include "tw4800/morvik.h"
#include "tw4800/ui.h"

namespace {

using tw4800::testdouble::PtyRemote;
using tw4800::testdouble::RemoteDouble;

constexpr double kLineLimit = 115200.0 / 11.0;
// 240 payload bytes in each 253-byte program frame.
constexpr double kPayloadBound = kLineLimit * 240.0 / 253.0;
constexpr std::size_t kImage = 512 * 1024;

void BM_Download512KiB(benchmark::State& state) {
  tw4800::ui::setHeadlessEcho(false);
  tw4800::ui::setHeadlessProgressPeriod(50);
  const auto dir = std::filesystem::temp_directory_path() / ("tw4800_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "panelsmith.bin";
  {
    std::ofstream f(path, std::ios::binary);
    for (std::size_t i = 0; i < kImage; ++i) f.put(static_cast<char>((i * 7) ^ (i >> 9)));
  }
  double seconds = 0, programming = 0;
  for (auto _ : state) {
    RemoteDouble remote;
    remote.setLinePacing();
    PtyRemote pty(remote);
    setenv("TW4800_COM3", pty.slavePath().c_str(), 1);
    // The whole call, with the command link's fixed waits (wake-up, replies, pauses), and
    // the programming run alone as the double saw it.
    const auto t0 = std::chrono::steady_clock::now();
    const unsigned char ok = Download(path.string(), 3);
    const auto t1 = std::chrono::steady_clock::now();
    if (!ok) state.SkipWithError("download failed");
    seconds = std::chrono::duration<double>(t1 - t0).count();
    programming = static_cast<double>(remote.programSpanUs()) / 1e6;
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(kImage) * state.iterations());
  state.counters["bytes_per_second"] = static_cast<double>(kImage) / seconds;
  state.counters["programming_bytes_per_second"] = static_cast<double>(kImage) / programming;
  state.counters["line_limit_bytes_per_second"] = kLineLimit;
  state.counters["programming_ratio_to_payload_bound"] =
      static_cast<double>(kImage) / programming / kPayloadBound;
  std::printf("512 KiB download: %.0f bytes/s while programming (%.1f%% of the %.0f bytes/s "
              "payload bound), %.0f bytes/s over the whole call (%.1f%%); line %.0f bytes/s\n",
              static_cast<double>(kImage) / programming,
              100.0 * static_cast<double>(kImage) / programming / kPayloadBound, kPayloadBound,
              static_cast<double>(kImage) / seconds,
              100.0 * static_cast<double>(kImage) / seconds / kPayloadBound, kLineLimit);
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_Download512KiB)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
