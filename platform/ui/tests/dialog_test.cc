// A dialog holding one control of each kind, driven through the automation
// interface while it runs modally on its own UI thread.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/controls/ip_address_ctrl.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/resources.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/controls/spin_button_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/controls/status_bar_ctrl.h"
#include "platform/ui/controls/tab_ctrl.h"
#include "platform/ui/controls/tool_bar_ctrl.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/template_kit.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/test_env.h"

namespace automation = mfd::ui::automation;
using mfd::ui::test::RunPeer;
using mfd::ui::test::RunUi;

namespace dialog_test {

// Also the id of the menu resource, which OnInitDialog loads with the same constant.
constexpr UINT kDemoDialog = 100;
constexpr char kDemoTitle[] = "Control Demo";
// Each row starts at a fixed number and counts up from there, so kRadio1 to kRadio3 are 1011 to
// 1013. A name added inside a row shifts the ones after it, up to the next fixed number.
enum : int {
  kName = 1001, kNumber, kPassword, kReadOnly,
  kCheck = 1010, kRadio1, kRadio2, kRadio3, kGroup,
  kDropList = 1020, kEditCombo, kListBox,
  kListView = 1030, kTree, kProgress, kSpin, kSpinBuddy, kScroll, kDate, kIp, kTabs, kToolBar,
  kStatus, kBitmapButton,
  kAsk = 1050, kStartTimer, kBrowse, kMenuButton,
};
// Refresh and Delete must stay the two ends of one range, because the message map routes
// kCmdRefresh to kCmdDelete to a single handler. Properties lies outside that range.
constexpr UINT kCmdRefresh = 40001;
constexpr UINT kCmdDelete = 40002;
constexpr UINT kCmdProperties = 40003;

// The order matters for the radio buttons: WS_GROUP on kRadio1 opens their group, and WS_GROUP on
// the group box after kRadio3 closes it. The class names must match the casts in OnInitDialog, for
// example "ComboBox" with CComboBox. The static label has id -1 because no code looks it up.
const ControlResource kDemoControls[] = {
    {.id = -1, .class_name = "Static", .text = "Name:", .x = 4, .y = 4, .cx = 40, .cy = 8,
         .style = WS_VISIBLE},
    {.id = kName, .class_name = "Edit", .x = 50, .y = 4, .cx = 80, .cy = 12,
         .style = WS_VISIBLE | WS_TABSTOP},
    {.id = kNumber, .class_name = "Edit", .x = 50, .y = 18, .cx = 40, .cy = 12,
         .style = WS_VISIBLE | WS_TABSTOP | ES_NUMBER},
    {.id = kPassword, .class_name = "Edit", .x = 50, .y = 32, .cx = 80, .cy = 12,
         .style = WS_VISIBLE | ES_PASSWORD},
    {.id = kReadOnly, .class_name = "Edit", .text = "fixed", .x = 50, .y = 46, .cx = 80, .cy = 12,
         .style = WS_VISIBLE | ES_READONLY},
    {.id = kCheck, .class_name = "Button", .text = "Check", .x = 4, .y = 60, .cx = 60, .cy = 10,
         .style = WS_VISIBLE | BS_AUTOCHECKBOX},
    {.id = kRadio1, .class_name = "Button", .text = "One", .x = 4, .y = 72, .cx = 40, .cy = 10,
         .style = WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON},
    {.id = kRadio2, .class_name = "Button", .text = "Two", .x = 44, .y = 72, .cx = 40, .cy = 10,
         .style = WS_VISIBLE | BS_AUTORADIOBUTTON},
    {.id = kRadio3, .class_name = "Button", .text = "Three", .x = 84, .y = 72, .cx = 40, .cy = 10,
         .style = WS_VISIBLE | BS_AUTORADIOBUTTON},
    {.id = kGroup, .class_name = "Button", .text = "Options", .x = 2, .y = 58, .cx = 130, .cy = 28,
         .style = WS_VISIBLE | WS_GROUP | BS_GROUPBOX},
    {.id = kDropList, .class_name = "ComboBox", .x = 140, .y = 4, .cx = 60, .cy = 40,
         .style = WS_VISIBLE | CBS_DROPDOWNLIST},
    {.id = kEditCombo, .class_name = "ComboBox", .x = 140, .y = 18, .cx = 60, .cy = 40,
         .style = WS_VISIBLE | CBS_DROPDOWN},
    {.id = kListBox, .class_name = "ListBox", .x = 140, .y = 32, .cx = 60, .cy = 30,
         .style = WS_VISIBLE | LBS_NOTIFY},
    {.id = kListView, .class_name = "SysListView32", .x = 4, .y = 90, .cx = 120, .cy = 50,
         .style = WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL},
    {.id = kTree, .class_name = "SysTreeView32", .x = 130, .y = 90, .cx = 70, .cy = 50,
         .style = WS_VISIBLE | TVS_HASBUTTONS},
    {.id = kProgress, .class_name = "msctls_progress32", .x = 4, .y = 144, .cx = 80, .cy = 8,
         .style = WS_VISIBLE},
    {.id = kSpinBuddy, .class_name = "Edit", .text = "0", .x = 90, .y = 144, .cx = 20, .cy = 12,
         .style = WS_VISIBLE | ES_NUMBER},
    {.id = kSpin, .class_name = "msctls_updown32", .x = 110, .y = 144, .cx = 10, .cy = 12,
         .style = WS_VISIBLE | UDS_SETBUDDYINT},
    {.id = kScroll, .class_name = "ScrollBar", .x = 124, .y = 144, .cx = 60, .cy = 8,
         .style = WS_VISIBLE | SBS_HORZ},
    {.id = kDate, .class_name = "SysDateTimePick32", .x = 4, .y = 158, .cx = 60, .cy = 12,
         .style = WS_VISIBLE | DTS_SHORTDATEFORMAT},
    {.id = kIp, .class_name = "SysIPAddress32", .x = 70, .y = 158, .cx = 70, .cy = 12,
         .style = WS_VISIBLE},
    {.id = kTabs, .class_name = "SysTabControl32", .x = 4, .y = 174, .cx = 100, .cy = 14,
         .style = WS_VISIBLE},
    {.id = kToolBar, .class_name = "ToolbarWindow32", .x = 110, .y = 174, .cx = 90, .cy = 14,
         .style = WS_VISIBLE},
    {.id = kStatus, .class_name = "msctls_statusbar32", .y = 210, .cx = 210, .cy = 10,
         .style = WS_VISIBLE},
    {.id = kBitmapButton, .class_name = "Button", .x = 4, .y = 192, .cx = 20, .cy = 14,
         .style = WS_VISIBLE | BS_OWNERDRAW},
    {.id = kAsk, .class_name = "Button", .text = "Ask", .x = 30, .y = 192, .cx = 30, .cy = 14,
         .style = WS_VISIBLE},
    {.id = kStartTimer, .class_name = "Button", .text = "Timer", .x = 64, .y = 192, .cx = 30,
         .cy = 14, .style = WS_VISIBLE},
    {.id = kBrowse, .class_name = "Button", .text = "Browse", .x = 98, .y = 192, .cx = 30, .cy = 14,
         .style = WS_VISIBLE},
    {.id = kMenuButton, .class_name = "Button", .text = "Menu", .x = 132, .y = 192, .cx = 30,
         .cy = 14, .style = WS_VISIBLE},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 140, .y = 192, .cx = 30, .cy = 14,
         .style = WS_VISIBLE | BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 174, .y = 192, .cx = 30,
         .cy = 14, .style = WS_VISIBLE},
};

