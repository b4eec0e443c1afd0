// The discovery settings dialogs 305 and 15011 driven through automation.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "mgmthost/dialogs/check_list.h"
#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmthost/dialogs/discovery_settings_dlg.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "mgmthost/dialogs/tests/test_texts.h"
#include "mgmtshared/discoveryui/tests/address_control_text.h"
#include "platform/ui/automation.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "tests/support/message_boxes.h"
#include "tests/support/ui_test_support.h"

namespace mfd::mgmthost {
using discoveryui::SetLanguageLibraryName;
namespace {

namespace automation = mfd::ui::automation;
using test::Or;
using test::Text;

struct Given {
  int tcpip_search = 1, ipx_search = 0, tcpip_installed = 1, ipx_installed = 1;
  int kind_111 = 0, kind_931 = 1, use_local_subnet = 0;
  std::string mask = "255.255.255.0", local = "10.1.2.3", from = "10.1.2.1", to = "10.1.2.9";
  int caller = 16;
};

// What the caller of a dialog reads back once it has closed. The -1 defaults stand apart from the
// 0 and 1 a dialog returns, so a field that was never copied shows in a comparison. After Run305
// both kinds are still -1.
struct Returned {
  INT_PTR answer = 0;
  int tcpip_search = -1, ipx_search = -1, use_local_subnet = -1, kind_111 = -1, kind_931 = -1;
  std::string from, to;
};

// Works for both dialog classes because they share these member names. It has to run after DoModal
// returns, when the members hold their final values, and while the dialog object still exists.
template <class Dlg>
void CopyBack(const Dlg& dlg, Returned* r) {
  r->tcpip_search = dlg.m_bTcpIpSearch;
  r->ipx_search = dlg.m_bIpxSearch;
  r->use_local_subnet = dlg.m_bUseLocalSubnet;
  r->from = dlg.m_From;
  r->to = dlg.m_To;
}

// RunUi takes the dialog as its first function and the driver as its second. The driver must close
// the dialog, or DoModal does not return. If the dialog never shows, the driver gets a null
// window, which is why the drivers here start with ASSERT_NE on it.
Returned Run305(const Given& g, const std::function<void(HWND)>& driver) {
  Returned r;
  mfd::ui::test::RunUi<int>(
      [&] {
        CMvxDiscoveryCfgDlg dlg(g.tcpip_search, g.ipx_search, g.tcpip_installed, g.ipx_installed,
                                7, g.use_local_subnet, g.mask, g.local, g.from, g.to);
        r.answer = dlg.DoModal();
        CopyBack(dlg, &r);
        return 0;
      },
      [&] { driver(Or(automation::WaitForDialog(kDiscoveryCfgDialog), HWND{})); });
  return r;
}

// Same arrangement as Run305. Kinds 111 and 931 are read through Kind() in addition to CopyBack,
// as they are not among the members the two dialogs share.
Returned Run15011(const Given& g, const std::function<void(HWND)>& driver) {
  Returned r;
  mfd::ui::test::RunUi<int>(
      [&] {
        CLocalDiscoveryCfgDlg dlg(g.tcpip_search, g.ipx_search, g.tcpip_installed,
                                  g.ipx_installed, g.kind_111, g.kind_931, g.use_local_subnet,
                                  g.mask, g.local, g.from, g.to, g.caller);
        r.answer = dlg.DoModal();
        CopyBack(dlg, &r);
        r.kind_111 = dlg.Kind(111);
        r.kind_931 = dlg.Kind(931);
        return 0;
      },
      [&] { driver(Or(automation::WaitForDialog(kLocalDiscoveryCfgDialog), HWND{})); });
  return r;
}

using mfd::discoveryui::test::ShownAddress;

// A state that cannot be read counts as enabled, so a failed look-up cannot satisfy the
// EXPECT_FALSE checks. The helper of the same name in dialog_automation.h falls back to false
// instead.
bool Enabled(HWND hwnd, int id) { return Or(automation::IsEnabled(hwnd, id), true); }

// The caller asks for a TCP/IP search although TCP/IP is not installed. IPX is switched on so that
// one search remains and OK is not refused with text 919.
TEST(DiscoverySettingsDialog, WithoutTcpIpTheRangeIsZeroAndOff) {
  Given g;
  g.tcpip_installed = 0;
  g.ipx_search = 1;
  Returned r = Run305(g, [](HWND hwnd) {
    ASSERT_NE(hwnd, nullptr);
    for (int id : {kIdTcpIpSearch, kIdFrom, kIdTo}) EXPECT_FALSE(Enabled(hwnd, id)) << id;
    // 0.0.0.0 set into the new (blank) controls keeps them blank, by the
    // control's own rule; they hold the address 0.
    EXPECT_EQ(ShownAddress(hwnd, kIdFrom), "");
    EXPECT_EQ(ShownAddress(hwnd, kIdTo), "");
    EXPECT_EQ(Or(automation::GetCheck(hwnd, kIdTcpIpSearch), -1), 0);
    ASSERT_OK(automation::Click(hwnd, IDOK));
  });
  EXPECT_EQ(r.answer, IDOK);
  EXPECT_EQ(r.tcpip_search, 0);
  EXPECT_EQ(r.use_local_subnet, 1);
  EXPECT_EQ(r.from, "0.0.0.0");
  EXPECT_EQ(r.to, "0.0.0.0");
}

TEST(DiscoverySettingsDialog, LocalSubnetComesFromMaskAndAddress) {
  Given g;
  g.use_local_subnet = 1;
  g.mask = "255.255.254.0";
  g.local = "192.168.3.7";
  Returned r = Run305(g, [](HWND hwnd) {
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(ShownAddress(hwnd, kIdFrom), "192.168.2.0");
    EXPECT_EQ(ShownAddress(hwnd, kIdTo), "192.168.3.255");
    EXPECT_FALSE(Enabled(hwnd, kIdFrom));
    EXPECT_FALSE(Enabled(hwnd, kIdTo));
    ASSERT_OK(automation::SetCheck(hwnd, kIdSpecifyRange, 1));
    EXPECT_TRUE(Enabled(hwnd, kIdFrom)) << "a range of one's own";
    ASSERT_OK(automation::Click(hwnd, IDOK));
  });
  EXPECT_EQ(r.answer, IDOK);
  EXPECT_EQ(r.use_local_subnet, 0);
  EXPECT_EQ(r.from, "192.168.2.0") << "the members follow the controls at OK";
  EXPECT_EQ(r.to, "192.168.3.255");
}

TEST(DiscoverySettingsDialog, RangeOrderIsCheckedOnWholeAddresses) {
  struct Case {
    const char* from;
    const char* to;
    bool refused;
  };
  const Case cases[] = {{"10.0.0.5", "10.0.0.5", false},
                        {"10.0.0.200", "10.0.1.1", false},
                        {"10.0.1.1", "10.0.0.200", true},
                        {"10.0.0.20", "10.0.0.10", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    Given g;
    g.from = c.from;
    g.to = c.to;
    Returned r = Run305(g, [&](HWND hwnd) {
      ASSERT_NE(hwnd, nullptr);
      ASSERT_OK(automation::Click(hwnd, IDOK));
      // An accepted OK has already closed the dialog, so there is no box to answer and nothing
      // left to drive.
      if (!c.refused) return;
      auto box = automation::AnswerMessageBox(IDOK);
      ASSERT_OK(box);
      EXPECT_EQ(box->text, Text(39));
      EXPECT_EQ(box->caption, Text(55));
      // Focus belongs to a thread, so it is read on the dialog's own. The 0 used when nothing has
      // the focus cannot match kIdFrom.
      int focus = 0;
      EXPECT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
        focus = CWnd::GetFocus() != nullptr ? CWnd::GetFocus()->GetDlgCtrlID() : 0;
      }));
      EXPECT_EQ(focus, kIdFrom);
      // The refusal leaves the dialog open; without this Cancel DoModal would not return.
      ASSERT_OK(automation::Click(hwnd, IDCANCEL));
    });
    EXPECT_EQ(r.answer, c.refused ? IDCANCEL : IDOK);
    if (!c.refused) {
      EXPECT_EQ(r.to, c.to);
    }
  }
}

