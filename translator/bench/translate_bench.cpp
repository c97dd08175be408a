// Translation of a large configuration (50 device folders of 20 pages of 30 buttons, 500
// bitmaps) beside the time of parsing the same XML alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <string>

#include "BenchConfiguration.h"
#include "forward.h"
#include "tw4800/ui.h"

namespace {

namespace fs = std::filesystem;

// Times a full forward translation against a bare parse of the same XML, so that the parser's
// share of the cost can be read off. Both benchmarks take their input from one lazily built
// `Configuration`, fetched before the timed loop so that generating it is not measured.
constexpr int kDevices = 50;

struct Configuration {
  fs::path folder;
  fs::path xml;

  Configuration() {
    // `mkdtemp` replaces the X's in place, so the template must be a writable array.
    char tmpl[] = "/tmp/tw4800-bench-XXXXXX";
    folder = ::mkdtemp(tmpl);
    fs::create_directories(folder / "run");
    ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
    tw4800::ui::setHeadlessEcho(false);
    xml = tw4800::translator::bench::writeConfiguration(folder, kDevices);
  }
  ~Configuration() {
    // The error-code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

const Configuration& configuration() {
  // Built on the first call and destroyed at process exit, which removes the folder.
  static const Configuration c;
  return c;
}

void BM_ParseXmlAlone(benchmark::State& state) {
  const Configuration& c = configuration();
  for (auto _ : state) {
    // Declared inside the loop, so freeing the tree is timed too.
    pugi::xml_document doc;
    benchmark::DoNotOptimize(
        doc.load_file(c.xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single));
  }
  state.counters["xml_bytes"] = static_cast<double>(fs::file_size(c.xml));
}
BENCHMARK(BM_ParseXmlAlone)->Unit(benchmark::kMillisecond);

void BM_TranslateForward(benchmark::State& state) {
  const Configuration& c = configuration();
  const fs::path out = c.folder / "panelsmith.cf";
  for (auto _ : state) {
    const auto r = tw4800::translator::TranslateForward(c.xml.string(), out.string(), 0);
    if (!r.ok) state.SkipWithError(r.error.c_str());
  }
  state.counters["image_bytes"] = static_cast<double>(fs::file_size(out));
}
BENCHMARK(BM_TranslateForward)->Unit(benchmark::kMillisecond);

}  // namespace