// The caption is shared with the test that lets another process search for the window by its
// title.
const DialogResource kDemoTemplates[] = {
    mfd::ui::template_kit::Template(
        kDemoDialog, kDemoTitle, 210, 222,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, kDemoControls),
};

const MenuItemResource kDemoMenuItems[] = {
    {0, 0, "&File", MF_POPUP},
    {1, kCmdRefresh, "&Refresh", 0},
    {1, 0, nullptr, 0},
    {1, kCmdDelete, "&Delete", 0},
};
// Filed under the dialog's id, which LoadMenu(kDemoDialog) looks up.
const MenuResource kDemoMenus[] = {{kDemoDialog, kDemoMenuItems, std::size(kDemoMenuItems)}};

// Eight pixels with different values, four across and two down, registered as bitmap 500 for the
// bitmap button.
const std::uint32_t kStripPixels[4 * 2] = {1, 2, 3, 4, 5, 6, 7, 8};
const BitmapResource kDemoBitmaps[] = {{500, 4, 2, kStripPixels}};

// Registers the dialog, menu and bitmap tables while statics are initialized, before a test asks
// for them. The object has to come after the three tables.
struct Registration {
  Registration() { RegisterResourceTables(kDemoTemplates, kDemoMenus, kDemoBitmaps); }
};
const Registration kRegistration;

// The dialog under test. Its public members are set before DoModal, shown in the controls, and
// written back when OK passes validation. User input reaches the private handlers through the
// message map, and they record what they saw in the public fields. The tests check these records
// after RunUi has returned, when the dialog is over.
class CDemoDlg : public CDialog {
 public:
  CDemoDlg() : CDialog(kDemoDialog) {}

  // Data exchange members.
  std::string name_ = "initial";
  // Lies inside the 1 to 99 that DoDataExchange demands, so the untouched dialog passes
  // validation.
  int number_ = 7;
  int check_ = 0;
  // A position in the radio group counted from zero, not a control id: 1 stands for kRadio2.
  int radio_ = 1;
  // Counted from zero over the strings OnInitDialog adds, so 1 is "Green".
  int drop_index_ = 1;

  // What the handlers saw.
  std::vector<std::string> events_;
  int timer_ticks_ = 0;
  // Overwritten by each message box, so the last answer is what stays.
  int answer_ = 0;
  // Stays empty unless the file dialog ends with OK.
  std::string chosen_path_;
  // The last command from the menu bar, the tool bar or the context menu, as all three end in
  // OnMenuCommand.
  UINT menu_command_ = 0;
  std::vector<UINT_PTR> tips_asked_;  // the tools whose tips were asked

