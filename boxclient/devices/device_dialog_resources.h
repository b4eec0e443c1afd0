// The templates of the device-list dialog (4041) and the box password
// dialog (4029), and the device picture of the list (bitmap 4261). The
// texts are placeholders: the dialogs set QXLang texts at opening.
#pragma once

#include <span>

#include "platform/ui/resources.h"

inline constexpr UINT kDeviceListDialog = 4041;
inline constexpr int kIdDeviceList = 4000;
inline constexpr UINT kDeviceBitmap = 4261;

inline constexpr UINT kPasswordDialog = 4029;
inline constexpr int kIdPasswordEdit = 4024;
inline constexpr int kIdPasswordPrompt = 4025;
inline constexpr int kIdPasswordLabel = 4136;

std::span<const DialogResource> DeviceDialogTable();
std::span<const BitmapResource> DeviceBitmapTable();
