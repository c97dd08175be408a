// The editor services this library uses: settings and trace log.
#pragma once

#include "shell/core/registry.h"
#include "shell/core/trace_log.h"
