// CFTranslator::TranslateToXml: load the image, walk it, write the XML, free the image.
#include "tw4800/reverse_translate.h"

#include <sys/stat.h>

#include <mutex>

#include "image_walker.h"
#include "output_files.h"
#include "tw4800/cfaccess.h"
#include "tw4800/paths.h"

namespace tw4800 {

namespace {

std::mutex gReverseMutex;

// Frees the loaded image however the call ends.
struct Loaded {
  Loaded() = default;
  ~Loaded() { CfUnload(); }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
};

bool folderExists(const std::string& outputPath) {
  const std::size_t sep = paths::lastSeparator(outputPath);
  const std::string folder = sep == std::string::npos ? std::string(".") : outputPath.substr(0, sep + 1);
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The output names a folder (an existing one, or a path ending in a separator, "." or ".."):
// no XML file can take its place.
bool namesFolder(const std::string& outputPath) {
  if (outputPath.empty()) return false;
  const std::string name = paths::fileName(outputPath);
  if (name.empty() || name == "." || name == "..") return true;
  struct stat st {};
  return ::stat(outputPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int ReverseTranslate(const std::string& in, const std::string& out) {
  std::lock_guard<std::mutex> lock(gReverseMutex);
  int error = kReverseOk;
  Loaded loaded;
  if (in.empty() || CfLoad(in.c_str()) != 0) return kReverseBadImage;
  // The image is what the file holds: a record past its end is one the file lost.
  struct stat image {};
  if (::stat(in.c_str(), &image) != 0 || !S_ISREG(image.st_mode)) return kReverseBadImage;
  // Refused before anything is written: the Bitmaps folder would land beside the folder.
  if (namesFolder(paths::toSlashes(out))) return kReverseXmlNotWritten;
  // What killed calls left there is finished or undone first.
  {
    const std::string o = paths::toSlashes(out);
    const std::size_t sep = paths::lastSeparator(o);
    reverse::CleanUpDeadRuns(sep == std::string::npos ? std::string(".") : sep == 0 ? std::string("/") : o.substr(0, sep),
                             paths::fileName(o));
  }

  reverse::XmlElementWriter writer(out);
  reverse::CFImageWalker walker(writer, error, static_cast<std::uint64_t>(image.st_size));
  walker.Walk();
  // A damaged image (a record past its end, a reference to an element it does not give), or
  // one past the document's budget: no XML, and the bitmap files written are removed.
  if (!walker.completed()) return kReverseBadImage;
  if (out.empty() || !writer.WriteDocument()) {
    if (error == kReverseOk) error = folderExists(writer.GetOutputPath()) ? kReverseXmlNotWritten : kReverseNoBitmapFolder;
    return error;  // the writer removes the bitmap files it wrote
  }
  return error;
}

}  // namespace tw4800
