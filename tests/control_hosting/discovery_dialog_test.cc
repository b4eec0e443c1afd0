// The management-interface control (mgtctl, registered with snmpelem and
// discsvc into the test's own registry) hosted as control 15008 of a
// discovery dialog, the way the management servers' discovery dialogs host
// it: a wrapper turns method calls into late-bound Imgt calls, OnNotify
// reaches the dialog's handler through its event sink map on the dialog's
// thread, and the handler reads each found device through the wrapper into
// the dialog's list. A test thread drives the dialog through automation.
// When the dialog ends, the control goes with it, and mgtctl and snmpelem
// can unload.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/elements/discovery_ids.h"
#include "common/elements/snmp_defaults.h"
#include "common/elements/mgtctl_idl.h"
#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/control_host.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/message_loop.h"
#include "tests/support/server_registration.h"
#include "tests/support/ui_test_support.h"
#include "platform/win32/module.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/wait.h"

namespace automation = mfd::ui::automation;
using mfd::ui::test::RunUi;
using namespace std::chrono_literals;

namespace {

using mfd::test::WaitUntil;

constexpr UINT kDiscoveryDialog = 140;
constexpr int kDeviceList = 1022;
constexpr int kMgt = 15008;
constexpr int kStart = 301;
constexpr int kStatus = 317;
constexpr char kMgtClass[] = "{08495DB3-2375-436b-9800-D25B7D046587}";

constexpr int kPrinterStatus = 1066;  // read over SNMP through snmpelem
constexpr UINT_PTR kWatchdogTimer = 0x7D0;
constexpr UINT kWatchdogMs = 30000;
constexpr int kWatchdogEnd = 0x7D0;  // DoModal's answer when the watchdog ended it

// The servers that unload once the dialog has released the control. discsvc
// stays: its module keeps the device and settings lists it made on first
// use, and their elements count as live objects of the module.
const char* const kUnloadable[] = {"snmpelem", "mgtctl"};

std::string Text(const VARIANT& value) {
  mfd::com::Variant text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return "?";
  return mfd::com::BstrToUtf8(text.bstrVal);
}

// The control's wrapper (as the servers' CVolqMI): late-bound Imgt calls.
// A failing method comes back as its own HRESULT.
class CVolqMI : public CControlWrapper {
 public:
  HRESULT select(int selection, int instance) {
    return Call(mi_dispid::kSelect, {I4(selection), I4(instance)});
  }
  HRESULT processCommand(int command, VARIANT* value) {
    return Call(mi_dispid::kProcessCommand, {I4(command), ByRef(value)});
  }
  HRESULT getElement(int id, int instance, VARIANT* value) {
    return Call(mi_dispid::kGetElement, {I4(id), I4(instance), ByRef(value)});
  }
  HRESULT getElementCount(int id, int* count) {
    return Call(mi_dispid::kGetElementCount, {I4(id), ByRef(count)});
  }
  HRESULT setElement(int id, int instance, VARIANT* value) {
    return Call(mi_dispid::kSetElement, {I4(id), I4(instance), ByRef(value)});
  }

 private:
  HRESULT Call(DISPID id, std::vector<VARIANT> args) const {
    EXCEPINFO excep{};
    HRESULT hr = InvokeHelper(id, DISPATCH_METHOD, std::move(args), nullptr, &excep);
    if (hr == DISP_E_EXCEPTION) hr = excep.scode;
    mfd::com::ClearExcepInfo(&excep);
    return hr;
  }
};

struct Notified {
  int code;
  int data;  // the VT_I4 value, -1 for any other type
  DWORD thread;
};

// A network discovery dialog: Start configures the search of one IP range
// and starts an asynchronous discovery; each added device is read through
// the control and listed (name, address, location, model, status). Start
// pressed during a search aborts it and pumps messages until the end of the
// run has been reported. OK takes the selected row. A watchdog timer ends
// the dialog if it is never closed.
class CNetworkDiscoveryDlg : public CDialog {
 public:
  CNetworkDiscoveryDlg(const DialogResource* resource, std::string range)
      : CDialog(resource), range_(std::move(range)) {}

