// What a child frame needs of the main frame that holds it.
#pragma once

class CFrameHost {
 public:
  virtual ~CFrameHost() = default;
  // Puts a toolbar resource (128, 129, 130) into the main frame's toolbar; false when it has
  // no such toolbar.
  virtual bool LoadToolbar(int id) = 0;
  // Whether the main frame's toolbar can take a toolbar now.
  virtual bool HasToolbar() const = 0;
  // Runs a command of the main frame (as its menu would); false when it did not run.
  virtual bool RunCommand(unsigned id) = 0;
};
