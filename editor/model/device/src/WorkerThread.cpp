/*
 * Runs a download, revert or upload on its own thread and reports to the owning handshake. Run
 * turns an exception of the work into a false result and a message box, then sets the owner's
 * event, which lets the owner stop waiting and join. Owner and target must be set before Start,
 * because the new thread reads them without a lock.
 */
#include "device/WorkerThread.h"

#include <exception>
#include <system_error>

#include "device/ProgressHandshake.h"

#include "core/TraceLog.h"
#include "model/DocBase.h"
#include "res/Resource.h"
#include "tw4800/ui.h"

using tw4800::editor::Trace;

namespace {
std::string text(unsigned id) { return std::string(tw4800::res::ResourceString(id)); }
}  // namespace

// ---- CWorkerThread ----

CWorkerThread::~CWorkerThread() { Join(); }

bool CWorkerThread::Start() {
  if (m_thread.joinable()) return false;
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void CWorkerThread::Join() {
  // A thread cannot join itself (std::thread would throw), so a call from the worker's own thread
  // does nothing.
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

// The whole life of the worker: the work when both pointers are set, then the owner's event
// on every path. An exception of the work ends it as a failure with a box, never the process.
void CWorkerThread::Run() {
  if (m_pOwner && HasTarget()) {
    try {
      DoWork();
    } catch (const std::exception& e) {
      Trace(std::string("CWorkerThread::Run, failure => ") + e.what(), 0);
      m_pOwner->SetResult(false);
      tw4800::ui::messageBox(text(FailureText()));
    } catch (...) {
      Trace("CWorkerThread::Run, failure => unknown exception", 0);
      m_pOwner->SetResult(false);
      tw4800::ui::messageBox(text(FailureText()));
    }
  }
  if (m_pOwner) m_pOwner->Event().Set();
}

CThreadDownload::~CThreadDownload() {
  // Joined here and not left to the base destructor: by then the derived part would be gone while
  // Run may still call into it.
  Join();
  m_pDocument = nullptr;
}

void CThreadDownload::Download() {
  Trace("CThreadDownload::Download", 40);
  if (m_pDocument) m_pDocument->StartDownload();
}

unsigned CThreadDownload::FailureText() const { return kStrDownloadFailed; }

CThreadRevert::~CThreadRevert() {
  Join();
  m_pDocument = nullptr;
}

void CThreadRevert::Revert() {
  Trace("CThreadRevert::Revert", 40);
  if (m_pDocument) m_pDocument->StartRevert();
}

unsigned CThreadRevert::FailureText() const { return kStrDownloadFailed; }

CThreadUpload::~CThreadUpload() {
  Join();
  m_pMainFrame = nullptr;
}

void CThreadUpload::Upload() {
  Trace("CThreadUpload::Upload", 40);
  if (!m_pMainFrame) return;
  const bool result = m_pMainFrame->OnStartUpload();
  // Stored before Run sets the event, so the owner that wakes reads this run's result.
  if (m_pOwner) m_pOwner->SetResult(result);
}

unsigned CThreadUpload::FailureText() const { return kStrUploadFailed; }
