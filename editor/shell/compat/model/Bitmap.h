#include "model/bitmap.h"
