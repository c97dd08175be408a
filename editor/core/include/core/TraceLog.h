// The editor's trace log and the process-wide access to it.
//
// Nearly every operation of the editor writes one line on entry: the class and operation name
// joined by "::", with a level (0 failures, 5 bitmap-pool events, 10 user commands, 20 start
// and exit, 40 ordinary operations, 50 frequent handlers). Only lines whose level is at or
// below the threshold reach the file. Each written line is
// "dd/mm/YYYY HH:MM:SS - text\n" in local time, written with one write(2) call.
#pragma once

#include <atomic>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

class CTraceLog {
 public:
  CTraceLog() = default;
  virtual ~CTraceLog();
  CTraceLog(const CTraceLog&) = delete;
  CTraceLog& operator=(const CTraceLog&) = delete;

  // Stores the threshold, then creates or truncates the file. False when it cannot be created;
  // every later Write then drops its line.
  bool Open(const std::filesystem::path& fileName, int threshold);
  // Writes one line when level <= threshold. Never fails towards the caller: an error (log
  // not open, disk full) drops the line.
  void Write(std::string text, int level);

  int GetThreshold() const { return m_threshold; }
  bool IsOpen() const { return m_fd >= 0; }

  // "dd/mm/YYYY HH:MM:SS - text\n" for a given time (exposed for tests).
  static std::string FormatLine(std::string_view text, std::time_t when);

 private:
  int m_fd = -1;
  int m_threshold = 0;
};

// The log file of a program: its own path with the extension ".log" (TW4800Setup ->
// TW4800Setup.log in the same folder).
std::filesystem::path TraceLogPathFor(const std::filesystem::path& program);

namespace tw4800::editor {

// The one trace log of the process. The application object owns it and installs it at
// start-up with SetTraceLog; until then (and in tests that install none) a built-in log that
// was never opened takes the lines and drops them. SetTraceLog(nullptr) restores that default.
// The pointer may be read from worker threads; install it before they start, and uninstall it
// (SetTraceLog(nullptr)) before the installed log is destroyed.
void SetTraceLog(CTraceLog* log);

namespace detail {
extern std::atomic<CTraceLog*> g_installedLog;
extern CTraceLog g_droppingLog;
}  // namespace detail

inline CTraceLog& TraceLog() {
  CTraceLog* log = detail::g_installedLog.load(std::memory_order_acquire);
  return log ? *log : detail::g_droppingLog;
}

// True when a line of this level would be written (format expensive texts only then).
inline bool TraceEnabled(int level) { return level <= TraceLog().GetThreshold(); }

// Writes a trace line; lines above the threshold cost one comparison.
inline void Trace(const char* text, int level = 40) {
  CTraceLog& log = TraceLog();
  if (level <= log.GetThreshold()) log.Write(text, level);
}
inline void Trace(const std::string& text, int level = 40) {
  CTraceLog& log = TraceLog();
  if (level <= log.GetThreshold()) log.Write(text, level);
}

}  // namespace tw4800::editor
