// The manual selection dialog: entries, validation and results.

#include "mgmthost/dialogs/manual_selection.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmtshared/discoveryui/device_rows.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"

using mfd::discoveryui::LanguageTexts;
using mfd::mgmthost::RegisterDialogResources;
using mfd::discoveryui::ShowLanguageLibraryMissing;
using mfd::discoveryui::ShowTextBox;
using mfd::mgmthost::kIdIpAddress;
using mfd::mgmthost::kIdIpLabel;
using mfd::mgmthost::kIdIpxColon;
using mfd::mgmthost::kIdIpxLabel;
using mfd::mgmthost::kIdIpxNetwork;
using mfd::mgmthost::kIdIpxNode;
using mfd::mgmthost::kIdLocation;
using mfd::mgmthost::kIdLocationLabel;
using mfd::mgmthost::kIdName;
using mfd::mgmthost::kIdNameLabel;
using mfd::mgmthost::kManualSelectionDialog;
using mfd::mgmthost::kTextErrorCaption;

namespace {

// Counted with Utf8Length, so the limit applies to characters and not to bytes.
constexpr std::size_t kMaxText = 256;
// Two hexadecimal digits per byte: an IPX network number has 4 bytes, a node address 6.
constexpr std::size_t kNetworkDigits = 8;
constexpr std::size_t kNodeDigits = 12;

bool OnlySpaces(const std::string& text) {
  // Also true for an empty text. Tabs and other white space count as content.
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace

CManualSelection::CManualSelection(CWnd* parent) : CDialog(kManualSelectionDialog, parent) {
  RegisterDialogResources();
}

// The IP address is not exchanged here; OnOK reads it from its control directly.
void CManualSelection::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kIdLocation, location_entry_);
  DDX_Text(dx, kIdName, name_entry_);
  DDX_Text(dx, kIdIpxNetwork, ipx_network_);
  // Each length check directly follows the exchange of its own field, because DDV routines refer
  // to the control exchanged last.
  DDV_MaxChars(dx, ipx_network_, static_cast<int>(kNetworkDigits));
  DDX_Text(dx, kIdIpxNode, ipx_node_);
  DDV_MaxChars(dx, ipx_node_, static_cast<int>(kNodeDigits));
}

BOOL CManualSelection::OnInitDialog() {
  CDialog::OnInitDialog();
  auto texts = LanguageTexts::Load();
  if (!texts) {
    ShowLanguageLibraryMissing(m_hWnd);
    return FALSE;
  }
  // The control must be attached before SetAddress can reach it.
  ip_address_.SubclassDlgItem(kIdIpAddress, this);
  ip_address_.SetAddress(0xFFFFFFFF);
  SetWindowText((*texts)(800));
  SetDlgItemText(kIdLocationLabel, (*texts)(87));
  SetDlgItemText(kIdIpLabel, (*texts)(86));
  SetDlgItemText(kIdNameLabel, (*texts)(85));
  SetDlgItemText(IDOK, (*texts)(7));
  SetDlgItemText(IDCANCEL, (*texts)(6));
  SetDlgItemText(kIdIpxLabel, (*texts)(870));
  // OnOK tests the same two flags, so a disabled address type is not read while the other is
  // allowed.
  if (!m_bIPAllowed) {
    for (int id : {kIdIpAddress, kIdIpLabel}) GetDlgItem(id)->EnableWindow(FALSE);
  }
  if (!m_bIPXAllowed) {
    for (int id : {kIdIpxNetwork, kIdIpxNode, kIdIpxLabel, kIdIpxColon}) {
      GetDlgItem(id)->EnableWindow(FALSE);
    }
  }
  return TRUE;
}

void CManualSelection::RefuseEntry(int id, UINT text_id) {
  auto* edit = static_cast<CEdit*>(GetDlgItem(id));
  // The id must belong to an edit control, as the name, network and node fields do. The entry is
  // emptied and given the focus before the box opens, so the user can type again once it closes.
  edit->SetSel(0, -1);
  edit->SetWindowText("");
  GotoDlgCtrl(edit);
  ShowTextBox(m_hWnd, text_id, kTextErrorCaption, MB_ICONERROR);
}

