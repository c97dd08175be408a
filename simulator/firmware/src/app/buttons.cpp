// The screen's buttons: soft buttons and grid buttons of the touch screen, hard keys and firm
// keys. Each is a Subject whose press and release notify the current coordinator.
#include <cstring>

#include "app_internal.h"
#include "draw.h"
#include "tw4800/gui.h"

namespace tw4800::firmware::app {

namespace {

// Indexed by key id minus 4, with both corners inclusive. The gaps at columns 24, 49 and 74 are
// where the separating lines run.
constexpr GUI_RECT kFirmKeyRects[4] = {{1, 150, 23, 160}, {25, 150, 48, 160}, {50, 150, 73, 160}, {75, 150, 99, 160}};

// Notifies the observers; a button that was destroyed during its own notification is freed
// once the notification has ended.
void notify(Button* b, std::uint32_t code) {
  Subject_Notify(&b->subject, code, nullptr);
  // The button may be gone after this call, so press and release functions must not touch it once
  // they have notified.
  if (b->dying) MemClearFree(b, 0, sizeof(Button));
}

// The cast needs the Subject part to be at the very start of Button.
int destroySlot(Subject** s) { return Button_Destroy(reinterpret_cast<Button**>(s)); }
void accept(Button* b, Visitor* v) {
  if (v) v->vtbl->Visit(v, b);
}
CfAddress getRecord(const Button* b) { return b ? b->record : 0; }
CfAddress getActionList(const Button* b) { return b ? CfGetActionList(b->record) : 0; }
std::uint16_t getGid(const Button* b) { return b ? CfGetGid(b->record) : 0; }
void setValue(Button* b, std::uint32_t v) {
  if (b) b->value = v;
}
std::uint16_t softSize(const Button* b) { return CfGetSize(b->record); }
std::uint16_t hardSize(const Button*) { return 0; }
unsigned keyId(const Button* b) { return CfGetKeyId(b->record); }
unsigned noKeyId(const Button*) { return 0xFFFF; }

// Width goes in the low byte and height in the high byte, as in a record's size. Key id 5 spans
// columns 25 to 48 and rows 150 to 160, 24 by 11, which gives 0x0B18. Ids outside 4 to 7 have no
// place on screen and give 0.
std::uint16_t firmSize(const Button* b) {
  const unsigned k = CfGetKeyId(b->record);
  if (k < 4 || k > 7) return 0;
  const GUI_RECT& r = kFirmKeyRects[k - 4];
  return static_cast<std::uint16_t>((r.x1 - r.x0 + 1) | (r.y1 - r.y0 + 1) << 8);
}

struct Geometry {
  int x, y, w, h;
};
Geometry geometry(CfAddress record) {
  const std::uint16_t pos = CfGetPosition(record), size = CfGetSize(record);
  return {pos & 0xFF, pos >> 8, size & 0xFF, size >> 8};
}

// The right and lower edges are exclusive: x 5 with width 50 accepts 5 to 54. A button of zero
// width or height can never be hit.
bool hitTest(const Button* b, unsigned position) {
  const Geometry g = geometry(b->record);
  const int px = position & 0xFF, py = (position >> 8) & 0xFF;
  return px >= g.x && px < g.x + g.w && py >= g.y && py < g.y + g.h;
}

// Draws either state: the state's own picture if it has one, else the inverted normal picture for
// a press, else a plain filled rectangle. Only type 0x30 can have a separate pressed picture.
void softDraw(Button* b) {
  const Geometry g = geometry(b->record);
  // Four 2-bit grey levels, from the top: normal background, normal text, pressed background,
  // pressed text. 0xC3 gives background 3 with text 0, and when pressed background 0 with text 3.
  const unsigned colours = ColourByte(b->record);
  const bool pressed = b->state == 1;
  const CfAddress normal = CfGetBitmap(b->record, 0);
  const CfAddress pressedBitmap = CfObjectType(b->record) == 0x30 ? CfGetBitmap(b->record, 1) : 0;
  const CfAddress bitmap = pressed ? pressedBitmap : normal;
  GUI_Lock();
  // Inverting again gives back the whole rectangle as it was before the press, also where a
  // picture smaller than the button leaves the background uncovered.
  if (b->inverted && !pressed) {
    GUI_InvertRect(g.x, g.y, g.x + g.w - 1, g.y + g.h - 1);
    b->inverted = 0;
  }
  bool inverted = false;
  // The empty branch is intended: a picture that was drawn needs no background. If drawing fails,
  // the next branches take over.
  if (bitmap != 0 && DrawBitmapRecord(bitmap, g.x, g.y)) {
  } else if (pressed && normal != 0) {
    // Inverting twice would restore the normal look, so a repeated draw of a pressed button must
    // not invert again.
    if (!b->inverted) GUI_InvertRect(g.x, g.y, g.x + g.w - 1, g.y + g.h - 1);
    b->inverted = 1;
    inverted = true;
  } else {
    GUI_SetColor(GreyColour(pressed ? (colours >> 2) & 3 : (colours >> 6) & 3));
    GUI_FillRect(g.x, g.y, g.x + g.w - 1, g.y + g.h - 1);
  }
  // An inverted picture already shows its label, inverted with it.
  if (!inverted) {
    char text[256];
    if (LabelText(CfGetLabel(b->record), text)) {
      GUI_SetFont(GUI_DeviceFont(static_cast<int>(CfGetFont(b->record) & 3)));
      GUI_SetColor(GreyColour(pressed ? colours & 3 : (colours >> 4) & 3));
      const int old = GUI_SetTextMode(GUI_TM_TRANS);
      const GUI_RECT r{g.x + 1, g.y, g.x + g.w - 1, g.y + g.h - 1};
      GUI_DispStringInRect(text, &r, GUI_TA_HCENTER | GUI_TA_VCENTER);
      GUI_SetTextMode(old);
    }
  }
  GUI_Unlock();
}

int softPress(Button* b, unsigned) {
  // State and picture are settled before the notification, because an observer may destroy this
  // button or reuse it for another page.
  b->state = 1;
  softDraw(b);
  notify(b, EvKeyDown);
  return 1;
}
int softRelease(Button* b) {
  b->state = 0;
  softDraw(b);
  notify(b, EvKeyUp);
  return 1;
}

// The grid has 6 by 6 cells, numbered row by row from 0. Cell 8 is column 2, row 1; at x 0 with
// width 96 its inverted columns run from 35 to 48. A second call with the same cell restores the
// picture, which is how multiRelease undoes a press.
void invertCell(Button* b, int cell) {
  const Geometry g = geometry(b->record);
  const int cw = g.w / 6, ch = g.h / 6, column = cell % 6, row = cell / 6;
  GUI_Lock();
  GUI_InvertRect((g.x + cw * column + 3) & 0xFF, (g.y + ch * row + 2) & 0xFF, (g.x + cw * (column + 1)) & 0xFF,
                 (g.y + ch * (row + 1)) & 0xFF);
  GUI_Unlock();
}

int multiPress(Button* b, unsigned position) {
  const int cell = SoftButton_CellAt(b, position);
  // SoftButton_CellAt gives 255 for a position outside the grid; such a press changes nothing and
  // sends no event.
  if (cell > 35) return 0;
  b->cell = static_cast<std::uint8_t>(cell);
  b->state = 1;
  invertCell(b, cell);
  notify(b, EvKeyDown);
  return 1;
}
int multiRelease(Button* b) {
  // A state other than 1 means no cell is inverted, for example when addSoftButton has given the
  // object a new record since the press. Inverting then would leave a mark on the new picture. The
  // key-up event is sent in either case.
  if (b->state == 1) {
    b->state = 0;
    invertCell(b, b->cell);
  }
  notify(b, EvKeyUp);
  return 1;
}

// Hard and firm keys pass on the caller's code as the event, where soft and grid buttons send
// EvKeyDown. The release event is the same for all four kinds.
int keyPress(Button* b, unsigned code) {
  notify(b, code);
  return 1;
}
int keyRelease(Button* b) {
  notify(b, EvKeyUp);
  return 1;
}
void noDraw(Button*) {}
bool noHit(const Button*, unsigned) { return false; }

// The box is filled even when there is no label text, so an earlier label disappears.
void firmDrawLabel(Button* b) {
  const unsigned k = CfGetKeyId(b->record);
  if (k < 4 || k > 7) return;
  const GUI_RECT& r = kFirmKeyRects[k - 4];
  GUI_Lock();
  GUI_SetColor(0x555555);
  GUI_FillRect(r.x0, r.y0, r.x1, r.y1);
  char text[256];
  if (LabelText(CfGetLabel(b->record), text)) {
    GUI_SetColor(0xFFFFFF);
    GUI_SetFont(&GUI_FontDevice11);
    const int old = GUI_SetTextMode(GUI_TM_TRANS);
    GUI_DispStringInRect(text, &r, GUI_TA_HCENTER | GUI_TA_VCENTER);
    GUI_SetTextMode(old);
  }
  GUI_Unlock();
}

// Fills the Subject part that opens each button table; Button_Create hands that part to
// Subject_Init.
#define TW_BUTTON_SUBJECT(name) {name, destroySlot, Subject_Attach, Subject_Detach, Subject_Notify}

// The number that ends each table is the object type, which addSoftButton compares to decide
// whether an old object can be reused.
const ButtonTable kSoftButtonTable = {TW_BUTTON_SUBJECT("SoftButton"), accept, getRecord, getActionList, getGid,
                                      setValue, softSize, softPress, softRelease, hitTest, softDraw, noKeyId,
                                      noDraw, 0x30};
const ButtonTable kSoftMultiButtonTable = {TW_BUTTON_SUBJECT("SoftMultiButton"), accept, getRecord, getActionList,
                                           getGid, setValue, softSize, multiPress, multiRelease, hitTest, softDraw,
                                           noKeyId, noDraw, 0x70};
const ButtonTable kHardButtonTable = {TW_BUTTON_SUBJECT("HardButton"), accept, getRecord, getActionList, getGid,
                                      setValue, hardSize, keyPress, keyRelease, noHit, noDraw, keyId, noDraw, 0x38};
const ButtonTable kFirmButtonTable = {TW_BUTTON_SUBJECT("FirmButton"), accept, getRecord, getActionList, getGid,
                                      setValue, firmSize, keyPress, keyRelease, noHit, noDraw, keyId, firmDrawLabel,
                                      0x34};

}  // namespace

int SoftButton_CellAt(const Button* b, unsigned position) {
  // Whole-number arithmetic: a cell's edge belongs to the cell it starts.
  const Geometry g = geometry(b->record);
  const int px = position & 0xFF, py = (position >> 8) & 0xFF;
  // The checks guard the division below against a zero size. They also reject positions left of or
  // above the button, since a small negative offset would round to cell 0.
  if (g.w <= 0 || g.h <= 0 || px < g.x || py < g.y) return 255;
  // Multiplying before dividing spreads the remainder over the cells: with width 100, offset 16
  // gives 96 / 100 = column 0 and offset 17 gives 102 / 100 = column 1.
  const int column = (px - g.x) * 6 / g.w, row = (py - g.y) * 6 / g.h;
  return column < 6 && row < 6 ? row * 6 + column : 255;
}

// The object type selects the function table and with it the whole behaviour. On every failure
// `*out` is null, so a caller has nothing to clean up.
int Button_Create(Button** out, CfAddress record, std::uint8_t objectType) {
  const ButtonTable* table = nullptr;
  switch (objectType) {
    case 0x30: table = &kSoftButtonTable; break;
    case 0x70: table = &kSoftMultiButtonTable; break;
    case 0x38: table = &kHardButtonTable; break;
    case 0x34: table = &kFirmButtonTable; break;
    default: *out = nullptr; return kNotSetUp;
  }
  auto* b = static_cast<Button*>(MemAlloc(sizeof(Button)));
  *out = b;
  if (b == nullptr) return kNoMemory;
  MemFill(b, 0, sizeof(Button));
  if (Subject_Init(&b->subject, &table->subject) != kOk) {
    MemClearFree(b, 0, sizeof(Button));
    *out = nullptr;
    return kNoMemory;
  }
  b->record = record;
  return kOk;
}

// Sets the caller's pointer to null on success. During the button's own notification the memory
// must outlive this call; `dying` then tells notify to free it.
int Button_Destroy(Button** bp) {
  if (bp == nullptr || *bp == nullptr) return kNothing;
  Button* b = *bp;
  if (b->subject.notifyDepth != 0) {
    // Destroyed by its own observer (a key that shows another page): the Subject part goes
    // after the notification, the object with it.
    Subject_Destroy(&b->subject);
    b->dying = 1;
    *bp = nullptr;
    return kOk;
  }
  // If the Subject part cannot be destroyed, the object is kept and the caller's pointer stays
  // valid.
  if (Subject_Destroy(&b->subject) != kOk) return kNothing;
  MemClearFree(b, 0, sizeof(Button));
  *bp = nullptr;
  return kOk;
}

}  // namespace tw4800::firmware::app
