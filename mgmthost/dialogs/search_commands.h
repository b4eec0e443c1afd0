// What both discovery dialogs of this server show and enable around a
// search: Start (texts 27 and 26), Advanced..., Manual Selection, OK,
// Cancel, the status text and the system menu's close item.
#pragma once

#include <optional>

#include "mgmthost/dialogs/control_device.h"
#include "mgmtshared/discoveryui/mgt_wrappers.h"
#include "mgmtshared/discoveryui/search_session.h"
#include "platform/ui/dialog.h"

namespace mfd::mgmthost {

// Greys or enables the close item of the dialog's system menu.
void EnableSystemClose(CWnd& dialog, bool on);

// The search begins: the close item grey, no device selected in the
// control, every command but Start off, Start reads text 26 and the status
// `status`.
void ShowSearchBegins(CDialog& dialog, CVolqMI& mgt, UINT status);

// The responders are collected and identified: Start off with text 27,
// Cancel on (it ends the identification and the dialog).
void ShowSearchCollects(CDialog& dialog);

// The end's wait begins (Start with text 27 and every command off, status
// text 35) or is over (every command on, status `idle_status`).
void EnableSearchCommands(CDialog& dialog, bool on, UINT idle_status);

// The search is over: the close item back, the focus on Start.
void ShowSearchEnded(CDialog& dialog);

// A notification of the hosted control: the end of a discovery is reported
// to `session` (and the first family's discovery no longer counts as never
// run); an added device is read from the control by the low byte of its
// number. Nothing for any other notification.
std::optional<ControlDevice> TakeControlNotice(CVolqMI& mgt,
                                                            discoveryui::SearchSession& session,
                                                            int code, const VARIANT& data);

}  // namespace mfd::mgmthost
