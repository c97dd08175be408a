// Reads arbitrary bytes as an XML configuration and builds its image in memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cf_translator.h"
#include "tw4800/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tw4800;
  static const bool quiet = [] {
    ui::setHeadlessEcho(false);
    return true;
  }();
  (void)quiet;
  ui::clearShown();
  // Bitmap paths resolve inside a folder that does not exist, so no file is ever read.
  translator::CFTranslator t("/nonexistent/tw4800-fuzz");
  if (!t.LoadXmlText(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  try {
    t.ParseConfigurationFile();
    const auto image = t.BuildImageBytes(0);
    if (image.size() % 2 != 0) __builtin_trap();
  } catch (const translator::TranslateError&) {
  }
  return 0;
}
