// The TW4800 document as a link of the command route: its file and view commands and the
// enabling rules of the editing commands, read from the application's selection and clipboard.
#pragma once

#include "docview/CmdTarget.h"

class CDocTW4800;

namespace tw4800::editing {
class CEditingContext;
}

class CDocCommands : public CCmdTarget {
 public:
  CDocCommands(CDocTW4800* document, tw4800::editing::CEditingContext& context)
      : m_pDocument(document), m_context(context) {}
  bool OnCommand(unsigned id) override;
  bool HasCommand(unsigned id) const override;
  bool OnUpdateCommand(CCmdUI& ui) override;

 private:
  CDocTW4800* m_pDocument;
  tw4800::editing::CEditingContext& m_context;
};
