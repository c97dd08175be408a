// The document's hooks into its page canvas, which the shell's page view implements.
#pragma once

class CFolderPage;

// What the document needs of its page canvas (a CView named "CScrollViewTW4800").
class IPageViewTW4800 {
 public:
  virtual ~IPageViewTW4800() = default;
  virtual void ClosePage(CFolderPage* page) = 0;
  virtual void CloseAllPages() = 0;
  virtual int GetNrOfOpenPages() const = 0;
};
