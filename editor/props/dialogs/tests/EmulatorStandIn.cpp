// A stand-in for the simulator program: records its arguments, its folder and its environment
// in "launch.txt" of its current folder, then stays up until it is ended (or ends at once when
// its image path holds "crash", as a simulator that crashed; "noauth" ends it at once with an
// error, as a simulator that could not reach its display; "quick" ends it at once, without one).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

extern char** environ;

int main(int argc, char** argv) {
  std::ofstream out("launch.txt", std::ios::trunc);
  out << "argc=" << argc << "\n";
  for (int i = 1; i < argc; ++i) out << "arg=" << argv[i] << "\n";
  char cwd[4096] = {};
  if (getcwd(cwd, sizeof cwd)) out << "cwd=" << cwd << "\n";
  for (char** e = environ; *e; ++e) out << "env=" << *e << "\n";
  out << "pid=" << getpid() << "\n";
  out.close();
  if (argc > 1 && std::strstr(argv[1], "crash")) return 3;
  if (argc > 1 && std::strstr(argv[1], "noauth")) {
    std::fputs("Authorization required, but no authorization protocol specified\n", stderr);
    std::fputs("could not connect to display :42\n", stderr);
    return 1;
  }
  if (argc > 1 && std::strstr(argv[1], "quick")) return 0;
  for (int i = 0; i < 600; ++i) usleep(100000);
  return 0;
}
