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
};