  // list_ and tree_ have no window until DoDataExchange binds them during the base class's
  // OnInitDialog.
  CListCtrl list_;
  CTreeCtrl tree_;
  CBitmapButton bitmap_button_;
  // A member because the window goes on using the menu after OnInitDialog has returned.
  CMenu menu_;

 protected:
  // The same lines run in both directions: from members to controls when the dialog opens, and
  // from controls to members on OK. Each DDV line has to follow the DDX line of its member, since
  // it checks the value just moved.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kListView, list_);
    DDX_Control(dx, kTree, tree_);
    DDX_Text(dx, kName, name_);
    // On opening, this limits the edit box itself to 10 characters, so longer text is cut on
    // entry: "a name that is too long" becomes "a name tha".
    DDV_MaxChars(dx, name_, 10);
    DDX_Text(dx, kNumber, number_);
    // Both ends are allowed. On OK a value such as 150 brings up a message box, and the dialog
    // stays open.
    DDV_MinMaxInt(dx, number_, 1, 99);
    DDX_Check(dx, kCheck, check_);
    // Takes the id of the group's first button and finds the others by their order in the
    // template.
    DDX_Radio(dx, kRadio1, radio_);
    DDX_CBIndex(dx, kDropList, drop_index_);
  }

  // Works in two halves around the call to the base class: lists that the data exchange selects
  // from are filled before it, and controls that it binds to members are filled after it.
  BOOL OnInitDialog() override {
    // GetDlgItem returns a plain CWnd pointer. The cast relies on the control's class name in the
    // template.
    auto* drop = static_cast<CComboBox*>(GetDlgItem(kDropList));
    // Must come before the exchange: drop_index_ is 1, and an empty list would have no item to
    // select.
    for (const char* s : {"Red", "Green", "Blue"}) drop->AddString(s);
    auto* edit_combo = static_cast<CComboBox*>(GetDlgItem(kEditCombo));
    edit_combo->AddString("alpha");
    auto* lb = static_cast<CListBox*>(GetDlgItem(kListBox));
    for (const char* s : {"one", "two"}) lb->AddString(s);
    CDialog::OnInitDialog();  // binds list_ and tree_, loads members

    // The columns come first, since SetItemText below writes into column 1.
    list_.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
    list_.InsertColumn(1, "Address", LVCFMT_LEFT, 80);
    for (int i = 0; i < 3; ++i) {
      int row = list_.InsertItem(i, "device" + std::to_string(i));
      list_.SetItemText(row, 1, "10.0.0." + std::to_string(i + 1));
      list_.SetItemData(row, static_cast<DWORD_PTR>(100 + i));
    }
    // Listed from the top, the tree reads Books, Private, Device, which puts Device at index 2.
    HTREEITEM books = tree_.InsertItem("Books");
    tree_.InsertItem("Private", books);
    tree_.InsertItem("Device", books);

    static_cast<CProgressCtrl*>(GetDlgItem(kProgress))->SetPos(40);
    auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kSpin));
    // With UDS_SETBUDDYINT the spin control writes its position into the buddy, so the buddy must
    // be known before the position is set.
    spin->SetBuddy(GetDlgItem(kSpinBuddy));
    // Set before the position, so that 2 already falls inside the range. Two steps up then give 3
    // and 4, still below the limit of 5.
    spin->SetRange32(0, 5);
    spin->SetPos32(2);
    static_cast<CScrollBar*>(GetDlgItem(kScroll))->SetScrollRange(0, 20);
    SYSTEMTIME date;
    // 2024 is a leap year, so a test can move on to 29 February, a date that is refused for 2023.
    date.wYear = 2024;
    date.wMonth = 2;
    date.wDay = 28;
    static_cast<CDateTimeCtrl*>(GetDlgItem(kDate))->SetTime(&date);
    auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(kTabs));
    tabs->InsertItem(0, "General");
    tabs->InsertItem(1, "Advanced");
    auto* bar = static_cast<CToolBar*>(GetDlgItem(kToolBar));
    // A zero id stands for a separator between the two buttons.
    const UINT buttons[] = {kCmdRefresh, 0, kCmdDelete};
    bar->SetButtons(buttons, 3);
    // Switched off so that a test can show a click refused while the button's tip is still
    // available.
    bar->EnableButton(kCmdDelete, FALSE);
    auto* status = static_cast<CStatusBarCtrl*>(GetDlgItem(kStatus));
    // These are the right edges of the parts; -1 runs to the end of the bar. Only part 0 gets a
    // text, so the second part reads as empty.
    const int edges[] = {100, -1};
    status->SetParts(2, edges);
    status->SetText("Ready", 0);
    // Ties the object to the control in the template first; the image strip is then loaded into
    // the attached button.
    bitmap_button_.AutoLoad(kBitmapButton, this);
    bitmap_button_.LoadBitmaps(500);
    menu_.LoadMenu(kDemoDialog);
    SetMenu(&menu_);
    // TRUE leaves it to the framework to set the first focus.
    return TRUE;
  }

  // Built once and chained to CDialog's map, which handles what has no entry here, such as OK and
  // Cancel. Tip requests are taken from any sender, because their id names the tool asked about
  // and not a fixed control.
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapBuilder<CDemoDlg>(CDialog::GetMessageMap())
            .OnCommand(kAsk, &CDemoDlg::OnAsk)
            .OnCommand(kStartTimer, &CDemoDlg::OnStartTimer)
            .OnCommand(kBrowse, &CDemoDlg::OnBrowse)
            .OnCommand(kMenuButton, &CDemoDlg::OnMenuButton)
            .OnCommandRange(kCmdRefresh, kCmdDelete, &CDemoDlg::OnMenuCommand)
            .OnUpdateCommandUI(kCmdDelete, &CDemoDlg::OnUpdateDelete)
            .OnControl(BN_CLICKED, kCheck, &CDemoDlg::OnCheckClicked)
            .OnControl(EN_CHANGE, kName, &CDemoDlg::OnNameChanged)
            .OnControl(CBN_SELCHANGE, kDropList, &CDemoDlg::OnDropChanged)
            .OnControl(LBN_SELCHANGE, kListBox, &CDemoDlg::OnListBoxChanged)
            .OnNotify(LVN_ITEMCHANGED, kListView, &CDemoDlg::OnItemChanged)
            .OnNotify(TVN_SELCHANGED, kTree, &CDemoDlg::OnTreeSelChanged)
            .OnNotify(TVN_ITEMEXPANDED, kTree, &CDemoDlg::OnTreeExpanded)
            .OnNotify(IPN_FIELDCHANGED, kIp, &CDemoDlg::OnIpField)
            .OnNotify(TCN_SELCHANGE, kTabs, &CDemoDlg::OnTabChanged)
            .OnNotify(DTN_DATETIMECHANGE, kDate, &CDemoDlg::OnDateChanged)
            .OnNotifyAny(TTN_NEEDTEXT, &CDemoDlg::OnToolTip)
            .OnMessage(WM_VSCROLL, &CDemoDlg::OnVScroll)
            .OnMessage(WM_HSCROLL, &CDemoDlg::OnHScroll)
            .OnTimer(&CDemoDlg::OnTimer)
            .OnRegisteredMessage("CORVANTIS_DocMon_Exit", &CDemoDlg::OnDocMonExit);
    return &map;
  }

 private:
  // MessageBox runs its own loop and returns when the box is answered. The dialog is disabled as
  // its owner in the meantime.
  void OnAsk() {
    answer_ = MessageBox(m_hWnd, "Replace the list?", "Demo", MB_YESNOCANCEL | MB_ICONQUESTION);
  }
  // Timer id 7 with a period of 15 milliseconds; OnTimer has to test for the same id.
  void OnStartTimer() { SetTimer(7, 15); }
  void OnTimer(UINT_PTR id) {
    if (id != 7) return;
    // The third tick stops the timer before it ends the dialog, so the count stays at 3.
    if (++timer_ticks_ == 3) {
      KillTimer(7);
      EndDialog(IDOK);
    }
  }
  void OnBrowse() {
    // OFN_FILEMUSTEXIST makes the dialog refuse a name without a file and stay open. The default
    // extension is added to a bare name, so "missing" is looked for as "missing.txt".
    CFileDialog dialog(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST, "Text (*.txt)|*.txt||", this);
    if (dialog.DoModal() == IDOK) chosen_path_ = dialog.GetPathName();
  }
  // A local menu is enough, because TrackPopupMenu returns only when the menu has closed. The
  // choice comes to the dialog as a command and ends in OnMenuCommand, and the grayed Properties
  // item cannot be chosen.
  void OnMenuButton() {
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, kCmdRefresh, "Refresh");
    popup.AppendMenu(MF_STRING | MF_GRAYED, kCmdProperties, "Properties");
    popup.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, this);
  }
  void OnMenuCommand(UINT id) { menu_command_ = id; }
  // A tool bar button's tip, named after its command.
  void OnToolTip(NMHDR* header, LRESULT*) {
    // The notification starts with its NMHDR, so the header pointer can be cast to the full
    // structure.
    auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
    // Recorded for every request, including the one with id 0 that comes when the pointer is on no
    // button.
    tips_asked_.push_back(header->idFrom);
    const std::string tip = "Tip " + std::to_string(header->idFrom);
    // szText is a fixed array inside the structure. snprintf cuts a longer text to fit and still
    // ends it with a zero.
    std::snprintf(info->szText, sizeof(info->szText), "%s", tip.c_str());
  }
  // check_ changes only when data is exchanged, so a fresh click shows up in the live control
  // alone. Testing both enables Delete at once, without waiting for OK.
  void OnUpdateDelete(CCmdUI* ui) { ui->Enable(check_ != 0 || IsDlgButtonChecked(kCheck) != 0); }
  void OnCheckClicked() { events_.push_back("check " + std::to_string(IsDlgButtonChecked(kCheck))); }
  // Runs while the dialog is still loading too, since filling the edit box sends EN_CHANGE.
  void OnNameChanged() { events_.push_back("name " + GetDlgItemText(kName)); }
  void OnDropChanged() {
    events_.push_back("drop " + std::to_string(static_cast<CComboBox*>(GetDlgItem(kDropList))->GetCurSel()));
  }
  void OnListBoxChanged() {
    events_.push_back("listbox " + std::to_string(static_cast<CListBox*>(GetDlgItem(kListBox))->GetCurSel()));
  }
  void OnItemChanged(NMHDR* hdr, LRESULT*) {
    auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
    // The notice also comes for rows that lose the selection and for other changes of an item.
    // Comparing the old and new state leaves one event for the row that has just become selected.
    if ((nm->uNewState & LVIS_SELECTED) != 0 && (nm->uOldState & LVIS_SELECTED) == 0) {
      events_.push_back("row " + std::to_string(nm->iItem) + " data " + std::to_string(nm->lParam));
    }
  }
  void OnTreeSelChanged(NMHDR* hdr, LRESULT*) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
    events_.push_back("tree " + tree_.GetItemText(nm->itemNew.hItem) + " action " +
                      std::to_string(nm->action));
  }
  void OnTreeExpanded(NMHDR* hdr, LRESULT*) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
    events_.push_back("expanded " + tree_.GetItemText(nm->itemNew.hItem));
  }
  // Sent per field, so setting a whole address gives four events, numbered from 0.
  void OnIpField(NMHDR* hdr, LRESULT*) {
    auto* nm = reinterpret_cast<NMIPADDRESS*>(hdr);
    events_.push_back("ip " + std::to_string(nm->iField) + "=" + std::to_string(nm->iValue));
  }
  void OnTabChanged(NMHDR*, LRESULT*) {
    events_.push_back("tab " + std::to_string(static_cast<CTabCtrl*>(GetDlgItem(kTabs))->GetCurSel()));
  }
  void OnDateChanged(NMHDR* hdr, LRESULT*) {
    auto* nm = reinterpret_cast<NMDATETIMECHANGE*>(hdr);
    events_.push_back("date " + std::to_string(nm->st.wYear) + "-" + std::to_string(nm->st.wMonth) +
                      "-" + std::to_string(nm->st.wDay));
  }
  // The high word holds the position. A spin from 2 up to 4 is logged as "spin 3" and "spin 4".
  LRESULT OnVScroll(WPARAM w, LPARAM) {
    events_.push_back("spin " + std::to_string(HIWORD(w)));
    return 0;
  }
  LRESULT OnHScroll(WPARAM w, LPARAM) {
    events_.push_back("scroll " + std::to_string(HIWORD(w)));
    return 0;
  }
  // The message is known by its registered name, so another process can send it. It ends the
  // dialog as Cancel would.
  LRESULT OnDocMonExit(WPARAM, LPARAM) {
    EndDialog(IDCANCEL);
    return 0;
  }
};