TEST(DiscoverySettingsDialog, BothSearchesOffIsRefusedAndHelpIsRecorded) {
  Given g;
  Returned r = Run305(g, [](HWND hwnd) {
    ASSERT_NE(hwnd, nullptr);
    ClearRecordedHelpCalls();
    // No help file beside the program: Help and F1 both say so.
    ASSERT_OK(automation::Click(hwnd, IDHELP));
    const std::string by_button = mfd::test::AnswerBox();
    ASSERT_OK(automation::PressKey(hwnd, 0, VK_F1));
    const std::string by_key = mfd::test::AnswerBox();
    auto calls = RecordedHelpCalls();
    // Stops here unless both calls were recorded, since calls[0] is read below.
    ASSERT_EQ(calls.size(), 2u);
    for (const HelpCall& call : calls) {
      EXPECT_TRUE(call.file.ends_with("/KVDM.chm")) << call.file;
      EXPECT_EQ(call.command, HH_HELP_CONTEXT);
      EXPECT_EQ(call.data, 1001u);
    }
    EXPECT_EQ(by_button, "Cannot find the help file \"" + calls[0].file + "\".");
    EXPECT_EQ(by_key, by_button);
    // IPX is off in the defaults, so clearing TCP/IP leaves no search at all. OK is then refused
    // with text 919 and the dialog stays open, which lets the test tick IPX and press the same OK
    // again.
    ASSERT_OK(automation::SetCheck(hwnd, kIdTcpIpSearch, 0));
    EXPECT_FALSE(Enabled(hwnd, kIdLocalSubnet));
    ASSERT_OK(automation::Click(hwnd, IDOK));
    auto box = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(box);
    EXPECT_EQ(box->text, Text(919));
    EXPECT_EQ(box->caption, Text(99));
    ASSERT_OK(automation::SetCheck(hwnd, kIdIpxSearch, 1));
    ASSERT_OK(automation::Click(hwnd, IDOK));
  });
  EXPECT_EQ(r.answer, IDOK);
  EXPECT_EQ(r.tcpip_search, 0);
  EXPECT_EQ(r.ipx_search, 1);
}

