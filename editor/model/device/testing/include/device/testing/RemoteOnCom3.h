// The remote double paced at the line's speed on a pseudo-terminal that stands as COM3, and the
// texts of the message boxes shown so far.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "pty_remote.h"
#include "tw4800/ui.h"

struct RemoteOnCom3 : ::testing::Test {
  std::unique_ptr<tw4800::testdouble::RemoteDouble> remote;
  std::unique_ptr<tw4800::testdouble::PtyRemote> pty;

  void TearDown() override {
    pty.reset();
    unsetenv("TW4800_COM3");
  }
  // A new remote with the given faults (the old one's terminal goes first).
  void start(tw4800::testdouble::Faults f) {
    pty.reset();
    remote = std::make_unique<tw4800::testdouble::RemoteDouble>(std::move(f));
    remote->setLinePacing();
    pty = std::make_unique<tw4800::testdouble::PtyRemote>(*remote);
    ASSERT_TRUE(pty->ok());
    setenv("TW4800_COM3", pty->slavePath().c_str(), 1);
  }
  std::vector<std::string> boxes() {
    std::vector<std::string> t;
    for (const auto& m : tw4800::ui::shownMessages()) t.push_back(m.text);
    return t;
  }
};
