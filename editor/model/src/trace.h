// Trace access for the model's sources.
#pragma once

#include "shell/core/trace_log.h"

namespace model_trace {
using tw4800::editor::Trace;
using tw4800::editor::TraceEnabled;
}  // namespace model_trace
