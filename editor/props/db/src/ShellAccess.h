// The editor services this library uses: settings and trace log.
#pragma once

#include "shell/Registry.h"
#include "shell/TraceLog.h"
