// The library's two exports. No exception leaves them.
#include <atomic>

#include "TW4800_Translate.h"
#include "forward.h"

#if defined(TW4800_HAVE_REVERSE)
#include "tw4800/reverse_translate.h"
#endif

namespace {

// Error code of the last reverse translation; code 1 when the reverse direction is missing or
// failed without a code of its own.
std::atomic<int> g_reverseError{0};
constexpr int kReverseUnreadable = 1;

}  // namespace

extern "C" unsigned char TW4800_Translate(std::string in, std::string out, unsigned char direction, int base) {
  if (direction == 0) {
#if defined(TW4800_HAVE_REVERSE)
    try {
      const int code = tw4800::ReverseTranslate(in, out);
      g_reverseError = code;
      return code == 0 ? 1 : 0;
    } catch (...) {
      g_reverseError = kReverseUnreadable;
      return 0;
    }
#else
    g_reverseError = kReverseUnreadable;
    return 0;
#endif
  }
  try {
    return tw4800::translator::TranslateForward(in, out, static_cast<std::uint32_t>(base)).ok ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" int TW4800_GetError() { return g_reverseError; }
