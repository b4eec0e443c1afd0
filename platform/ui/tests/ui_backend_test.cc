// The seam to the backend, under the recording backend this test program
// installs (tests/support/recording_backend.h).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog.h"
#include "platform/ui/internal/window_core.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/shown_state.h"
#include "tests/support/recording_backend.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace automation = mfd::ui::automation;
using mfd::ui::test::RecordingBackend;
using mfd::ui::test::RunUi;
using mfd::test::WaitUntil;

namespace ui_backend_test {

constexpr UINT kPing = WM_APP + 7;
constexpr int kField = 5;

// Whether the backend comes to wait for work on the thread of dialog
// `hwnd`: the backend has then read all that thread changed.
bool BackendIdle(RecordingBackend* backend, HWND hwnd) {
  // The wait is tied to the thread that owns the window, not to the caller. It gives up after 20
  // seconds and returns false, so callers assert on the result.
  const DWORD ui_thread = GetWindowThreadProcessId(hwnd, nullptr);
  return WaitUntil([&] { return backend->IsWaiting(ui_thread); }, std::chrono::seconds(20));
}

TEST(UiBackend, APostFromAnotherThreadWakesASleepingLoopThroughWake) {
  RecordingBackend* backend = RecordingBackend::Installed();
  ASSERT_NE(backend, nullptr);
  std::atomic<DWORD> ui_thread{0};
  // The first function runs the message loop and supplies RunUi's result; the second drives it
  // from another thread at the same time.
  const WPARAM got = RunUi<WPARAM>(
      [&] {
        // Published before the loop blocks, since the other thread needs the id both to see it
        // waiting and to post to it.
        ui_thread = GetCurrentUiThreadId();
        MSG msg{};
        // The recording backend sleeps until Wake names this thread: the
        // queue's own condition variable does not reach it.
        if (GetMessage(&msg, nullptr, 0, 0) <= 0 || msg.message != kPing) return WPARAM{0};
        return msg.wParam;
      },
      [&] {
        // Zero means the id is not published yet, so it is tested before IsWaiting is asked.
        // Posting before the loop sleeps would let GetMessage find the message in the queue at
        // once, and the test would pass without any wake-up.
        ASSERT_TRUE(WaitUntil([&] { return ui_thread != 0 && backend->IsWaiting(ui_thread); },
                              std::chrono::seconds(20)));
        ASSERT_TRUE(PostThreadMessage(ui_thread, kPing, 42, 0));
      });
  EXPECT_EQ(got, 42u);
}

TEST(UiBackend, SetUiBackendIsRefusedOnceTheFrameworkUsesItsBackend) {
  // Creating a window puts the installed backend to use, which is what makes the replacement below
  // come too late.
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, "Plain", "w", WS_POPUP, RECT{}, nullptr, 0));
  auto refused = mfd::ui::SetUiBackend(std::make_unique<RecordingBackend>());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, mfd::ErrorKind::kBusy);
  EXPECT_NE(refused.error().message.find("before the first window"), std::string::npos)
      << refused.error().message;
  // Null gets its own error even though the framework is already busy, so the argument is judged
  // before the state. After both refusals the installed backend must still be the one in use.
  auto null = mfd::ui::SetUiBackend(nullptr);
  ASSERT_FALSE(null.ok());
  EXPECT_EQ(null.error().kind, mfd::ErrorKind::kInvalidArgument);
  EXPECT_EQ(&mfd::ui::Backend(), RecordingBackend::Installed());
  window.DestroyWindow();
}

