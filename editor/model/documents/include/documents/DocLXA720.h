#pragma once

#include "documents/DocTW4800.h"

// The document of the second edition: never registered or created by the editor; it
// differs from its twin in its tables, the new home folder's name, the overview's colours and
// bitmaps and its factory (archive type 0, no translator).
class CDocLXA720 : public CDocTW4800 {
 public:
  CDocLXA720();
  ~CDocLXA720() override;
  Edition GetEdition() const override { return Edition::LXA720; }
};
