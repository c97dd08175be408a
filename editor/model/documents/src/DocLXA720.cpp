/*
 * Passes the second edition's table to the protected constructor of CDocTW4800, which keeps a
 * reference to it and takes names, functions, colours and bitmaps from there. The table is a
 * function-local static, so that reference stays valid as documents come and go.
 */
#include "documents/DocLXA720.h"

#include "core/Registry.h"
#include "core/TraceLog.h"

using tw4800::editor::Trace;

const DocEditionTraits& TraitsLXA720() {
  static const DocEditionTraits t{"LXA720",
                                  "TaveloZEM",
                                  tw4800::editor::setting::kIrDatabasePasswordLXA720,
                                  "71kQ4Wz2",
                                  "LXA720DAT",
                                  {{"Backlight", 0x405}, {"Browse Backward", 0x409}, {"Browse Forward", 0x410}},
                                  0, 3, 2, 0,
                                  145, 201, 198, 200};
  return t;
}

CDocLXA720::CDocLXA720() : CDocTW4800(TraitsLXA720()) {}
CDocLXA720::~CDocLXA720() { Trace("CDocLXA720::~CDocLXA720", 40); }
