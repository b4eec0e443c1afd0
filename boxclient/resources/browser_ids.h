// The browser's control, command and message numbers, shared by its menu,
// tool bar and accelerator resources and its message map.
#pragma once

#include "platform/win32/types.h"

namespace mfd::boxlib {

// Controls of template 4000.
inline constexpr int kIdTree = 4004;
inline constexpr int kIdContentList = 4005;
inline constexpr int kIdSettingsList = 4046;
inline constexpr int kIdTransferButton = 4006;
inline constexpr int kIdDeleteButton = 4007;
inline constexpr int kIdCloseButton = 4020;
inline constexpr int kIdToolBar = 19879;
inline constexpr int kIdStatusBar = 59393;
inline constexpr int kIdProgressBar = 59394;
// The status bars' first pane, and the progress control shown over it.
inline constexpr UINT kStatusPane = 4000;
inline constexpr UINT kIdProgressControl = 4000;

// The help contexts of the browser and of the automatic-download settings
// (the wizard's pages among them).
inline constexpr DWORD kBrowserHelpContext = 0x3000;
inline constexpr DWORD kAutoDownloadHelpContext = 0x5000;

// Commands of the menu, the tool bar, the accelerators and the context menus.
inline constexpr UINT kCmdProperties = 32789;
inline constexpr UINT kCmdTransfer = 32790;
inline constexpr UINT kCmdDelete = 32791;
inline constexpr UINT kCmdClose = 32795;
inline constexpr UINT kCmdShrinkToHalf = 32783;
inline constexpr UINT kCmdDetailsView = 32820;
inline constexpr UINT kCmdListView = 32821;
inline constexpr UINT kCmdThumbnailSize1 = 32823;
inline constexpr UINT kCmdThumbnailSize2 = 32824;
inline constexpr UINT kCmdThumbnailSize3 = 32825;
inline constexpr UINT kCmdSortByName = 32827;
inline constexpr UINT kCmdSortByType = 32828;
inline constexpr UINT kCmdSortBySize = 32829;
inline constexpr UINT kCmdSortByDate = 32830;
inline constexpr UINT kCmdThumbnailsView = 32831;
inline constexpr UINT kCmdDeviceDiscovery = 32832;
inline constexpr UINT kCmdDeviceSelection = 32833;
inline constexpr UINT kCmdAbout = 32834;
inline constexpr UINT kCmdRefresh = 32835;
inline constexpr UINT kCmdSelectAll = 32836;
inline constexpr UINT kCmdAutoDownloadStart = 32964;
inline constexpr UINT kCmdAutoDownloadStop = 32965;
inline constexpr UINT kCmdAutoDownloadSummary = 32966;
inline constexpr UINT kCmdHelp = 57670;
// Commands of the context menus.
inline constexpr UINT kCmdSelectAllPages = 333;
inline constexpr UINT kCmdDeletePages = 32843;
inline constexpr UINT kCmdPageProperties = 32844;
inline constexpr UINT kCmdTransferDocuments = 32882;
inline constexpr UINT kCmdDeleteDocuments = 32883;
inline constexpr UINT kCmdDocumentProperties = 32884;
inline constexpr UINT kCmdBoxProperties = 32927;
inline constexpr UINT kCmdFolderProperties = 32928;

// Messages between the browser and its threads (1031, the view notice, is
// the password dialog's WM_SHLIB_VIEW_NOTIFY).
inline constexpr UINT kMsgDeleteAfterDownload = 1029;
inline constexpr UINT WM_AUTODOWNLOAD_NOTIFY = 1030;
inline constexpr UINT WM_SHLIB_STATUS_NOTIFY = 1032;
// The loader asks the browser's thread to insert a row it prepared
// (WM_APP + 0x73).
inline constexpr UINT kMsgInsertLoadedRow = 0x8073;

}  // namespace mfd::boxlib
