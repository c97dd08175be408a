#include "shell/core/registry.h"
