/*
 * Switches a discovery dialog's buttons, status text and close item from one stage of a search to
 * the next, and turns the hosted control's notifications into devices or the end of a discovery.
 * The functions keep no state of their own; what they change lives in the dialog, the control, the
 * session and the settings. What ShowSearchBegins greys has to be given back by the later calls,
 * the close item by ShowSearchEnded.
 */
#include "mgmthost/dialogs/search_commands.h"

#include <optional>

#include "common/elements/mgtctl_idl.h"
#include "common/docmonsettings/docmon_settings.h"
#include "mgmthost/dialogs/discovery_ids.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "platform/com/variant.h"
#include "platform/ui/menu.h"

namespace mfd::mgmthost {
using discoveryui::LanguageTexts;
namespace {

namespace ids = discovery;

constexpr UINT kTextStart = 27;
constexpr UINT kTextStop = 26;
constexpr UINT kTextWait = 35;

void SetText(CDialog& dialog, int id, UINT text) {
  // The texts are loaded for each call; when they are missing, the control keeps its old text.
  if (std::optional<LanguageTexts> texts = LanguageTexts::Load()) {
    dialog.SetDlgItemText(id, (*texts)(text));
  }
}

}  // namespace

void EnableSystemClose(CWnd& dialog, bool on) {
  if (CMenu* menu = dialog.GetSystemMenu(FALSE)) {
    menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  }
  dialog.DrawMenuBar();
}

void ShowSearchBegins(CDialog& dialog, CVolqMI& mgt, UINT status) {
  EnableSystemClose(dialog, false);
  mgt.select(MI_SELECT_DEVICE, -1);
  for (int id : {ids::kIdAdvanced, ids::kIdManual, IDOK, IDCANCEL}) {
    dialog.GetDlgItem(id)->EnableWindow(FALSE);
  }
  SetText(dialog, ids::kIdStart, kTextStop);
  SetText(dialog, ids::kIdStatus, status);
}

void ShowSearchCollects(CDialog& dialog) {
  dialog.GetDlgItem(ids::kIdStart)->EnableWindow(FALSE);
  dialog.GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
  SetText(dialog, ids::kIdStart, kTextStart);
}

void EnableSearchCommands(CDialog& dialog, bool on, UINT idle_status) {
  if (!on) SetText(dialog, ids::kIdStart, kTextStart);
  for (int id : {ids::kIdStart, IDOK, IDCANCEL, ids::kIdAdvanced, ids::kIdManual}) {
    dialog.GetDlgItem(id)->EnableWindow(on ? TRUE : FALSE);
  }
  SetText(dialog, ids::kIdStatus, on ? idle_status : kTextWait);
}

void ShowSearchEnded(CDialog& dialog) {
  EnableSystemClose(dialog, true);
  dialog.GotoDlgCtrl(dialog.GetDlgItem(ids::kIdStart));
}

std::optional<ControlDevice> TakeControlNotice(CVolqMI& mgt,
                                                            discoveryui::SearchSession& session,
                                                            int code, const VARIANT& data) {
  if (code == MI_NOTIFY_DISCOVERY_COMPLETE) {
    session.ReportEnd();
    docmon::SetDocMonSetting(docmon::kSettingDiscoveryIsVirgin, 0, 1);
    return std::nullopt;
  }
  if (code != MI_NOTIFY_ADDED_DEVICE) return std::nullopt;
  com::Variant number;
  // Data that cannot be converted counts as number 0. The low byte is taken as signed: 300 gives
  // 44, and 200 gives -56.
  const int value = SUCCEEDED(VariantChangeType(&number, &data, 0, VT_I4)) ? number.lVal : 0;
  return ReadControlDevice(mgt, static_cast<signed char>(value & 0xFF));
}

}  // namespace mfd::mgmthost
