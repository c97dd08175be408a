// Writes the translate benchmark's configuration with a given number of devices:
//   tw4800_translate_config FOLDER DEVICES
// FOLDER then holds "panelsmith.xml" and its "Bitmaps" folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "BenchConfiguration.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: %s FOLDER DEVICES\n", argv[0]);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  std::printf("%s\n",
              tw4800::translator::bench::writeConfiguration(argv[1], std::atoi(argv[2])).c_str());
  return 0;
}
