// Where top-level windows are put (internal to platform/ui): the rules of
// CWnd::CenterWindow and of a dialog's first place, in the model's screen
// coordinates (a top-level window's rectangle is its place on the screen).
#pragma once

#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"

class CWnd;

namespace mfd::ui::internal {

// Where a dialog of `rect` (its template's place and size in pixels,
// `style` the template's) first stands: DS_CENTER centres it in the work
// area; otherwise the template's place counts from the client origin of
// `owner`'s top-level window (from the screen's when there is none). Either
// way it is then moved inside the work area.
RECT FirstDialogPlace(const RECT& rect, DWORD style, const CWnd* owner);

// The upper-left corner that centres `size` on `centre`, moved as little as
// needed to lie inside `area` (its upper-left corner wins when it is too
// small).
POINT CentredInside(const RECT& centre, SIZE size, const RECT& area);

// Whether a window of `style` keeps to the limits of WM_GETMINMAXINFO: a
// top-level one with a sizing border, or an overlapped one.
bool KeepsTrackLimits(DWORD style);

// The limits `window` answers to WM_GETMINMAXINFO (on its thread), from
// defaults that hold nothing.
MINMAXINFO TrackLimits(CWnd& window);

// `size` held within `limits`.
SIZE WithinTrackLimits(SIZE size, const MINMAXINFO& limits);

}  // namespace mfd::ui::internal