// Uses EXPECT because gtest's ASSERT macros work only in functions that return void. A failure
// gives null, so each caller has to stop with ASSERT_NE before it uses the handle.
HWND WaitDemo() {
  auto hwnd = automation::WaitForDialog(kDemoDialog);
  EXPECT_TRUE(hwnd.ok()) << (hwnd.ok() ? "" : hwnd.error().message);
  return hwnd.ok() ? *hwnd : nullptr;
}

TEST(DemoDialog, DataExchangeLoadsAndValidatesMembers) {
  CDemoDlg dlg;
  dlg.number_ = 7;
  INT_PTR result = RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    HWND hwnd = WaitDemo();
    ASSERT_NE(hwnd, nullptr);
    // Loaded from the members.
    EXPECT_EQ(*automation::GetText(hwnd, kName), "initial");
    EXPECT_EQ(*automation::GetText(hwnd, kNumber), "7");
    // radio_ is 1, which is the second button of the group, and drop_index_ 1 is the second
    // string, "Green".
    EXPECT_EQ(*automation::GetCheck(hwnd, kRadio2), BST_CHECKED);
    EXPECT_EQ(*automation::GetText(hwnd, kDropList), "Green");

    ASSERT_OK(automation::SetText(hwnd, kName, "printer"));
    // The box takes it because it holds digits only. The range is not checked until OK runs the
    // data exchange.
    ASSERT_OK(automation::SetText(hwnd, kNumber, "150"));
    ASSERT_OK(automation::SetCheck(hwnd, kCheck, BST_CHECKED));
    ASSERT_OK(automation::Click(hwnd, kRadio3));
    ASSERT_OK(automation::Click(hwnd, IDOK));
    // Out of range: the framework says so and the dialog stays.
    auto box = automation::AnswerMessageBox(IDOK);
    // The box must be answered before the driver goes on, because it keeps the dialog disabled
    // while it is open.
    ASSERT_OK(box);
    EXPECT_EQ(box->text, "Please enter an integer between 1 and 99.");
    EXPECT_EQ(box->type & MB_ICONMASK, MB_ICONEXCLAMATION);

    // Not a number at all: a numeric box refuses the letters typed.
    ASSERT_OK(automation::TypeText(hwnd, kNumber, "x"));
    EXPECT_EQ(*automation::GetText(hwnd, kNumber), "150");
    // DDV_MaxChars limited the edit box when the dialog opened.
    ASSERT_OK(automation::SetText(hwnd, kName, "a name that is too long"));
    EXPECT_EQ(*automation::GetText(hwnd, kName), "a name tha");
    ASSERT_OK(automation::SetText(hwnd, kNumber, "42"));
    ASSERT_OK(automation::SetText(hwnd, kName, "printer"));
    ASSERT_OK(automation::Click(hwnd, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.name_, "printer");
  EXPECT_EQ(dlg.number_, 42);
  EXPECT_EQ(dlg.check_, 1);
  // kRadio3 is the third button of its group, which gives 2 when counted from zero.
  EXPECT_EQ(dlg.radio_, 2);
  EXPECT_EQ(dlg.drop_index_, 1);
}

// Gives each kind of control one input, tries inputs that must be refused, and compares the
// complete event list at the end. A refused input that still sent a notice would show there as an
// extra entry.
TEST(DemoDialog, ControlsNotifyTheirParentOnUserInput) {
  CDemoDlg dlg;
  INT_PTR result = RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    HWND hwnd = WaitDemo();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_OK(automation::Click(hwnd, kCheck));
    ASSERT_OK(automation::Select(hwnd, kDropList, 2));
    ASSERT_OK(automation::Select(hwnd, kListBox, 1));
    ASSERT_OK(automation::Select(hwnd, kListView, 1));
    ASSERT_OK(automation::SelectTreeItem(hwnd, kTree, {"Books", "Device"}));
    // The position starts at 2, and each step sends its own notice.
    ASSERT_OK(automation::Spin(hwnd, kSpin, 2));
    ASSERT_OK(automation::Scroll(hwnd, kScroll, SB_PAGEDOWN));
    // The last field is out of range on purpose: 300 is brought down to 255, in the text as well
    // as in the event "ip 3=255".
    ASSERT_OK(automation::SetText(hwnd, kIp, "192.168.1.300"));
    ASSERT_OK(automation::Select(hwnd, kTabs, 1));
    ASSERT_OK(automation::SetText(hwnd, kDate, "2024-02-29"));

    // Reads.
    EXPECT_EQ(*automation::GetText(hwnd, kIp), "192.168.1.255");  // clamped into 0..255
    EXPECT_EQ(*automation::GetText(hwnd, kSpinBuddy), "4");
    EXPECT_EQ(*automation::GetPosition(hwnd, kProgress), 40);
    EXPECT_EQ(*automation::GetRow(hwnd, kListView, 1), (std::vector<std::string>{"device1", "10.0.0.2"}));
    EXPECT_EQ(*automation::GetSelection(hwnd, kListView), 1);
    EXPECT_EQ(*automation::GetItems(hwnd, kStatus), (std::vector<std::string>{"Ready", ""}));
    auto tree = automation::GetTree(hwnd, kTree);
    ASSERT_OK(tree);
    ASSERT_EQ(tree->size(), 3u);
    // Index 2 is Device, after Books and Private.
    EXPECT_TRUE((*tree)[2].selected);
    EXPECT_TRUE((*tree)[0].expanded);  // a selected item's parents open

    // Refused input changes nothing.
    EXPECT_EQ(automation::SetText(hwnd, kReadOnly, "x").error().kind, mfd::ErrorKind::kBusy);
    EXPECT_EQ(automation::SetText(hwnd, kDate, "2023-02-29").error().kind,
              mfd::ErrorKind::kInvalidArgument);
    EXPECT_EQ(automation::Select(hwnd, kDropList, 9).error().kind, mfd::ErrorKind::kInvalidArgument);
    EXPECT_EQ(automation::Click(hwnd, 4242).error().kind, mfd::ErrorKind::kNotFound);
    EXPECT_EQ(automation::ClickToolButton(hwnd, kToolBar, kCmdDelete).error().kind,
              mfd::ErrorKind::kBusy);
    ASSERT_OK(automation::ClickToolButton(hwnd, kToolBar, kCmdRefresh));
    // The pointer on a button asks its owner for the tip, which the bar keeps.
    EXPECT_EQ(*automation::HoverToolButton(hwnd, kToolBar, kCmdDelete), "Tip " + std::to_string(kCmdDelete));
    EXPECT_EQ(automation::HoverToolButton(hwnd, kToolBar, 4242).error().kind, mfd::ErrorKind::kNotFound);
    // Off the buttons, the owner is asked for the tip of none (where it
    // shows its idle text in place of the button's help).
    EXPECT_EQ(*automation::HoverToolButton(hwnd, kToolBar, 0), "");
    EXPECT_OK(automation::OnWindowThread(hwnd, [](CWnd& w) {
      auto* bar = static_cast<CToolBarCtrl*>(w.GetDlgItem(kToolBar));
      EXPECT_EQ(bar->GetToolTips(),
                (std::vector<std::pair<int, std::string>>{{kCmdDelete, "Tip " + std::to_string(kCmdDelete)}}));
    }));
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  // Setting the text while loading the members already sends EN_CHANGE.
  EXPECT_EQ(dlg.events_, (std::vector<std::string>{
                             "name initial", "check 1", "drop 2", "listbox 1", "row 1 data 101",
                             "tree Device action 1", "spin 3", "spin 4", "scroll 10",
                             "ip 0=192", "ip 1=168", "ip 2=1", "ip 3=255", "tab 1", "date 2024-2-29"}));
  EXPECT_EQ(dlg.menu_command_, kCmdRefresh);  // the tool bar's command
  // Hovering over the unknown id 4242 failed without asking the owner, so it left no entry.
  EXPECT_EQ(dlg.tips_asked_, (std::vector<UINT_PTR>{kCmdDelete, 0}));
}

// A tip shows a menu text without its Alt mark.
TEST(DemoDialog, ToolTipsShowMenuTextsWithoutTheAltMark) {
  // In "&&&Refresh" the first two characters form a plain "&" and the third is the mark that is
  // dropped, which leaves "&Refresh".
  const struct {
    const char* given;
    const char* shown;
  } cases[] = {{"&List", "List"},
               {"Device &Selection...", "Device Selection..."},
               {"Save && Close", "Save & Close"},  // "&&" is a plain "&"
               {"&&&Refresh", "&Refresh"},
               {"Plain", "Plain"}};
  for (const auto& c : cases) EXPECT_EQ(ToolTipText(c.given), c.shown) << c.given;
}

// Sets the extent by method and by message in turn, and reads it back both ways, to show that they
// work on one value.
TEST(DemoDialog, ListBoxKeepsItsHorizontalExtent) {
  CDemoDlg dlg;
  RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    HWND hwnd = WaitDemo();
    ASSERT_NE(hwnd, nullptr);
    // The list's methods are called directly here, so the code is run on the thread that owns the
    // window.
    EXPECT_OK(automation::OnWindowThread(hwnd, [](CWnd& w) {
      auto* list = static_cast<CListBox*>(w.GetDlgItem(kListBox));
      EXPECT_EQ(list->GetHorizontalExtent(), 0);  // nothing to scroll until set
      list->SetHorizontalExtent(480);
      EXPECT_EQ(list->GetHorizontalExtent(), 480);
      EXPECT_EQ(list->SendMessage(LB_GETHORIZONTALEXTENT, 0, 0), 480);
      list->SendMessage(LB_SETHORIZONTALEXTENT, 35, 0);
      EXPECT_EQ(list->GetHorizontalExtent(), 35);
      // A negative extent is stored as 0.
      list->SetHorizontalExtent(-5);
      EXPECT_EQ(list->GetHorizontalExtent(), 0);
      list->ResetContent();  // the extent is the program's, not the items'
      list->SetHorizontalExtent(70);
      // Adding an item must not make the list work out a new extent from its texts.
      list->AddString("three");
      EXPECT_EQ(list->GetHorizontalExtent(), 70);
    }));
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
}

// The driver only starts the timer. The dialog then ends itself on the third tick, which shows
// that timer messages are handled while DoModal runs.
TEST(DemoDialog, TimerFiresInsideTheModalLoop) {
  CDemoDlg dlg;
  INT_PTR result = RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    HWND hwnd = WaitDemo();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_OK(automation::Click(hwnd, kStartTimer));
    EXPECT_TRUE(automation::WaitForWindowGone(hwnd).ok());
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.timer_ticks_, 3);
}

