#include "model/widget.h"