  // Read by the test after DoModal returned.
  DWORD thread_ = 0;
  HRESULT count_before_discovery_ = S_OK;
  HRESULT start_ = E_UNEXPECTED;
  HRESULT second_start_ = E_UNEXPECTED;
  std::vector<Notified> events_;
  bool watchdog_fired_ = false;
  HRESULT abort_ = E_UNEXPECTED;
  std::size_t events_at_abort_ = 0;
  bool end_search_timed_out_ = false;
  std::string chosen_address_;
  std::string chosen_name_;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    thread_ = GetCurrentUiThreadId();
    const char* const headings[] = {"Name", "Address", "Location", "Model", "Status"};
    for (int i = 0; i < 5; ++i) list_.InsertColumn(i, headings[i], LVCFMT_LEFT, 100);
    int count = -1;
    count_before_discovery_ = mgt_.getElementCount(EID_DISCDEVICES, &count);
    SetTimer(kWatchdogTimer, kWatchdogMs);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kDeviceList, list_);
    DDX_Control(dx, kMgt, mgt_);
    if (!dx->m_bSaveAndValidate) return;
    const int row = list_.GetNextItem(-1, LVNI_SELECTED);
    if (row >= 0) {
      chosen_address_ = list_.GetItemText(row, 1);
      chosen_name_ = list_.GetItemText(row, 0);
    }
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapBuilder<CNetworkDiscoveryDlg>(CDialog::GetMessageMap())
            .OnCommand(kStart, &CNetworkDiscoveryDlg::OnStartDiscovery)
            .OnTimer(&CNetworkDiscoveryDlg::OnTimer);
    return &map;
  }
  const EventSinkMap* GetEventSinkMap() const override {
    static const EventSinkMap map =
        EventSinkMapBuilder<CNetworkDiscoveryDlg>(CDialog::GetEventSinkMap())
            .OnEvent(kMgt, DIID__ImgtEvents, mi_dispid::kOnNotify,
                     &CNetworkDiscoveryDlg::OnMgtInterfaceNotify);
    return &map;
  }

  void OnMgtInterfaceNotify(int code, int /*sub_code*/, int /*device*/, int /*tandem*/,
                            int /*element_id*/, int /*instance*/, const VARIANT& data) {
    events_.push_back({code, data.vt == VT_I4 ? data.lVal : -1, GetCurrentUiThreadId()});
    if (code == MI_NOTIFY_ADDED_DEVICE) {
      // The device's position: the low byte of the value, signed.
      ListDevice(static_cast<signed char>(data.lVal & 0xFF));
    } else if (code == MI_NOTIFY_DISCOVERY_COMPLETE) {
      search_complete_ = true;
      EndSearch();
    }
  }

 private:
  void OnStartDiscovery() {
    mfd::com::Variant unused;  // passed by reference; the control does not read it
    if (searching_) {
      abort_ = mgt_.processCommand(MI_COMMAND_ABORT_DISCOVERY, &unused);
      events_at_abort_ = events_.size();
      EndSearch();
      return;
    }
    // Search one IP range only; entry 0 of the ranges is overwritten, or
    // appended when the stored settings have none.
    mfd::com::Variant on(LONG{1}), off(LONG{0}), range(range_);
    const HRESULT configured[] = {mgt_.setElement(EID_DISCIPENABLED, 0, &on),
                                  mgt_.setElement(EID_DISCIPXENABLED, 0, &off),
                                  mgt_.setElement(EID_DISCLOCAL, 0, &off),
                                  mgt_.setElement(EID_DISCNETWORK, 0, &on),
                                  mgt_.setElement(EID_DISCIPRANGE, 0, &range)};
    for (HRESULT hr : configured) EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(mgt_.select(MI_SELECT_DEVICE, -1), S_OK);
    list_.DeleteAllItems();
    SetDlgItemText(kStatus, "Searching");
    search_complete_ = false;
    start_ = mgt_.processCommand(MI_COMMAND_START_ASYNC_DISCOVERY, &unused);
    second_start_ = mgt_.processCommand(MI_COMMAND_START_ASYNC_DISCOVERY, &unused);
    searching_ = SUCCEEDED(start_);
  }

  // Dispatches every queued message until the end of the run has been
  // reported (here at most 10 s), so that the control's events keep coming
  // in while the handler waits.
  void EndSearch() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    MSG msg;
    while (!search_complete_) {
      if (std::chrono::steady_clock::now() >= deadline) {
        end_search_timed_out_ = true;
        break;
      }
      if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        WaitMessageTimeout(20);
        continue;
      }
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    searching_ = false;
    SetDlgItemText(kStatus, search_complete_ ? "Complete" : "Incomplete");
  }

  void OnTimer(UINT_PTR id) {
    if (id != kWatchdogTimer) return;
    watchdog_fired_ = true;
    EndDialog(kWatchdogEnd);
  }

  void ListDevice(int index) {
    if (FAILED(mgt_.select(MI_SELECT_DEVICE, index))) return;
    std::string name = Read(EID_DISCDEVICENAME);
    if (name.empty()) name = Read(EID_DISCDEVICENAME2);
    const int row = list_.InsertItem(list_.GetItemCount(), name);
    list_.SetItemText(row, 1, Read(EID_DISCDEVICEADDRESS));
    list_.SetItemText(row, 2, Read(EID_DISCLOCATION));
    list_.SetItemText(row, 3, Read(EID_DISCMODEL));
    list_.SetItemText(row, 4, Read(kPrinterStatus));
  }

  std::string Read(int id) {
    mfd::com::Variant value;
    const HRESULT hr = mgt_.getElement(id, 0, &value);
    if (FAILED(hr)) return "error " + std::to_string(hr);
    return Text(value);
  }

  std::string range_;
  bool searching_ = false;
  bool search_complete_ = false;
  CListCtrl list_;
  CVolqMI mgt_;
};

