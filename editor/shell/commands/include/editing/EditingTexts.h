// Message texts and new-object values of the editing commands.
#pragma once

namespace tw4800::editing {

// 61450, 61451, 61452: the link questions before a delete.
inline constexpr const char kMsgPageLinked[] =
    "There are one or more buttons linked to this page!\nThese links will be removed if you "
    "remove this page!\nDo you want to continue?";
inline constexpr const char kMsgDeviceLinked[] =
    "There are one or more buttons linked to this device!\nThese links will be removed if you "
    "remove this device!\nDo you want to continue?";
inline constexpr const char kMsgButtonLinked[] =
    "There are one or more buttons linked to this button!\nThese links will be removed if you "
    "remove this button!\nDo you want to continue?";
// 61466.
inline constexpr const char kMsgNoFreeSpace[] = "There is no free space on this page to paste the button";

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
