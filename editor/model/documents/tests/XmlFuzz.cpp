// Fuzz target: arbitrary bytes as the XML file of a configuration. The reader must refuse or
// read it without a crash, a hang or a leak, and leave a consistent document either way.
#include <cstddef>
#include <cstdint>

#include "documents/testing/DocumentFixtures.h"

using namespace tw4800::config::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Env env;
  static const std::filesystem::path file = env / "fuzz" / "panelsmith.xml";
  writeText(file, std::string_view(reinterpret_cast<const char*>(data), size));
  auto d = newDocument();
  CFactoryTW4800 f;
  if (f.LoadXMLFile(d->doc.get(), file.string()) == 1) {
    // A document that was read can be written again.
    CFactoryTW4800 w;
    w.SetWorkFolder((env / "fuzz-out").string());
    w.SaveArchitecture(d->doc.get(), false);
  }
  return 0;
}
