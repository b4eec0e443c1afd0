// WM_GETDLGCODE and its answers: what a control wants of the dialog manager.
// A control answering DLGC_HASSETSEL has its whole text selected (EM_SETSEL
// 0, -1) whenever the dialog manager moves the focus to it (Tab, a mnemonic,
// WM_NEXTDLGCTL, the dialog's first focus); a click or a program's SetFocus
// leaves its selection alone.
#pragma once

#include "platform/ui/ui_types.h"

inline constexpr UINT WM_GETDLGCODE = 0x0087;

inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