UINT CManualSelection::CheckIpxPart(const std::string& part, std::size_t length,
                                    UINT wrong_length, UINT wrong_character, UINT all_zero) {
  // The first failing test decides the message and 0 means valid. For a network of 8 digits, "1A"
  // has the wrong length, "0000001G" a wrong character, "00000000" is all zero, and "0000001A"
  // passes.
  if (part.size() != length) return wrong_length;
  // A character that is no hexadecimal digit is refused like a space, so
  // that only a parseable network or node becomes an address.
  const bool all_hex = std::all_of(part.begin(), part.end(), [](char c) {
    // The cast is needed because isxdigit is undefined for negative values, which the bytes of
    // non-ASCII letters have where char is signed.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
  });
  if (!all_hex) return wrong_character;
  if (part == std::string(length, '0')) return all_zero;
  return 0;
}

void CManualSelection::OnOK() {
  if (!LanguageTexts::Load()) {
    ShowLanguageLibraryMissing(m_hWnd);
    return;
  }
  // Brings the edit fields into the members that all the checks below read.
  if (!UpdateData(TRUE)) return;
  if (name_entry_.empty() || OnlySpaces(name_entry_)) {
    RefuseEntry(kIdName, 105);
    return;
  }
  // An overlong name or location stays in its field to be shortened, whereas RefuseEntry would
  // clear it.
  if (Utf8Length(name_entry_) > kMaxText) {
    ShowTextBox(m_hWnd, 106, kTextErrorCaption, MB_ICONERROR);
    return;
  }
  if (Utf8Length(location_entry_) > kMaxText) {
    ShowTextBox(m_hWnd, 107, kTextErrorCaption, MB_ICONERROR);
    return;
  }
  // Where both types are allowed, any IPX entry takes precedence over the IP field. A network of
  // "0000001A" with an empty node therefore ends in error 872, not in the IP address being used.
  const bool use_ipx =
      !m_bIPAllowed || (m_bIPXAllowed && (!ipx_network_.empty() || !ipx_node_.empty()));
  std::string address;
  if (!use_ipx) {
    BYTE bytes[4];
    ip_address_.GetAddress(bytes);
    if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0) {
      GotoDlgCtrl(&ip_address_);
      ShowTextBox(m_hWnd, 108, kTextErrorCaption, MB_ICONERROR);
      return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    address = text;
  } else {
    if (UINT error = CheckIpxPart(ipx_network_, kNetworkDigits, 871, 873, 875)) {
      RefuseEntry(kIdIpxNetwork, error);
      return;
    }
    if (UINT error = CheckIpxPart(ipx_node_, kNodeDigits, 872, 874, 876)) {
      RefuseEntry(kIdIpxNode, error);
      return;
    }
    // Gives 21 characters, for example "0000001A:000000000001". The letter case stays as typed.
    address = ipx_network_ + ":" + ipx_node_;
  }
  // The results are set after the last check, so a refused entry never reaches them.
  m_Address = address;
  m_Name = name_entry_;
  m_Location = location_entry_;
  // Ends the dialog directly, as the exchange has already been done above.
  EndDialog(IDOK);
}

namespace mfd::mgmthost {

bool HasManualDuplicate(const CListCtrl& list, const std::string& address,
                        const std::string& name, const std::string& location) {
  // A duplicate must agree in address, name and location alike. The same address under another
  // name is a new device, and letter case counts, so "0000001A" and "0000001a" in an IPX address
  // differ. The model is not compared.
  const std::string key = address + "::" + name + "::" + location;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    const discoveryui::DeviceRow device = discoveryui::ReadDeviceRow(list, row);
    if (device.address + "::" + device.name + "::" + device.location == key) return true;
  }
  return false;
}

}  // namespace mfd::mgmthost
