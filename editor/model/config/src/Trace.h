// Trace hook of the configuration code: forwards to the editor's trace log.
#pragma once

#include <string_view>

namespace tw4800::config {
void trace(int level, std::string_view text);
// True when a line of this level would reach the log.
bool traceEnabled(int level);
}
