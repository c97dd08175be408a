// Random and mutated CF images through the reverse translation. Inputs whose first byte is
// even get a valid version and edition, so that most of them reach the walker; when its low
// two bits are 2, the input's tail also lands where an append area and its relocation table
// lie in an image read back from a device. An image accepted whole gives XML that the forward
// direction translates again.
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "forward.h"
#include "tw4800/cf_format.h"
#include "tw4800/edition.h"
#include "tw4800/reverse_translate.h"
#include "tw4800/ui.h"

namespace {

const std::filesystem::path& folder() {
  // Never destroyed: the folder is removed at exit, after the static destructors have run.
  static const std::filesystem::path& dir = *new std::filesystem::path([] {
    // A memory file system when there is one: files that replace others are synced to its disk.
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "tw4800-reverse-fuzz-XXXXXX").string();
    const char* made = mkdtemp(tmpl.data());
    if (made == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(folder()); });
    // The forward direction's converted pictures go into the user's temporary folder: one here.
    const std::filesystem::path run = std::filesystem::path(made) / "run";
    std::filesystem::create_directory(run);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    return std::filesystem::path(made);
  }());
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  if (image.size() >= 6 && (image[0] & 1) == 0) {
    image[0] = tw4800::cf::kVersionMinor;
    image[1] = tw4800::cf::kVersionMajor;
    tw4800::cf::writeU32(image.data(), 2, tw4800::kEditionTW4800);
    if ((data[0] & 3) == 2 && size > 64 && size < 0x10000) {
      const std::size_t tail = std::min<std::size_t>(size / 2, 1024);
      std::vector<uint8_t> flash(0x80000, 0xFF);
      std::copy(image.begin(), image.end(), flash.begin());
      std::copy(data + size - tail, data + size, flash.begin() + 0x10000);
      std::copy(data + size - tail, data + size, flash.end() - static_cast<std::ptrdiff_t>(tail));
      image = std::move(flash);
    }
  }
  const std::filesystem::path in = folder() / "panelsmith.bin";
  {
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  const int code = tw4800::ReverseTranslate(in.string(), (folder() / "panelsmith.xml").string());
  if (code < 0 || code > tw4800::kReverseXmlNotWritten) std::abort();
  std::error_code ec;
  // A refused image writes nothing; any other outcome writes the XML.
  const bool xml = std::filesystem::exists(folder() / "panelsmith.xml", ec);
  if (code == tw4800::kReverseBadImage &&
      (xml || std::filesystem::exists(folder() / "Bitmaps", ec)))
    std::abort();
  if (code != tw4800::kReverseBadImage && !xml) std::abort();
  if (code == tw4800::kReverseOk) {
    tw4800::ui::setHeadlessEcho(false);
    const auto again = tw4800::translator::TranslateForward((folder() / "panelsmith.xml").string(),
                                                            (folder() / "again.cf").string(), 0);
    if (!again.ok) {
      std::fprintf(stderr, "the forward direction refuses the XML: %s\n", again.error.c_str());
      std::abort();
    }
    tw4800::ui::clearShown();
  }
  std::filesystem::remove_all(folder() / "run" / "tw4800", ec);
  std::filesystem::remove(folder() / "again.cf", ec);
  std::filesystem::remove_all(folder() / "Bitmaps", ec);
  std::filesystem::remove(folder() / "panelsmith.xml", ec);
  return 0;
}