// The same dialog with the event sink map the framework's maps make: the
// entry names the control and the event, not the event interface, so the
// host connects to the control's default source as the control names it.
class CDefaultSourceDlg : public CNetworkDiscoveryDlg {
 public:
  using CNetworkDiscoveryDlg::CNetworkDiscoveryDlg;

 protected:
  const EventSinkMap* GetEventSinkMap() const override {
    static const EventSinkMap map =
        EventSinkMapBuilder<CNetworkDiscoveryDlg>(CDialog::GetEventSinkMap())
            .OnEvent(kMgt, mi_dispid::kOnNotify, &CDefaultSourceDlg::OnMgtInterfaceNotify);
    return &map;
  }
};

DialogTemplateBuilder DiscoveryTemplate() {
  DialogTemplateBuilder builder(kDiscoveryDialog, "Network Discovery", 332, 240);
  builder
      .Add(kDeviceList, "SysListView32", "", 8, 8, 319, 175,
           WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS)
      .Add(kMgt, "ActiveX", "", 266, 166, 60, 25, 0, kMgtClass)
      .Add(kStatus, "Static", "", 62, 192, 125, 10, WS_VISIBLE)
      .Add(kStart, "Button", "Start &Discovery", 236, 198, 90, 13, WS_VISIBLE)
      .Add(IDOK, "Button", "OK", 139, 220, 59, 13, WS_VISIBLE | BS_DEFPUSHBUTTON)
      .Add(IDCANCEL, "Button", "Cancel", 203, 220, 59, 13, WS_VISIBLE);
  return builder;
}

// Which of `names` are loaded in this process.
template <std::size_t N>
std::vector<std::string> Loaded(const char* const (&names)[N]) {
  std::vector<std::string> loaded;
  for (const char* name : names) {
    if (GetModuleHandle(name) != nullptr) loaded.emplace_back(name);
  }
  return loaded;
}

// The rows of the dialog's list, every column.
std::vector<std::vector<std::string>> ListedRows(HWND hwnd) {
  std::vector<std::vector<std::string>> rows;
  auto items = automation::GetItems(hwnd, kDeviceList);
  EXPECT_OK(items);
  if (!items.ok()) return rows;
  for (int i = 0; i < static_cast<int>(items->size()); ++i) {
    auto row = automation::GetRow(hwnd, kDeviceList, i);
    EXPECT_OK(row);
    if (row.ok()) rows.push_back(*row);
  }
  return rows;
}

bool HasRows(HWND hwnd) {
  auto items = automation::GetItems(hwnd, kDeviceList);
  return items.ok() && !items->empty();
}