// Asks twice and answers the first box by its No button and the second by its close box. answer_
// keeps the later result, Cancel.
TEST(DemoDialog, MessageBoxIsAnsweredAndCloseBoxFollowsItsButtons) {
  CDemoDlg dlg;
  INT_PTR result = RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    HWND hwnd = WaitDemo();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_OK(automation::Click(hwnd, kAsk));
    auto box = automation::WaitForMessageBox();
    ASSERT_OK(box);
    EXPECT_EQ(box->caption, "Demo");
    EXPECT_EQ(box->text, "Replace the list?");
    EXPECT_EQ(box->type, MB_YESNOCANCEL | MB_ICONQUESTION);
    // The owner is disabled while the box shows.
    EXPECT_EQ(automation::Click(hwnd, IDOK).error().kind, mfd::ErrorKind::kBusy);
    ASSERT_OK(automation::Click(box->hwnd, IDNO));
    // Waits until the first box is gone, so that the next wait cannot pick it up again and the
    // dialog takes clicks once more.
    ASSERT_OK(automation::WaitForWindowGone(box->hwnd));
    // The close box of a Yes/No/Cancel box answers Cancel.
    ASSERT_OK(automation::Click(hwnd, kAsk));
    box = automation::WaitForMessageBox();
    ASSERT_OK(box);
    ASSERT_OK(automation::Close(box->hwnd));
    ASSERT_OK(automation::WaitForWindowGone(box->hwnd));
    ASSERT_OK(automation::Close(hwnd));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dlg.answer_, IDCANCEL);
}

