/*
 * Answers whether a document still holds a given object by walking its folder tree and comparing
 * addresses. The tree is walked as top-level folders, their child pages and the widgets on those
 * pages. In the Holds and Find functions a pointer that is asked about is followed only after the
 * walk has found it, so a stale one merely yields false. Subtree is different: it reads the folder
 * it is given, which must therefore be alive.
 */
#include "ModelLookup.h"

#include "model/DocBase.h"
#include "model/Folder.h"

namespace tw4800::editing::lookup {

bool HoldsTopFolder(const CDocBase* document, const CFolder* folder) {
  if (!document || !folder) return false;
  for (int i = 0; i < document->GetNrOfFolders(); ++i)
    if (document->GetFolder(i) == folder) return true;
  return false;
}

namespace {
// The folder is dereferenced here, so callers pass one that came from the document or was already
// found in it.
bool FolderHoldsPage(const CFolder* folder, const CFolderPage* page) {
  for (int i = 0; i < folder->GetNrOfFolders(); ++i)
    if (folder->GetFolder(i) == page) return true;
  return false;
}
bool PageHoldsWidget(const CFolderPage* page, const CWidget* widget) {
  for (int i = 0; i < page->GetNrOfWidgets(); ++i)
    if (page->GetWidget(i) == widget) return true;
  return false;
}
}  // namespace

bool HoldsPage(const CDocBase* document, const CFolder* folder, const CFolderPage* page) {
  if (!document || !page) return false;
  // HoldsTopFolder must stay on the left: the short circuit keeps FolderHoldsPage from reading a
  // folder that the document no longer has.
  if (folder) return HoldsTopFolder(document, folder) && FolderHoldsPage(folder, page);
  for (int i = 0; i < document->GetNrOfFolders(); ++i)
    if (const CFolder* f = document->GetFolder(i); f && FolderHoldsPage(f, page)) return true;
  return false;
}

bool HoldsButton(const CDocBase* document, const CFolderPage* page, const CWidget* button) {
  if (!document || !button) return false;
  // The same order applies to the page, whose widgets are read only once the document is known to
  // hold it.
  if (page) return HoldsPage(document, nullptr, page) && PageHoldsWidget(page, button);
  CFolder* f = nullptr;
  CFolderPage* p = nullptr;
  return FindButton(document, button, &f, &p);
}

bool HoldsHardkey(const CDocBase* document, const CFolder* folder, const CHardkey* key) {
  // This also covers a null folder or document, for which HoldsTopFolder returns false.
  if (!key || !HoldsTopFolder(document, folder)) return false;
  for (int i = 0; i < folder->GetNrOfHardkeys(); ++i)
    if (folder->GetHardkey(i) == key) return true;
  return false;
}

// The first match wins. On false both outputs keep their old values, so callers initialise them.
bool FindButton(const CDocBase* document, const CWidget* button, CFolder** folder,
                CFolderPage** page) {
  if (!document || !button) return false;
  for (int i = 0; i < document->GetNrOfFolders(); ++i) {
    CFolder* f = document->GetFolder(i);
    if (!f) continue;
    for (int j = 0; j < f->GetNrOfFolders(); ++j) {
      auto* p = dynamic_cast<CFolderPage*>(f->GetFolder(j));
      if (p && PageHoldsWidget(p, button)) {
        *folder = f;
        *page = p;
        return true;
      }
    }
  }
  return false;
}

// Hard keys are not part of this search; HoldsHardkey covers them.
bool HoldsAny(const CDocBase* document, const void* object) {
  if (!document || !object) return false;
  for (int i = 0; i < document->GetNrOfFolders(); ++i) {
    const CFolder* f = document->GetFolder(i);
    if (!f) continue;
    if (f == object) return true;
    for (int j = 0; j < f->GetNrOfFolders(); ++j) {
      auto* p = dynamic_cast<const CFolderPage*>(f->GetFolder(j));
      if (!p) continue;
      if (p == object) return true;
      for (int k = 0; k < p->GetNrOfWidgets(); ++k)
        if (p->GetWidget(k) == object) return true;
    }
  }
  return false;
}

// The folder may itself be a page, in which case its own widgets are listed too. For a top-level
// folder with one page of three widgets and no hard keys the result has 1 + 1 + 3 = 5 entries.
std::vector<const void*> Subtree(const CFolder* folder) {
  std::vector<const void*> out;
  if (!folder) return out;
  out.push_back(folder);
  if (auto* self = dynamic_cast<const CFolderPage*>(folder))
    for (int k = 0; k < self->GetNrOfWidgets(); ++k) out.push_back(self->GetWidget(k));
  for (int h = 0; h < folder->GetNrOfHardkeys(); ++h) out.push_back(folder->GetHardkey(h));
  for (int j = 0; j < folder->GetNrOfFolders(); ++j) {
    const CFolder* child = folder->GetFolder(j);
    if (!child) continue;
    out.push_back(child);
    if (auto* p = dynamic_cast<const CFolderPage*>(child))
      for (int k = 0; k < p->GetNrOfWidgets(); ++k) out.push_back(p->GetWidget(k));
  }
  return out;
}

}  // namespace tw4800::editing::lookup
