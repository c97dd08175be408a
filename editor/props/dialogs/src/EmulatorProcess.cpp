/*
 * Runs the emulator as a single child process and tells the user when it fails soon after its
 * start. Start() ends a previous process first, and the destructor ends the last one, so the
 * emulator does not outlive this object. Error output is collected while it runs and serves as the
 * reason in the failure message.
 */
#include "dialogs/EmulatorProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "core/TraceLog.h"
#include "res/Resource.h"
#include "tw4800/ui.h"

namespace {
constexpr int kEndWaitMs = 3000;
}

CEmulatorProcess::CEmulatorProcess() = default;

CEmulatorProcess::~CEmulatorProcess() { Terminate(); }

// A process that is still starting counts as running too.
bool CEmulatorProcess::IsRunning() const { return m_pProcess && m_pProcess->state() != QProcess::NotRunning; }

// Asks politely first and kills only after 3000 ms. With the second wait this can block the caller
// for about 6 seconds. It does nothing if no process is held.
void CEmulatorProcess::Terminate() {
  tw4800::editor::Trace("CEmulatorProcess::Terminate", 40);
  if (!m_pProcess) return;
  m_pProcess->disconnect();  // an end asked for is no failure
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
  // Starts out empty, so once launch.environment has entries the child gets those in place of the
  // editor's own variables.
  QProcessEnvironment env;
  for (const auto& [name, value] : launch.environment)
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  process->setProcessEnvironment(env);
  // The output goes on to the editor's; the error output too, and its end is kept for a message.
  process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
  m_errors.clear();
  QProcess* p = process.get();
  QObject::connect(p, &QProcess::readyReadStandardError, p, [this, p] {
    const QByteArray chunk = p->readAllStandardError();
    std::fwrite(chunk.constData(), 1, static_cast<size_t>(chunk.size()), stderr);
    m_errors += chunk;
    // Only the tail is kept, so a long-running emulator can't fill the memory and the last lines,
    // nearest to the failure, survive.
    if (m_errors.size() > kKeptErrorBytes) m_errors = m_errors.right(kKeptErrorBytes);
  });
  // The clock is shared with the handler, which runs after Start() has returned.
  auto clock = std::make_shared<QElapsedTimer>();
  QObject::connect(
      p, &QProcess::finished, p, [this, p, clock](int code, QProcess::ExitStatus status) {
        // Picks up what arrived after the last read signal, so the final error lines are not lost.
        m_errors += p->readAllStandardError();
        // A late end or a clean exit with code 0 is no failure. A crash within kEarlyEndMs is
        // reported whatever its code.
        if (clock->elapsed() > kEarlyEndMs || (status == QProcess::NormalExit && code == 0)) return;
        std::string reason =
            QString::fromLocal8Bit(m_errors.right(kKeptErrorBytes)).trimmed().toStdString();
        // Without error output the message falls back to the exit itself, for example "The
        // emulator ended with code 3."
        if (reason.empty())
          reason = status == QProcess::CrashExit
                       ? "The emulator crashed."
                       : "The emulator ended with code " + std::to_string(code) + ".";
        tw4800::editor::Trace(
            "CEmulatorProcess::Start, failure => the emulator ended at once: " + reason, 0);
        const std::string text =
            std::string(tw4800::res::ResourceString(kStrEmulatorNotLoaded)) + "\n\n" + reason;
        // Shown once the process object is done with its signal.
        QTimer::singleShot(0, qApp, [text] { tw4800::ui::messageBox(text); });
      });
  clock->start();
  process->start();
  // The process becomes a member only after it has started. On failure the local pointer destroys
  // it, and IsRunning() stays false.
  if (!process->waitForStarted(kEndWaitMs)) return false;
  m_pProcess = std::move(process);
  return true;
}
