// Selection slot of the panel; holds nothing.
#pragma once

namespace tw4800::editing {

class CCtrlPanel {
 public:
  virtual ~CCtrlPanel() = default;
};

}  // namespace tw4800::editing
