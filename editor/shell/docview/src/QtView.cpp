/*
 * Ties a view to its frame, which remembers the last activated view.
 */
#include "docview/QtView.h"

#include "docview/FrameBase.h"

CFrame* CQtView::GetParentFrame() const { return m_pFrame; }

void CQtView::Activate() {
  if (m_pFrame) m_pFrame->SetActiveView(this);
}
