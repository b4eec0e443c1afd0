// What the dialog tests of the management servers read from an IP address
// control.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "mgmtshared/discoveryui/ip_address_ctrl.h"
#include "platform/ui/automation.h"
#include "tests/support/assert_ok.h"

namespace mfd::discoveryui::test {

// The address the IP address control `id` of dialog `hwnd` shows.
inline std::string ShownAddress(HWND hwnd, int id) {
  std::string text;
  EXPECT_OK(mfd::ui::automation::OnWindowThread(hwnd, [&](CWnd& dlg) {
    auto* ip = dynamic_cast<CMvxIPAddressCtrl*>(dlg.GetDlgItem(id));
    text = ip != nullptr ? ip->GetAddressText() : "<not an address control>";
  }));
  return text;
}

}  // namespace mfd::discoveryui::test
