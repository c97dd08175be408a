#include "core/TraceLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

CTraceLog::~CTraceLog() {
  if (m_fd >= 0) ::close(m_fd);  // an error while closing is dropped
}

bool CTraceLog::Open(const std::filesystem::path& fileName, int threshold) {
  m_threshold = threshold;
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  m_fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return m_fd >= 0;
}

std::string CTraceLog::FormatLine(std::string_view text, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  const size_t n = std::strftime(stamp, sizeof stamp, "%d/%m/%Y %H:%M:%S", &local);
  std::string line(stamp, n);
  line += " - ";
  line += text;
  line += '\n';
  return line;
}

void CTraceLog::Write(std::string text, int level) {
  if (level > m_threshold) return;
  if (m_fd < 0) return;
  const std::string line = FormatLine(text, std::time(nullptr));
  // One write call per line; a short write or an error drops the rest of the line.
  ssize_t r;
  do {
    r = ::write(m_fd, line.data(), line.size());
  } while (r < 0 && errno == EINTR);
}

std::filesystem::path TraceLogPathFor(const std::filesystem::path& program) {
  std::filesystem::path log = program;
  log.replace_extension(".log");
  return log;
}

namespace tw4800::editor {
namespace detail {
std::atomic<CTraceLog*> g_installedLog{nullptr};
constinit CTraceLog g_droppingLog;  // never opened: drops every line
}  // namespace detail

void SetTraceLog(CTraceLog* log) { detail::g_installedLog.store(log, std::memory_order_release); }

}  // namespace tw4800::editor
