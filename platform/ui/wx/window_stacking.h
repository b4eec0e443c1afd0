// A top-level window kept above its owner by the window manager: the
// toolkit's transient-for hint (WM_TRANSIENT_FOR), as Windows keeps an
// owned window above its owner. GUI thread.
#pragma once

class wxWindow;

namespace mfd::ui::wx {

// Marks `window` transient for `owner` (null: for none). Both are top-level
// toolkit windows; the owner's going ends the mark.
void KeepAboveOwner(wxWindow* window, wxWindow* owner);

}  // namespace mfd::ui::wx
