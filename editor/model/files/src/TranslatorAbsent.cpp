// Stands in for the translator library in trees built without it: every call fails.
#include "TW4800_Translate.h"

extern "C" unsigned char TW4800_Translate(std::string, std::string, unsigned char, int) { return 0; }
