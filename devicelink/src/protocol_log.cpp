/*
 * Writes a text trace of link traffic to a stdio stream; while that stream is null, logging calls
 * write nothing. Opening sets the time base that later time stamps subtract. The first stamp at or
 * past the log's life closes the stream while logging is on, so the trace ends by itself without a
 * timer.
 */
#include "protocol_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <string>

namespace tw4800::devicelink {
namespace {
constexpr std::uint64_t kLogLifeMs = 200000;
}

void CProtocolLog::Open(const std::filesystem::path& path) {
  timeBase_ = clock_.nowMs();
  if (!on_) return;
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(path.parent_path(), ec)) return;
  // Created anew, never through a symbolic link left in its place.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // From here the stream owns the descriptor and fclose closes both; just a failed fdopen leaves
  // the descriptor to be closed by hand.
  file_ = fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    return;
  }
  std::fprintf(file_, "Morvik Protocoll file (Morvik, compiled %s %s)\r\n\r\n", __DATE__, __TIME__);
  std::fputs("\t\tDD-MM-YYYY HH:MM:SS\r\n", file_);
  std::fputs("\t\t-------------------\r\n", file_);
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::fprintf(file_, "\t\t%.02d-%.02d-%.04d %.02d:%.02d:%.02d\r\n", tm.tm_mday, tm.tm_mon + 1,
               tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::fputs("\r\n", file_);
  std::fputs(std::string(56, '*').c_str(), file_);
  std::fputs("\r\n\r\n", file_);
}

void CProtocolLog::LogText(std::string_view text) {
  if (on_ && file_) std::fwrite(text.data(), 1, text.size(), file_);
}

void CProtocolLog::LogByte(std::uint8_t byte) {
  if (on_ && file_) std::fprintf(file_, " %.2X", byte);
}

void CProtocolLog::LogTimeStamp() {
  const std::uint64_t ms = clock_.nowMs() - timeBase_;
  if (ms >= kLogLifeMs) {
    Close();
    return;
  }
  // 12345 ms after opening gives "012:345 ". The life limit above keeps the seconds at 199 or
  // less, so three digits suffice.
  if (on_ && file_)
    std::fprintf(file_, "\r\n%.3d:%.3d ", static_cast<int>(ms / 1000), static_cast<int>(ms % 1000));
}

void CProtocolLog::Close() {
  if (on_ && file_) {
    std::fputs("\r\n\r\n*** End of log ***", file_);
    std::fclose(file_);
    file_ = nullptr;
  }
}

}  // namespace tw4800::devicelink
