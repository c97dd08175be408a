/*
 * Runs the commands that concern a whole document and works out whether they are enabled.
 * OnCommand passes an id to the matching handler of the document, but only if HasCommand lists it.
 * OnUpdateCommand collects the selection and clipboard facts into a TW4800CommandState and leaves
 * the decision to the document.
 */
#include "views/DocCommands.h"

#include "app/CommandTable.h"
#include "documents/DocTW4800.h"
#include "editing/EditingContext.h"
#include "model/DocHost.h"


// Keep this list in step with the switch in OnCommand: an id that is only here would be reported
// as handled and do nothing.
bool CDocCommands::HasCommand(unsigned id) const {
  switch (id) {
    case kCmdFileSave:
    case kCmdFileSaveAs:
    case kCmdFileClose:
    case kCmdViewExpandAll:
    case kCmdViewCollapseAll:
    case kCmdViewCloseAllPages:
    case kCmdToolsDownload:
    case kCmdToolsEmulator:
    case kCmdToolsRevert:
    case kCmdEditLabel:
    case kCmdInsertActionIrcode:
      return true;
    default:
      return false;
  }
}

bool CDocCommands::OnCommand(unsigned id) {
  if (!m_pDocument || !HasCommand(id)) return false;
  switch (id) {
    case kCmdFileSave: m_pDocument->OnFileSave(); break;
    case kCmdFileSaveAs: m_pDocument->OnFileSaveas(); break;
    case kCmdFileClose: m_pDocument->OnFileClose(); break;
    case kCmdViewExpandAll: m_pDocument->OnViewExpandall(); break;
    case kCmdViewCollapseAll: m_pDocument->OnViewCollapseall(); break;
    case kCmdViewCloseAllPages: m_pDocument->OnViewCloseallpages(); break;
    case kCmdToolsDownload: m_pDocument->OnToolsDownload(); break;
    case kCmdToolsEmulator: m_pDocument->OnToolsEmulator(); break;
    case kCmdToolsRevert: m_pDocument->OnToolsRevert(); break;
    case kCmdEditLabel: m_pDocument->OnEditLabel(); break;
    case kCmdInsertActionIrcode: {
      // The Actions tab of the properties sheet.
      auto& host = tw4800::editor::DocHost();
      // Without a main frame no tab is shown, yet the command still counts as handled.
      if (host.HasMainFrame()) host.ShowPropertiesTab(2);
      break;
    }
    default: break;
  }
  return true;
}

bool CDocCommands::OnUpdateCommand(CCmdUI& ui) {
  if (!m_pDocument) return false;
  TW4800CommandState state;
  auto& sel = m_context.Selection();
  // A selection in another document's window counts as none here.
  state.selection = sel.GetDocument() == m_pDocument ? sel.GetSelection() : 0;
  state.clipboardType = m_context.Clipboard().GetClipboardType();
  state.selectionHoldsHome = sel.Home().GetFolderHome() != nullptr;
  const auto rule = m_pDocument->OnUpdateCommand(ui.GetID(), state);
  // An empty rule means the document has no answer for this id, so ui stays untouched.
  if (!rule) return false;
  ui.Enable(*rule);
  return true;
}
