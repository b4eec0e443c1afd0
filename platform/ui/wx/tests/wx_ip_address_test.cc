// An IP address field on the screen, typed into after one click into a full
// part, as a person does: at its first digit, its middle digit and after its
// last, the digits typed replace the part and the dotted address typed is
// the address the model holds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/ip_address_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_ip_address_test {

using namespace test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;

constexpr UINT kTemplate = 4710;
constexpr int kAddress = 711;

class AddressDialog : public CDialog {
 public:
  explicit AddressDialog(const DialogResource* res) : CDialog(res) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    static_cast<CIPAddressCtrl*>(GetDlgItem(kAddress))->SetAddress(198, 51, 100, 7);
    return TRUE;
  }
};

// The x on the screen where the field's text begins: along the middle row,
// the first column inside the frame that is not the white ground (the
// text's ink, or the highlight of the text selected with the focus).
int TextLeft(const WidgetView& v) {
  const std::vector<std::uint32_t> row = ScreenPixels(v.x, v.y + v.height / 2, v.width, 1);
  for (int x = 3; x < static_cast<int>(row.size()) - 3; ++x) {
    if ((row[static_cast<std::size_t>(x)] & 0xFFFFFF) != 0xFFFFFF) return v.x + x;
  }
  return -1;
}

struct Spot {
  const char* where;
  double digits;  // how many digit widths into the text
};

// "127.0.9.1" typed over 198.51.100.7 gave 198.0.9.1 or 198.27.0.91 in the
// range fields, and the point after a filled part moved on twice here.
TEST(WxIpAddress, AnAddressTypedAfterAClickIntoAFullPartIsTheAddress) {
  UseVirtualDisplay();
  DialogTemplateBuilder b(kTemplate, "Device Address", 160, 50);
  b.Add(kAddress, "SysIPAddress32", "", 7, 7, 110, 14, WS_VISIBLE | WS_TABSTOP)
      .Add(IDOK, "Button", "OK", 7, 28, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
      .Add(IDCANCEL, "Button", "Cancel", 62, 28, 50, 14, WS_VISIBLE | WS_TABSTOP);
  const Spot spots[] = {{"on the first digit", 0.3}, {"on the middle digit", 1.5}, {"after the last digit", 2.9}};
  for (const Spot& spot : spots) {
    SCOPED_TRACE(spot.where);
    DriveShownDialog<AddressDialog>(
        kTemplate,
        [&](HWND dialog, AddressDialog&) {
          const HWND field = Controls(dialog, {kAddress})[kAddress].first;
          WidgetView v = Shown(field);
          ASSERT_TRUE(Eventually([&] { return (v = Shown(field)).text == "198.51.100.7"; }));
          int left = -1;
          ASSERT_TRUE(Eventually([&] { return (left = TextLeft(v)) >= 0; })) << "the field shows no text";
          const double digit = static_cast<double>(v.text_width) / static_cast<double>(v.text.size());
          ASSERT_TRUE(mfd::test::ClickAt(left + static_cast<int>(digit * spot.digits), v.y + v.height / 2));
          ASSERT_TRUE(WaitForWidget(field, [](const WidgetView& w) {
            return w.focused && w.text_from == w.text_to && w.text_to <= 3;
          }, mfd::test::kOnScreenWait)) << "the click did not put the caret into the first part";
          ASSERT_TRUE(mfd::test::TypeText("127.0.9.1"));
          std::string held;
          EXPECT_TRUE(Eventually([&] {
            auto text = automation::GetText(dialog, kAddress);
            held = text.ok() ? *text : "?";
            return held == "127.0.9.1";
          })) << "the field holds " << held;
        },
        b.get());
  }
}

}  // namespace wx_ip_address_test
}  // namespace mfd::ui::wx
