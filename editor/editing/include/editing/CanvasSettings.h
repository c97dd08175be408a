// The settings that the page canvas reads at every paint and drag (from the settings store).
#pragma once

namespace tw4800::editing {

struct CanvasSettings {
  bool showBorder = false;  // "Show Border"
  bool showGrid = false;    // "Show Grid"
  // "Grid on top": 1 draws the grid over the buttons, 0 under them, any other value none.
  unsigned gridOnTop = 0;
  bool gridSnap = false;    // "Grid Snap"
  int borderMargin = 0;     // "Border Margin"
  int gridColumns = 0;      // "Grid Columns"
  int gridRows = 0;         // "Grid Rows"

  // Reads the values afresh from the settings store (a missing value reads 0).
  static CanvasSettings Read();
  // Snapping acts only while both "Grid Snap" and "Show Grid" are on.
  bool Snapping() const { return gridSnap && showGrid; }
  bool GridUnderButtons() const { return showGrid && gridOnTop == 0; }
  bool GridOverButtons() const { return showGrid && gridOnTop == 1; }
};

}  // namespace tw4800::editing
