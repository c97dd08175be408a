// Looks model objects up in a document's folder tree, so that a borrowed pointer is followed
// only while the document still holds its object.
#pragma once

#include <vector>

class CDocBase;
class CFolder;
class CFolderPage;
class CHardkey;
class CWidget;
class CWidgetButton;

namespace tw4800::editing::lookup {

// `folder` is a top-level folder of the document.
bool HoldsTopFolder(const CDocBase* document, const CFolder* folder);
// `page` is a child folder of the top-level `folder` (null folder: of any top-level folder).
bool HoldsPage(const CDocBase* document, const CFolder* folder, const CFolderPage* page);
// `button` is a widget of `page` (null page: of any page of the document).
bool HoldsButton(const CDocBase* document, const CFolderPage* page, const CWidget* button);
// `key` is a hard key of the top-level `folder`.
bool HoldsHardkey(const CDocBase* document, const CFolder* folder, const CHardkey* key);
// The document holds the object somewhere (top folder, page or button).
bool HoldsAny(const CDocBase* document, const void* object);
// The top-level folder and page that hold the button; false when none.
bool FindButton(const CDocBase* document, const CWidget* button, CFolder** folder,
                CFolderPage** page);
// Every object inside the folder (itself, its pages, their widgets, its hard keys) or the
// button itself.
std::vector<const void*> Subtree(const CFolder* folder);

}  // namespace tw4800::editing::lookup
