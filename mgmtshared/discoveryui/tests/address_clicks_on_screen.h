// A person's click into an IP address control of a dialog on the virtual
// display, at the start, the middle or the end of a full first field, and
// an address typed after it: what the dialog tests of the management
// servers do in each of their address fields.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "mgmtshared/discoveryui/ip_address_ctrl.h"
#include "mgmtshared/discoveryui/tests/address_control_text.h"
#include "platform/ui/wx/tests/on_screen_test.h"
#include "platform/ui/wx/tests/self_drawn_on_screen.h"

namespace mfd::discoveryui::test {

enum class FieldSpot { kStart, kMiddle, kEnd };
inline constexpr std::array<FieldSpot, 3> kFieldSpots{FieldSpot::kStart, FieldSpot::kMiddle,
                                                      FieldSpot::kEnd};

inline const char* SpotName(FieldSpot spot) {
  switch (spot) {
    case FieldSpot::kStart: return "on the first digit";
    case FieldSpot::kMiddle: return "on the middle digit";
    case FieldSpot::kEnd: return "after the last digit";
  }
  return "?";
}

// Where a click at `spot` of a first field of three digits lands: the x in
// the control's client area and the caret index the control gives it.
struct ClickSpot {
  int x = 0;
  int index = 0;
};

inline ClickSpot SpotIn(const CMvxIPAddressCtrl& ip, FieldSpot spot) {
  switch (spot) {
    case FieldSpot::kStart: return {ip.GetCharPosition(0, 0) + 1, 0};
    case FieldSpot::kMiddle: return {ip.GetCharPosition(0, 1) + 1, 1};
    case FieldSpot::kEnd: return {ip.GetCharPosition(0, 3) + 2, 3};
  }
  return {};
}

// Sets control `id` of `dialog` to `shown` (a first field of three digits,
// as the program sets it), clicks once into that field at `spot`, then
// types `typed`; true once the control holds `wanted` and shows it on the
// screen. `elsewhere` is a label of the dialog clicked first, so a click
// soon after the last one is not taken for a double-click.
inline testing::AssertionResult ClickIntoFirstFieldAndType(HWND dialog, int id, int elsewhere,
                                                           FieldSpot spot, const std::string& shown,
                                                           const std::string& typed,
                                                           const std::string& wanted) {
  using namespace ui::wx::on_screen;  // NOLINT: the on-screen tests' vocabulary
  ClickSpot at;
  int frame = 0;
  auto controls = Controls(dialog, {id, elsewhere});
  const WidgetView v = Shown(controls[id].first);
  if (!automation::OnWindowThread(dialog, [&](CWnd& w) {
        auto& ip = dynamic_cast<CMvxIPAddressCtrl&>(*w.GetDlgItem(id));
        ip.SetAddressText(shown.c_str());
        RECT client;
        ip.GetClientRect(&client);
        frame = (v.width - client.right) / 2;
        at = SpotIn(ip, spot);
      }).ok()) {
    return testing::AssertionFailure() << "control " << id << " is not an address control";
  }
  ClickAt(Shown(controls[elsewhere].first));
  if (!mfd::test::ClickAt(v.x + frame + at.x, v.y + v.height / 2)) {
    return testing::AssertionFailure() << "the click did not go out";
  }
  const bool placed = Eventually([&] {
    bool there = false;
    (void)automation::OnWindowThread(dialog, [&](CWnd& w) {
      auto& ip = dynamic_cast<CMvxIPAddressCtrl&>(*w.GetDlgItem(id));
      int anchor = -1, caret = -1;
      ip.GetFieldSel(&anchor, &caret);
      there = CWnd::GetFocus() == &ip && ip.GetCurrentField() == 0 && caret == at.index;
    });
    return there;
  });
  if (!placed) return testing::AssertionFailure() << "the click did not put the caret at " << at.index;
  if (!TypeText(typed)) return testing::AssertionFailure() << "the keys did not go out";
  std::string now;
  if (!Eventually([&] { return (now = ShownAddress(dialog, id)) == wanted; })) {
    return testing::AssertionFailure() << "the control holds " << now;
  }
  ExpectDrawnOnScreen(dialog, id);
  return testing::AssertionSuccess();
}

}  // namespace mfd::discoveryui::test