TEST(UiBackend, AChangeWithoutANoticeIsFound) {
  RecordingBackend* backend = RecordingBackend::Installed();
  ASSERT_NE(backend, nullptr);
  // Makes the backend gather unannounced changes for TakeUnannounced instead of failing the test,
  // since this test causes one on purpose.
  backend->CollectInsteadOfFailing();
  DialogTemplateBuilder builder(310, "Sneaky", 100, 40);
  builder.Add(kField, "Edit", "plain", 4, 4, 80, 12, WS_VISIBLE | WS_TABSTOP);
  CDialog dlg(builder.get());
  RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForDialog(310);
    ASSERT_OK(hwnd);
    // Through the framework: announced, so nothing is found once the
    // dialog's thread has run out of work.
    ASSERT_OK(automation::SetText(*hwnd, kField, "typed"));
    // The announced text must have been read before the hidden change is made; otherwise the
    // notice still pending for "typed" could cover "sneaky" as well.
    ASSERT_TRUE(BackendIdle(backend, *hwnd));
    // Behind the framework's back.
    ASSERT_OK(automation::OnWindowThread(*hwnd, [](CWnd& w) {
      // Writes the stored text directly, past the method that would announce it.
      w.GetDlgItem(kField)->core()->text = "sneaky";
    }));
    std::vector<std::string> found;
    // No notice tells when the change is noticed, so the test polls until a first report turns up.
    // The exact comparison afterwards also shows that the announced "typed" was not reported.
    EXPECT_TRUE(WaitUntil(
        [&] {
          for (std::string& f : backend->TakeUnannounced()) found.push_back(std::move(f));
          return !found.empty();
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(found, (std::vector<std::string>{
                         "Edit 5 \"sneaky\": text changed without a change notice"}));
    ASSERT_OK(automation::Close(*hwnd));
  });
  backend->CollectInsteadOfFailing(false);  // later tests of the program fail again
}

// A combo box chosen from, and a list view whose rows take their texts from
// the dialog (LPSTR_TEXTCALLBACK).
class CChangesDlg : public CDialog {
 public:
  static constexpr int kCombo = 11;
  static constexpr int kRows = 12;

  explicit CChangesDlg(const DialogResource* resource) : CDialog(resource) {}
  // Public so that the test can alter the texts behind the rows. A row refers to its entry by
  // index, through its lParam.
  std::vector<std::string> names_{"Anna", "Bert"};

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // This cast and the one for the list rely on the window classes named in the test's dialog
    // template, "ComboBox" and "SysListView32".
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kCombo));
    combo->AddString("First");
    combo->AddString("Second");
    // Leaves a choice in place so that the first case has one to take back.
    combo->SetCurSel(1);
    auto* rows = static_cast<CListCtrl*>(GetDlgItem(kRows));
    rows->InsertColumn(0, "Name", LVCFMT_LEFT, 80);
    // Stores no text in the list. The second argument is the row's lParam, an index into names_,
    // which OnGetDispInfo uses to answer when the text is wanted.
    for (int i = 0; i < static_cast<int>(names_.size()); ++i) rows->InsertCallbackItem(i, i, 0);
    return TRUE;
  }

  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<CChangesDlg>(CDialog::GetMessageMap())
                                      .OnNotify(LVN_GETDISPINFO, kRows, &CChangesDlg::OnGetDispInfo);
    return &map;
  }

 private:
  void OnGetDispInfo(NMHDR* header, LRESULT* result) {
    *result = 0;
    auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
    const auto row = static_cast<std::size_t>(info->item.lParam);
    // An index outside names_, a missing buffer or one with no room leaves the request unanswered.
    // A negative lParam turns into a huge unsigned value and is caught by the same test.
    if (row >= names_.size() || info->item.pszText == nullptr || info->item.cchTextMax <= 0) return;
    // Leaves room for the terminator, which memcpy does not add: "Berta" in a buffer of 4 copies 3
    // characters and reads "Ber".
    const std::size_t n = std::min(names_[row].size(), static_cast<std::size_t>(info->item.cchTextMax - 1));
    std::memcpy(info->item.pszText, names_[row].data(), n);
    info->item.pszText[n] = '\0';
  }
};

