// The progress dialog's side of the worker handshake, without the window, and the hooks through
// which the model runs the dialog and reaches the GUI thread.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "device/WorkerEvent.h"
#include "device/WorkerThread.h"

// Progress types of the dialog.
enum : int { PROG_DOWNLOAD = 0, PROG_UPLOAD = 1, PROG_REVERT = 4 };

// The dialog's side of the handshake without the window: the progress dialog (or a headless
// caller) creates one, sets the type and the target, calls Start once and then Tick until it
// returns a result.
class CProgressHandshake {
 public:
  CProgressHandshake() = default;
  ~CProgressHandshake();  // joins a worker that still runs
  CProgressHandshake(const CProgressHandshake&) = delete;
  CProgressHandshake& operator=(const CProgressHandshake&) = delete;

  void SetProgressType(int type) { m_nType = type; }
  int GetProgressType() const { return m_nType; }
  void SetDocument(CDocBase* document) { m_pDocument = document; }
  void SetMainFrame(IUploadHost* mainFrame) { m_pMainFrame = mainFrame; }
  void SetResult(bool result);
  bool GetResult() const;
  CWorkerEvent& Event() { return m_event; }

  // The caption of the type ("" for an unknown type).
  static const char* Caption(int type);
  // True when the type has a running animation (download and upload).
  static bool HasAnimation(int type);

  // Resets the event and starts the type's worker. False (the dialog ends with Cancel at
  // once, no worker runs) for an unknown type, a missing target or a worker that could not
  // be created.
  bool Start();
  // One look: waits up to `waitMs` for the event. Once it is set the worker is joined and
  // deleted, and the result is returned (true: OK); nullopt while the worker runs.
  std::optional<bool> Tick(int waitMs);
  // The progress text to show (the document's for a download, the main frame's for an
  // upload, none for a revert).
  std::string ProgressText() const;
  bool WorkerRunning() const { return m_pWorker != nullptr; }

 private:
  int m_nType = -1;
  CDocBase* m_pDocument = nullptr;
  IUploadHost* m_pMainFrame = nullptr;
  mutable std::mutex m_resultMutex;
  bool m_bResult = true;
  CWorkerEvent m_event;
  std::unique_ptr<CWorkerThread> m_pWorker;
};

namespace tw4800::device {

// Runs the modal progress dialog of a type with its target; returns true when it ended with
// OK. The Qt dialog installs itself as the runner; without one the handshake runs headless
// on the calling thread (tests, tools).
using ProgressRunner = bool (*)(int type, CDocBase* document, IUploadHost* mainFrame);
void SetProgressRunner(ProgressRunner runner);
bool RunProgressDialog(int type, CDocBase* document, IUploadHost* mainFrame);

// Runs `work` on the GUI thread and waits for it (view refreshes from a worker). Without a
// dispatcher, or on the GUI thread itself, it runs at once.
using GuiDispatcher = void (*)(void (*call)(void*), void* context);
void SetGuiDispatcher(GuiDispatcher dispatcher);
void RunOnGuiThreadRaw(void (*call)(void*), void* context);

template <typename F>
void RunOnGuiThread(F&& work) {
  using Work = std::remove_reference_t<F>;
  RunOnGuiThreadRaw([](void* c) { (*static_cast<Work*>(c))(); }, &work);
}

}  // namespace tw4800::device
