// The simulator process of the editor: started without a shell from the launch that the
// document planned, at most one at a time; the next launch and the editor's end terminate it.
// A simulator that ended or crashed by itself leaves nothing behind to terminate. One that ends
// with an error within its first seconds (it could not reach the display, say) did not load:
// the user is shown "Could not load the emulator." with what it wrote to its error output.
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

  // How long after its start an end with an error counts as a failed load.
  static constexpr int kEarlyEndMs = 5000;
  // The last of the error output kept for the message.
  static constexpr int kKeptErrorBytes = 2000;

 private:
  std::unique_ptr<QProcess> m_pProcess;
  QByteArray m_errors;
};
