/*
 * Adds the three device family check boxes to the shared search settings dialog. The constructor
 * passes the network values on to the base class and keeps the family flags, which the data
 * exchange and the click handlers keep in step with the boxes. The caller reads the flags back
 * once the dialog has closed.
 */
#include "mgmthost3/dialogs/discovery_settings_dlg.h"

#include <optional>
#include <utility>

#include "mgmthost3/dialogs/dialog_ids.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/data_exchange.h"

namespace mfd::mgmthost3 {
using discoveryui::LanguageTexts;

CMvxDiscoveryCfgDlg::CMvxDiscoveryCfgDlg(int tcpip_search, int ipx_search, int tcpip_installed,
                                         int ipx_installed, int find_xj3030, int find_qv2,
                                         int find_xj3040, int use_local_subnet,
                                         std::string subnet_mask, std::string local_address,
                                         std::string from, std::string to, CWnd* parent)
    : CDiscoverySettingsDlg(kDiscoveryCfgDialog,
                            {.from_label = kIdFromLabel,
                             .to_label = kIdToLabel,
                             .help_context = kHelpNetworkSettings},
                            tcpip_search, ipx_search, tcpip_installed, ipx_installed,
                            use_local_subnet, std::move(subnet_mask), std::move(local_address),
                            std::move(from), std::move(to), parent),
      m_bFindXj3030(find_xj3030),
      m_bFindQv2(find_qv2),
      m_bFindXj3040(find_xj3040) {
  // Must run before DoModal, which needs the template to be registered.
  RegisterDiscoveryResources();
}

void CMvxDiscoveryCfgDlg::ExchangeDevices(CDataExchange* dx) {
  // DDX_Check works in both directions, so the same lines fill the boxes and read them back.
  DDX_Check(dx, kIdFindXj3030, m_bFindXj3030);
  DDX_Check(dx, kIdFindQv2, m_bFindQv2);
  DDX_Check(dx, kIdFindXj3040, m_bFindXj3040);
}

BOOL CMvxDiscoveryCfgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  // Returning FALSE does not close the dialog; it opens with the template's own texts and without
  // the Network group being set up.
  if (!texts) return FALSE;
  InitNetworkGroup(*texts, false);
  const std::pair<int, UINT> labels[] = {
      {kIdDevicesGroup, 16}, {kIdFindXj3030, 110}, {kIdFindQv2, 112}, {kIdFindXj3040, 111}};
  for (const auto& [id, text] : labels) SetDlgItemText(id, (*texts)(text));
  return TRUE;
}

void CMvxDiscoveryCfgDlg::OnFindXj3030() {
  // The button state is reduced to 0 or 1.
  m_bFindXj3030 = IsDlgButtonChecked(kIdFindXj3030) != 0 ? 1 : 0;
}

void CMvxDiscoveryCfgDlg::OnFindQv2() { m_bFindQv2 = IsDlgButtonChecked(kIdFindQv2) != 0 ? 1 : 0; }

void CMvxDiscoveryCfgDlg::OnFindXj3040() {
  m_bFindXj3040 = IsDlgButtonChecked(kIdFindXj3040) != 0 ? 1 : 0;
}

const MessageMap* CMvxDiscoveryCfgDlg::GetMessageMap() const {
  using T = CMvxDiscoveryCfgDlg;
  // Built once and chained to the base class's map, which gets the messages not listed here.
  static const MessageMap map = MessageMapBuilder<T>(CDiscoverySettingsDlg::GetMessageMap())
                                    .OnControl(BN_CLICKED, kIdFindXj3030, &T::OnFindXj3030)
                                    .OnControl(BN_CLICKED, kIdFindQv2, &T::OnFindQv2)
                                    .OnControl(BN_CLICKED, kIdFindXj3040, &T::OnFindXj3040);
  return &map;
}

}  // namespace mfd::mgmthost3
