/*
 * Replaces the translator with a recorder whose result or exception a test chooses; the single
 * shared instance keeps its state until a test resets it.
 */
#include "documents/testing/TranslatorStandIn.h"

#include <stdexcept>

#include "TW4800_Translate.h"

namespace tw4800::config::test {
TranslatorStandIn& translator() {
  static TranslatorStandIn t;
  return t;
}
}  // namespace tw4800::config::test

extern "C" unsigned char TW4800_Translate(std::string in, std::string out, unsigned char direction, int base) {
  auto& t = tw4800::config::test::translator();
  // Recorded before the throw, so failing calls are listed too.
  t.calls.push_back({in, out, direction, base});
  if (t.throws) throw std::runtime_error("translator failed");
  return t.result;
}
