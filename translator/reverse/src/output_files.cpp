/*
 * Puts a run's pictures and XML in place by renames and repairs what killed runs left behind.
 * Scratch names carry the run's token, whose leading process id lets a later run tell whether the
 * writer still lives. The marker file travels with the staged pictures, so the folder that holds
 * it tells CleanUpDeadRuns whether to undo or to finish a run.
 */
#include "output_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "tw4800/paths.h"

namespace tw4800::reverse {

namespace {

constexpr std::string_view kStagedPrefix = ".Bitmaps.";
constexpr std::string_view kMarkerPrefix = ".run.";
constexpr std::string_view kOldSuffix = ".old";
constexpr std::string_view kTmpSuffix = ".tmp";

std::atomic<int> gSteps{0};
std::atomic<void (*)(int)> gStepHook{nullptr};

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  ::closedir(d);
  return names;
}

// The process that a run token or a unique name part ("<pid>-...") names; 0 when none.
pid_t tokenPid(std::string_view token) {
  pid_t pid = 0;
  std::size_t i = 0;
  // The bound keeps the number within 32 bits: nine digits give at most 999999999 and a tenth is
  // not read, so a longer number meets a digit where '-' is required and yields 0. What follows
  // the '-' is ignored, so a token with a suffix works too.
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9' && pid < 100000000; ++i)
    pid = pid * 10 + (token[i] - '0');
  return i > 0 && i < token.size() && token[i] == '-' ? pid : 0;
}

// A run whose writer no longer lives (a process id that is in use again counts as living).
bool deadRun(std::string_view token) {
  const pid_t pid = tokenPid(token);
  if (pid <= 0 || pid == ::getpid()) return false;
  // Signal 0 sends nothing and only asks whether the process exists. Another error, such as EPERM
  // for another user's process, does not mean it is gone, so only ESRCH counts as dead.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string NewRunToken() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d-%u%08x%08x", static_cast<int>(::getpid()), counter++, rd(), rd());
  return buf;
}

std::string StagedFolderName(std::string_view token) { return std::string(kStagedPrefix) + std::string(token); }
std::string MarkerName(std::string_view token) { return std::string(kMarkerPrefix) + std::string(token); }
std::string ScratchXmlName(std::string_view xmlName, std::string_view token) {
  return "." + std::string(xmlName) + "." + std::string(token) + std::string(kTmpSuffix);
}

NewFile WriteNewFile(const std::string& path, std::string_view data, std::optional<mode_t> mode, bool sync) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? NewFile::Exists : NewFile::Failed;
  bool ok = (!mode || ::fchmod(fd, *mode) == 0) && paths::writeAll(fd, data.data(), data.size()) && (!sync || ::fsync(fd) == 0);
  if (::close(fd) != 0) ok = false;
  // O_EXCL ensured that this call created the file, so the removal cannot hit one that was there
  // before.
  if (!ok) ::unlink(path.c_str());
  return ok ? NewFile::Written : NewFile::Failed;
}

void SetStepHook(void (*hook)(int step)) {
  gSteps = 0;
  gStepHook = hook;
}

void StepPoint() {
  const int step = ++gSteps;
  if (auto* hook = gStepHook.load()) hook(step);
}

