// The generator's command line: options it does not know are refused with its usage, and
// nothing is written; only a plain argument (or one after "--") names the output.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Each case starts the generator as a child process in its own new folder, then compares the exit
// code, the folder's contents and the printed usage with what the case expects. The run helper
// hands back exit code, stdout and stderr together, so the checks need no process handling. The
// environment declared here is passed on unchanged to the child.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct GenRun {
  int exitCode = -1;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the generator in `dir` with stdout and stderr caught in files outside it.
GenRun runGenerator(const fs::path& dir, const fs::path& logs, const std::vector<std::string>& args) {
  std::vector<std::string> all = {TW4800_SYSIMAGE_GEN};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of `all`, so that vector must be complete before this
  // loop and stay alive until the spawn returns.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path out = logs / "out.txt", err = logs / "err.txt";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order they were added, so both log files are opened before the child
  // changes folder.
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  GenRun r;
  if (rc != 0) return r;
  int status = 0;
  // The exit code stays -1 when the child dies from a signal, which matches no case. Waiting first
  // also means the logs are complete when read.
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

struct CliCase {
  const char* what;
  std::vector<std::string> args;
  int exitCode;
  // Also false for the runs that succeed and write a file; for those no usage text is looked for.
  bool usageOnStdout;         // else on stderr
  std::vector<std::string> files;  // what the folder holds afterwards
};

TEST(SysimageGenCommandLine, RefusesWhatItDoesNotKnow) {
  char tmpl[] = "/tmp/tw4800-gen-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  const CliCase cases[] = {
      {"help", {"--help"}, 0, true, {}},
      {"short help", {"-h"}, 0, true, {}},
      {"help after the output", {"out.cpp", "--help"}, 0, true, {}},
      {"unknown long option", {"--output"}, 2, false, {}},
      {"unknown option and a path", {"-o", "out.cpp"}, 2, false, {}},
      {"no argument", {}, 2, false, {}},
      {"two outputs", {"a.cpp", "b.cpp"}, 2, false, {}},
      {"empty output", {""}, 2, false, {}},
      {"a name with a dash after --", {"--", "-odd.cpp"}, 0, false, {"-odd.cpp"}},
      {"a plain output", {"image.cpp"}, 0, false, {"image.cpp"}},
  };
  int n = 0;
  for (const CliCase& c : cases) {
    // The logs go into a sibling folder, so the listing of `dir` below holds just what the
    // generator made.
    const fs::path dir = root / std::to_string(n), logs = root / ("logs" + std::to_string(n));
    ++n;
    fs::create_directories(dir);
    fs::create_directories(logs);
    const GenRun r = runGenerator(dir, logs, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().filename().string());
    // Directory order is unspecified; comparing vectors works because no case expects more than
    // one file.
    EXPECT_EQ(files, c.files) << c.what;
    if (c.exitCode != 0 || c.usageOnStdout) {
      const std::string& shown = c.usageOnStdout ? r.out : r.err;
      EXPECT_NE(shown.find("usage:"), std::string::npos) << c.what << ": " << shown;
    }
    for (const std::string& f : c.files)
      EXPECT_NE(slurp(dir / f).find("const unsigned char* data()"), std::string::npos) << c.what;
  }
  fs::remove_all(root);
}

}  // namespace