// Sends commands by the menu bar and by a context menu. menu_command_ holds Delete first and is
// then overwritten by Refresh, the value checked at the end.
TEST(DemoDialog, MenusAndContextMenusReachTheDialog) {
  CDemoDlg dlg;
  RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    HWND hwnd = WaitDemo();
    ASSERT_NE(hwnd, nullptr);
    // Delete is enabled by its update handler only while the check box is set.
    auto item = automation::GetMenuItem(hwnd, kCmdDelete);
    ASSERT_OK(item);
    EXPECT_TRUE(item->exists);
    EXPECT_FALSE(item->enabled);
    EXPECT_EQ(automation::ClickMenuItem(hwnd, kCmdDelete).error().kind, mfd::ErrorKind::kBusy);
    ASSERT_OK(automation::Click(hwnd, kCheck));
    // The same click that was refused above now works, because the update handler sees the check
    // box set.
    ASSERT_OK(automation::ClickMenuItem(hwnd, kCmdDelete));
    // Asking about an unknown item is not an error; the answer says that it does not exist.
    EXPECT_EQ(automation::GetMenuItem(hwnd, 49999)->exists, false);

    ASSERT_OK(automation::Click(hwnd, kMenuButton));
    // The two refused choices must leave the context menu open, since the Refresh choice after
    // them relies on it.
    EXPECT_EQ(automation::ChooseContextMenuItem(kCmdProperties).error().kind, mfd::ErrorKind::kBusy);
    EXPECT_EQ(automation::ChooseContextMenuItem(kCmdDelete + 100).error().kind, mfd::ErrorKind::kNotFound);
    ASSERT_OK(automation::ChooseContextMenuItem(kCmdRefresh));
    ASSERT_OK(automation::Close(hwnd));
  });
  EXPECT_EQ(dlg.menu_command_, kCmdRefresh);
}

