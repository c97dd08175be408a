// The editor services this library uses: settings and trace log.
#pragma once

#include "core/Registry.h"
#include "core/TraceLog.h"
