// The worker handshake: every path ends the wait, the worker is joined before it goes, and the
// upload's result decides how the dialog ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "device/ProgressHandshake.h"
#include "model/DocBase.h"
#include "tw4800/ui.h"

namespace {

// The counters are atomic because the worker raises them while the test thread may read them. They
// count the call before the work runs, so work that throws is counted too.
struct WorkDoc : CDocBase {
  std::function<void()> work;
  std::atomic<int> downloads{0}, reverts{0};
  void StartDownload() override {
    ++downloads;
    if (work) work();
  }
  void StartRevert() override {
    ++reverts;
    if (work) work();
  }
};

struct Host : IUploadHost {
  bool result = true;
  bool throws = false;
  bool OnStartUpload() override {
    if (throws) throw std::runtime_error("disk gone");
    return result;
  }
  std::string GetProgressText() const override { return "Uploading"; }
};

// Ticks until the handshake gives its result (bounded, so a hang fails instead of stalling).
std::optional<bool> runToEnd(CProgressHandshake& h) {
  // At most 200 ticks of 50 ms, so a handshake that never ends gives an empty result after about
  // 10 seconds.
  for (int i = 0; i < 200; ++i)
    if (auto r = h.Tick(50)) return r;
  return std::nullopt;
}

struct Handshake : ::testing::Test {
  void SetUp() override {
    tw4800::ui::setHeadlessEcho(false);
    tw4800::ui::clearShown();
  }
  std::vector<std::string> boxes() {
    std::vector<std::string> t;
    for (const auto& m : tw4800::ui::shownMessages()) t.push_back(m.text);
    return t;
  }
};

// The expected end of one run. uploadResult matters only to the upload, as the other types never
// ask the host.
struct Case {
  const char* name;
  int type;
  bool uploadResult;
  bool throws;
  bool expectOk;
  std::vector<std::string> expectBoxes;
};

class HandshakeOutcomes : public Handshake, public ::testing::WithParamInterface<Case> {};

TEST_P(HandshakeOutcomes, EndWithTheWorkersResult) {
  const Case& c = GetParam();
  WorkDoc doc;
  Host host;
  host.result = c.uploadResult;
  // The failure is placed in the target that the type uses: the host for an upload, the document's
  // work for a download or revert.
  host.throws = c.throws && c.type == PROG_UPLOAD;
  if (c.throws) doc.work = [] { throw std::runtime_error("translator crashed"); };
  CProgressHandshake h;
  h.SetProgressType(c.type);
  h.SetDocument(&doc);
  h.SetMainFrame(&host);
  ASSERT_TRUE(h.Start());
  const auto result = runToEnd(h);
  ASSERT_TRUE(result.has_value()) << "the wait never ended";
  EXPECT_EQ(*result, c.expectOk);
  // The Tick that gave the result has also joined and dropped the worker.
  EXPECT_FALSE(h.WorkerRunning());
  EXPECT_EQ(boxes(), c.expectBoxes);
}

// An upload that returns false ends without a box from the worker; only an exception brings one.
// The box holds the fixed text of the type, not the exception's own message, and a revert shares
// the download's text.
INSTANTIATE_TEST_SUITE_P(
    Types, HandshakeOutcomes,
    ::testing::Values(Case{"Download", PROG_DOWNLOAD, true, false, true, {}},
                      Case{"Revert", PROG_REVERT, true, false, true, {}},
                      Case{"UploadSucceeds", PROG_UPLOAD, true, false, true, {}},
                      Case{"UploadFails", PROG_UPLOAD, false, false, false, {}},
                      Case{"DownloadThrows", PROG_DOWNLOAD, true, true, false, {"Download Failed!"}},
                      Case{"RevertThrows", PROG_REVERT, true, true, false, {"Download Failed!"}},
                      Case{"UploadThrows", PROG_UPLOAD, true, true, false, {"Upload Failed!"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Handshake, MissingTargetOrUnknownTypeStartsNoWorker) {
  WorkDoc doc;
  Host host;
  struct Wiring {
    int type;
    CDocBase* doc;
    IUploadHost* host;
  };
  // In the first three rows the other target is set, so Start must look at the one its type needs
  // and not accept just either. The last row has both targets but a type that no branch knows.
  for (const Wiring& w : {Wiring{PROG_DOWNLOAD, nullptr, &host}, Wiring{PROG_REVERT, nullptr, &host},
                          Wiring{PROG_UPLOAD, &doc, nullptr}, Wiring{2, &doc, &host}}) {
    CProgressHandshake h;
    h.SetProgressType(w.type);
    h.SetDocument(w.doc);
    h.SetMainFrame(w.host);
    EXPECT_FALSE(h.Start()) << w.type;
    EXPECT_FALSE(h.WorkerRunning());
  }
  EXPECT_EQ(doc.downloads + doc.reverts, 0);
}

TEST_F(Handshake, StaleSignalOfAnEarlierRunDoesNotEndTheNext) {
  WorkDoc doc;
  std::atomic<bool> release{false};
  doc.work = [&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  // Declared after doc and release on purpose: locals go in reverse order, so the handshake joins
  // its worker while both still exist.
  CProgressHandshake h;
  h.SetProgressType(PROG_DOWNLOAD);
  h.SetDocument(&doc);
  h.Event().Set();  // left over
  ASSERT_TRUE(h.Start());
  // The work is held until release is set, so a result within these 20 ms could only come from the
  // old signal. It stays empty because Start resets the event.
  EXPECT_FALSE(h.Tick(20).has_value());
  EXPECT_TRUE(h.WorkerRunning());
  release = true;
  EXPECT_EQ(runToEnd(h), std::optional<bool>(true));
}

TEST_F(Handshake, ProgressTextComesFromTheTargetOfTheType) {
  WorkDoc doc;
  doc.SetProgressText("Translate...");
  Host host;
  // The document has a text during the revert as well, yet the result is empty: only download and
  // upload ask their target.
  for (auto [type, text] : {std::pair{PROG_DOWNLOAD, "Translate..."}, std::pair{PROG_UPLOAD, "Uploading"},
                            std::pair{PROG_REVERT, ""}}) {
    CProgressHandshake h;
    h.SetProgressType(type);
    h.SetDocument(&doc);
    h.SetMainFrame(&host);
    EXPECT_EQ(h.ProgressText(), text) << type;
  }
}

// A handshake that goes while its worker still works waits for the worker: the worker never
// touches a deleted owner.
TEST_F(Handshake, DestroyedWhileTheWorkerRunsJoinsIt) {
  WorkDoc doc;
  std::atomic<bool> finished{false};
  doc.work = [&] {
    // Long enough that the handshake below normally goes while the work is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished = true;
  };
  {
    // The inner scope ends without a Tick, so the destructor alone has to wait for the worker.
    // Without that join, finished could still be false at the check.
    CProgressHandshake h;
    h.SetProgressType(PROG_REVERT);
    h.SetDocument(&doc);
    ASSERT_TRUE(h.Start());
  }
  EXPECT_TRUE(finished);
}

// Relies on no runner being installed, so that the built-in loop runs. The last call has no target
// at all: Start refuses and false comes back without a wait.
TEST_F(Handshake, HeadlessRunnerRunsTheWorkToItsEnd) {
  WorkDoc doc;
  EXPECT_TRUE(tw4800::device::RunProgressDialog(PROG_DOWNLOAD, &doc, nullptr));
  EXPECT_EQ(doc.downloads, 1);
  Host host;
  host.result = false;
  EXPECT_FALSE(tw4800::device::RunProgressDialog(PROG_UPLOAD, nullptr, &host));
  EXPECT_FALSE(tw4800::device::RunProgressDialog(PROG_UPLOAD, nullptr, nullptr));
}

}  // namespace
