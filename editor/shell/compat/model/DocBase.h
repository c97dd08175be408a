#include "model/docbase.h"
