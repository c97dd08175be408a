// The document's hooks into its configuration tree, which the shell's tree view implements.
#pragma once

// What the document needs of its configuration tree (a CView whose run-time class name is
// "CTreeViewTW4800" and that implements this).
class ITreeViewTW4800 {
 public:
  virtual ~ITreeViewTW4800() = default;
  virtual void PopulateTree() = 0;  // rebuild from the document
  virtual void PopulateHome() = 0;  // rebuild the home branch
  virtual void SelectRoot() = 0;
  virtual void CollapseAll() = 0;
  virtual void ExpandAll() = 0;
};
