// Downloads 512 KiB to the remote double on a pseudo-terminal, with the double pacing its
// bytes at the boot-loader line rate (115200 baud, 8 data bits, odd parity, 1 stop bit: 11
// bits a byte), and reports the bytes per second beside the line's limit. A second run does
// the same against a double that answers at once (a pseudo-terminal without pacing, a USB
// virtual COM port), the fast peer the engine must not mistake for a late one.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "pty_remote.h"
#include "tw4800/morvik.h"
#include "tw4800/ui.h"

namespace {

using tw4800::testdouble::Pacing;
using tw4800::testdouble::PtyRemote;
using tw4800::testdouble::RemoteDouble;

constexpr double kLineLimit = 115200.0 / 11.0;
// 240 payload bytes in each 253-byte program frame.
constexpr double kPayloadBound = kLineLimit * 240.0 / 253.0;
constexpr std::size_t kImage = 512 * 1024;

void BM_Download512KiB(benchmark::State& state) {
  const Pacing pacing = state.range(0) == 0 ? Pacing::Line : Pacing::None;
  state.SetLabel(tw4800::testdouble::pacingName(pacing));
  tw4800::ui::setHeadlessEcho(false);
  tw4800::ui::setHeadlessProgressPeriod(50);
  const auto dir = std::filesystem::temp_directory_path() / ("tw4800_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "panelsmith.bin";
  std::vector<std::uint8_t> image(kImage);
  for (std::size_t i = 0; i < kImage; ++i) image[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(kImage));
  double seconds = 0, programming = 0;
  for (auto _ : state) {
    RemoteDouble remote;
    remote.setPacing(pacing);
    PtyRemote pty(remote);
    setenv("TW4800_COM3", pty.slavePath().c_str(), 1);
    // The whole call, with the command link's fixed waits (wake-up, replies, pauses), and
    // the programming run alone as the double saw it.
    const auto t0 = std::chrono::steady_clock::now();
    const unsigned char ok = Download(path.string(), 3);
    const auto t1 = std::chrono::steady_clock::now();
    if (!ok) {
      state.SkipWithError("download failed");
    } else if (remote.flash(RemoteDouble::kCfStart, kImage) != image) {
      state.SkipWithError("the remote's flash differs from the image");
    }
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
  std::printf(
      "512 KiB download, %s double: %.0f bytes/s while programming (%.1f%% of the %.0f bytes/s "
      "payload bound), %.0f bytes/s over the whole call (%.1f%%); line %.0f bytes/s\n",
      tw4800::testdouble::pacingName(pacing), static_cast<double>(kImage) / programming,
      100.0 * static_cast<double>(kImage) / programming / kPayloadBound, kPayloadBound,
      static_cast<double>(kImage) / seconds,
      100.0 * static_cast<double>(kImage) / seconds / kPayloadBound, kLineLimit);
  std::filesystem::remove_all(dir);
}

// Argument 0: the paced double; 1: the double that answers at once.
BENCHMARK(BM_Download512KiB)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
