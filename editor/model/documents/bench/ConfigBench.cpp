// Saving and opening a large configuration: 50 devices x 20 pages x 30 buttons, 500 distinct
// bitmaps, side by side with zip -3 packing the same files and unzip unpacking the same
// archive. Goals: the save within 1.5 times zip's time, the open within 2 times unzip's (the
// last benchmark prints both ratios).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "documents/testing/DocumentFixtures.h"

namespace fs = std::filesystem;
using namespace tw4800::config::test;

namespace {

struct World {
  World() : doc(largeDocument(env, 50)) { doc->doc->SetFileName(archive().string()); }
  fs::path archive() const { return env / "large.zcf"; }
  // The configuration saved as its archive, once; false when it cannot be.
  bool saved() { return fs::exists(archive()) || doc->doc->SaveFile(0); }
  Env env;
  std::unique_ptr<Doc> doc;
};

World& world() {
  static World w;
  return w;
}

// Mean seconds of each measured step, for the ratios.
struct Means {
  double save = 0, zip = 0, open = 0, unzip = 0;
};
Means& means() {
  static Means m;
  return m;
}

// Runs the body once untimed, then `state`'s iterations, and stores the mean wall time.
template <class Body>
void timed(benchmark::State& state, double& mean, Body body) {
  body();  // warm-up: caches and allocator as in ordinary use, for both sides alike
  double total = 0;
  int count = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    total += took.count();
    ++count;
    state.SetIterationTime(took.count());
  }
  mean = count ? total / count : 0;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

void BM_SaveLargeConfiguration(benchmark::State& state) {
  World& w = world();
  timed(state, means().save, [&] {
    if (!w.doc->doc->SaveFile(0)) state.SkipWithError("save failed");
  });
}
BENCHMARK(BM_SaveLargeConfiguration)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// zip -3 of the files the save packs (the XML and the bitmaps as the writer leaves them).
void BM_ZipOfTheSameFiles(benchmark::State& state) {
  World& w = world();
  const fs::path files = w.env / "zip-src";
  if (!fs::exists(files / "panelsmith.xml")) {
    fs::create_directories(files);
    CFactoryTW4800 factory;
    factory.SetWorkFolder(files.string());
    if (factory.SaveArchitecture(w.doc->doc.get(), false) != 1) state.SkipWithError("write failed");
  }
  const fs::path out = w.env / "zip-out.zip";
  const std::string command =
      "cd " + quoted(files) + " && zip -q -3 -r " + quoted(out) + " panelsmith.xml Bitmaps";
  timed(state, means().zip, [&] {
    std::error_code ec;
    fs::remove(out, ec);
    if (!run(command)) state.SkipWithError("zip failed (installed?)");
  });
}
BENCHMARK(BM_ZipOfTheSameFiles)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_OpenLargeConfiguration(benchmark::State& state) {
  World& w = world();
  if (!w.saved()) state.SkipWithError("save failed");
  timed(state, means().open, [&] {
    auto d = newDocument();
    d->doc->SetFileName(w.archive().string());
    if (!d->doc->LoadFile()) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(d->doc->GetNrOfFolders());
  });
}
BENCHMARK(BM_OpenLargeConfiguration)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// unzip of the same archive into a fresh folder.
void BM_UnzipOfTheSameArchive(benchmark::State& state) {
  World& w = world();
  if (!w.saved()) state.SkipWithError("save failed");
  const fs::path out = w.env / "unzip-out";
  const std::string command = "unzip -q -o " + quoted(w.archive()) + " -d " + quoted(out);
  timed(state, means().unzip, [&] {
    std::error_code ec;
    fs::remove_all(out, ec);
    if (!run(command)) state.SkipWithError("unzip failed (installed?)");
  });
}
BENCHMARK(BM_UnzipOfTheSameArchive)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The ratios of the means above (goals: save_vs_zip <= 1.5, open_vs_unzip <= 2).
void BM_Ratios(benchmark::State& state) {
  for (auto _ : state) benchmark::ClobberMemory();
  const Means& m = means();
  if (m.zip > 0) state.counters["save_vs_zip"] = m.save / m.zip;
  if (m.unzip > 0) state.counters["open_vs_unzip"] = m.open / m.unzip;
  const std::uintmax_t size = fs::exists(world().archive()) ? fs::file_size(world().archive()) : 0;
  state.counters["archive_MB"] = static_cast<double>(size) / 1e6;
  state.counters["save_ms"] = m.save * 1e3;
  state.counters["zip_ms"] = m.zip * 1e3;
  state.counters["open_ms"] = m.open * 1e3;
  state.counters["unzip_ms"] = m.unzip * 1e3;
}
BENCHMARK(BM_Ratios)->Iterations(1);

}  // namespace
