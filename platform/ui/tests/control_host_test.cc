// Dialogs hosting the test gauge (ui_test_control, registered into the
// test's own registry): calls through the wrapper, events through the sink
// map on the caller's thread and from the control's own thread, and the
// control released with its sinks unadvised when the dialog ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/ui/automation.h"
#include "platform/ui/control_host.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/tests/test_gauge.h"
#include "tests/support/ui_test_support.h"
#include "platform/win32/module.h"

namespace automation = mfd::ui::automation;
using mfd::ui::test::RunUi;

namespace control_host_test {

constexpr UINT kGaugeDialog = 300;
constexpr int kGauge = 15008;
constexpr int kExtraGauge = 15009;
constexpr int kRaise = 1001;
constexpr int kRaiseLater = 1002;
constexpr int kEndCode = 99;  // the handler ends the dialog with this code

class CGauge : public CControlWrapper {
 public:
  HRESULT Raise(int code, const char* text) {
    mfd::com::Variant arg(text);
    return InvokeHelper(kGaugeRaise, DISPATCH_METHOD, {I4(code), arg});
  }
  HRESULT RaiseLater(int code) {
    return InvokeHelper(kGaugeRaiseLater, DISPATCH_METHOD, {I4(code)});
  }
  HRESULT Fill(VARIANT* value) { return InvokeHelper(kGaugeFill, DISPATCH_METHOD, {ByRef(value)}); }
};

struct Event {
  int control;
  int code;
  std::string data;
  DWORD thread;
  bool operator==(const Event&) const = default;
};

// A dialog whose template holds `clsid` in slot kGauge; with `extra`, it
// makes a plain gauge itself in OnInitDialog.
class CGaugeDlg : public CDialog {
 public:
  CGaugeDlg(const DialogResource* resource, bool extra) : CDialog(resource), extra_(extra) {}

  std::vector<Event> events_;
  std::string filled_;
  bool raise_was_synchronous_ = false;
  bool init_ran_ = false;
  DWORD thread_ = 0;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    init_ran_ = true;
    thread_ = GetCurrentUiThreadId();
    mfd::com::Variant value(LONG{5});
    if (SUCCEEDED(gauge_.Fill(&value)) && value.vt == VT_BSTR) {
      filled_ = mfd::com::BstrToUtf8(value.bstrVal);
    }
    if (extra_) {
      RECT rect{0, 0, 40, 20};
      EXPECT_TRUE(extra_gauge_.CreateControl(CLSID_PlainGauge, "", WS_VISIBLE, rect, this,
                                             kExtraGauge));
    }
    return TRUE;
  }
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kGauge, gauge_); }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<CGaugeDlg>(CDialog::GetMessageMap())
                                      .OnCommand(kRaise, &CGaugeDlg::OnRaise)
                                      .OnCommand(kRaiseLater, &CGaugeDlg::OnRaiseLater);
    return &map;
  }
  const EventSinkMap* GetEventSinkMap() const override {
    static const EventSinkMap map =
        EventSinkMapBuilder<CGaugeDlg>(CDialog::GetEventSinkMap())
            // The default event interface: named by TestGauge only.
            .OnEvent(kGauge, kGaugeChanged, &CGaugeDlg::OnGaugeChanged)
            // A named interface: also reaches a control that names none.
            .OnEvent(kExtraGauge, DIID_TestGaugeEvents, kGaugeChanged,
                     &CGaugeDlg::OnExtraGaugeChanged);
    return &map;
  }

 private:
  void OnRaise() {
    const std::size_t before = events_.size();
    EXPECT_EQ(gauge_.Raise(7, "direct"), S_OK);
    raise_was_synchronous_ = events_.size() == before + 1;
    if (extra_) {
      EXPECT_EQ(extra_gauge_.Raise(8, "extra"), S_OK);
    }
  }
  void OnRaiseLater() { EXPECT_EQ(gauge_.RaiseLater(kEndCode), S_OK); }
  void Record(int control, int code, const VARIANT& data) {
    events_.push_back(Event{control, code,
                            data.vt == VT_BSTR ? mfd::com::BstrToUtf8(data.bstrVal) : "?",
                            GetCurrentUiThreadId()});
    if (code == kEndCode) EndDialog(kEndCode);
  }
  void OnGaugeChanged(int code, const VARIANT& data) { Record(kGauge, code, data); }
  void OnExtraGaugeChanged(int code, VARIANT data) { Record(kExtraGauge, code, data); }

  bool extra_;
  CGauge gauge_;
  CGauge extra_gauge_;
};

