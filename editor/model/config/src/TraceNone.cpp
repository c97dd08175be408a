/*
 * Discards each trace line, so callers link without the editor's log.
 */
#include "Trace.h"

namespace tw4800::config {
void trace(int, std::string_view) {}
}
