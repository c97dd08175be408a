// A stand-in for the translator library's export that records its calls.
#pragma once

#include <string>
#include <vector>

namespace tw4800::config::test {

struct TranslateCall {
  std::string in, out;
  int direction = -1;
  int base = -1;
};

struct TranslatorStandIn {
  std::vector<TranslateCall> calls;
  unsigned char result = 1;
  bool throws = false;
};

TranslatorStandIn& translator();

}  // namespace tw4800::config::test
