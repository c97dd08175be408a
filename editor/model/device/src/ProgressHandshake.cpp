/*
 * Runs a download, upload or revert on a worker thread and lets a caller poll for its end. Start
 * builds the worker that fits the type and its target, the worker sets the event as its last act,
 * and Tick then joins it and hands out the stored result. RunProgressDialog drives this loop
 * itself unless a runner is installed.
 */
#include "device/ProgressHandshake.h"

#include <atomic>

#include "model/DocBase.h"

// ---- CProgressHandshake ----

CProgressHandshake::~CProgressHandshake() { m_pWorker.reset(); }

void CProgressHandshake::SetResult(bool result) {
  std::lock_guard lock(m_resultMutex);
  m_bResult = result;
}

bool CProgressHandshake::GetResult() const {
  std::lock_guard lock(m_resultMutex);
  return m_bResult;
}

const char* CProgressHandshake::Caption(int type) {
  switch (type) {
    case PROG_DOWNLOAD: return "Downloading configuration";
    case PROG_UPLOAD: return "Uploading configuration";
    case PROG_REVERT: return "Reverting to factory default";
    default: return "";
  }
}

bool CProgressHandshake::HasAnimation(int type) { return type == PROG_DOWNLOAD || type == PROG_UPLOAD; }

bool CProgressHandshake::Start() {
  // A second Start is refused as long as Tick has not yet collected the worker of the first.
  if (m_pWorker) return false;
  std::unique_ptr<CWorkerThread> worker;
  if (m_nType == PROG_DOWNLOAD && m_pDocument) {
    auto w = std::make_unique<CThreadDownload>();
    w->SetDocument(m_pDocument);
    worker = std::move(w);
  } else if (m_nType == PROG_REVERT && m_pDocument) {
    auto w = std::make_unique<CThreadRevert>();
    w->SetDocument(m_pDocument);
    worker = std::move(w);
  } else if (m_nType == PROG_UPLOAD && m_pMainFrame) {
    auto w = std::make_unique<CThreadUpload>();
    w->SetMainFrame(m_pMainFrame);
    worker = std::move(w);
  } else {
    return false;
  }
  // This has to come before the worker starts: a signal left from an earlier run would end the
  // first Tick at once, and a later reset could wipe out the new worker's own signal.
  m_event.Reset();
  worker->SetOwner(this);
  if (!worker->Start()) return false;
  m_pWorker = std::move(worker);
  return true;
}

std::optional<bool> CProgressHandshake::Tick(int waitMs) {
  // With no worker held, Tick does not wait and gives the stored result.
  if (!m_pWorker) return GetResult();
  if (!m_event.Wait(waitMs)) return std::nullopt;
  m_pWorker.reset();  // joins: the worker has nothing left to do after the event
  return GetResult();
}

std::string CProgressHandshake::ProgressText() const {
  if (m_nType == PROG_DOWNLOAD && m_pDocument) return m_pDocument->GetProgressText();
  if (m_nType == PROG_UPLOAD && m_pMainFrame) return m_pMainFrame->GetProgressText();
  return {};
}

// ---- runners ----

namespace tw4800::device {
namespace {
std::atomic<ProgressRunner> g_runner{nullptr};
std::atomic<GuiDispatcher> g_dispatcher{nullptr};
}  // namespace

void SetProgressRunner(ProgressRunner runner) { g_runner = runner; }

bool RunProgressDialog(int type, CDocBase* document, IUploadHost* mainFrame) {
  if (ProgressRunner runner = g_runner.load()) return runner(type, document, mainFrame);
  CProgressHandshake handshake;
  handshake.SetProgressType(type);
  handshake.SetDocument(document);
  handshake.SetMainFrame(mainFrame);
  if (!handshake.Start()) return false;
  // There is no overall time limit: an empty Tick only means that 500 ms went by, and the caller
  // stays blocked until the worker signals.
  for (;;) {
    if (auto result = handshake.Tick(500)) return *result;
  }
}

void SetGuiDispatcher(GuiDispatcher dispatcher) { g_dispatcher = dispatcher; }

void RunOnGuiThreadRaw(void (*call)(void*), void* context) {
  // Without a dispatcher the call runs on the calling thread, before this function returns.
  if (GuiDispatcher d = g_dispatcher.load()) {
    d(call, context);
  } else {
    call(context);
  }
}

}  // namespace tw4800::device