// The kinds of the rows now in the list, top to bottom, read on the dialog's thread. A dialog
// without a list gives an empty vector. The cast to a reference throws if the window is not the
// 15011 dialog, so this must not be used on dialog 305.
std::vector<int> Entries(HWND hwnd) {
  std::vector<int> kinds;
  EXPECT_OK(automation::OnWindowThread(hwnd, [&](CWnd& w) {
    auto& dlg = dynamic_cast<CLocalDiscoveryCfgDlg&>(w);
    if (dlg.kind_list() == nullptr) return;
    for (CCheckListItem* item : dlg.kind_list()->Rows()) kinds.push_back(static_cast<int>(item->data));
  }));
  return kinds;
}

// Opens the dialog for codes 0 to 24 and checks the one summary entry, the entries after the
// Devices button, the IPX box and Help. The table is indexed by caller code, so a row added or
// removed shifts the codes after it. IPX is asked for in each run: the codes in no_ipx must show
// it greyed and cleared, not merely greyed.
TEST(LocalDiscoverySettingsDialog, EntriesIpxAndHelpFollowTheCallerCode) {
  const std::set<int> no_ipx{1, 9, 14, 16, 20}, no_help{4, 5, 12, 19, 21, 23};
  // Entries 110 and 112 showed for codes 2, 3, 10 and 11, though no search
  // finds their kinds.
  const std::vector<std::vector<int>> expanded = {
      {831, 109}, {831, 109}, {831, 109}, {831, 109, 111}, {831}, {109}, {831},
      {109}, {877}, {877, 831, 109}, {877, 831, 109}, {877, 831, 109, 111}, {877},
      {877}, {877, 831, 109}, {931}, {931}, {931}, {931, 111}, {931}, {931}, {877, 831, 109},
      {931}, {931}, {}};
  for (int code = 0; code <= 24; ++code) {
    SCOPED_TRACE("caller code " + std::to_string(code));
    Given g;
    g.caller = code;
    g.ipx_search = 1;
    Run15011(g, [&](HWND hwnd) {
      ASSERT_NE(hwnd, nullptr);
      const std::vector<int>& full = expanded[static_cast<std::size_t>(code)];
      // The order of the arms matters: 21 lies within 15 to 23 but must be caught by the arm
      // before, giving 877 and not 931. Codes 0 to 4, 6 and 24 fall through to 831; code 24 shows
      // that summary although it expands to no entries.
      const int summary = code == 5 || code == 7 ? 109
                          : (code >= 8 && code <= 14) || code == 21 ? 877
                          : (code >= 15 && code <= 23) ? 931
                                                       : 831;
      EXPECT_EQ(Entries(hwnd), std::vector<int>{summary}) << "collapsed";
      ASSERT_OK(automation::Click(hwnd, kIdDevicesButton));
      EXPECT_EQ(Entries(hwnd), full) << "expanded";
      EXPECT_EQ(Enabled(hwnd, kIdIpxSearch), no_ipx.count(code) == 0);
      EXPECT_EQ(Or(automation::GetCheck(hwnd, kIdIpxSearch), -1),
                no_ipx.count(code) == 0 ? 1 : 0);
      EXPECT_EQ(Or(automation::IsVisible(hwnd, IDHELP), true), no_help.count(code) == 0);
      ASSERT_OK(automation::Click(hwnd, IDCANCEL));
    });
  }
}

