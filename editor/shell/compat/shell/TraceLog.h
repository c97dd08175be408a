#include "shell/core/trace_log.h"