TEST(DemoDialog, FileDialogIsAnswered) {
  std::filesystem::path file = mfd::test::SandboxDir() / "tmp" / "list.txt";
  // The unnamed stream is destroyed at the end of the statement, so the file is written and closed
  // before the dialog looks for it. The directory must already exist, as the stream does not
  // create one.
  std::ofstream(file) << "x";
  CDemoDlg dlg;
  RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    HWND hwnd = WaitDemo();
    ASSERT_NE(hwnd, nullptr);
    // A missing file is refused and the dialog stays open.
    ASSERT_OK(automation::Click(hwnd, kBrowse));
    ASSERT_OK(automation::AnswerFileDialog((file.parent_path() / "missing").string()));
    auto box = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(box);
    EXPECT_NE(box->text.find("missing.txt"), std::string::npos);
    // Answers the same file dialog, still open after the refusal. The name is given without its
    // extension, and the result must come back as "list.txt".
    ASSERT_OK(automation::AnswerFileDialog((file.parent_path() / "list").string()));
    ASSERT_OK(automation::Close(hwnd));
  });
  EXPECT_EQ(dlg.chosen_path_, file.string());
}

// Neither dialog gets as far as a window, so DoModal returns at once with -1 and no driver is
// needed.
TEST(DemoDialog, MissingTemplateOrControlFailsDoModal) {
  CDialog missing(4711);
  EXPECT_EQ(missing.DoModal(), -1);
  DialogTemplateBuilder builder(4712, "Hosted", 100, 50);
  // The template is present this time, but this one control cannot be created, and that is enough
  // to fail the whole dialog.
  builder.Add(15008, "ActiveX", "", 0, 0, 50, 20, WS_VISIBLE, "{08495DB3-2375-436B-9800-D25B7D046587}");
  CDialog hosted(builder.get());
  EXPECT_EQ(hosted.DoModal(), -1);
  // A failed start must not leave a half-built window behind.
  EXPECT_TRUE(automation::ListWindows().empty());
}

// Starts a second process that first searches for the window by title and then broadcasts messages
// registered by name. Processes that register the same name get the same message number, and this
// is how the dialog recognizes it.
TEST(DemoDialog, RegisteredMessageFromAnotherProcessClosesIt) {
  CDemoDlg dlg;
  INT_PTR result = RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    HWND hwnd = WaitDemo();
    ASSERT_NE(hwnd, nullptr);
    // The peer's exit code carries the answer: 0 when a window with that title was found, 1 when
    // not.
    EXPECT_EQ(RunPeer({"find", kDemoTitle}), 0);
    EXPECT_EQ(RunPeer({"find", "No Such Window"}), 1);
    // Another name changes nothing.
    EXPECT_EQ(RunPeer({"broadcast", "SOMETHING_ELSE"}), 0);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(RunPeer({"broadcast", "CORVANTIS_DocMon_Exit"}), 0);
    EXPECT_TRUE(automation::WaitForWindowGone(hwnd).ok());
  });
  // The value OnDocMonExit passes to EndDialog, so the dialog was closed by the broadcast.
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace dialog_test
