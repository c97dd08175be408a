// The firmware's built-in system image: the screens of the remote's modes as a CF image that
// is seen at CF address 0x800000. The firmware's boot hands it to the image reader
// (CfSetSystemImage (data (), size ())).
#pragma once

namespace tw4800::sysimage {

// The image's bytes: constant data, valid for the whole run.
const unsigned char* data();

// Its length in bytes (77,302).
unsigned long size();

}  // namespace tw4800::sysimage