// The entries name the devices they find: their texts grew, and still
// show whole in the list.
TEST(LocalDiscoverySettingsDialog, EveryEntryShowsWholeInTheList) {
  // Between them these codes show all five kinds of the table above: 3 has 831, 109 and 111, 11
  // adds 877, and 16 and 18 have 931.
  for (int code : {3, 11, 16, 18}) {
    SCOPED_TRACE("caller code " + std::to_string(code));
    Given g;
    g.caller = code;
    Run15011(g, [&](HWND hwnd) {
      ASSERT_NE(hwnd, nullptr);
      ASSERT_OK(automation::Click(hwnd, kIdDevicesButton));
      ASSERT_OK(automation::OnWindowThread(hwnd, [](CWnd& w) {
        CCheckList* list = dynamic_cast<CLocalDiscoveryCfgDlg&>(w).kind_list();
        RECT client{};
        list->control()->GetClientRect(&client);
        // A client rectangle starts at 0, so its right edge is the width a row may take.
        EXPECT_LE(list->widest_row(), client.right) << "a row is cut at the list's edge";
      }));
      ASSERT_OK(automation::Click(hwnd, IDCANCEL));
    });
  }
}

// Goes through both refusals and then a successful OK in one dialog, as a user would who corrects
// the settings step by step. Caller code 16 shows the single entry 931, and both kinds start
// cleared.
TEST(LocalDiscoverySettingsDialog, OkNeedsASearchAndAKindAndCollapsesWhenRefused) {
  Given g;
  g.caller = 16;
  g.kind_931 = 0;
  g.kind_111 = 0;
  Returned r = Run15011(g, [](HWND hwnd) {
    ASSERT_NE(hwnd, nullptr);
    auto expanded = [hwnd] {
      bool on = false;
      EXPECT_OK(automation::OnWindowThread(hwnd, [&](CWnd& w) {
        on = dynamic_cast<CLocalDiscoveryCfgDlg&>(w).expanded();
      }));
      return on;
    };
    ASSERT_OK(automation::Click(hwnd, IDOK));
    auto box = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(box);
    EXPECT_EQ(box->text, Text(932)) << "neither kind 931 nor 111";
    EXPECT_FALSE(expanded()) << "shown collapsed after the refusal";
    ASSERT_OK(automation::Click(hwnd, kIdDevicesButton));
    // Now both searches are off and still no kind is ticked. The box must say 919 and not 932, so
    // the searches are checked before the kinds. The list was expanded just before, which makes
    // the collapse that follows a real change.
    ASSERT_OK(automation::SetCheck(hwnd, kIdTcpIpSearch, 0));
    ASSERT_OK(automation::Click(hwnd, IDOK));
    box = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(box);
    EXPECT_EQ(box->text, Text(919)) << "both searches off";
    EXPECT_FALSE(expanded()) << "collapsed whichever state it had";
    ASSERT_OK(automation::SetCheck(hwnd, kIdTcpIpSearch, 1));
    // Tick the one entry, 931, and try again.
    POINT box_at{5 + 9, 8};
    // The press alone toggles the entry, so no release is sent. TCP/IP was ticked again first, as
    // OK would otherwise stop at 919 once more.
    ASSERT_OK(automation::PointerPress(hwnd, kIdKindList + 1, box_at));
    ASSERT_OK(automation::Click(hwnd, IDOK));
  });
  EXPECT_EQ(r.answer, IDOK);
  EXPECT_EQ(r.kind_931, 1);
  EXPECT_EQ(r.kind_111, 0);
  EXPECT_EQ(r.tcpip_search, 1);
}