// The time-out of each probe of an address, per try, in hundredths of a
// second (by default 50 s): what a silent address costs a discovery, and
// how long a stopped run may take to end.
void SetProbeTimeOut(DWORD hundredths) {
  mfd::registry::Key::Create(HKEY_CURRENT_USER, "Software\\QUELT\\Vandrix QUELT Client")
      .SetDword("TimeOut", hundredths);
}

bool StatusIs(HWND hwnd, const std::string& text) {
  auto status = automation::GetText(hwnd, kStatus);
  return status.ok() && *status == text;
}

// Waits for the end of the search, takes the listed rows, then ends the
// dialog: with OK on row `choose`, or with the close box when it is -1.
void FinishSearch(HWND hwnd, std::vector<std::vector<std::string>>* rows, int choose = -1) {
  ASSERT_TRUE(WaitUntil([&] { return StatusIs(hwnd, "Complete"); }, 20s))
      << "the end of the search did not reach the dialog";
  *rows = ListedRows(hwnd);
  if (choose >= 0) {
    ASSERT_OK(automation::Select(hwnd, kDeviceList, choose));
    ASSERT_OK(automation::Click(hwnd, IDOK));
  } else {
    ASSERT_OK(automation::Close(hwnd));
  }
  EXPECT_OK(automation::WaitForWindowGone(hwnd));
}

class HostedMgtDialog : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mfd::test::RegisterHostedServers());
    ASSERT_EQ(Loaded(kUnloadable), std::vector<std::string>{}) << "registration keeps them loaded";
    // The simulated devices answer "public"; the site's community is a setting.
    mfd::registry::Key::Create(HKEY_LOCAL_MACHINE, mfd::elements::kSnmpSettingsKey)
        .SetString(mfd::elements::kReadCommunityValue, "public");
  }

  // Runs `dlg` modally on its own single-threaded apartment thread while
  // `drive` works it from this thread. After the dialog ended, unused
  // libraries are freed until mgtctl and snmpelem are gone (at most
  // `unload_limit`); what stays loaded of them is in still_loaded_.
  INT_PTR Run(CNetworkDiscoveryDlg& dlg, const std::function<void(HWND)>& drive,
              std::chrono::milliseconds unload_limit = 10s) {
    return RunUi<INT_PTR>(
        [&] {
          CoInitialize(nullptr);
          const INT_PTR result = dlg.DoModal();
          WaitUntil(
              [] {
                CoFreeUnusedLibraries();
                return Loaded(kUnloadable).empty();
              },
              unload_limit);
          still_loaded_ = Loaded(kUnloadable);
          CoUninitialize();
          return result;
        },
        [&] {
          auto hwnd = automation::WaitForDialog(kDiscoveryDialog, 10s);
          ASSERT_OK(hwnd);
          drive(*hwnd);
        },
        20s + unload_limit);
  }

  // One whole search in `dlg`: Start, the end of the run, the rows listed,
  // then the close box.
  std::vector<std::vector<std::string>> SearchAndClose(CNetworkDiscoveryDlg& dlg) {
    std::vector<std::vector<std::string>> rows;
    Run(dlg, [&](HWND hwnd) {
      ASSERT_OK(automation::Click(hwnd, kStart));
      FinishSearch(hwnd, &rows);
    });
    return rows;
  }

  // Simulated devices, all on one port, which requests then go to.
  testing::AssertionResult StartDevices(const std::vector<mfd::test::SimulatedDevice>& devices) {
    testing::AssertionResult started = sim_.Start(devices);
    if (!started) return started << sim_.Log();
    sim_.ExportAgentPort();
    return started;
  }

  mfd::test::SnmpSimulator sim_;
  std::vector<std::string> still_loaded_{"not run"};
};

