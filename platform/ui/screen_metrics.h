// The screen's size and work area, in place of GetSystemMetrics
// (SM_CXSCREEN, SM_CYSCREEN) and SystemParametersInfo (SPI_GETWORKAREA).
//
// The screen is the backend's (ui_backend.h, UiBackend::Screen): the
// rendering backend's display, one monitor; headless, a 1024 x 768 screen
// whose work area is the whole of it. The work area is the screen less the
// desktop's panels; top-level windows are kept inside it when they are
// placed (CWnd::CenterWindow, dialogs at creation).
//
// Differences from Windows: one monitor; other metrics and actions are not
// kept (GetSystemMetrics answers 0, SystemParametersInfo FALSE).
#pragma once

#include "platform/ui/ui_types.h"

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);

inline constexpr UINT SPI_GETWORKAREA = 0x0030;
// SPI_GETWORKAREA writes the work area's RECT to `value`; FALSE, with
// nothing written, for another action or a null `value`.
BOOL SystemParametersInfo(UINT action, UINT param, void* value, UINT ini_flags);
