/*
 * Draws and encodes each picture on request while layoutImage arranges the system table into an
 * image of the fixed length.
 */
#include "image.h"

#include "layout.h"
#include "pictures.h"
#include "stream.h"
#include "tw4800/edition.h"

namespace tw4800::sysimage {

std::vector<std::uint8_t> buildSystemImage() {
    const StreamSource streams = [](const Picture& p, int w, int h) { return encodeStream(drawPicture(p, w, h)); };
    return layoutImage(systemTable(), streams, kEditionTW4800, kSystemImageSize);
}

}  // namespace tw4800::sysimage
