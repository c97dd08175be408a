/*
 * Checks the two paths and then drives one CFTranslator through LoadXml, ParseConfigurationFile
 * and BuildImage, stopping at the first step that fails. Each failure handled here becomes the
 * text of the returned ForwardResult, and a TranslateError from parsing or building is also shown
 * in an error box.
 */
#include "forward.h"

#include <filesystem>
#include <new>

#include "cf_translator.h"
#include "tw4800/bitmap/device_bitmap.h"
#include "tw4800/paths.h"
#include "tw4800/ui.h"

namespace tw4800::translator {
namespace {

ForwardResult failure(std::string text) { return ForwardResult{false, std::move(text)}; }

void errorBox(const std::string& text) {
  ui::Message m;
  m.text = text;
  m.title = bitmap::kErrorCaption;
  m.buttons = ui::Buttons::Ok;
  m.icon = ui::Icon::Error;
  ui::messageBox(m);
}

bool isWebAddress(std::string_view p) {
  if (p.size() < 5) return false;
  const std::string_view scheme = p.substr(0, 5);
  static constexpr char kHttp[] = "http:";
  // Setting bit 0x20 lowers an ASCII capital, so 'H' (0x48) compares as 'h' (0x68).
  for (int i = 0; i < 5; ++i)
    if ((scheme[i] | 0x20) != kHttp[i] && scheme[i] != kHttp[i]) return false;
  return true;
}

}  // namespace

ForwardResult TranslateForward(const std::string& in, const std::string& out, std::uint32_t base) {
  if (in.empty() || out.empty()) return failure("An input or output path is empty");
  // Web addresses are not loaded: the configuration is a local file.
  if (isWebAddress(in)) return failure(std::string("The configuration must be a local file: ").append(in));
  const std::string input = paths::toSlashes(in);
  const std::string output = paths::toSlashes(out);
  // Relative bitmap paths resolve against the XML's folder; the process's current folder is
  // never changed.
  std::filesystem::path folder = paths::folderOf(input);
  // With no folder part, a separator at index 0, as in "/a.xml", means the root, while a bare
  // "a.xml" means the current folder.
  if (folder.empty()) folder = paths::lastSeparator(input) == 0 ? std::filesystem::path("/") : std::filesystem::path(".");
  try {
    CFTranslator translator(folder);
    if (!translator.LoadXml(input)) return failure(translator.error());
    try {
      translator.ParseConfigurationFile();
      // Tested before BuildImage, so that a failed picture leaves the output file untouched.
      if (translator.bitmapFailed()) return failure("A picture of the configuration could not be converted");
      if (!translator.BuildImage(output, base)) return failure(translator.error());
    } catch (const TranslateError& e) {
      errorBox(e.what());
      return failure(e.what());
    }
  } catch (const std::bad_alloc&) {
    return failure("Out of memory");
  }
  return ForwardResult{true, {}};
}

}  // namespace tw4800::translator
