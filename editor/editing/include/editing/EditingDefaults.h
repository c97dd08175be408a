// The values of the objects that the editing commands make.
#pragma once

namespace tw4800::editing {

inline constexpr const char kNewDeviceName[] = "New Device";
inline constexpr const char kNewPageName[] = "New Page";
inline constexpr const char kNewButtonLabel[] = "New";
inline constexpr int kNewFolderWidth = 100;
inline constexpr int kNewFolderHeight = 129;
inline constexpr int kNewPageMaxWidgets = 50;

// Bitmap resources of a new button (normal and pressed face) and of the close box.
inline constexpr int kResButtonNormal = 141;
inline constexpr int kResButtonPressed = 202;
inline constexpr int kResCloseBox = 140;

}  // namespace tw4800::editing
