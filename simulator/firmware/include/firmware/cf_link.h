// What the boot and the settings need of the image reader and the simulated flash.
#pragma once

#include <cstdint>

namespace tw4800::firmware {

int FwCfLoad(const char* commandLine);  // 0 valid image loaded, 1 otherwise
void FwCfUnload();
void FwFlashInit();
void FwFlashFree();
void FwRegisterSystemImage();

}  // namespace tw4800::firmware
