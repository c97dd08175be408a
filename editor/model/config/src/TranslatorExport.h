// The translator library's export, bound at link time.
#pragma once

#include <string>

// direction 1: XML file to CF image; 0: CF image to XML file and bitmaps. 1 = success.
extern "C" unsigned char TW4800_Translate(std::string in, std::string out, unsigned char direction, int base);
