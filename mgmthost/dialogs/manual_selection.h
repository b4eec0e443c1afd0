// CManualSelection (template 102): the user types in one device that
// discovery did not find, by its IP or IPX address, with a name and a
// location. The caller sets which address kinds are allowed, runs it and,
// after IDOK, reads the address ("a.b.c.d" or "network:node"), the name and
// the location; after IDCANCEL they stay empty.
#pragma once

#include <string>

#include "mgmtshared/discoveryui/ip_address_ctrl.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/dialog.h"

class CManualSelection : public CDialog {
 public:
  explicit CManualSelection(CWnd* parent = nullptr);

  // Results.
  std::string m_Address;
  std::string m_Name;
  std::string m_Location;
  // Set by the caller before DoModal (whether IPX and TCP/IP are installed).
  int m_bIPXAllowed = 0;
  int m_bIPAllowed = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  // Empties and focuses edit `id`, then shows error text `text_id`.
  void RefuseEntry(int id, UINT text_id);
  // The IPX entry's error text, or 0 when it is sound.
  static UINT CheckIpxPart(const std::string& part, std::size_t length, UINT wrong_length,
                           UINT wrong_character, UINT all_zero);

  std::string location_entry_;
  std::string name_entry_;
  std::string ipx_network_;
  std::string ipx_node_;
  CMvxIPAddressCtrl ip_address_;
};

namespace mfd::mgmthost {

// Manual Selection's rule for the dialogs that take its device: true when a
// row of `list` has this address, name and location.
bool HasManualDuplicate(const CListCtrl& list, const std::string& address,
                        const std::string& name, const std::string& location);

}  // namespace mfd::mgmthost