// Changes a program makes through the controls' own methods reach the
// backend, whatever they change besides what the method names.
TEST(UiBackend, ControlsAnnounceWhatTheirMethodsChange) {
  RecordingBackend* backend = RecordingBackend::Installed();
  ASSERT_NE(backend, nullptr);
  backend->CollectInsteadOfFailing();
  struct Case {
    const char* what;
    std::function<void(CChangesDlg&)> change;
  };
  const Case cases[] = {
      {"a combo box's choice taken back: no selection, no text",
       [](CChangesDlg& dlg) { static_cast<CComboBox*>(dlg.GetDlgItem(CChangesDlg::kCombo))->SetCurSel(-1); }},
      {"the texts of rows the dialog gives, redrawn",
       [](CChangesDlg& dlg) {
         // The list does not know about names_, so the new text alone announces nothing; the
         // redraw request that follows is the change the backend has to hear of.
         dlg.names_[1] = "Berta";
         static_cast<CListCtrl*>(dlg.GetDlgItem(CChangesDlg::kRows))->RedrawItems(1, 1);
       }},
      {"one row updated",
       [](CChangesDlg& dlg) {
         dlg.names_[0] = "Anne";
         static_cast<CListCtrl*>(dlg.GetDlgItem(CChangesDlg::kRows))->Update(0);
       }},
  };
  DialogTemplateBuilder builder(311, "Changes", 160, 100);
  builder.Add(CChangesDlg::kCombo, "ComboBox", "", 4, 4, 80, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST);
  builder.Add(CChangesDlg::kRows, "SysListView32", "", 4, 24, 150, 70, WS_VISIBLE | LVS_REPORT);
  CChangesDlg dlg(builder.get());
  RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForDialog(311);
    ASSERT_OK(hwnd);
    auto idle = [&] { return BackendIdle(backend, *hwnd); };
    // The backend has read what the dialog showed at first.
    ASSERT_TRUE(idle());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // The cast holds because hwnd is the dialog that dlg runs. The change is made on the
      // window's own thread, as a program's handler would make it.
      ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd& w) { c.change(static_cast<CChangesDlg&>(w)); }));
      // Has to come before the check below: an empty report means something only after the backend
      // has read the dialog again.
      ASSERT_TRUE(idle());
      EXPECT_EQ(backend->TakeUnannounced(), std::vector<std::string>{});
    }
    ASSERT_OK(automation::Close(*hwnd));
  });
  backend->CollectInsteadOfFailing(false);
}

// A long list whose rows take their texts from the dialog and are coloured
// by it (custom draw); the dialog notes which rows it was asked about.
class CLongListDlg : public CDialog {
 public:
  static constexpr int kRows = 13;
  static constexpr int kCount = 2000;

  explicit CLongListDlg(const DialogResource* resource) : CDialog(resource) {}
  std::vector<std::string> names_ = std::vector<std::string>(kCount, "device");
  // Sets, so a row asked about several times counts once. They are filled, cleared and compared on
  // the dialog's thread, which is why they need no lock.
  std::set<int> texts_asked_, drawn_;

  CListCtrl& list() { return *static_cast<CListCtrl*>(GetDlgItem(kRows)); }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    list().InsertColumn(0, "Name", LVCFMT_LEFT, 80);
    list().InsertColumn(1, "Place", LVCFMT_LEFT, 80);
    // A row's position and its lParam start out equal but are separate: inserting or deleting
    // shifts positions, while the lParam keeps pointing at the same entry of names_.
    for (int i = 0; i < kCount; ++i) list().InsertCallbackItem(i, i, 0);
    return TRUE;
  }

  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<CLongListDlg>(CDialog::GetMessageMap())
                                      .OnNotify(LVN_GETDISPINFO, kRows, &CLongListDlg::OnGetDispInfo)
                                      .OnNotify(NM_CUSTOMDRAW, kRows, &CLongListDlg::OnCustomDraw);
    return &map;
  }

 private:
  void OnGetDispInfo(NMHDR* header, LRESULT* result) {
    *result = 0;
    auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
    // Notes the row's current position, whereas the text is looked up by lParam. After the
    // insertion at the top, position 1235 still has lParam 1234 and so answers "moved/0" and
    // "moved/1"; the number after the slash is the column.
    texts_asked_.insert(info->item.iItem);
    const std::string text = names_[static_cast<std::size_t>(info->item.lParam)] + "/" +
                             std::to_string(info->item.iSubItem);
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(info->item.cchTextMax - 1));
    std::memcpy(info->item.pszText, text.data(), n);
    info->item.pszText[n] = '\0';
  }
  void OnCustomDraw(NMHDR* header, LRESULT* result) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    *result = CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return;
    const auto row = static_cast<int>(draw->nmcd.dwItemSpec);
    drawn_.insert(row);
    if (names_[static_cast<std::size_t>(row)] != "device") draw->clrText = RGB(200, 0, 0);
  }
};

