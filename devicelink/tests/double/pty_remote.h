// The remote double on a pseudo-terminal pair: the host opens the slave (point TW4800_COM<n>
// at slavePath()); a thread of the double serves the master side.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "remote_double.h"

namespace tw4800::testdouble {

class PtyRemote {
 public:
  explicit PtyRemote(RemoteDouble& remote);
  ~PtyRemote();
  PtyRemote(const PtyRemote&) = delete;
  PtyRemote& operator=(const PtyRemote&) = delete;

  bool ok() const { return master_ >= 0; }
  const std::string& slavePath() const { return slavePath_; }

 private:
  void run();
  RemoteDouble& remote_;
  int master_ = -1;
  int keep_ = -1;  // a slave descriptor of our own, so the host's close is no hang-up
  std::string slavePath_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tw4800::testdouble
