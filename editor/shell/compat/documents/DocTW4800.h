#include "../../../model/config/DocTW4800.h"
