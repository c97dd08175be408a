/*
 * Reads the canvas border, grid and snap settings from the registry into one value on each call,
 * with nothing cached here. The yes/no settings count as on only for a stored 1, so 2 reads as
 * off.
 */
#include "editing/CanvasSettings.h"

#include "core/Registry.h"

namespace tw4800::editing {

CanvasSettings CanvasSettings::Read() {
  namespace setting = tw4800::editor::setting;
  auto& reg = tw4800::editor::Registry();
  CanvasSettings s;
  s.showBorder = reg.GetRegistryValue(setting::kShowBorder) == 1;
  s.showGrid = reg.GetRegistryValue(setting::kShowGrid) == 1;
  s.gridOnTop = reg.GetRegistryValue(setting::kGridOnTop);
  s.gridSnap = reg.GetRegistryValue(setting::kGridSnap) == 1;
  s.borderMargin = static_cast<int>(reg.GetRegistryValue(setting::kBorderMargin));
  s.gridColumns = static_cast<int>(reg.GetRegistryValue(setting::kGridColumns));
  s.gridRows = static_cast<int>(reg.GetRegistryValue(setting::kGridRows));
  return s;
}

}  // namespace tw4800::editing
