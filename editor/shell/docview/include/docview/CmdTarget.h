// A link of the command route: the active view, its document, its child frame, the main frame
// and the application each answer for the commands they handle.
#pragma once

#include "docview/CmdUI.h"

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // Runs the command; false when this target has no handler for it.
  virtual bool OnCommand(unsigned id) { (void)id; return false; }
  // True when this target has a handler for the command (it need not run it).
  virtual bool HasCommand(unsigned id) const { (void)id; return false; }
  // Fills the command's state; false when this target has no update handler for it.
  virtual bool OnUpdateCommand(CCmdUI& ui) { (void)ui; return false; }
};
