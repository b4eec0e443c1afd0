// The colour a window's drawing surface starts in and is erased to: its
// class's background brush, else the ground its kind is drawn on (the
// window colour for edits, lists and views, the info-tip colour for tips,
// the dialog face for dialogs and every other window).
#pragma once

#include "platform/ui/gdi.h"

class CWnd;

namespace mfd::ui::internal {

COLORREF WindowBackground(const CWnd& window);

}  // namespace mfd::ui::internal
