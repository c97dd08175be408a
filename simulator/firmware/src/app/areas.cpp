// The two screen areas and the page object that holds them. An area turns the records of one
// image page and of its module into buttons and status fields; building a new page reuses the
// soft-button objects of the previous one.
#include "app_internal.h"
#include "draw.h"
#include "firmware/settings.h"
#include "tw4800/gui.h"

namespace tw4800::firmware::app {

namespace {

// Callers treat a null result as "no object at this position"; addSoftButton relies on that to
// tell an append from a reuse.
Button* softAt(const Area* a, int i) { return static_cast<Button*>(PtrList_At(a->soft, i)); }
Button* keyAt(const Area* a, int i) { return static_cast<Button*>(PtrList_At(a->keys, i)); }
StatusField* fieldAt(const Area* a, int i) { return static_cast<StatusField*>(PtrList_At(a->fields, i)); }
// Soft buttons from index `active` on are leftovers of an earlier page. Drawing, hit tests and
// searches stop at this count; the minimum keeps those loops inside the list.
int activeCount(const Area* a) {
  const int n = PtrList_Count(a->soft);
  return a->active < n ? a->active : n;
}

// Runs from the last entry down, so a removal cannot shift an entry that is still to be visited.
// The button leaves the list before Button_Destroy, which may put off freeing it when this runs
// inside the button's own notification.
void removeKeyButtons(Area* a) {
  for (int i = PtrList_Count(a->keys) - 1; i >= 0; --i) {
    Button* b = keyAt(a, i);
    PtrList_Remove(a->keys, b);
    Button_Destroy(&b);
  }
}
void removeStatusFields(Area* a) {
  for (int i = PtrList_Count(a->fields) - 1; i >= 0; --i) {
    StatusField* f = fieldAt(a, i);
    PtrList_Remove(a->fields, f);
    f->vtbl->Destroy(&f);
  }
}
// Unlike a page change, which keeps the soft-button objects for reuse, this empties the list, so
// `active` must fall to 0 with it.
void removeSoftButtons(Area* a) {
  for (int i = PtrList_Count(a->soft) - 1; i >= 0; --i) {
    Button* b = softAt(a, i);
    PtrList_Remove(a->soft, b);
    Button_Destroy(&b);
  }
  a->active = 0;
}

// Shows a new or reused button to the registered visitor, if there is one. Called only once the
// button is in its list and carries its new record.
void visitNew(Button* b) {
  if (Visitor* v = GuiRegistrationVisitor()) TableOf(b)->Accept(b, v);
}

// Accepts firm keys (0x34) and hard keys (0x38) only. Because a later record with a key number
// already present is dropped, the order in which Area_Build adds its sources decides which key is
// used.
int addKeyButton(Area* a, CfAddress record) {
  const unsigned type = CfObjectType(record);
  if (type != 0x34 && type != 0x38) return 0;
  const unsigned key = CfGetKeyId(record);
  for (int i = 0; i < PtrList_Count(a->keys); ++i)
    if (CfGetKeyId(keyAt(a, i)->record) == key) return 0;  // the first key of a number wins
  Button* b = nullptr;
  if (Button_Create(&b, record, static_cast<std::uint8_t>(type)) != kOk) return 0;
  if (!PtrList_Append(&a->keys, b)) {
    Button_Destroy(&b);
    return 0;
  }
  visitNew(b);
  return 1;
}

// Soft buttons and grid buttons: the object at position `active` is reused when it is of the
// same kind; one of the other kind is replaced. A replacement that cannot be made removes the
// old object from the list, so that the list only ever holds live buttons.
int addSoftButton(Area* a, CfAddress record, std::uint8_t type) {
  // During a build `active` is both the number of buttons placed so far and the position of the
  // next object to reuse, so it moves on only when a button was really placed.
  const int index = a->active;
  Button* old = softAt(a, index);
  if (old == nullptr) {
    Button* b = nullptr;
    if (Button_Create(&b, record, type) != kOk) return 0;
    if (!PtrList_Append(&a->soft, b)) {
      Button_Destroy(&b);
      return 0;
    }
    ++a->active;
    visitNew(b);
    return 1;
  }
  if (TableOf(old)->objectType == type) {
    // In the user area the old button's rectangle is painted white before its record is
    // overwritten, since the geometry is known only through that record. Position 0x1E05 and size
    // 0x1432 give x 5, y 30, width 50, height 20, so the fill runs from (5, 30) to (54, 49).
    if (a->user && old->record != 0) {
      const std::uint16_t pos = CfGetPosition(old->record), size = CfGetSize(old->record);
      const int x = pos & 0xFF, y = pos >> 8, w = size & 0xFF, h = size >> 8;
      GUI_Lock();
      GUI_SetColor(0xFFFFFF);
      if (w > 0 && h > 0) GUI_FillRect(x, y, x + w - 1, y + h - 1);
      GUI_Unlock();
    }
    // The press state and the inversion mark belong to the old record. Left set, they would make
    // the next softDraw show the new button as pressed or invert its rectangle.
    old->record = record;
    old->value = 0;
    old->state = 0;
    old->inverted = 0;
    a->drawFlag = 1;
    ++a->active;
    visitNew(old);
    return 1;
  }
  // The new object is made before the old one is given up. On failure `active` stays put, so the
  // next record meets whatever object then stands at this position.
  Button* b = nullptr;
  if (Button_Create(&b, record, type) != kOk) {
    PtrList_Remove(a->soft, old);
    Button_Destroy(&old);
    return 0;
  }
  // Swap the new object in at the same place of the list.
  PtrList_ResetFirst(a->soft);
  // Steps from the first entry to the one at `index`; index 2 takes two steps and ends on the
  // third entry.
  for (int i = 0; i < index; ++i) PtrList_Next(a->soft);
  PtrList_ReplaceCurrent(a->soft, b);
  Button_Destroy(&old);
  ++a->active;
  visitNew(b);
  return 1;
}

int addStatusField(Area* a, CfAddress record) {
  StatusField* f = nullptr;
  if (StatusField_Create(&f, record) != kOk) return 0;
  if (!PtrList_Append(&a->fields, f)) {
    f->vtbl->Destroy(&f);
    return 0;
  }
  // Only a field with status id 22 is updated while the page is being built; other fields stay as
  // created until someone updates them.
  if (f->vtbl->statusId == 22) f->vtbl->Update(f, 0);
  return 1;
}

// Sorts a page item by its object type. Unknown types give 0, and addItems ignores the result, so
// one unusable item does not stop the rest of the page.
int addItem(Area* a, CfAddress record) {
  switch (CfObjectType(record)) {
    case 0x2C: return addStatusField(a, record);
    case 0x30: return addSoftButton(a, record, 0x30);
    case 0x70: return addSoftButton(a, record, 0x70);
    case 0x34:
    case 0x38: return addKeyButton(a, record);
    default: return 0;
  }
}

void addItems(Area* a, CfAddress page) {
  // Items are numbered from 1 and no count is read: the first address of 0 ends the list.
  for (unsigned n = 1;; ++n) {
    const CfAddress item = CfGetPageItem(page, n);
    if (item == 0) break;
    addItem(a, item);
  }
}

// Page keys go in before module keys, so a page's firm key replaces the module's key of the same
// number. From the page's key list only firm keys are taken, from the module's both kinds.
void addKeys(Area* a, CfAddress page, CfAddress module) {
  for (unsigned n = 1, count = CfKeyCount(page); n <= count; ++n) {
    const CfAddress key = CfGetKey(page, n);
    if (CfObjectType(key) == 0x34) addKeyButton(a, key);
  }
  for (unsigned n = 1, count = CfKeyCount(module); n <= count; ++n) {
    const CfAddress key = CfGetKey(module, n);
    const unsigned t = CfObjectType(key);
    if (t == 0x34 || t == 0x38) addKeyButton(a, key);
  }
}

}  // namespace

// The area is zeroed before its lists are made, so that Area_Destroy can tell which lists exist
// when a later one fails. After a failure `*out` is null.
int Area_Create(Area** out, bool user) {
  auto* a = static_cast<Area*>(MemAlloc(sizeof(Area)));
  *out = a;
  if (a == nullptr) return kNoMemory;
  MemFill(a, 0, sizeof(Area));
  a->name = user ? "UserArea" : "SystemArea";
  a->user = user ? 1 : 0;
  if (PtrList_Create(&a->soft) != kOk || PtrList_Create(&a->keys) != kOk || PtrList_Create(&a->fields) != kOk) {
    Area_Destroy(out);
    return kNoMemory;
  }
  return kOk;
}

// The lists do not free their entries here, so the buttons and fields are destroyed first and the
// lists after them.
int Area_Destroy(Area** ap) {
  if (ap == nullptr || *ap == nullptr) return kNothing;
  Area* a = *ap;
  if (a->soft) removeSoftButtons(a);
  if (a->keys) removeKeyButtons(a);
  if (a->fields) removeStatusFields(a);
  PtrList_Destroy(&a->soft);
  PtrList_Destroy(&a->keys);
  PtrList_Destroy(&a->fields);
  MemClearFree(a, 0, sizeof(Area));
  *ap = nullptr;
  return kOk;
}

// Switches the area to another page. Keys and fields are destroyed and made anew, while soft
// buttons stay in the list and are taken over one by one from position 0.
int Area_Build(Area* a, CfAddress module, CfAddress page) {
  if (a == nullptr) return 0;
  a->drawFlag = 1;
  a->module = module;
  a->page = page;
  a->active = 0;
  PtrList_ResetFirst(a->soft);
  removeKeyButtons(a);
  removeStatusFields(a);
  // The order settles key conflicts, as the first key of a number stays. In the user area the
  // page's and module's key lists come before key records among the page items; in the system area
  // the page items come first.
  if (a->user) {
    addKeys(a, page, module);
    Area_Clear(a);
    addItems(a, page);
  } else {
    addItems(a, page);
    addKeys(a, page, module);
  }
  return 1;
}

// The first active button under the position takes the press. One with GID 1 gets neither sound
// nor Press but is still returned, so Page_PressAt counts it as held.
Button* Area_PressAt(Area* a, unsigned position) {
  for (int i = 0, n = activeCount(a); i < n; ++i) {
    Button* b = softAt(a, i);
    if (!TableOf(b)->HitTest(b, position)) continue;
    if (TableOf(b)->GetGid(b) != 1) {
      SettingsKeypressSound();
      TableOf(b)->Press(b, position);
    }
    return b;
  }
  return nullptr;
}

// Looks the button up again by position instead of keeping a pointer, because the press may have
// led to another page whose buttons now stand there.
bool Area_ReleaseAt(Area* a, unsigned position) {
  for (int i = 0, n = activeCount(a); i < n; ++i) {
    Button* b = softAt(a, i);
    if (!TableOf(b)->HitTest(b, position)) continue;
    if (TableOf(b)->GetGid(b) != 1) TableOf(b)->Release(b);
    return true;
  }
  return false;
}

bool Area_HasKey(const Area* a, unsigned key) {
  for (int i = 0; i < PtrList_Count(a->keys); ++i)
    if (TableOf(keyAt(a, i))->GetKeyId(keyAt(a, i)) == key) return true;
  return false;
}

// Key 0 means no key. `code` is handed to Press, which for hard and firm keys sends it to the
// observers as the event. The loop ends right after Press, since an observer may have rebuilt the
// key list.
int Area_KeyDown(Area* a, unsigned key, std::uint32_t code) {
  if (key == 0) return 0;
  for (int i = 0; i < PtrList_Count(a->keys); ++i) {
    Button* b = keyAt(a, i);
    if (TableOf(b)->GetKeyId(b) != key) continue;
    SettingsKeypressSound();
    TableOf(b)->Press(b, code);
    return 1;
  }
  return 0;
}

int Area_KeyUp(Area* a, unsigned key) {
  if (key == 0) return 0;
  for (int i = 0; i < PtrList_Count(a->keys); ++i) {
    Button* b = keyAt(a, i);
    if (TableOf(b)->GetKeyId(b) != key) continue;
    TableOf(b)->Release(b);
    return 1;
  }
  return 0;
}

// Soft buttons are drawn only when a build or a reuse has set `drawFlag`, status fields on every
// call. A second call without a new build therefore repaints just the fields.
void Area_Draw(Area* a) {
  if (a == nullptr) return;
  if (a->drawFlag) {
    for (int i = 0, n = activeCount(a); i < n; ++i) TableOf(softAt(a, i))->Draw(softAt(a, i));
  }
  for (int i = 0; i < PtrList_Count(a->fields); ++i) fieldAt(a, i)->vtbl->Draw(fieldAt(a, i));
  a->drawFlag = 0;
}

// Label index 1 stands for key id 5 and index 2 for key id 6. The result tells drawStrip whether
// this area has such a firm key or the other area should be tried.
bool Area_DrawFirmKeyLabel(Area* a, int index) {
  for (int i = 0; i < PtrList_Count(a->keys); ++i) {
    Button* b = keyAt(a, i);
    if (TableOf(b)->objectType != 0x34 || CfGetKeyId(b->record) != static_cast<unsigned>(index + 4)) continue;
    TableOf(b)->DrawLabel(b);
    return true;
  }
  return false;
}

// Wipes rows 21 to 149 to white and resets the label strip: two grey boxes with white lines at
// columns 24, 49 and 74. The boxes match the firm key rectangles for key ids 5 and 6. Rows 0 to 20
// are left alone, and a system area is not touched at all.
void Area_Clear(Area* a) {
  if (a == nullptr || !a->user) return;
  GUI_Lock();
  GUI_SetBkColor(0xFFFFFF);
  GUI_ClearRect(0, 21, 100, 149);
  GUI_SetColor(0x555555);
  GUI_FillRect(25, 150, 48, 160);
  GUI_FillRect(50, 150, 73, 160);
  GUI_SetColor(0xFFFFFF);
  const int old = GUI_SetPenSize(1);
  for (int x : {24, 49, 74}) GUI_DrawVLine(x, 150, 160);
  GUI_SetPenSize(old);
  GUI_Unlock();
}

// Searches see only the objects of the shown page: soft-button objects left over from an
// earlier page are inactive and are neither found nor pressed.
void* Area_FindByGid(Area* a, std::uint16_t gid, bool* isField) {
  *isField = false;
  // Keys are searched first, then active soft buttons, then fields, so a button hides a field with
  // the same GID. The caller needs `isField` to know which type the returned pointer has.
  for (int i = 0; i < PtrList_Count(a->keys); ++i)
    if (TableOf(keyAt(a, i))->GetGid(keyAt(a, i)) == gid) return keyAt(a, i);
  for (int i = 0, n = activeCount(a); i < n; ++i)
    if (TableOf(softAt(a, i))->GetGid(softAt(a, i)) == gid) return softAt(a, i);
  for (int i = 0; i < PtrList_Count(a->fields); ++i) {
    if (fieldAt(a, i)->vtbl->GetGid(fieldAt(a, i)) == gid) {
      *isField = true;
      return fieldAt(a, i);
    }
  }
  return nullptr;
}

void* Area_FindByRecord(Area* a, CfAddress record, bool* isField) {
  *isField = false;
  for (int i = 0; i < PtrList_Count(a->keys); ++i)
    if (keyAt(a, i)->record == record) return keyAt(a, i);
  for (int i = 0, n = activeCount(a); i < n; ++i)
    if (softAt(a, i)->record == record) return softAt(a, i);
  for (int i = 0; i < PtrList_Count(a->fields); ++i) {
    if (fieldAt(a, i)->record == record) {
      *isField = true;
      return fieldAt(a, i);
    }
  }
  return nullptr;
}

CfAddress Area_RecordAt(Area* a, unsigned position) {
  for (int i = 0, n = activeCount(a); i < n; ++i)
    if (TableOf(softAt(a, i))->HitTest(softAt(a, i), position)) return softAt(a, i)->record;
  return 0;
}

// Goes through the whole soft list, including inactive objects, unlike the searches and drawing.
// Status fields are not visited.
void Area_Accept(Area* a, Visitor* v) {
  if (a == nullptr || v == nullptr) return;
  v->vtbl->VisitArea(v, a);
  for (int i = 0; i < PtrList_Count(a->soft); ++i) TableOf(softAt(a, i))->Accept(softAt(a, i), v);
  for (int i = 0; i < PtrList_Count(a->keys); ++i) TableOf(keyAt(a, i))->Accept(keyAt(a, i), v);
}

void Area_RefreshStatusFields(Area* a) {
  if (a == nullptr) return;
  for (int i = 0; i < PtrList_Count(a->fields); ++i) {
    StatusField* f = fieldAt(a, i);
    f->vtbl->Update(f, 0);
    f->vtbl->Draw(f);
  }
}

// ---- Page ------------------------------------------------------------------------------------

int Page_Create(Page** out) {
  auto* p = static_cast<Page*>(MemAlloc(sizeof(Page)));
  *out = p;
  if (p == nullptr) return kNoMemory;
  MemFill(p, 0, sizeof(Page));
  p->name = "Page";
  if (Area_Create(&p->user, true) != kOk || Area_Create(&p->system, false) != kOk) {
    Page_Destroy(out);
    return kNoMemory;
  }
  return kOk;
}

// Also cleans up a half-made page from Page_Create: an area that was never created is null, and
// Area_Destroy leaves that alone.
int Page_Destroy(Page** pp) {
  if (pp == nullptr || *pp == nullptr) return kNothing;
  Area_Destroy(&(*pp)->user);
  Area_Destroy(&(*pp)->system);
  MemClearFree(*pp, 0, sizeof(Page));
  *pp = nullptr;
  return kOk;
}

namespace {
void drawStrip(Page* p) {
  GUI_Lock();
  GUI_SetColor(0xFFFFFF);
  const int old = GUI_SetPenSize(1);
  for (int x : {24, 49, 74}) GUI_DrawVLine(x, 150, 160);
  GUI_SetPenSize(old);
  GUI_Unlock();
  // The system area's label has priority; the user area's is drawn only when the system area has
  // no firm key for that index.
  for (int index : {1, 2})
    if (!Area_DrawFirmKeyLabel(p->system, index)) Area_DrawFirmKeyLabel(p->user, index);
}
}  // namespace

// The strip comes last so that its lines and labels lie on top of what the areas drew.
void Page_Draw(Page* p) {
  Area_Draw(p->system);
  Area_Draw(p->user);
  drawStrip(p);
}

// One press at a time: further positions are ignored until the release. Position 0x9619 is stored
// as x 25 and y 150. If no button is hit, `pressed` stays null and Page_Release does nothing.
void Page_PressAt(Page* p, unsigned position) {
  if (p->pressed != nullptr) return;
  p->pressX = static_cast<std::uint8_t>(position);
  p->pressY = static_cast<std::uint8_t>(position >> 8);
  p->pressed = Area_PressAt(p->user, position);
}

int Page_Release(Page* p) {
  if (p->pressed == nullptr) return 0;
  // Cleared before the release is passed on, so code run by the button's observers already finds
  // no press pending. The release goes to the place of the press, wherever the finger was lifted.
  p->pressed = nullptr;
  Area_ReleaseAt(p->user, p->pressX | p->pressY << 8);
  p->pressX = p->pressY = 0;
  return 1;
}

// Drops a pending press without telling any button; the next Page_Release then returns 0.
void Page_ForgetPressed(Page* p) {
  p->pressed = nullptr;
  p->pressX = p->pressY = 0;
}

// A key found in the system area never reaches the user area, even when both have it.
void Page_KeyDown(Page* p, unsigned key, std::uint32_t code) {
  if (Area_HasKey(p->system, key)) Area_KeyDown(p->system, key, code);
  else Area_KeyDown(p->user, key, code);
}

void Page_KeyUp(Page* p, unsigned key) {
  if (Area_HasKey(p->system, key)) Area_KeyUp(p->system, key);
  else Area_KeyUp(p->user, key);
}

void Page_SetUserPage(Page* p, CfAddress module, CfAddress page) { Area_Build(p->user, module, page); }

// Draws at once, whereas Page_SetUserPage only builds and leaves the drawing to a later Page_Draw.
int Page_SetSystemArea(Page* p, CfAddress module, CfAddress page) {
  const int built = Area_Build(p->system, module, page);
  Area_Draw(p->system);
  drawStrip(p);
  return built;
}

}  // namespace tw4800::firmware::app
