// The input method manager's context functions (ImmGetContext,
// ImmReleaseContext, ImmSetOpenStatus, ImmSetConversionStatus,
// ImmAssociateContext and their Get forms).
//
// No input method can be driven for a window of this layer (a headless
// dialog has none), so the layer keeps what a window asked for: each window
// starts with a context of its own (closed, conversion and sentence modes 0);
// ImmAssociateContext(hwnd, nullptr) detaches it (the input method is off for
// that window) and answers the context that was attached, which the caller
// may attach again. Tests read the requested state with InputMethodStateOf;
// a rendering backend may turn it into input hints.
//
// Differences from Windows: a context outlives its window until the window's
// handle is looked at again; all functions are safe from any thread.
#pragma once

#include "platform/ui/ui_types.h"

struct HIMC__;
using HIMC = HIMC__*;

inline constexpr DWORD IME_CMODE_ALPHANUMERIC = 0x0000;
inline constexpr DWORD IME_CMODE_NATIVE = 0x0001;
inline constexpr DWORD IME_CMODE_KATAKANA = 0x0002;
inline constexpr DWORD IME_CMODE_FULLSHAPE = 0x0008;
inline constexpr DWORD IME_SMODE_NONE = 0x0000;

// The context attached to `hwnd`; null when none is (detached) or the
// window does not exist.
HIMC ImmGetContext(HWND hwnd);
// Ends a use begun by ImmGetContext; FALSE for a null context.
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
// FALSE for an unknown context.
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
BOOL ImmGetOpenStatus(HIMC context);
BOOL ImmSetConversionStatus(HIMC context, DWORD conversion, DWORD sentence);
BOOL ImmGetConversionStatus(HIMC context, DWORD* conversion, DWORD* sentence);
// Attaches `context` (null: none) to `hwnd`; answers the one attached
// before (null when none was, or the window does not exist).
HIMC ImmAssociateContext(HWND hwnd, HIMC context);

namespace mfd::ui {

struct InputMethodState {
  bool has_context = false;  // false: detached, the input method is off
  bool open = false;
  DWORD conversion = 0;
  DWORD sentence = 0;
};

// What has been asked for `hwnd`'s input method.
InputMethodState InputMethodStateOf(HWND hwnd);

}  // namespace mfd::ui
