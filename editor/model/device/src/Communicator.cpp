/*
 * Moves configuration images between the application's folders and a remote, over the serial port
 * stored in the settings. Each transfer first goes through CheckEdition, which turns the stored
 * port and the remote's version text into a usable port number or 0; a port below 1 ends the
 * operation before the transfer call. The link library's nonzero result becomes true.
 */
#include "device/Communicator.h"

#include <sys/stat.h>

#include <cstring>

#include "core/Registry.h"
#include "core/TraceLog.h"
#include "files/WorkFolders.h"
#include "res/Resource.h"
#include "tw4800/edition.h"
#include "tw4800/morvik.h"
#include "tw4800/paths.h"
#include "tw4800/ui.h"

using tw4800::editor::Trace;
namespace fs = std::filesystem;

// This length is also the number of characters that IsValidOEMID compares for this edition.
static_assert(std::char_traits<char>::length(CCommunicatorTW4800::kEditionId) == 5);

namespace tw4800::device {
fs::path FactoryImagePath() { return config::applicationFolder() / "TW4800" / "default.bin"; }
}  // namespace tw4800::device

namespace {

void stopBox(unsigned id) {
  tw4800::ui::messageBox(std::string(tw4800::res::ResourceString(id)), {}, tw4800::ui::Buttons::Ok,
                         tw4800::ui::Icon::Error);
}

int connectionPort() {
  return static_cast<int>(tw4800::editor::Registry().GetRegistryValue(tw4800::editor::setting::kConnection));
}

// A regular file that exists: the library would otherwise retry the connection three times
// before it found that it cannot open it.
bool isRegularFile(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

CCommunicator::~CCommunicator() = default;

// Only the first "OEM " counts, and text after the compared characters is ignored. With "OEM
// 48001" and "48001" the marker is at 0, so the five characters from position 4 are compared. A
// text that ends early does not match.
bool CCommunicator::IsValidOEMID(std::string text, std::string expected) {
  Trace("CCommunicator::IsValidOEMID", 40);
  const auto at = text.find("OEM ");
  if (at == std::string::npos) return false;
  return text.compare(at + 4, expected.size(), expected) == 0 && text.size() >= at + 4 + expected.size();
}

std::string CCommunicator::AskVersion(int port) {
  char buffer[256];
  // Zeroed so that a call that writes nothing leaves an empty string, which the callers take as no
  // answer.
  std::memset(buffer, 0, sizeof buffer);
  Get_GBOV_Substring(buffer, port);
  // Ends the text inside the buffer even when all 256 bytes were filled.
  buffer[255] = 0;
  return buffer;
}

// Shows no message, unlike CheckEdition: a missing port, silence and an unknown edition all give
// the same empty string.
std::string CCommunicator::GetConnectedOEM() {
  Trace("CCommunicator::GetConnectedOEM", 40);
  const int port = connectionPort();
  if (port < 1) return {};
  const std::string version = AskVersion(port);
  if (version.empty()) return {};
  if (IsValidOEMID(version, tw4800::kEditionLXA720Text)) return tw4800::kEditionLXA720Text;
  if (IsValidOEMID(version, tw4800::kEditionTW4800Text)) return tw4800::kEditionTW4800Text;
  return {};
}

int CCommunicator::CheckEdition(const std::string& edition) {
  const int port = connectionPort();
  if (port < 1) {
    stopBox(kStrNoConnection);
    return 0;
  }
  const std::string version = AskVersion(port);
  // Silence gets the same message as a missing port; only a remote that answered can be reported
  // as the wrong device.
  if (version.empty()) {
    stopBox(kStrNoConnection);
    return 0;
  }
  if (!IsValidOEMID(version, edition)) {
    stopBox(kStrWrongDevice);
    return 0;
  }
  return port;
}

CCommunicatorTW4800::~CCommunicatorTW4800() = default;

bool CCommunicatorTW4800::DownloadCF() {
  Trace("CCommunicatorTW4800::DownloadCF", 40);
  const fs::path data = tw4800::config::dataFolder();
  const fs::path bin = data / tw4800::config::kBinFileName;
  // The rename fails when a .bin is already there, so a stale image is never sent.
  if (!tw4800::paths::renameNoReplace(data / tw4800::config::kCfFileName, bin)) return false;
  const int port = CheckEdition(kEditionId);
  if (port < 1) return false;
  return Download(bin.string(), port) != 0;
}

bool CCommunicatorTW4800::Revert() {
  Trace("CCommunicatorTW4800::Revert", 40);
  const fs::path image = tw4800::device::FactoryImagePath();
  const int port = CheckEdition(kEditionId);
  if (port < 1) return false;
  if (!isRegularFile(image)) {
    Trace("CCommunicatorTW4800::Revert, failure => no factory image", 0);
    return false;
  }
  return Download(image.string(), port) != 0;
}

// The edition check comes first, so a remote of another edition is turned away before Upload is
// given the target path.
bool CCommunicatorTW4800::UploadCF() {
  Trace("CCommunicatorTW4800::UploadCF", 40);
  const int port = CheckEdition(kEditionId);
  if (port < 1) return false;
  return Upload((tw4800::config::dataUploadFolder() / tw4800::config::kBinFileName).string(), port) != 0;
}
