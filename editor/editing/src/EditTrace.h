// Trace access for the editing layer.
#pragma once

#include "core/TraceLog.h"

namespace tw4800::editing {
using tw4800::editor::Trace;
}  // namespace tw4800::editing