bool RenamePath(const std::string& from, const std::string& to, unsigned flags, const std::string& old) {
  StepPoint();
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag.
  if (flags == RENAME_NOREPLACE) {
    if (exists(to)) {
      errno = EEXIST;
      return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
  }
  // When this fallback succeeds, the former `to` lies under `old`, not under `from` as after a
  // real exchange, so the caller has a different folder to clear. If the second rename fails, the
  // first is taken back.
  if (flags != RENAME_EXCHANGE || old.empty() || ::rename(to.c_str(), old.c_str()) != 0) return false;
  StepPoint();
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  ::rename(old.c_str(), to.c_str());
  return false;
}

void RemoveStagedFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

void LinkOldPictures(const std::string& bitmaps, const std::string& staged) {
  for (const std::string& name : entries(bitmaps)) {
    // Another run's marker is not carried over, because its place in Bitmaps is what records that
    // run's exchange as done.
    if (startsWith(name, kMarkerPrefix)) continue;
    const std::string from = bitmaps + "/" + name;
    struct stat st {};
    // Folders cannot be hard-linked; ClearOldFolder moves them across later. With flags 0, linkat
    // links a symbolic link itself and not its target.
    if (::lstat(from.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
    ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, (staged + "/" + name).c_str(), 0);  // EEXIST: written anew
  }
}

void ClearOldFolder(const std::string& old, const std::string& bitmaps) {
  StepPoint();
  for (const std::string& name : entries(old)) {
    const std::string from = old + "/" + name;
    const std::string to = bitmaps + "/" + name;
    if (!exists(to)) {
      RenamePath(from, to, RENAME_NOREPLACE);
    } else if (!isFolder(from)) {
      ::unlink(from.c_str());
    }
  }
  ::rmdir(old.c_str());  // a folder of the same name as one in Bitmaps keeps it
}

void CleanUpDeadRuns(const std::string& folder, const std::string& xmlName) {
  const std::string bitmaps = folder + "/Bitmaps";
  const std::vector<std::string> names = entries(folder);
  // Runs with a staged or old folder, and those whose marker is in Bitmaps.
  std::vector<std::string> tokens;
  for (std::string_view n : names) {
    if (!startsWith(n, kStagedPrefix)) continue;
    n.remove_prefix(kStagedPrefix.size());
    if (endsWith(n, kOldSuffix)) n.remove_suffix(kOldSuffix.size());
    if (deadRun(n)) tokens.emplace_back(n);
  }
  const std::vector<std::string> inBitmaps = entries(bitmaps);
  for (std::string_view n : inBitmaps)
    if (startsWith(n, kMarkerPrefix) && deadRun(n.substr(kMarkerPrefix.size())))
      tokens.emplace_back(n.substr(kMarkerPrefix.size()));
  for (const std::string& token : tokens) {
    const std::string staged = folder + "/" + StagedFolderName(token);
    const std::string old = staged + std::string(kOldSuffix);
    if (exists(staged + "/" + MarkerName(token))) {
      // Killed before its pictures took the place of the old: undone.
      RemoveStagedFolder(staged);
      // Bitmaps is missing when the run died between the two renames of RenamePath's fallback; its
      // pictures then wait in `old`.
      if (isFolder(old) && !exists(bitmaps)) RenamePath(old, bitmaps);
      continue;
    }
    if (exists(bitmaps + "/" + MarkerName(token))) {
      // Killed after: its XML follows its pictures.
      const std::string suffix = "." + token + std::string(kTmpSuffix);
      // With the token 12-0ab, the name .a.xml.12-0ab.tmp has 17 characters and the suffix 11, so
      // 17 - 11 - 1 = 5 are kept from index 1: a.xml. The size test demands at least one character
      // between the leading dot and the suffix.
      for (const std::string& n : names)
        if (n.size() > suffix.size() + 1 && n[0] == '.' && endsWith(n, suffix))
          RenamePath(folder + "/" + n, folder + "/" + n.substr(1, n.size() - suffix.size() - 1));
    }
    // The marker is removed only after this step. If the clean-up is itself cut short here, the
    // next one finds the marker in Bitmaps and takes the run up again.
    for (const std::string& f : {staged, old})
      if (isFolder(f)) ClearOldFolder(f, bitmaps);
    ::unlink((bitmaps + "/" + MarkerName(token)).c_str());
  }
  // Scratch files of dead runs: XML not yet renamed, pictures staged by earlier versions.
  const std::string xmlPrefix = "." + xmlName + ".";
  // This has to follow the loop above, which still needs the scratch XML of a run it finishes.
  for (const std::string& n : entries(folder))
    if (startsWith(n, xmlPrefix) && endsWith(n, kTmpSuffix) && deadRun(std::string_view(n).substr(xmlPrefix.size())))
      ::unlink((folder + "/" + n).c_str());
  for (const std::string& n : inBitmaps) {
    if (!startsWith(n, ".Bitmap_Id") || !endsWith(n, ".new")) continue;
    const std::size_t at = n.find(".bmp.");
    // Adding 5 skips the characters of .bmp. so that the rest starts with the process id.
    if (at != std::string::npos && deadRun(std::string_view(n).substr(at + 5))) ::unlink((bitmaps + "/" + n).c_str());
  }
}

}  // namespace tw4800::reverse
