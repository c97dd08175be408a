// The screens of the built-in image as the remote must show them, one line per module and
// per page, in the notation "x,y wxh" followed by what each item is.
#pragma once

namespace tw4800::sysimage::expected {

// Holds the expected screens as text, which parseListing() turns into the modules, pages, items
// and keys that both test suites compare with the image. Three lists follow each other, each
// numbered from 1, with the page lines indented under their module. Order carries meaning, because
// items and keys are matched by position, so moving an entry fails a test even when its values are
// right. The page count in a module's heading must agree with its page lines. The named raw string
// delimiter lets quotes and parentheses stand unescaped.
inline constexpr const char kListing[] = R"LISTING(
System-page modules (list at root +18):
- 1. "MESSAGES" (module kind 1), 7 pages.
  - page 1: 30,12 41x33 picture; 0,49 100x53 picture; 25,150 24x10 "OK"; page keys: firm key 5 "OK" gid 0x407.
  - page 2: 30,12 41x33 picture; 0,49 100x63 picture; 25,150 24x10 "OK"; page keys: firm key 5 "OK" gid 0x408.
  - page 3: 30,12 41x33 picture; 0,49 100x94 picture; 25,150 24x10 "OK"; 50,150 24x10 "Cancel"; page keys: firm key 5 "OK" gid 0x862; firm key 6 "Cancel" gid 0x863.
  - page 4: 30,12 41x33 picture; 0,49 100x53 picture; 25,150 24x10 "OK"; page keys: firm key 5 "OK" gid 0xA0F.
  - page 5: 30,12 41x33 picture; 0,49 100x53 picture.
  - page 6: 0,49 100x37 picture.
  - page 7: 30,12 41x33 picture; 0,49 100x53 picture.
- 2. "Mode" (module kind 1), 3 pages.
  - page 1: 2,24 46x18 "Use" picture with pressed picture gid 0x500; 52,24 46x18 "Macro" picture with pressed picture gid 0x504; 2,50 46x18 "Learn" picture with pressed picture gid 0x501; 52,50 46x18 "Label" picture with pressed picture gid 0x503; 2,127 46x18 "Setup" picture with pressed picture gid 0x502.
  - page 2: 2,24 46x18 "Use" picture with pressed picture gid 0x500; 52,24 46x18 "Macro" picture; 2,50 46x18 "Learn" picture; 52,50 46x18 "Label" picture with pressed picture gid 0x503; 2,127 46x18 "Setup" picture with pressed picture gid 0x502.
  - page 3: 2,24 46x18 "Use" picture with pressed picture gid 0x500; 52,24 46x18 "Macro" picture with pressed picture gid 0x504; 2,50 46x18 "Learn" picture with pressed picture gid 0x501; 52,50 46x18 "Label" picture with pressed picture gid 0x503; 2,127 46x18 "Setup" picture with pressed picture gid 0x502.
- 3. "LEARNMODE" (module kind 1), 0 pages.
- 4. "BRANDMODE" (module kind 1), 2 pages; module keys: firm key 5 gid 0xA0C; firm key 6 gid 0xA0D.
  - page 1: 0,30 100x35 picture with pressed picture; 0,66 100x12 status 27 gid 0xA10; 0,79 100x37 picture; 52,128 46x18 "Next" picture with pressed picture gid 0xA0E.
  - page 2: 2,23 96x22 status 27 (4 pictures) gid 0xA0B; 2,49 30x18 "1" picture with pressed picture gid 0xA01; 35,49 30x18 "2" picture with pressed picture gid 0xA02; 68,49 30x18 "3" picture with pressed picture gid 0xA03; 2,75 30x18 "4" picture with pressed picture gid 0xA04; 35,75 30x18 "5" picture with pressed picture gid 0xA05; 68,75 30x18 "6" picture with pressed picture gid 0xA06; 2,101 30x18 "7" picture with pressed picture gid 0xA07; 35,101 30x18 "8" picture with pressed picture gid 0xA08; 68,101 30x18 "9" picture with pressed picture gid 0xA09; 2,127 30x18 "0" picture with pressed picture gid 0xA00; 52,127 46x18 picture with pressed picture gid 0xA0A.
- 5. "LABELMODE" (module kind 1), 7 pages; module keys: hard key 1 gid 0x405; hard key 2 gid 0x403; hard key 3 gid 0x404.
  - page 1: 0,51 100x45 picture with pressed picture; 52,128 46x18 "Next" picture with pressed picture gid 0x905.
  - page 2: 0,50 100x100 picture (type 0x70) gid 0x904.
  - page 3: 0,50 100x100 picture (type 0x70) gid 0x904.
  - page 4: 0,50 100x100 picture (type 0x70) gid 0x904.
  - page 5: 0,50 100x100 picture (type 0x70) gid 0x904.
  - page 6: 0,50 100x100 picture (type 0x70) gid 0x904.
  - page 7: 0,50 100x100 picture (type 0x70) gid 0x904.
- 6. "SETUPMODE" (module kind 1), 3 pages.
  - page 1: 0,22 100x10 "LCD"; 0,33 24x26 picture with pressed picture gid 0x845; 76,33 24x26 picture with pressed picture gid 0x844; 24,35 52x22 status 16 (4 pictures) gid 0x843; 0,66 100x10 "Backlight"; 0,77 24x26 picture with pressed picture gid 0x848; 76,77 24x26 picture with pressed picture gid 0x847; 24,79 52x22 status 21 (4 pictures) gid 0x846; 0,112 100x10 "Beep volume"; 0,123 24x26 picture with pressed picture gid 0x842; 76,123 24x26 picture with pressed picture gid 0x841; 37,125 27x21 status 22 (4 pictures) gid 0x840.
  - page 2: 0,22 100x10 "Date"; 0,32 24x26 picture with pressed picture gid 0x827; 76,32 24x26 picture with pressed picture gid 0x826; 24,34 52x22 status 25 (4 pictures) gid 0x828; 0,59 24x26 picture with pressed picture gid 0x824; 76,59 24x26 picture with pressed picture gid 0x823; 24,61 52x22 status 24 (4 pictures) gid 0x825; 0,86 24x26 picture with pressed picture gid 0x821; 76,86 24x26 picture with pressed picture gid 0x820; 24,88 52x22 status 23 (4 pictures) gid 0x822; 0,113 100x10 "Time"; 0,124 24x26 picture with pressed picture gid 0x801; 76,124 24x26 picture with pressed picture gid 0x800; 24,126 52x22 status 1 (4 pictures) gid 0x803.
  - page 3: 2,22 95x27 picture; 16,50 66x18 "Calibrate" picture with pressed picture gid 0x509; 1,70 98x57 status 28 gid 0x861; 0,128 100x1 blank; 25,131 46x18 "Revert" picture with pressed picture gid 0x860.
- 7. "PROGMODE" (module kind 1), 5 pages.
  - page 1: 0,30 100x59 picture with pressed picture; 52,128 46x18 "Next" picture with pressed picture gid 0xB00.
  - page 2: 0,30 100x85 picture; 52,128 46x18 "Start" picture with pressed picture gid 0xB00.
  - page 3: 2,23 96x18 "0.5 sec delay" picture with pressed picture plays a delay of 500 ms; 2,49 96x18 "1 sec delay" picture with pressed picture plays a delay of 1000 ms; 2,75 96x18 "5 sec delay" picture with pressed picture plays a delay of 5000 ms; 2,101 96x18 "20 sec delay" picture with pressed picture plays a delay of 20000 ms; 2,127 96x18 "beep" picture with pressed picture plays a beep (500 Hz, duration 10, volume 50).
  - page 4: 0,30 100x96 picture.
  - page 5: 2,23 96x41 picture; 81,23 17x21 picture with pressed picture; 81,43 17x21 picture with pressed picture; 2,75 46x22 "Link" picture with pressed picture; 63,75 22x18 picture with pressed picture; 61,95 27x8 "Move"; 2,101 46x22 "Beep" picture with pressed picture; 63,105 22x18 picture with pressed picture; 2,127 46x22 "Delay" picture with pressed picture; 51,132 22x15 picture with pressed picture; 75,132 22x15 picture with pressed picture.
- 8. "USEMODE" (module kind 1), 0 pages.
- 9. "FACTORYMODE" (module kind 1), 1 page; module keys: hard key 1 plays a delay of 100 ms; hard key 2 plays a delay of 100 ms; hard key 3 plays a delay of 100 ms; firm key 4 plays a delay of 100 ms; firm key 5 plays a delay of 100 ms; firm key 6 plays a delay of 100 ms; firm key 7 plays a delay of 100 ms; hard key 8 plays a delay of 100 ms; hard key 9 plays a delay of 100 ms; hard key 10 plays a delay of 100 ms; hard key 11 plays a delay of 100 ms; hard key 12 plays a delay of 100 ms; hard key 13 plays a delay of 100 ms; hard key 14 plays a delay of 100 ms; hard key 15 plays a delay of 100 ms; hard key 16 plays a delay of 100 ms; hard key 17 plays a delay of 100 ms; hard key 18 plays a delay of 100 ms.
  - page 1: 36,58 28x44 "A" plays a delay of 100 ms.
- 10. "EXTRA" (module kind 1), 1 page.
  - page 1: 2,23 96x18 "0.5 sec delay" picture with pressed picture plays a delay of 500 ms; 2,49 96x18 "1 sec delay" picture with pressed picture plays a delay of 1000 ms; 2,75 96x18 "5 sec delay" picture with pressed picture plays a delay of 5000 ms; 2,101 96x18 "20 sec delay" picture with pressed picture plays a delay of 20000 ms; 2,127 96x18 "beep" picture with pressed picture plays a beep (500 Hz, duration 10, volume 50).
- 11. "TIMERMODE" (module kind 1), 0 pages.
- 12. "CALIBRATIONMODE" (module kind 1), 4 pages.
  - page 1: 0,50 100x65 picture; 25,150 24x10 "Cancel"; page keys: firm key 5 "Cancel" gid 0xD00.
  - page 2: 0,50 100x65 picture; 25,150 24x10 "Cancel"; page keys: firm key 5 "Cancel" gid 0xD00.
  - page 3: 0,50 100x65 picture.
  - page 4: 0,50 100x65 picture.
- 13. "TWOWAYMODE" (module kind 1), 2 pages; module keys: firm key 5 "RTN" gid 0x500; firm key 6 "Multi" gid 0xC00.
  - page 1: 55,22 44x14 status 29 gid 0x201; 1,23 50x10 "Power"; 55,37 44x14 status 29 gid 0x202; 1,39 50x10 "Vol."; 55,52 44x14 status 29 gid 0x203; 1,55 50x10 "Sleep"; 1,83 98x10 "Video In"; 1,94 98x14 status 29 gid 0x204; 1,109 98x10 "Audio In"; 1,120 98x14 status 29 gid 0x205; 1,135 98x14 status 29 gid 0x209.
  - page 2: 1,22 98x10 "Surr. Mode"; 1,33 97x15 status 29 gid 0x206; 1,49 98x10 "Format"; 1,60 97x15 status 29 gid 0x207; 1,76 98x10 "fs"; 1,87 97x15 status 29 gid 0x208; 1,104 98x10 "CH Status"; 18,115 60x33 status 29 (4 pictures) gid 0x211.
- 14. "TWOWAYMULTIMODE" (module kind 1), 1 page; module keys: firm key 5 "RTN" gid 0x500; firm key 6 "Main" gid 0xC01.
  - page 1: 55,22 44x14 status 29 gid 0x20A; 1,23 50x10 "Multi"; 55,37 44x14 status 29 gid 0x20B; 1,39 50x10 "Vol."; 55,52 44x14 status 29 gid 0x20C; 1,55 50x10 "MR SK"; 55,67 44x14 status 29 gid 0x20D; 1,70 50x10 "Sleep"; 1,83 98x10 "Video In"; 1,94 98x14 status 29 gid 0x20E; 1,109 98x10 "Audio In"; 1,120 98x14 status 29 gid 0x20F; 1,135 98x14 status 29 gid 0x210.
System-area modules (list at root +22):
- 1. "USEMODE" (module kind 226), 2 pages; module keys: hard key 1 gid 0x405; hard key 2 gid 0x403; hard key 3 gid 0x404; firm key 4 "Mode" gid 0x400.
  - page 1: 0,0 52x10 status 2 gid 0x101; 52,0 8x10 blank; 60,0 40x10 status 1 gid 0x100; 0,11 22x10 status 19 gid 0x103; 22,11 55x10 status 20 gid 0x104; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 "Mode"; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 "Home"; page keys: firm key 4 "Mode" gid 0x400; firm key 7 "Home" gid 0x401.
  - page 2: 0,0 52x10 status 2 gid 0x101; 52,0 8x10 blank; 60,0 40x10 status 1 gid 0x100; 0,11 22x10 status 19 gid 0x103; 22,11 55x10 status 20 gid 0x104; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 "Mode"; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 blank; page keys: firm key 4 "Mode" gid 0x400.
- 2. "Mode" (module kind 226), 1 page; module keys: hard key 1 gid 0x405; hard key 2 gid 0x403; hard key 3 gid 0x404.
  - page 1: 0,0 52x10 status 2 gid 0x101; 52,0 8x10 blank; 60,0 40x10 status 1 gid 0x100; 0,11 22x10 blank; 22,11 55x10 "Mode"; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 blank; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 blank.
- 3. "LEARNMODE" (module kind 226), 4 pages; module keys: hard key 1 gid 0x405; hard key 2 gid 0x403; hard key 3 gid 0x404.
  - page 1: 0,0 100x10 picture; 0,11 22x10 status 19 gid 0x103; 22,11 55x10 status 20 gid 0x104; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 "Done"; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 blank; page keys: firm key 4 "Done" gid 0x700.
  - page 2: 0,0 100x10 picture; 0,11 22x10 status 19 gid 0x103; 22,11 55x10 status 20 gid 0x104; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 blank; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 blank.
  - page 3: 0,0 100x10 picture; 0,11 22x10 status 19 gid 0x103; 22,11 55x10 status 20 gid 0x104; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 "Done"; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 blank; page keys: firm key 4 "Done" gid 0x700.
  - page 4: 0,0 100x10 picture; 0,11 22x10 status 19 gid 0x103; 22,11 55x10 status 20 gid 0x104; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 "Done"; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 blank; page keys: firm key 4 "Done" gid 0x700.
- 4. "BRANDMODE" (module kind 226), 2 pages; module keys: hard key 1 gid 0x405; hard key 2 gid 0x403; hard key 3 gid 0x404.
  - page 1: 0,0 100x10 picture; 0,11 22x10 blank; 22,11 55x10 status 20 gid 0x106; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 blank; 25,150 24x10 blank; 50,150 24x10 "Cancel"; 75,150 25x10 blank; page keys: firm key 6 "Cancel" gid 0xA0D.
  - page 2: 0,0 100x10 picture; 0,11 22x10 blank; 22,11 55x10 status 20 gid 0x106; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 blank; 25,150 24x10 "OK"; 50,150 24x10 "Cancel"; 75,150 25x10 blank; page keys: firm key 5 "OK" gid 0xA0C; firm key 6 "Cancel" gid 0xA0D.
- 5. "LABELMODE" (module kind 226), 3 pages; module keys: hard key 1 gid 0x405; hard key 2 gid 0x403; hard key 3 gid 0x404; firm key 7 gid 0x401.
  - page 1: 0,0 100x10 picture; 0,11 22x10 blank; 22,11 55x10 status 20 gid 0x106; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 blank; 25,150 24x10 blank; 50,150 24x10 "Cancel"; 75,150 25x10 blank; page keys: firm key 6 "Cancel" gid 0x902.
  - page 2: 0,0 100x10 picture; 0,11 27x10 status 19 gid 0x103; 27,11 50x10 status 20 gid 0x106; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 "Done"; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 blank; page keys: firm key 4 "Done" gid 0x906.
  - page 3: 0,0 100x10 picture; 0,11 27x10 status 19 gid 0x103; 27,11 50x10 status 20 gid 0x106; 77,11 23x10 status 7 (5 pictures) gid 0x102; 2,23 96x22 status 27 (4 pictures) gid 0x900; 0,150 24x10 "Space"; 25,150 24x10 "OK"; 50,150 24x10 "Cancel"; 75,150 25x10 "Del"; page keys: firm key 4 "Space" gid 0x907; firm key 5 "OK" gid 0x903; firm key 6 "Cancel" gid 0x902; firm key 7 "Del" gid 0x901.
- 6. "SETUPMODE" (module kind 226), 1 page; module keys: hard key 1 gid 0x405; hard key 2 gid 0x403; hard key 3 gid 0x404; firm key 4 "Mode" gid 0x400.
  - page 1: 0,0 52x10 status 2 gid 0x101; 52,0 8x10 blank; 60,0 40x10 status 1 gid 0x100; 0,11 22x10 status 19 gid 0x103; 22,11 55x10 "Setup"; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 "Mode"; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 blank.
- 7. "PROGMODE" (module kind 226), 8 pages; module keys: hard key 1 gid 0x405; hard key 2 gid 0x403; hard key 3 gid 0x404.
  - page 1: 0,0 100x10 picture; 0,11 22x10 blank; 22,11 55x10 status 20 gid 0x106; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 blank; 25,150 24x10 blank; 50,150 24x10 "Cancel"; 75,150 25x10 blank; page keys: firm key 6 "Cancel" gid 0xB01.
  - page 2: 0,0 100x10 picture; 0,11 22x10 blank; 0,11 22x10 status 19 gid 0x103; 22,11 55x10 status 20 gid 0x106; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 blank; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 blank.
  - page 3: 0,0 100x10 picture; 0,11 22x10 blank; 22,11 55x10 status 20 gid 0x106; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 blank; 25,150 24x10 blank; 50,150 24x10 "Cancel"; 75,150 25x10 blank; page keys: firm key 6 "Cancel" gid 0xB01.
  - page 4: 0,0 100x10 picture; 0,11 22x10 status 19 gid 0x103; 22,11 55x10 status 20 gid 0x104; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 "Stop"; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 "Extra"; page keys: firm key 4 "Stop" gid 0xB04; firm key 7 "Extra" gid 0xB03.
  - page 5: 0,0 100x10 picture; 0,11 22x10 status 19 gid 0x103; 22,11 55x10 status 20 gid 0x104; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 "Stop"; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 "Home"; page keys: firm key 4 "Stop" gid 0xB04; firm key 7 "Home" gid 0x401.
  - page 6: 0,0 100x10 picture; 0,11 22x10 blank; 22,11 55x10 "EXTRA"; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 "Stop"; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 "Home"; page keys: firm key 4 "Stop" gid 0xB04; firm key 7 "Home" gid 0x401.
  - page 7: 0,0 100x10 picture; 0,11 22x10 blank; 22,11 55x10 status 20 gid 0x106; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 blank; 25,150 24x10 "OK"; 50,150 24x10 "Cancel"; 75,150 25x10 blank; page keys: firm key 5 "OK" gid 0xB02; firm key 6 "Cancel" gid 0xB01.
  - page 8: 0,0 100x10 picture; 0,11 22x10 status 19 gid 0x103; 22,11 55x10 status 20 gid 0x104; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 "Stop"; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 "Home"; page keys: firm key 4 "Stop" gid 0xB04; firm key 7 "Home" gid 0x401.
- 8. "FACTORYMODE" (module kind 226), 1 page; module keys: hard key 1 plays a delay of 100 ms; hard key 2 plays a delay of 100 ms; hard key 3 plays a delay of 100 ms; firm key 4 plays a delay of 100 ms; firm key 5 plays a delay of 100 ms; firm key 6 plays a delay of 100 ms; firm key 7 plays a delay of 100 ms; hard key 8 plays a delay of 100 ms; hard key 9 plays a delay of 100 ms; hard key 10 plays a delay of 100 ms; hard key 11 plays a delay of 100 ms; hard key 12 plays a delay of 100 ms; hard key 13 plays a delay of 100 ms; hard key 14 plays a delay of 100 ms; hard key 15 plays a delay of 100 ms; hard key 16 plays a delay of 100 ms; hard key 17 plays a delay of 100 ms; hard key 18 plays a delay of 100 ms.
  - page 1: 0,0 100x21 "FACTORY"; 0,150 100x10 blank.
- 9. "MESSAGES" (module kind 226), 1 page; module keys: hard key 1 gid 0x405.
  - page 1: 0,150 24x10 blank; 25,150 24x10 blank; 50,150 24x10 blank; 75,150 25x10 blank.
- 10. "TIMERMODE" (module kind 226), 0 pages.
- 11. "CALIBRATIONMODE" (module kind 226), 0 pages; module keys: hard key 1 gid 0x405; hard key 2 gid 0x403; hard key 3 gid 0x404.
- 12. "TWOWAYMODE" (module kind 226), 1 page; module keys: hard key 1 gid 0x405; hard key 2 gid 0x403; hard key 3 gid 0x404; firm key 4 "Mode" gid 0x400; firm key 7 "Home" gid 0x402.
  - page 1: 0,0 52x10 status 2 gid 0x101; 52,0 8x10 blank; 60,0 40x10 status 1 gid 0x100; 0,11 22x10 status 19 gid 0x103; 22,11 55x10 "Status"; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 "Mode"; 25,150 24x10 "RTN"; 50,150 24x10 "Multi"; 75,150 25x10 "Home"; page keys: firm key 4 "Mode" gid 0x400; firm key 5 "RTN" gid 0x500; firm key 6 "Multi" gid 0xC00; firm key 7 "Home" gid 0x402.
- 13. "TWOWAYMULTIMODE" (module kind 226), 1 page; module keys: hard key 1 gid 0x405; hard key 2 gid 0x403; hard key 3 gid 0x404; firm key 4 "Mode" gid 0x400; firm key 7 "Home" gid 0x402.
  - page 1: 0,0 52x10 status 2 gid 0x101; 52,0 8x10 blank; 60,0 40x10 status 1 gid 0x100; 0,11 22x10 status 19 gid 0x103; 22,11 55x10 "Multi"; 77,11 23x10 status 7 (5 pictures) gid 0x102; 0,150 24x10 "Mode"; 25,150 24x10 "RTN"; 50,150 24x10 "Main"; 75,150 25x10 "Home"; page keys: firm key 4 "Mode" gid 0x400; firm key 5 "RTN" gid 0x500; firm key 6 "Main" gid 0xC01; firm key 7 "Home" gid 0x402.
Home modules (list at root +26):
- 1. "Device" (module kind 4), 0 pages; module keys: hard key 1 gid 0x405; hard key 2 gid 0x403; hard key 3 gid 0x404; firm key 4 "Mode" gid 0x400; firm key 7 gid 0x401.
)LISTING";

}  // namespace tw4800::sysimage::expected
