// The Qt form of the message-box and progress layer (tw4800/ui.h).
//
// Boxes are QMessageBox dialogs and progress windows QProgressDialog windows, always shown on
// the GUI thread. A call from another thread (a library's worker, a firmware task) hands the
// box to the GUI thread and waits for the answer. close() ends that: every box still waiting and
// every later call take the answer that ends the operation safely (tw4800::ui::safeAnswer),
// which a program does before it stops the threads that might be waiting.
#pragma once

#include <memory>

#include "tw4800/ui.h"

namespace tw4800::ui {

class QtBackend final : public Backend {
 public:
  QtBackend();
  ~QtBackend() override;
  QtBackend(const QtBackend&) = delete;
  QtBackend& operator=(const QtBackend&) = delete;

  int messageBox(const Message& m) override;
  void runProgress(const ProgressSpec& spec) override;

  // From now on every box answers at once with its safe answer; boxes open on the GUI thread
  // and calls waiting on other threads end with it. Any thread.
  void close();
  bool closed() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Installs a QtBackend for its own lifetime (and the headless form again when it ends).
class ScopedQtBackend {
 public:
  ScopedQtBackend();
  ~ScopedQtBackend();
  ScopedQtBackend(const ScopedQtBackend&) = delete;
  ScopedQtBackend& operator=(const ScopedQtBackend&) = delete;
  QtBackend& backend() { return backend_; }

 private:
  QtBackend backend_;
};

}  // namespace tw4800::ui
