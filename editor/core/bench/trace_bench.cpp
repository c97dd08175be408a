// Cost of a trace call whose level is filtered out (the common case) and of a written line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "core/TraceLog.h"

namespace {

void BM_TraceFilteredOut(benchmark::State& state) {
  CTraceLog log;  // threshold 0, like a default run
  tw4800::editor::SetTraceLog(&log);
  for (auto _ : state) tw4800::editor::Trace("CFolder::GetFolder", 40);
  tw4800::editor::SetTraceLog(nullptr);
}
BENCHMARK(BM_TraceFilteredOut);

void BM_TraceWritten(benchmark::State& state) {
  const auto file = std::filesystem::temp_directory_path() / ("tw4800-trace-bench-" + std::to_string(getpid()) + ".log");
  CTraceLog log;
  log.Open(file, 40);
  tw4800::editor::SetTraceLog(&log);
  for (auto _ : state) tw4800::editor::Trace("CFolder::GetFolder", 40);
  tw4800::editor::SetTraceLog(nullptr);
  std::error_code ec;
  std::filesystem::remove(file, ec);
}
BENCHMARK(BM_TraceWritten);

}  // namespace
