// Writes the files benchmark's large configuration with a given number of devices (20 pages of
// 30 buttons each, 500 distinct bitmaps) as an archive:
//   tw4800_large_zcf DEVICES FILE.zcf
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "documents/testing/DocumentFixtures.h"

using namespace tw4800::config::test;

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: %s DEVICES FILE.zcf\n", argv[0]);
    return 2;
  }
  Env env;
  auto doc = largeDocument(env, std::atoi(argv[1]));
  if (!doc->doc->SetFileName(std::filesystem::absolute(argv[2]).string()) ||
      !doc->doc->SaveFile(0)) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