class HostedControl : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_);
    auto reg = library_.Get<DllRegisterServerFunction>("DllRegisterServer");
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    stats_ = library_.Get<TestGaugeStatsFunction>("TestGaugeStats");
    ASSERT_NE(stats_, nullptr);
  }

  // Runs `dlg` modally on its own (single-threaded apartment) thread.
  INT_PTR Run(CGaugeDlg& dlg, std::function<void(HWND)> drive) {
    return RunUi<INT_PTR>(
        [&] {
          CoInitialize(nullptr);
          INT_PTR result = dlg.DoModal();
          CoUninitialize();
          return result;
        },
        [&] {
          auto hwnd = automation::WaitForDialog(kGaugeDialog);
          ASSERT_TRUE(hwnd.ok());
          drive(*hwnd);
        });
  }

  mfd::win32::Library library_{"ui_test_control"};
  TestGaugeStatsFunction stats_ = nullptr;
};

DialogTemplateBuilder GaugeTemplate(const char* clsid) {
  DialogTemplateBuilder builder(kGaugeDialog, "Gauge", 200, 100);
  builder.Add(kGauge, "ActiveX", "", 4, 4, 60, 25, WS_VISIBLE, clsid)
      .Add(kRaise, "Button", "Raise", 4, 40, 40, 14, WS_VISIBLE)
      .Add(kRaiseLater, "Button", "Later", 50, 40, 40, 14, WS_VISIBLE)
      .Add(IDCANCEL, "Button", "Cancel", 150, 80, 40, 14, WS_VISIBLE);
  return builder;
}

TEST_F(HostedControl, EventsReachTheDialogThroughItsSinkMapOnItsThread) {
  DialogTemplateBuilder builder = GaugeTemplate("{3C1F7A22-5D0B-4E62-8F14-6A2B90D34102}");
  CGaugeDlg dlg(builder.get(), /*extra=*/true);
  INT_PTR result = Run(dlg, [&](HWND hwnd) {
    ASSERT_OK(automation::Click(hwnd, kRaise));
    // Raised on the gauge's own thread: queued to the dialog's thread, where
    // the handler ends the dialog.
    ASSERT_OK(automation::Click(hwnd, kRaiseLater));
    EXPECT_OK(automation::WaitForWindowGone(hwnd));
  });
  EXPECT_EQ(result, kEndCode);
  EXPECT_EQ(dlg.filled_, "filled");  // an in-out VARIANT through InvokeHelper
  EXPECT_TRUE(dlg.raise_was_synchronous_);
  const DWORD ui = dlg.thread_;
  EXPECT_EQ(dlg.events_, (std::vector<Event>{{kGauge, 7, "direct", ui},
                                             {kExtraGauge, 8, "extra", ui},
                                             {kGauge, kEndCode, "worker", ui}}));
  int alive = -1, sinks_left = -1;
  stats_(&alive, &sinks_left);
  EXPECT_EQ(alive, 0);       // both gauges released with the dialog
  EXPECT_EQ(sinks_left, 0);  // after their sinks were unadvised
}

TEST_F(HostedControl, ControlNamingNoEventInterfaceGetsNoSinkWithoutOne) {
  // The template's plain gauge names no default event interface, and the
  // sink map names none for its slot: it is hosted and callable, and its
  // events go nowhere.
  DialogTemplateBuilder builder = GaugeTemplate("{3C1F7A23-5D0B-4E62-8F14-6A2B90D34103}");
  CGaugeDlg dlg(builder.get(), /*extra=*/false);
  INT_PTR result = Run(dlg, [&](HWND hwnd) {
    ASSERT_OK(automation::Click(hwnd, kRaise));
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
    EXPECT_OK(automation::WaitForWindowGone(hwnd));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dlg.filled_, "filled");
  EXPECT_TRUE(dlg.events_.empty());
}

TEST_F(HostedControl, SlotThatCannotBeCreatedFailsTheDialogBeforeItOpens) {
  struct Case {
    const char* clsid;
    const char* why;
  };
  const Case cases[] = {
      {"{3C1F7A2F-5D0B-4E62-8F14-6A2B90D341FF}", "class not registered"},
      {"not a class", "neither a class id nor a ProgID"},
      {"", "no class named"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    DialogTemplateBuilder builder = GaugeTemplate(c.clsid);
    CGaugeDlg dlg(builder.get(), false);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.init_ran_);
    EXPECT_TRUE(automation::ListWindows().empty());
  }
  int alive = -1, sinks_left = -1;
  stats_(&alive, &sinks_left);
  EXPECT_EQ(alive, 0);
}

}  // namespace control_host_test
