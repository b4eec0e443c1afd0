// The words the components' dialog templates (resources.h) are written in:
// the window styles of the usual controls and dialogs, a builder for a
// template in the dialogs' usual font, and a look-up of a template in a
// component's own table. A style that only one component's templates use
// stays in that component, named for what it is there.
#pragma once

#include <span>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/resources.h"

namespace mfd::ui::template_kit {

// A control shown with its dialog; every style below starts from it.
inline constexpr DWORD kVisible = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kLabel = kVisible | SS_LEFT;
inline constexpr DWORD kEtchedLine = kVisible | SS_ETCHEDHORZ;
inline constexpr DWORD kEdit = kVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
inline constexpr DWORD kReadOnlyEdit = kEdit | ES_READONLY;
inline constexpr DWORD kDropList = kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
inline constexpr DWORD kDropCombo = kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN;
inline constexpr DWORD kCheckBox = kVisible | WS_TABSTOP | BS_AUTOCHECKBOX;
inline constexpr DWORD kGroupBox = kVisible | BS_GROUPBOX;
// The first radio button of a group starts the group and takes the tab
// stop; the next ones of the group are reached with the arrow keys.
inline constexpr DWORD kRadioFirst = kVisible | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON;
inline constexpr DWORD kRadioNext = kVisible | BS_AUTORADIOBUTTON;
inline constexpr DWORD kPushButton = kVisible | WS_TABSTOP | BS_PUSHBUTTON;
inline constexpr DWORD kDefaultPushButton = kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON;
// Never shown: it gives a page or dialog the IDOK/IDCANCEL it needs for
// Enter and Escape.
inline constexpr DWORD kHiddenPushButton = WS_CHILD | BS_PUSHBUTTON;
inline constexpr DWORD kReportList = kVisible | WS_BORDER | WS_TABSTOP | LVS_REPORT;

// A modal dialog with a title bar and a close box.
inline constexpr DWORD kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// A page of a property sheet or tab control: a hidden child the sheet shows.
inline constexpr DWORD kPageStyle = WS_CHILD | DS_SETFONT;

// The template `id` of `controls` in 8-point MS Sans Serif, the font the
// components' dialogs are laid out for. `controls` must outlive the template.
constexpr DialogResource Template(UINT id, const char* caption, short cx, short cy, DWORD style,
                                  std::span<const ControlResource> controls) {
  return DialogResource{.id = id, .caption = caption, .cx = cx, .cy = cy, .style = style,
                        .font_name = "MS Sans Serif", .font_size = 8, .controls = controls.data(),
                        .control_count = controls.size()};
}

// The template `id` of `table`, or null when the table has none.
inline const DialogResource* FindTemplate(std::span<const DialogResource> table, UINT id) {
  for (const DialogResource& dialog : table) {
    if (dialog.id == id) return &dialog;
  }
  return nullptr;
}

}  // namespace mfd::ui::template_kit
