// One forward translation through the library's export, as the editor calls it:
//   tw4800_translate_once IN.xml OUT.cf
#include <cstdio>
#include <string>

#include "TW4800_Translate.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN.xml OUT.cf\n", argv[0]);
    return 2;
  }
  if (TW4800_Translate(argv[1], argv[2], 1, 0) != 1) {
    std::fprintf(stderr, "translation failed\n");
    return 1;
  }
  return 0;
}
