// The shell's command ids with their prompts, and the menus, toolbars and shortcut sets that
// bind them: menu and shortcuts 128 (no document) and 130 (a TW4800 document active),
// toolbars 128, 129 and 130.
#pragma once

#include <string>
#include <vector>

#include "res/Resource.h"

namespace tw4800::shell {


// The string-table entry of a command (its prompt, read from the resource table): the status-bar prompt, then after a line break the
// tooltip. Empty when the command has none.
std::string CommandPrompt(unsigned id);
std::string CommandStatusText(unsigned id);  // before the line break
std::string CommandTooltip(unsigned id);     // after it

// One entry of a menu: a command with its text ("&Save Configuration\tCtrl+S"), a separator
// (id 0), or a submenu's title with its items.
struct MenuItem {
  unsigned id = 0;
  std::string text;
  std::vector<MenuItem> items;  // a top-level menu's entries
};
// Menu 128 or 130 as its top-level menus.
const std::vector<MenuItem>& MenuResource(int id);

// Toolbar 128, 129 or 130: command ids in button order, 0 for a gap.
const std::vector<unsigned>& ToolbarResource(int id);

struct Accelerator {
  const char* key;  // in QKeySequence's portable text form
  unsigned id;
};
// Shortcut set 128 or 130.
const std::vector<Accelerator>& AcceleratorResource(int id);

// Status-bar texts.
inline constexpr const char kIdleMessage[] = "Ready";
inline constexpr const char kDatePaneText[] = "Date";  // 105, until the first update
inline constexpr const char kTimePaneText[] = "Time";  // 106

inline constexpr const char kAppTitle[] = "TW4800 Setup";

}  // namespace tw4800::shell
