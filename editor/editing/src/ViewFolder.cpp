/*
 * Holds the document pointer, screen rectangle and type of a folder view, with a Draw that only
 * traces and paints nothing.
 */
#include "editing/ViewFolder.h"

#include "EditTrace.h"

namespace tw4800::editing {

CViewFolder::CViewFolder() { Trace("CViewFolder::CViewFolder"); }
CViewFolder::~CViewFolder() = default;

void CViewFolder::SetDocument(CDocBase* document) {
  Trace("CViewFolder::SetDocument");
  m_pDocument = document;
}

void CViewFolder::SetScrnCoordinates(int left, int top, int right, int bottom) {
  Trace("CViewFolder::SetScrnCoordinates");
  m_rcScreen = {left, top, right, bottom};
}

bool CViewFolder::SetFolderType(int type) {
  Trace("CViewFolder::SetFolderType");
  // Types other than 5 are refused and leave the stored one unchanged.
  if (type != 5) return false;
  m_iFolderType = type;
  return true;
}

void CViewFolder::Draw(QPainter*) { Trace("CViewFolder::Draw", 50); }

}  // namespace tw4800::editing
