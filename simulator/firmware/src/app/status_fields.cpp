// Status fields: the time, date, battery, settings values, page number, module name, message,
// version and two-way values shown by status items (record type 0x2C).
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app_internal.h"
#include "draw.h"
#include "firmware/settings.h"
#include "firmware/sys.h"
#include "tw4800/gui.h"

namespace tw4800::firmware::app {

namespace {

// The trailing space belongs to each name, as dateUpdate joins weekday and month without one: "Mon
// " and "Jan" and 5 give "Mon Jan 05".
constexpr const char* kWeekdays[7] = {"Sun ", "Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat "};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char* monthName(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : "???"; }

struct Geometry {
  int x, y, w, h;
};
// Both words pack the horizontal value in the low byte and the vertical one in the high byte: a
// position of 0x0B4D is x = 77, y = 11.
Geometry geometry(CfAddress record) {
  const std::uint16_t pos = CfGetPosition(record), size = CfGetSize(record);
  return {pos & 0xFF, pos >> 8, size & 0xFF, size >> 8};
}

int destroyField(StatusField** fp);
std::uint16_t getGid(const StatusField* f) { return CfGetGid(f->record); }
CfAddress getRecord(const StatusField* f) { return f->record; }
// Keeps only the pointer. The caller's string must live as long as the field shows it, and
// destroyField does not free it.
void setText(StatusField* f, const char* text) { f->text = text; }
void setFont(StatusField* f, int font) { f->font = static_cast<std::uint8_t>(font & 3); }
void noUpdate(StatusField*, std::uintptr_t) {}

// Draws the background, then the text centred over it. The record's colour byte is shifted by 6
// for the box and by 4 for the text.
void commonDraw(StatusField* f) {
  const Geometry g = geometry(f->record);
  const unsigned colours = ColourByte(f->record);
  GUI_Lock();
  // The box is filled only when there is no bitmap or the bitmap could not be drawn, so the text
  // never lands on old pixels. Rectangle corners are inclusive, hence the -1: x = 10 and w = 20
  // cover 10 to 29.
  if (!(f->bitmap != 0 && DrawBitmapRecord(f->bitmap, g.x, g.y))) {
    GUI_SetColor(GreyColour(colours >> 6));
    GUI_FillRect(g.x, g.y, g.x + g.w - 1, g.y + g.h - 1);
  }
  GUI_SetFont(GUI_DeviceFont(f->font));
  GUI_SetColor(GreyColour(colours >> 4));
  // Transparent mode keeps the bitmap visible behind the letters. The mode belongs to the whole
  // GUI, so the old one is put back before the lock is released.
  const int old = GUI_SetTextMode(GUI_TM_TRANS);
  if (f->text != nullptr && f->text[0] != 0) {
    const GUI_RECT r{g.x, g.y, g.x + g.w - 1, g.y + g.h - 1};
    GUI_DispStringInRect(f->text, &r, GUI_TA_HCENTER | GUI_TA_VCENTER);
  }
  GUI_SetTextMode(old);
  GUI_Unlock();
}

// Writes into the field's own buffer, cutting text that is too long, and points text at it. The
// string therefore lives as long as the field. The attribute lets the compiler check the arguments
// against the format.
[[gnu::format(printf, 2, 3)]] void format(StatusField* f, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(f->buffer, sizeof f->buffer, fmt, args);
  va_end(args);
  f->text = f->buffer;
}

// Turns the 24-hour clock into 12-hour text. Hours 0 and 12 need their own cases, since both show
// as 12: 0:05 gives "12:05am", 12:05 gives "12:05pm" and 13:07 gives "1:07pm".
void timeUpdate(StatusField* f, std::uintptr_t) {
  int h = 0, m = 0, s = 0;
  SysGetTime(&h, &m, &s);
  if (h == 0) format(f, "12:%02dam", m);
  else if (h < 12) format(f, "%d:%02dam", h, m);
  else if (h == 12) format(f, "12:%02dpm", m);
  else format(f, "%d:%02dpm", h - 12, m);
}

void dateUpdate(StatusField* f, std::uintptr_t) {
  int y = 0, mo = 0, d = 0, wd = 0;
  SysGetDate(&y, &mo, &d, &wd);
  // Weekdays count from 1 for Sunday, and other values show question marks.
  const char* weekday = wd >= 1 && wd <= 7 ? kWeekdays[wd - 1] : "??? ";
  format(f, "%s%s %02d", weekday, monthName(mo), d % 100);
}

void batteryUpdate(StatusField* f, std::uintptr_t) {
  const unsigned count = CfBitmapCount(f->record);
  // Without this test count - 1 would wrap to the largest unsigned value, and the clamp below
  // would no longer limit the level.
  if (count == 0) return;
  unsigned level = static_cast<unsigned>(SysBatteryLevel());
  // Levels past the last bitmap use the last one: with 5 bitmaps, level 7 shows number 4. A
  // negative level becomes a large unsigned value and ends there too.
  if (level > count - 1) level = count - 1;
  f->bitmap = CfGetBitmap(f->record, level);
}

void lcdTimeoutUpdate(StatusField* f, std::uintptr_t) {
  const int t = SettingsGetLcdTimeout();
  if (t == 0) format(f, "Off");
  else format(f, "%d sec", t);
}

void backlightTimeoutUpdate(StatusField* f, std::uintptr_t) {
  const int t = SettingsGetBacklightTimeout();
  // Zero is tested first, so a time-out of 0 reads "Off" whatever the always-on setting says.
  if (t == 0) format(f, "Off");
  else if (SettingsBacklightAlwaysOn()) format(f, "On");
  else format(f, "%d sec", t);
}

void pageNumberUpdate(StatusField* f, std::uintptr_t) {
  // A field with a fixed pair shows that pair. Otherwise the numbers come from the page the GUI
  // shows at the moment of the update.
  if (f->fixed) {
    format(f, "%d/%d", f->fixedIndex, f->fixedCount);
    return;
  }
  const CfAddress module = GuiGetShownModule();
  format(f, "%u/%u", CfPageIndex(module, GuiGetShownPage()), CfCountPages(module));
}

void moduleNameUpdate(StatusField* f, std::uintptr_t) {
  const std::uint16_t gid = getGid(f);
  // The gid chooses the module: 0x104 takes the shown one, 0x106 the device one. Any other gid, or
  // no module, leaves the field without text.
  const CfAddress module = gid == 0x104 ? GuiGetShownModule() : gid == 0x106 ? GuiGetDeviceModule() : 0;
  f->text = module != 0 ? LabelTextInImage(CfGetLabel(module)) : nullptr;
}

void beepVolumeUpdate(StatusField* f, std::uintptr_t) {
  const unsigned count = CfBitmapCount(f->record);
  const unsigned level = static_cast<unsigned>(SettingsGetBeepLevel());
  // Unlike the battery field, a level without a bitmap is not clamped: the previous bitmap stays.
  if (level < count) f->bitmap = CfGetBitmap(f->record, level);
}

void dayUpdate(StatusField* f, std::uintptr_t) {
  int y = 0, mo = 0, d = 0, wd = 0;
  SysGetDate(&y, &mo, &d, &wd);
  format(f, "%02d", d % 100);
}
void monthUpdate(StatusField* f, std::uintptr_t) {
  int y = 0, mo = 0, d = 0, wd = 0;
  SysGetDate(&y, &mo, &d, &wd);
  format(f, "%s", monthName(mo));
}
void yearUpdate(StatusField* f, std::uintptr_t) {
  int y = 0, mo = 0, d = 0, wd = 0;
  SysGetDate(&y, &mo, &d, &wd);
  format(f, "%d", y);
}

// The value is the cursor position counted from 1, and 0 means no cursor. Only the low eight bits
// are kept.
void messageUpdate(StatusField* f, std::uintptr_t value) { f->cursor = static_cast<std::uint8_t>(value); }

void messageDraw(StatusField* f) {
  commonDraw(f);
  if (f->cursor == 0 || f->text == nullptr) return;
  const Geometry g = geometry(f->record);
  GUI_Lock();
  GUI_SetFont(GUI_DeviceFont(f->font));
  // Repeats the centring of commonDraw to find where the text starts, less one pixel so that the
  // line stands before the letter. In a box at x = 0 with w = 100, a text 40 wide gives 29.
  int x = g.x + (g.w - GUI_GetStringDistX(f->text)) / 2 - 1;
  // Adds the widths of the characters before the cursor: cursor 1 adds none, cursor 3 adds two.
  // The end of the text stops the loop, so a larger value puts the line behind the last character.
  for (int i = 0; i + 1 < f->cursor && f->text[i] != 0; ++i)
    x += GUI_GetCharDistX(static_cast<unsigned char>(f->text[i]));
  const int lineHeight = GUI_GetFontDistY();
  const int y0 = g.y + (g.h - lineHeight) / 2;
  const int oldPen = GUI_SetPenSize(1);
  GUI_DrawVLine(x, y0, y0 + lineHeight - 1);
  GUI_SetPenSize(oldPen);
  GUI_Unlock();
}

// Collects its texts anew at each draw, which is why its table entry has an update that does
// nothing. The strings are built before the display lock is taken.
void versionDraw(StatusField* f) {
  commonDraw(f);
  const Geometry g = geometry(f->record);
  char lines[5][48];
  std::snprintf(lines[0], sizeof lines[0], "Free memory %d%%", 100 - CfUsedMemoryPercent());
  const char* boot = SysVersionString(7);
  std::snprintf(lines[1], sizeof lines[1], "%s", boot ? boot : "");
  if (const char* slave = SysSlaveVersion()) {
    // Shows only what follows the last underscore, or the whole string if there is none: "X_12"
    // becomes "System 12".
    const char* tail = std::strrchr(slave, '_');
    std::snprintf(lines[2], sizeof lines[2], "System %s", tail ? tail + 1 : slave);
  } else {
    std::snprintf(lines[2], sizeof lines[2], "System NA");
  }
  const char* appVersion = SysVersionString(1);
  std::snprintf(lines[3], sizeof lines[3], "%s", appVersion ? appVersion : "");
  // One byte longer than the copy and zeroed, so the text is terminated even if the 20 bytes hold
  // no zero. The copy always reads 20 bytes, so the source must have that many.
  char cf[21] = {};
  if (const char* v = CfVersionString()) std::memcpy(cf, v, 20);
  std::snprintf(lines[4], sizeof lines[4], "CF %s", cf);
  GUI_Lock();
  GUI_SetFont(GUI_DeviceFont(f->font));
  GUI_SetColor(GreyColour(ColourByte(f->record) >> 4));
  const int old = GUI_SetTextMode(GUI_TM_TRANS);
  const int lineHeight = GUI_GetFontDistY();
  for (int i = 0; i < 5; ++i) {
    const int top = g.y + i * lineHeight;
    // Lines that do not fit completely are left out: with a line height of 10 and a field height
    // of 45, four are drawn, as the fifth would end at 50.
    if (top + lineHeight > g.y + g.h) break;
    const GUI_RECT r{g.x, top, g.x + g.w - 1, top + lineHeight - 1};
    GUI_DispStringInRect(lines[i], &r, GUI_TA_LEFT | GUI_TA_TOP);
  }
  GUI_SetTextMode(old);
  GUI_Unlock();
}

// The text shown until the device has sent a value for the channel. Gids without an entry show
// nothing.
const char* twoWaySample(std::uint16_t gid) {
  switch (gid) {
    case 0x201: return "ON";
    case 0x202: return "-28";
    case 0x203: return "16";
    case 0x204: return "DVD";
    case 0x205: return "DVD DIG";
    case 0x206: return "\xFF CINEMA";
    case 0x207: return "\xFF ES";
    case 0x208: return "48 K";
    case 0x209: return " ";
    case 0x20A: return "ON";
    case 0x20B: return "-36";
    case 0x20C: return "OFF";
    case 0x20D: return "0";
    case 0x20E: return "LD";
    case 0x20F: return "FM";
    case 0x210: return "89.00 M";
    case 0x211: return "\xF7";
    default: return nullptr;
  }
}

// Takes ownership of the block, whose content serves as the text, so it must be zero-terminated.
// The previous block is freed, but not when the same one is passed again, as it is still in use.
// Zero brings the sample text back.
void twoWayUpdate(StatusField* f, std::uintptr_t block) {
  if (f->block != nullptr && f->block != reinterpret_cast<void*>(block)) MemFree(f->block);
  f->block = reinterpret_cast<void*>(block);
  f->text = block != 0 ? static_cast<const char*>(f->block) : twoWaySample(getGid(f));
}

void twoWayDraw(StatusField* f) {
  if (getGid(f) != 0x211) {
    commonDraw(f);
    return;
  }
  const Geometry g = geometry(f->record);
  unsigned flags = f->text ? static_cast<unsigned char>(f->text[0]) : 0;
  // Bit 7 marks a usable value. Without it, or without text, the flags become 0x80: bits 0 to 6
  // are clear and all the boxes are painted.
  if ((flags & 0x80) == 0) flags = 0x80;
  // Column and row of each bit's box in a 3 by 3 grid. A clear bit paints its box over the bitmap:
  // the sample 0xF7 lacks only bit 3, so just the bottom middle box {1, 2} is painted.
  static constexpr int kBoxes[7][2] = {{1, 0}, {2, 0}, {0, 0}, {1, 2}, {2, 2}, {0, 2}, {1, 1}};
  GUI_Lock();
  DrawBitmapRecord(CfGetBitmap(f->record, 0), g.x, g.y);
  GUI_SetColor(GreyColour(ColourByte(f->record) >> 2));
  // Division drops the remainder: a width of 32 gives boxes of 10, and the last two columns stay
  // unpainted.
  const int bw = g.w / 3, bh = g.h / 3;
  for (int bit = 0; bit < 7; ++bit) {
    if (flags & (1u << bit)) continue;
    const int x = g.x + kBoxes[bit][0] * bw, y = g.y + kBoxes[bit][1] * bh;
    GUI_FillRect(x, y, x + bw - 1, y + bh - 1);
  }
  GUI_Unlock();
}

// Fills the table by position, so the order here must follow the members of StatusFieldTable.
#define TW_FIELD(cls, id, upd, draw) {cls, destroyField, getGid, getRecord, draw, setText, upd, setFont, id}

const StatusFieldTable kFieldTables[] = {
    TW_FIELD("TimeStatus", 1, timeUpdate, commonDraw),
    TW_FIELD("DateStatus", 2, dateUpdate, commonDraw),
    TW_FIELD("BatteryStatus", 7, batteryUpdate, commonDraw),
    TW_FIELD("LcdTimeoutStatus", 16, lcdTimeoutUpdate, commonDraw),
    TW_FIELD("PageNumberStatus", 19, pageNumberUpdate, commonDraw),
    TW_FIELD("ModuleNameStatus", 20, moduleNameUpdate, commonDraw),
    TW_FIELD("BacklightTimeoutStatus", 21, backlightTimeoutUpdate, commonDraw),
    TW_FIELD("BeepVolumeStatus", 22, beepVolumeUpdate, commonDraw),
    TW_FIELD("DayStatus", 23, dayUpdate, commonDraw),
    TW_FIELD("MonthStatus", 24, monthUpdate, commonDraw),
    TW_FIELD("YearStatus", 25, yearUpdate, commonDraw),
    TW_FIELD("MessageStatus", 27, messageUpdate, messageDraw),
    TW_FIELD("VersionInfoStatus", 28, noUpdate, versionDraw),
    TW_FIELD("TWayStatus", 29, twoWayUpdate, twoWayDraw),
};

int destroyField(StatusField** fp) {
  if (fp == nullptr || *fp == nullptr) return kNothing;
  StatusField* f = *fp;
  // Only two-way fields own a block and hold a channel. Both are given back here, as the
  // counterpart to the registration in StatusField_Create.
  if (f->vtbl->statusId == 29) {
    SysTwoWayRemoveChannel(getGid(f));
    if (f->block) MemFree(f->block);
  }
  MemClearFree(f, 0, sizeof(StatusField));
  *fp = nullptr;
  return kOk;
}

}  // namespace

// Finds the table for the record's status id and builds the field from it. On an unknown id or
// lack of memory the caller's pointer stays null.
int StatusField_Create(StatusField** out, CfAddress record) {
  *out = nullptr;
  const unsigned id = CfGetStatusId(record);
  const StatusFieldTable* table = nullptr;
  for (const auto& t : kFieldTables)
    if (t.statusId == id) table = &t;
  if (table == nullptr) return kNotSetUp;
  auto* f = static_cast<StatusField*>(MemAlloc(sizeof(StatusField)));
  if (f == nullptr) return kNoMemory;
  MemFill(f, 0, sizeof(StatusField));
  f->vtbl = table;
  f->record = record;
  f->bitmap = CfGetBitmap(record, 0);
  f->font = static_cast<std::uint8_t>(CfGetFont(record) & 3);
  if (id == 29) {
    f->text = twoWaySample(getGid(f));
    SysTwoWayAddChannel(getGid(f));
  }
  // A message field already has cursor 0 from the fill, and the version field has nothing to
  // update. The beep field (22) keeps its first bitmap until someone calls Update.
  if (id != 27 && id != 28 && id != 22) table->Update(f, 0);
  *out = f;
  return kOk;
}

}  // namespace tw4800::firmware::app
