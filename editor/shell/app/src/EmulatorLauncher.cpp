/*
 * Runs the emulator as a child process, one at a time, from a launch plan that gives program,
 * arguments, folder and environment. Start() ends the previous process first, and the destructor
 * ends the last one.
 */
#include "app/EmulatorLauncher.h"

#include "shell/TraceLog.h"

using tw4800::editor::Trace;

CEmulatorLauncher::CEmulatorLauncher() = default;

CEmulatorLauncher::~CEmulatorLauncher() { Terminate(); }

bool CEmulatorLauncher::IsRunning() const { return m_process && m_process->state() != QProcess::NotRunning; }

void CEmulatorLauncher::Terminate() {
  Trace("CPanelsmithApp::TerminateEmulator", 40);
  if (!m_process) return;
  if (m_process->state() != QProcess::NotRunning) {
    m_process->terminate();
    // The process gets two seconds to end by itself before it is killed. The caller is blocked
    // meanwhile, up to four seconds in all.
    if (!m_process->waitForFinished(2000)) {
      m_process->kill();
      m_process->waitForFinished(2000);
    }
  }
  m_process.reset();
}

bool CEmulatorLauncher::Start(const tw4800::device::EmulatorLaunch& launch) {
  Trace("CPanelsmithApp::SetEmulator", 40);
  Terminate();
  auto process = std::make_unique<QProcess>();
  process->setProgram(QString::fromStdString(launch.program.string()));
  QStringList args;
  for (const auto& a : launch.arguments) args << QString::fromStdString(a);
  process->setArguments(args);
  process->setWorkingDirectory(QString::fromStdString(launch.workingFolder.string()));
  QProcessEnvironment env;  // exactly the plan's variables
  for (const auto& [name, value] : launch.environment)
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  process->setProcessEnvironment(env);
  process->start();
  // On failure the local pointer frees the process and m_process stays empty, so IsRunning()
  // answers false.
  if (!process->waitForStarted(5000)) return false;
  m_process = std::move(process);
  return true;
}
