// Fuzz target: arbitrary bytes as a configuration archive. Unpacking must refuse or succeed
// without a crash, and never write outside its folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "files/Compression.h"
#include "tw4800/testing/TempFolder.h"
#include "files/WorkFolders.h"

namespace fs = std::filesystem;
using namespace tw4800::config;
using namespace tw4800::testing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TempFolder dir;
  static const fs::path archive = dir / "in.zcf";
  static const fs::path inside = dir / "box" / "inside";
  fs::create_directories(inside);
  writeText(archive, std::string_view(reinterpret_cast<const char*>(data), size));
  CCompression c;
  c.Extract(archive.string(), inside.string());
  c.GetGlobalComment(archive.string());
  // Only "inside" may have changed below "box".
  for (const auto& e : fs::directory_iterator(dir / "box"))
    if (e.path().filename() != "inside") std::abort();
  cleanUpDir(inside);
  return 0;
}
