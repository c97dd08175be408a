#pragma once

#include "core/TraceLog.h"
