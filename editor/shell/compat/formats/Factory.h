#include "../../../model/config/Factory.h"
