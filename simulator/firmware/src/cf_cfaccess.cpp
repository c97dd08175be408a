// The boot's and the settings' link to the image reader and the simulated flash.
#include <cstring>

#include "firmware/cf_link.h"
#include "firmware/settings.h"
#include "tw4800/cf_format.h"
#include "tw4800/cfaccess.h"
#include "tw4800/flash.h"
#ifdef TW4800_HAVE_SYSIMAGE
#include "tw4800/sysimage.h"
#endif

namespace tw4800::firmware {

int FwCfLoad(const char* commandLine) { return CfLoad(commandLine); }
void FwCfUnload() { CfUnload(); }
void FwFlashInit() { FlashInit(); }
void FwFlashFree() { FlashFree(); }

// Does nothing in a build without a system image.
void FwRegisterSystemImage() {
#ifdef TW4800_HAVE_SYSIMAGE
  CfSetSystemImage(tw4800::sysimage::data(), tw4800::sysimage::size());
#endif
}

// Copies the settings record of the loaded image to `out`, which must hold CfSettingsRecord::kSize
// bytes. On false, with no valid image, no settings address or unreadable bytes, `out` is left
// untouched.
bool SettingsReadImageRecord(std::uint8_t* out) {
  if (!CfIsValid()) return false;
  const CfAddress at = CfGetSettings(CfUserRoot());
  if (at == kCfNone) return false;
  const std::uint8_t* p = CfBytes(at, cf::CfSettingsRecord::kSize);
  if (p == nullptr) return false;
  std::memcpy(out, p, cf::CfSettingsRecord::kSize);
  return true;
}

}  // namespace tw4800::firmware
