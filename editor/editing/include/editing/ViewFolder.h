// Base of the folder view objects of the page canvas.
#pragma once

#include "editing/Rect.h"
#include "editing/ViewFolderSet.h"

class CDocBase;
class QPainter;

namespace tw4800::editing {

class CViewFolder {
 public:
  CViewFolder();
  virtual ~CViewFolder();
  CViewFolder(const CViewFolder&) = delete;
  CViewFolder& operator=(const CViewFolder&) = delete;

  void SetDocument(CDocBase* document);  // not owned
  CDocBase* GetDocument() const { return m_pDocument; }
  // The page area on the canvas, canvas coordinates.
  Rect GetScrnCoordinates() const { return m_rcScreen; }
  void SetScrnCoordinates(int left, int top, int right, int bottom);
  int GetFolderType() const { return m_iFolderType; }
  // Stores 5 (page) and returns true; any other value returns false and keeps the old one.
  bool SetFolderType(int type);

  // Paints nothing in the base.
  virtual void Draw(QPainter* painter);

 private:
  CViewFolderSet m_Children;  // never filled
  int m_iFolderType = -1;
  Rect m_rcScreen;
  CDocBase* m_pDocument = nullptr;
};

}  // namespace tw4800::editing
