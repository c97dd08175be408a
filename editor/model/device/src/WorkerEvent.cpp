/*
 * A manual-reset event made of a flag, a mutex and a condition variable: once set it stays set, so
 * a later Wait returns at once.
 */
#include "device/WorkerEvent.h"

#include <chrono>

// ---- CWorkerEvent ----

void CWorkerEvent::Set() {
  {
    std::lock_guard lock(m_mutex);
    m_set = true;
  }
  m_changed.notify_all();
}

void CWorkerEvent::Reset() {
  std::lock_guard lock(m_mutex);
  m_set = false;
}

bool CWorkerEvent::IsSet() const {
  std::lock_guard lock(m_mutex);
  return m_set;
}

bool CWorkerEvent::Wait(int ms) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms), [&] { return m_set; });
}