// The printer-address look-up (codes 0 to 2) refused OK with 932 whatever
// was ticked: nothing read entries 831 and 109.
TEST(LocalDiscoverySettingsDialog, EveryShownEntryTickedIsReadForThePrinterAddressSearch) {
  for (int code : {0, 1, 2}) {
    SCOPED_TRACE("caller code " + std::to_string(code));
    Given g;
    g.caller = code;
    g.kind_111 = 0;
    g.kind_931 = 0;
    int kind_831 = -1, kind_109 = -1;
    mfd::ui::test::RunUi<int>(
        [&] {
          // The dialog is built here and not through Run15011 because the kinds to read back, 831
          // and 109, have no place in Returned.
          CLocalDiscoveryCfgDlg dlg(g.tcpip_search, g.ipx_search, g.tcpip_installed, g.ipx_installed, 0, 0,
                                    g.use_local_subnet, g.mask, g.local, g.from, g.to, g.caller);
          EXPECT_EQ(dlg.DoModal(), IDOK);
          kind_831 = dlg.Kind(831);
          kind_109 = dlg.Kind(109);
          return 0;
        },
        [&] {
          const HWND hwnd = Or(automation::WaitForDialog(kLocalDiscoveryCfgDialog), HWND{});
          ASSERT_NE(hwnd, nullptr);
          ASSERT_OK(automation::Click(hwnd, kIdDevicesButton));
          ASSERT_EQ(Entries(hwnd), (std::vector<int>{831, 109}));
          // Rows 0 and 1 are 831 and 109, as the assertion above has just made sure.
          for (int row = 0; row < 2; ++row) {
            ASSERT_OK(automation::OnWindowThread(hwnd, [row](CWnd& w) {
              dynamic_cast<CLocalDiscoveryCfgDlg&>(w).kind_list()->SetCheck(row, 1);
            }));
          }
          ASSERT_OK(automation::Click(hwnd, IDOK));  // a refusal (932) would keep it open
        });
    EXPECT_EQ(kind_831, 1);
    EXPECT_EQ(kind_109, 1);
  }
}

// Kind 111 is on but has no entry for caller code 0. OK must pass and return it unchanged instead
// of clearing what the user could not see.
TEST(LocalDiscoverySettingsDialog, KindsTheCallerGaveComeBackWhenNotShown) {
  Given g;
  g.caller = 0;  // entries 831 and 109 only
  g.kind_111 = 1;
  g.kind_931 = 0;
  Returned r = Run15011(g, [](HWND hwnd) {
    ASSERT_NE(hwnd, nullptr);
    ClearRecordedHelpCalls();
    ASSERT_OK(automation::Click(hwnd, IDHELP));
    EXPECT_NE(mfd::test::AnswerBox(), "") << "no help file beside the program";
    ASSERT_EQ(RecordedHelpCalls().size(), 1u);
    EXPECT_EQ(RecordedHelpCalls()[0].data, 1003u);
    ASSERT_OK(automation::Click(hwnd, IDOK));
  });
  EXPECT_EQ(r.answer, IDOK);
  EXPECT_EQ(r.kind_111, 1);
  EXPECT_EQ(r.kind_931, 0);
}

// With no language library the dialog neither loads its controls from its members nor stores them
// back, so the caller's values must come through untouched. The message box shows twice, once for
// the data exchange at opening and once for the one at closing, and both must be answered for
// DoModal to return.
TEST(DiscoverySettingsDialog, WithoutTheLanguageLibraryTheCallerReadsBackWhatItGave) {
  SetLanguageLibraryName("NoSuchLanguage.dll");
  Returned r;
  auto answer_missing = [] {
    auto box = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(box);
    EXPECT_EQ(box->text, "Could not Load Language Library");
    EXPECT_EQ(box->caption, "");
  };
  mfd::ui::test::RunUi<int>(
      [&] {
        // A reversed range: nothing is exchanged, so nothing is checked.
        CMvxDiscoveryCfgDlg dlg(1, 0, 1, 1, 0, 0, "255.255.255.0", "10.9.8.3", "10.9.8.7",
                                "10.9.8.1");
        r.answer = dlg.DoModal();
        CopyBack(dlg, &r);
        return 0;
      },
      [&] {
        answer_missing();  // the opening's data exchange
        auto hwnd = automation::WaitForDialog(kDiscoveryCfgDialog);
        ASSERT_OK(hwnd);  // the dialog opens uninitialised
        ASSERT_OK(automation::Click(*hwnd, IDOK));
        answer_missing();  // the closing's
      });
  // Put back before the checks. An ASSERT that fails in the driver leaves just that lambda, so
  // this line is still reached and later tests find their texts.
  SetLanguageLibraryName("KVdmlang.dll");
  EXPECT_EQ(r.answer, IDOK);
  EXPECT_EQ(r.tcpip_search, 1);
  EXPECT_EQ(r.use_local_subnet, 0);
  EXPECT_EQ(r.from, "10.9.8.7");
  EXPECT_EQ(r.to, "10.9.8.1");
}

}  // namespace
}  // namespace mfd::mgmthost
