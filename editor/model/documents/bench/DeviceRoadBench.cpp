// The whole download road from an open document to the remote double paced at the line's
// speed (command link 19200 baud 8N1, boot loader 115200 baud 8O1): overview pages, XML and
// bitmaps, translation, edition check, wake-up and erase, transfer. Prints each step's time
// and the throughput of the whole call beside the payload bound of the boot-loader line (240
// payload bytes in each 253-byte frame: 9,934 bytes/s).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>

#include "device/Communicator.h"
#include "documents/testing/DocumentFixtures.h"
#include "files/Factory.h"
#include "files/WorkFolders.h"
#include "pty_remote.h"
#include "tw4800/settings_store.h"
#include "tw4800/ui.h"

namespace fs = std::filesystem;
using namespace tw4800::config::test;
using tw4800::testdouble::PtyRemote;
using tw4800::testdouble::RemoteDouble;

namespace {

constexpr double kPayloadBound = 115200.0 / 11.0 * 240.0 / 253.0;

double since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_DownloadRoad(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  Env env;
  setenv("XDG_CONFIG_HOME", (env / "config").c_str(), 1);
  setenv("XDG_STATE_HOME", (env / "state").c_str(), 1);
  tw4800::SettingsStore().writeDword("Connection", 3, true);
  tw4800::ui::setHeadlessEcho(false);
  tw4800::ui::setHeadlessProgressPeriod(1000);
  RemoteDouble remote;
  remote.setLinePacing();
  PtyRemote pty(remote);
  setenv("TW4800_COM3", pty.slavePath().c_str(), 1);
  auto doc = largeDocument(env, devices);
  double overview = 0, xml = 0, translation = 0, link = 0, check = 0, whole = 0, transfer = 0;
  std::uintmax_t image = 0;
  for (auto _ : state) {
    // The edition check alone (the transfer below asks again, as the document's download does).
    auto c0 = std::chrono::steady_clock::now();
    if (CCommunicatorTW4800().GetConnectedOEM() != "48001") state.SkipWithError("no remote");
    check = since(c0);

    (*doc)->SetModified(true);
    const auto t0 = std::chrono::steady_clock::now();
    tw4800::config::cleanUpDir(env.data());
    (*doc)->GenerateDeviceOverview();
    overview = since(t0);
    CFactoryTW4800 factory;
    const auto t1 = std::chrono::steady_clock::now();
    if (factory.SaveArchitecture(&**doc, false) != 1) state.SkipWithError("XML not written");
    xml = since(t1);
    const auto t2 = std::chrono::steady_clock::now();
    if (factory.TranslateToCF() != 1) state.SkipWithError("translation failed");
    translation = since(t2);
    image = fs::file_size(env.data() / "panelsmith.cf");
    if (image > RemoteDouble::kCfSize) {
      // Larger than the remote's configuration area: only the editor's steps count.
      state.SetIterationTime(since(t0));
      continue;
    }
    const auto t3 = std::chrono::steady_clock::now();
    if (!CCommunicatorTW4800().DownloadCF()) state.SkipWithError("download failed");
    link = since(t3);
    whole = since(t0);
    transfer = static_cast<double>(remote.programSpanUs()) / 1e6;
    state.SetIterationTime(whole);
  }
  const double editor = overview + xml + translation;
  if (image > RemoteDouble::kCfSize) {
    std::printf("download road, %d devices, image %ju bytes (larger than the remote's %u-byte area):\n"
                "  overview pages %.3f s, XML and bitmaps %.3f s, translation %.3f s (editor's steps %.3f s)\n",
                devices, image, RemoteDouble::kCfSize, overview, xml, translation, editor);
    state.counters["editor_steps_s"] = editor;
    unsetenv("TW4800_COM3");
    return;
  }
  state.counters["image_bytes"] = static_cast<double>(image);
  state.counters["editor_steps_s"] = editor;
  state.counters["whole_ratio_to_payload_bound"] = static_cast<double>(image) / whole / kPayloadBound;
  state.counters["transfer_ratio_to_payload_bound"] = static_cast<double>(image) / transfer / kPayloadBound;
  std::printf(
      "download road, %d devices, image %ju bytes:\n"
      "  overview pages %.3f s, XML and bitmaps %.3f s, translation %.3f s (editor's steps %.3f s)\n"
      "  serial link %.2f s: edition check about %.2f s, wake-up, erase and pauses %.2f s, transfer %.2f s\n"
      "  whole call %.2f s: %.0f bytes/s, %.1f%% of the %.0f bytes/s payload bound (transfer alone %.1f%%)\n",
      devices, image, overview, xml, translation, editor, link, check, link - check - transfer, transfer, whole,
      static_cast<double>(image) / whole, 100.0 * static_cast<double>(image) / whole / kPayloadBound,
      kPayloadBound, 100.0 * static_cast<double>(image) / transfer / kPayloadBound);
  unsetenv("TW4800_COM3");
}

}  // namespace

// The 50-device configuration (its image is larger than the remote takes: the editor's steps
// only), and 7 devices, whose image comes close to the remote's 512 KiB configuration area.
BENCHMARK(BM_DownloadRoad)->Arg(50)->Arg(7)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
