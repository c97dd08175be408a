#include "views/DocCommands.h"

#include "app/CommandTable.h"
#include "documents/DocTW4800.h"
#include "editing/EditingContext.h"

namespace cmd = tw4800::shell::cmd;

bool CDocCommands::HasCommand(unsigned id) const {
  switch (id) {
    case cmd::kFileSave:
    case cmd::kFileSaveAs:
    case cmd::kFileClose:
    case cmd::kViewExpandAll:
    case cmd::kViewCollapseAll:
    case cmd::kViewCloseAllPages:
      return true;
    default:
      return false;
  }
}

bool CDocCommands::OnCommand(unsigned id) {
  if (!m_pDocument || !HasCommand(id)) return false;
  switch (id) {
    case cmd::kFileSave: m_pDocument->OnFileSave(); break;
    case cmd::kFileSaveAs: m_pDocument->OnFileSaveas(); break;
    case cmd::kFileClose: m_pDocument->OnFileClose(); break;
    case cmd::kViewExpandAll: m_pDocument->OnViewExpandall(); break;
    case cmd::kViewCollapseAll: m_pDocument->OnViewCollapseall(); break;
    case cmd::kViewCloseAllPages: m_pDocument->OnViewCloseallpages(); break;
    default: break;
  }
  return true;
}

bool CDocCommands::OnUpdateCommand(CCmdUI& ui) {
  if (!m_pDocument) return false;
  switch (ui.GetID()) {
    // They open the properties sheet, which comes with the dialogs: present and disabled.
    case cmd::kEditLabel:
    case cmd::kInsertActions:
    case cmd::kToolsDefBrand:
    // The device operations are not wired to menus yet.
    case cmd::kToolsDownload:
    case cmd::kToolsEmulator:
    case cmd::kToolsRevert:
      ui.Enable(false);
      return true;
    default:
      break;
  }
  TW4800CommandState state;
  auto& sel = m_context.Selection();
  // A selection in another document's window counts as none here.
  state.selection = sel.GetDocument() == m_pDocument ? sel.GetSelection() : 0;
  state.clipboardType = m_context.Clipboard().GetClipboardType();
  state.selectionHoldsHome = sel.Home().GetFolderHome() != nullptr;
  const auto rule = m_pDocument->OnUpdateCommand(ui.GetID(), state);
  if (!rule) return false;
  ui.Enable(*rule);
  return true;
}
