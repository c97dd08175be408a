// The simulator process of the editor: started without a shell from the launch that the
// document planned, at most one at a time; the next launch and the editor's end terminate it.
// A simulator that ended or crashed by itself leaves nothing behind to terminate.
#pragma once

#include <QProcess>

#include "device/EmulatorLaunch.h"

class CEmulatorProcess final : public tw4800::device::IEmulatorLauncher {
 public:
  CEmulatorProcess();
  ~CEmulatorProcess() override;  // terminates a running simulator
  CEmulatorProcess(const CEmulatorProcess&) = delete;
  CEmulatorProcess& operator=(const CEmulatorProcess&) = delete;

  void Terminate() override;
  bool Start(const tw4800::device::EmulatorLaunch& launch) override;
  bool IsRunning() const;
  QProcess* Process() const { return m_pProcess.get(); }

 private:
  std::unique_ptr<QProcess> m_pProcess;
};
