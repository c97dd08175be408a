#include "model/docview.h"
