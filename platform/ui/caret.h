// The caret, in place of CreateCaret, DestroyCaret, SetCaretPos,
// GetCaretPos, ShowCaret and HideCaret. As on Windows there is one caret
// per UI thread, owned by the window that created it; it is hidden when
// made and shown by each ShowCaret (hide calls are not counted here: one
// ShowCaret shows it). There is nothing to blink: tests and a rendering
// backend read where it is with CurrentCaret.
#pragma once

#include <optional>

#include "platform/ui/ui_types.h"

// Replaces the thread's caret with one of `width` x `height` pixels (a
// width of 0: 1 pixel) owned by `hwnd`. `bitmap` is ignored (solid caret).
// FALSE for a window of another thread or none.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
// FALSE when the thread has no caret.
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
// `hwnd` must own the caret (null: whichever window owns it).
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);

namespace mfd::ui {

struct CaretState {
  HWND owner = nullptr;
  RECT rect;  // client coordinates of the owner
  bool visible = false;
};
// The calling thread's caret, or nothing when it has none (or its owner
// is gone).
std::optional<CaretState> CurrentCaret();

}  // namespace mfd::ui
