// The private in-process event of the worker handshake.
#pragma once

#include <condition_variable>
#include <mutex>

// A manual-reset event private to the process: set by a worker, waited for by the dialog.
class CWorkerEvent {
 public:
  void Set();
  void Reset();
  bool IsSet() const;
  // True when the event is set within `ms` milliseconds.
  bool Wait(int ms) const;

 private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  bool m_set = false;
};
