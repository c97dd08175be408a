#include "model/folder.h"
