// Records, while it exists, the fsync and rename calls of this process in the order made:
// "fsync <path>" (the path the descriptor names) and "rename <from> <to>". A test program that
// uses it routes those two calls through it; they still do their work.
#pragma once

#include <string>
#include <vector>

namespace tw4800::testing {

class SyncRecorder {
 public:
  SyncRecorder();
  ~SyncRecorder();
  SyncRecorder(const SyncRecorder&) = delete;
  SyncRecorder& operator=(const SyncRecorder&) = delete;
  std::vector<std::string> events() const;
};

}  // namespace tw4800::testing
