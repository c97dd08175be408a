// The firmware's GUI kit layer: the 100 x 160 LCD of four greys and the drawing operations of
// the firmware, clipped to the screen.
//
// Colours are 24-bit RGB values; each maps to the nearest device grey (0 black, 1 0x555555,
// 2 0xAAAAAA, 3 white; ties go to the darker grey). Rectangles are given by two corners that
// both belong to the rectangle. The frame buffer is guarded by a lock of its own, so another
// thread (the simulator's window) always reads a whole picture (tw4800::gui::CopyFrame): what
// a task draws between GUI_Lock and GUI_Unlock appears there at once when the section ends.
#pragma once

#include <cstdint>

#include "tw4800/devicefont.h"

struct GUI_RECT {
  int x0, y0, x1, y1;
};

struct GUI_LOGPALETTE {
  int numEntries;
  char hasTrans;  // entry 0 is transparent
  const std::uint32_t* colors;
};

// A picture in memory: rows top first, leftmost pixel in the top bits of a byte.
struct GUI_BITMAP {
  int xSize;
  int ySize;
  int bytesPerLine;
  int bitsPerPixel;  // 1, 2, 4 or 8
  const std::uint8_t* data;
  const GUI_LOGPALETTE* palette;
};

struct GUI_FONT {
  const tw4800::devicefont::Font* font;
};

extern const GUI_FONT GUI_FontDevice11;
extern const GUI_FONT GUI_FontDevice16;
extern const GUI_FONT GUI_FontDevice20;
// The font of an item's font index: 0 the 11-pixel, 1 the 16-pixel, 2 and 3 the 20-pixel font.
const GUI_FONT* GUI_DeviceFont(int index);

enum : int {
  LCD_XSIZE = 100,
  LCD_YSIZE = 160,
  // Text alignments, combined: a horizontal and a vertical one.
  GUI_TA_LEFT = 0,
  GUI_TA_RIGHT = 1,
  GUI_TA_HCENTER = 2,
  GUI_TA_TOP = 0,
  GUI_TA_BOTTOM = 8,
  GUI_TA_VCENTER = 12,
  // Text modes.
  GUI_TM_NORMAL = 0,
  GUI_TM_XOR = 1,
  GUI_TM_TRANS = 2,
};

int GUI_Init();
void GUI_Lock();    // recursive; serialises drawing between tasks
void GUI_Unlock();

void GUI_SetColor(std::uint32_t rgb);
void GUI_SetBkColor(std::uint32_t rgb);
std::uint32_t GUI_GetColor();
std::uint32_t GUI_GetBkColor();
int GUI_SetPenSize(int size);  // returns the old size
int GUI_GetPenSize();

void GUI_Clear();  // the whole screen in the background colour
void GUI_ClearRect(int x0, int y0, int x1, int y1);
void GUI_FillRect(int x0, int y0, int x1, int y1);
void GUI_InvertRect(int x0, int y0, int x1, int y1);
void GUI_DrawPixel(int x, int y);
void GUI_DrawHLine(int y, int x0, int x1);
void GUI_DrawVLine(int x, int y0, int y1);  // pen-size wide, growing to the right
void GUI_DrawRect(int x0, int y0, int x1, int y1);

void GUI_DrawBitmap(const GUI_BITMAP* bitmap, int x, int y);
// A DeviceBitmapStream. The sized form checks the header against `size` and draws nothing from
// a stream that is damaged or too short; the other form trusts its caller with the length.
bool GUI_DrawStreamedBitmapEx(const void* stream, unsigned long size, int x, int y);
void GUI_DrawStreamedBitmap(const void* stream, int x, int y);

const GUI_FONT* GUI_SetFont(const GUI_FONT* font);  // returns the old font
const GUI_FONT* GUI_GetFont();
int GUI_SetTextMode(int mode);  // returns the old mode
void GUI_DispStringAt(const char* text, int x, int y);
// Lines separated by '\n', aligned within the rectangle and clipped to it.
void GUI_DispStringInRect(const char* text, const GUI_RECT* rect, int align);
int GUI_GetStringDistX(const char* text);
int GUI_GetCharDistX(unsigned short c);
int GUI_GetFontDistY();

// LCD controller: switching the display on and off (the picture is kept; while the display is
// off the simulator's window shows it unlit).
void LCD_On();
void LCD_Off();

namespace tw4800::gui {

inline constexpr int kWidth = 100;
inline constexpr int kHeight = 160;

// Grey level 0-3 of a 24-bit colour.
int LevelOf(std::uint32_t rgb);

// Copies the last whole picture (kWidth x kHeight bytes of 0-3, rows top first) under the frame
// lock; returns its change counter, which grows with every picture shown.
unsigned long CopyFrame(std::uint8_t* out);
std::uint8_t PixelAt(int x, int y);  // the frame being drawn: 0-3; 3 outside the screen
unsigned long FrameGeneration();     // the change counter of the picture CopyFrame gives

// Called, on the drawing thread and with the frame lock held, whenever CopyFrame has a new
// picture and whenever the LCD is switched on or off; it must only note the change (the
// simulator's LCD window schedules a repaint). nullptr: none.
using FrameListener = void (*)();
void SetFrameListener(FrameListener listener);

bool LcdIsOn();
int LcdSwitchCount();  // number of LCD_On and LCD_Off calls that changed the state

}  // namespace tw4800::gui
