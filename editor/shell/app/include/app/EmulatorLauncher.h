// The simulator process of the editor: started with QProcess (no shell) as the launch plan
// says, one at a time; a new start or the editor's exit ends the one that runs.
#pragma once

#include <QtCore/QProcess>

#include <memory>

#include "device/EmulatorLaunch.h"

class CEmulatorLauncher : public tw4800::device::IEmulatorLauncher {
 public:
  CEmulatorLauncher();
  ~CEmulatorLauncher() override;
  void Terminate() override;
  bool Start(const tw4800::device::EmulatorLaunch& launch) override;
  bool IsRunning() const;
  qint64 ProcessId() const { return m_process ? m_process->processId() : 0; }

 private:
  std::unique_ptr<QProcess> m_process;
};
