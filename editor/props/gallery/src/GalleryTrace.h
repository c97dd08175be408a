// The editor services the gallery uses: trace log and settings.
#pragma once

#include "core/Registry.h"
#include "core/TraceLog.h"

namespace tw4800::gallery {
inline void Trace(const char* text, int level = 40) { tw4800::editor::Trace(text, level); }
}  // namespace tw4800::gallery
