#pragma once

#include "shell/TraceLog.h"
