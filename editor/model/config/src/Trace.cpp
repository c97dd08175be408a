/*
 * Passes configuration trace lines to the editor's log, building the string only when their level
 * is enabled.
 */
#include "Trace.h"

#include <string>

#include "shell/core/trace_log.h"

namespace tw4800::config {
void trace(int level, std::string_view text) {
  if (tw4800::editor::TraceEnabled(level)) tw4800::editor::TraceLog().Write(std::string(text), level);
}
bool traceEnabled(int level) { return tw4800::editor::TraceEnabled(level); }
}  // namespace tw4800::config