TEST_F(HostedMgtDialog, AsynchronousDiscoveryListsEachDeviceOnTheDialogsThread) {
  ASSERT_TRUE(StartDevices({{"127.0.15.1", mfd::test::SnmpRecordFile("koralt2860")},
                            {"127.0.15.2", mfd::test::SnmpRecordFile("qv3100_controller")},
                            {"127.0.15.3", mfd::test::SnmpRecordFile("foreign_laser")}}));

  DialogTemplateBuilder builder = DiscoveryTemplate();
  CNetworkDiscoveryDlg dlg(builder.get(), "127.0.15.1::127.0.15.3");
  std::vector<std::vector<std::string>> rows;
  const INT_PTR result = Run(dlg, [&](HWND hwnd) {
    ASSERT_OK(automation::Click(hwnd, kStart));
    FinishSearch(hwnd, &rows, /*choose=*/1);
  });

  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(dlg.watchdog_fired_);
  EXPECT_EQ(dlg.count_before_discovery_, E_FAIL) << "no device count before a discovery";
  EXPECT_EQ(dlg.start_, S_OK);
  EXPECT_EQ(dlg.second_start_, E_FAIL) << "a second discovery while one runs";

  // Three added devices in the order found, then the end; each handled on
  // the dialog's thread, not the discovery service's.
  ASSERT_EQ(dlg.events_.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Notified& event = dlg.events_[i];
    EXPECT_EQ(event.code, i < 3 ? MI_NOTIFY_ADDED_DEVICE : MI_NOTIFY_DISCOVERY_COMPLETE);
    EXPECT_EQ(event.data, i < 3 ? i : -1);
    EXPECT_EQ(event.thread, dlg.thread_);
  }

  const std::vector<std::vector<std::string>> expected = {
      // Model: the private MIB's, else the sysObjectID; location: the
      // private MIB's only.
      {"KORALT2860-3F", "127.0.15.1", "3rd floor, copy room", "1.3.6.1.4.1.99473.2.3.14.2", "3"},
      {"QV3100-SALES", "127.0.15.2", "Sales, 1st floor", "QV-3100", "3"},
      {"LX4100-2F", "127.0.15.3", "", "1.3.6.1.4.1.59999.1.7.3", "3"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(dlg.chosen_name_, "QV3100-SALES");
  EXPECT_EQ(dlg.chosen_address_, "127.0.15.2");
  EXPECT_EQ(still_loaded_, std::vector<std::string>{}) << "the control was not released";
}

TEST_F(HostedMgtDialog, ClosingDuringADiscoveryReleasesTheControlAndFreesTheService) {
  // Silent addresses after the two devices keep the run going for ten
  // seconds, long past the Cancel even on a loaded machine.
  SetProbeTimeOut(500);
  ASSERT_TRUE(StartDevices({{"127.0.16.1", mfd::test::SnmpRecordFile("koralt2860")},
                            {"127.0.16.2", mfd::test::SnmpRecordFile("foreign_laser")}}));

  DialogTemplateBuilder builder = DiscoveryTemplate();
  CNetworkDiscoveryDlg cut_short(builder.get(), "127.0.16.1::127.0.16.250");
  const INT_PTR result = Run(cut_short, [&](HWND hwnd) {
    ASSERT_OK(automation::Click(hwnd, kStart));
    ASSERT_TRUE(WaitUntil([&] { return HasRows(hwnd); }, 20s)) << "no device was listed";
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
    // The control aborts the run as it goes; the dialog does not hang on it.
    EXPECT_OK(automation::WaitForWindowGone(hwnd));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(cut_short.watchdog_fired_);
  ASSERT_FALSE(cut_short.events_.empty());
  for (const Notified& event : cut_short.events_) {
    EXPECT_EQ(event.code, MI_NOTIFY_ADDED_DEVICE) << "the run cannot have ended by itself";
    EXPECT_EQ(event.thread, cut_short.thread_);
  }
  EXPECT_EQ(still_loaded_, std::vector<std::string>{}) << "the control was not released";

  // The service is free again: the next dialog's discovery runs to its end.
  CNetworkDiscoveryDlg next(builder.get(), "127.0.16.1::127.0.16.2");
  const std::vector<std::vector<std::string>> rows = SearchAndClose(next);
  EXPECT_EQ(next.start_, S_OK);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "KORALT2860-3F");
  EXPECT_EQ(rows[1][0], "LX4100-2F");
  EXPECT_EQ(still_loaded_, std::vector<std::string>{});
}

TEST_F(HostedMgtDialog, StoppingADiscoveryWaitsForItsEndWhilePumpingMessages) {
  // Long enough that the run cannot end by itself before the second Start.
  SetProbeTimeOut(500);
  ASSERT_TRUE(StartDevices({{"127.0.18.1", mfd::test::SnmpRecordFile("koralt2860")}}));

  DialogTemplateBuilder builder = DiscoveryTemplate();
  CNetworkDiscoveryDlg dlg(builder.get(), "127.0.18.1::127.0.18.250");
  std::vector<std::vector<std::string>> rows;
  const INT_PTR result = Run(dlg, [&](HWND hwnd) {
    ASSERT_OK(automation::Click(hwnd, kStart));
    ASSERT_TRUE(WaitUntil([&] { return HasRows(hwnd); }, 20s)) << "no device was listed";
    // Start again: abort, then wait for the end inside the handler.
    ASSERT_OK(automation::Click(hwnd, kStart));
    FinishSearch(hwnd, &rows, /*choose=*/0);
  });

  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(dlg.watchdog_fired_);
  EXPECT_EQ(dlg.abort_, S_OK);
  EXPECT_FALSE(dlg.end_search_timed_out_);
  ASSERT_FALSE(dlg.events_.empty());
  EXPECT_EQ(dlg.events_.front().code, MI_NOTIFY_ADDED_DEVICE);
  EXPECT_EQ(dlg.events_.back().code, MI_NOTIFY_DISCOVERY_COMPLETE);
  // Only the device at the range's start answers: nothing more is added.
  EXPECT_EQ(dlg.events_.size(), 2u);
  for (const Notified& event : dlg.events_) EXPECT_EQ(event.thread, dlg.thread_);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "KORALT2860-3F");
  EXPECT_EQ(dlg.chosen_address_, "127.0.18.1");
  EXPECT_EQ(still_loaded_, std::vector<std::string>{});
}

// mgtctl names _ImgtEvents as its default source (IProvideClassInfo2):
// without it a sink map entry that names no event interface would connect to
// nothing, and the dialog would never hear of the devices.
TEST_F(HostedMgtDialog, EventsReachASinkMapThatNamesNoInterface) {
  ASSERT_TRUE(StartDevices({{"127.0.17.1", mfd::test::SnmpRecordFile("koralt2860")}}));

  DialogTemplateBuilder builder = DiscoveryTemplate();
  CDefaultSourceDlg dlg(builder.get(), "127.0.17.1::127.0.17.1");
  const std::vector<std::vector<std::string>> rows = SearchAndClose(dlg);
  EXPECT_EQ(dlg.start_, S_OK);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "KORALT2860-3F");
}

// A probe in flight outlasts the closing of the dialog by far: the control
// aborts the run and goes at once, without waiting for the run's end, and
// lets go of the run's device collection and callback, so that mgtctl
// unloads once the service has finished with them.
TEST_F(HostedMgtDialog, ClosingWhileAProbeOutlastsTheAbortWait) {
  SetProbeTimeOut(800);
  ASSERT_TRUE(StartDevices({{"127.0.19.1", mfd::test::SnmpRecordFile("koralt2860")}}));

  DialogTemplateBuilder builder = DiscoveryTemplate();
  CNetworkDiscoveryDlg dlg(builder.get(), "127.0.19.1::127.0.19.250");
  std::chrono::steady_clock::duration closing{};
  Run(
      dlg,
      [&](HWND hwnd) {
        ASSERT_OK(automation::Click(hwnd, kStart));
        ASSERT_TRUE(WaitUntil([&] { return HasRows(hwnd); }, 20s)) << "no device was listed";
        const auto cancelled = std::chrono::steady_clock::now();
        ASSERT_OK(automation::Click(hwnd, IDCANCEL));
        EXPECT_OK(automation::WaitForWindowGone(hwnd, 20s));
        closing = std::chrono::steady_clock::now() - cancelled;
      },
      60s);  // the run ends about 16 s after it started
  // Far below the 8 s that the probe in flight still takes.
  EXPECT_LT(closing, 4s) << "the dialog waited for the aborted run";
  EXPECT_EQ(still_loaded_, std::vector<std::string>{});
}

}  // namespace
