#include "dialogs/EmulatorProcess.h"

#include <QProcessEnvironment>

#include "core/TraceLog.h"

namespace {
constexpr int kEndWaitMs = 3000;
}

CEmulatorProcess::CEmulatorProcess() = default;

CEmulatorProcess::~CEmulatorProcess() { Terminate(); }

bool CEmulatorProcess::IsRunning() const { return m_pProcess && m_pProcess->state() != QProcess::NotRunning; }

void CEmulatorProcess::Terminate() {
  tw4800::editor::Trace("CEmulatorProcess::Terminate", 40);
  if (!m_pProcess) return;
  if (m_pProcess->state() != QProcess::NotRunning) {
    m_pProcess->terminate();
    if (!m_pProcess->waitForFinished(kEndWaitMs)) {
      m_pProcess->kill();
      m_pProcess->waitForFinished(kEndWaitMs);
    }
  }
  m_pProcess.reset();
}

bool CEmulatorProcess::Start(const tw4800::device::EmulatorLaunch& launch) {
  tw4800::editor::Trace("CEmulatorProcess::Start", 40);
  Terminate();
  auto process = std::make_unique<QProcess>();
  process->setProgram(QString::fromStdString(launch.program.string()));
  QStringList arguments;
  for (const auto& a : launch.arguments) arguments << QString::fromStdString(a);
  process->setArguments(arguments);
  process->setWorkingDirectory(QString::fromStdString(launch.workingFolder.string()));
  QProcessEnvironment env;
  for (const auto& [name, value] : launch.environment)
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  process->setProcessEnvironment(env);
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->start();
  if (!process->waitForStarted(kEndWaitMs)) return false;
  m_pProcess = std::move(process);
  return true;
}
