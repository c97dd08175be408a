// The Qt form of the message-box and progress layer (tw4800/ui.h): boxes are QMessageBox and
// progress windows QProgressDialog, always shown on the GUI thread; a call from another
// thread waits for the answer there.
#pragma once

#include "tw4800/ui.h"

namespace tw4800::ui {

class QtBackend : public Backend {
 public:
  int messageBox(const Message& m) override;
  void runProgress(const ProgressSpec& spec) override;
};

// Installs one process-wide Qt form (after the QApplication exists).
void installQtBackend();

}  // namespace tw4800::ui