// A change to one row of a long list asks the dialog about that row alone,
// for its texts and its colour, however often the backend reads the list;
// the backend still shows the change. Invalidating the whole view asks again
// about every row.
TEST(UiBackend, AListViewReadsAgainOnlyTheRowsThatChanged) {
  RecordingBackend* backend = RecordingBackend::Installed();
  ASSERT_NE(backend, nullptr);
  backend->CollectInsteadOfFailing();
  constexpr int kAll = CLongListDlg::kCount;
  struct Case {
    const char* what;
    std::function<void(CLongListDlg&)> change;
    std::set<int> texts, drawn;  // rows asked about again; {kAll}: every row
    int row;                     // shown as `line` afterwards
    std::string line;
  };
  // The cases share one dialog and run in order, each on the list the previous one left. The
  // insertion moves "moved" from 1234 to 1235 and makes 2001 rows; deleting position 1 then
  // removes the original first row and brings the count back to 2000. In the last case position 9
  // therefore has lParam 9 again and shows names_[9].
  const Case cases[] = {
      {"one row's data, redrawn",
       [](CLongListDlg& dlg) {
         dlg.names_[1234] = "moved";
         dlg.list().RedrawItems(1234, 1234);
       },
       {1234}, {1234}, 1234, "moved/0\tmoved/1"},
      {"one row selected", [](CLongListDlg& dlg) { dlg.list().SetItemState(5, LVIS_SELECTED, LVIS_SELECTED); },
       {}, {5}, 5, "device/0\tdevice/1"},
      {"a row inserted at the top: the rows below keep what they showed",
       [](CLongListDlg& dlg) {
         // The text is added first, so that the new row's lParam, 2000, already has an entry when
         // the list asks for it.
         dlg.names_.push_back("added");
         dlg.list().InsertCallbackItem(0, static_cast<LPARAM>(dlg.names_.size() - 1), 0);
       },
       {0}, {0}, 1235, "moved/0\tmoved/1"},
      {"a row deleted", [](CLongListDlg& dlg) { dlg.list().DeleteItem(1); }, {}, {}, 0, "added/0\tadded/1"},
      {"the whole view invalidated",
       [](CLongListDlg& dlg) {
         dlg.names_[9] = "renamed";
         dlg.list().Invalidate();
         dlg.list().RedrawItems(9, 9);  // and the backend told
       },
       {kAll}, {kAll}, 9, "renamed/0\trenamed/1"},
  };
  DialogTemplateBuilder builder(312, "Long list", 200, 120);
  builder.Add(CLongListDlg::kRows, "SysListView32", "", 4, 4, 190, 110, WS_VISIBLE | LVS_REPORT);
  CLongListDlg dlg(builder.get());
  RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForDialog(312);
    ASSERT_OK(hwnd);
    auto idle = [&] { return BackendIdle(backend, *hwnd); };
    // The first reading asks about the rows on show at the start; it has to be over before the
    // sets are cleared, or its questions would be charged to the first case.
    ASSERT_TRUE(idle());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd&) {
        // Cleared in the same call as the change, so no reading by the backend can fall between
        // the two.
        dlg.texts_asked_.clear();
        dlg.drawn_.clear();
        c.change(dlg);
      }));
      ASSERT_TRUE(idle());
      ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd&) {
        const auto rows = static_cast<std::size_t>(dlg.list().GetItemCount());
        auto expect_rows = [&](const std::set<int>& asked, const std::set<int>& wanted, const char* what) {
          // A set holding just kAll is a marker for every row and not a position. It is compared
          // by count, with the number of rows taken after the change.
          if (wanted == std::set<int>{kAll}) {
            EXPECT_EQ(asked.size(), rows) << what;
          } else {
            EXPECT_EQ(asked, wanted) << what;
          }
        };
        // Both sets are compared before ReadShownState, because that reads the list itself and
        // could add rows to them.
        expect_rows(dlg.texts_asked_, c.texts, "texts asked");
        expect_rows(dlg.drawn_, c.drawn, "rows drawn");
        const mfd::ui::ShownState shown = mfd::ui::ReadShownState(dlg.list());
        ASSERT_EQ(shown.items.size(), 2 + rows);  // the columns, then the rows
        // The two column entries come first, so row 1234 is at index 1236. Its texts are joined by
        // a tab, which shows that the saved row contents are current even where nothing was asked
        // again.
        EXPECT_EQ(shown.items[static_cast<std::size_t>(2 + c.row)], c.line);
      }));
      EXPECT_EQ(backend->TakeUnannounced(), std::vector<std::string>{});
    }
    ASSERT_OK(automation::Close(*hwnd));
  });
  // Restores failing on unannounced changes, a setting of the shared backend that would otherwise
  // carry over into later tests.
  backend->CollectInsteadOfFailing(false);
}

}  // namespace ui_backend_test
