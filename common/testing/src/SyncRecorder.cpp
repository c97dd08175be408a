/*
 * Defines fsync and rename in place of the C library's, logs each call and passes it on to the
 * real function. Calls are kept only while a recorder exists, since its constructor makes the
 * shared list and its destructor deletes it. One mutex guards that list, as calls may come from
 * several threads.
 */
#include "tw4800/testing/SyncRecorder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace tw4800::testing {
namespace {

std::mutex g_mutex;
std::vector<std::string>* g_events = nullptr;

void record(std::string event) {
  std::lock_guard lock(g_mutex);
  if (g_events) g_events->push_back(std::move(event));
}

std::string fdPath(int fd) {
  char buf[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  // readlink writes no terminating NUL, so the string is built from the returned length.
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("?");
}

}  // namespace

SyncRecorder::SyncRecorder() {
  std::lock_guard lock(g_mutex);
  g_events = new std::vector<std::string>;
}

SyncRecorder::~SyncRecorder() {
  std::lock_guard lock(g_mutex);
  delete g_events;
  g_events = nullptr;
}

std::vector<std::string> SyncRecorder::events() const {
  std::lock_guard lock(g_mutex);
  return g_events ? *g_events : std::vector<std::string>{};
}

}  // namespace tw4800::testing

// The program's own definitions come before the C library's.
extern "C" int fsync(int fd) {
  using Fn = int (*)(int);
  // RTLD_NEXT finds the definition after this one; calling fsync by name would recurse.
  static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsync"));
  tw4800::testing::record("fsync " + tw4800::testing::fdPath(fd));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  using Fn = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "rename"));
  tw4800::testing::record(std::string("rename ") + from + " " + to);
  return real(from, to);
}
