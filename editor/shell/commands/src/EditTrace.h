// Trace access for the editing layer.
#pragma once

#include "shell/core/trace_log.h"

namespace tw4800::editing {
using tw4800::editor::Trace;
}  // namespace tw4800::editing
