// Tab, Shift+Tab and the arrow keys pressed as a person does, under a
// window manager: the focus walks the dialog's tab stops in the model's
// order, into and out of drop-down lists and editable combo boxes, keys
// typed straight after a Tab reach the control it reached, and an arrow key
// moves the focus only where the dialog manager moves it (within a group of
// buttons), never out of an edit box or a list; the context-menu key
// reaches the dialog's key filter as its virtual key.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_keyboard_test {

using namespace test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;
using mfd::test::PressKeys;
using mfd::test::TypeText;
using mfd::test::WaitUntilActive;

constexpr char kTitle[] = "Delivery";
constexpr UINT kTemplate = 4610;
constexpr int kName = 611, kKind = 612, kPlace = 613, kNote = 614, kByPost = 615, kByHand = 616;

// A name, a drop-down list, an editable combo box, a note, two radio
// buttons (one group, one tab stop), OK and Cancel.
class DeliveryDialog : public CDialog {
 public:
  explicit DeliveryDialog(const DialogResource* res) : CDialog(res) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (int id : {kKind, kPlace}) {
      auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
      for (const char* item : {"Letter", "Parcel", "Crate"}) combo->AddString(item);
      combo->SetCurSel(0);
    }
    CheckRadioButton(kByPost, kByHand, kByPost);
    return TRUE;
  }
};

const DialogResource* DeliveryTemplate() {
  static DialogTemplateBuilder b = [] {
    constexpr DWORD kStop = WS_VISIBLE | WS_TABSTOP;
    DialogTemplateBuilder t(kTemplate, kTitle, 220, 120);
    t.Add(kName, "Edit", "", 7, 7, 100, 14, kStop | WS_BORDER)
        .Add(-1, "Static", "Kind:", 7, 27, 40, 8, WS_VISIBLE)
        .Add(kKind, "ComboBox", "", 50, 25, 80, 60, kStop | WS_VSCROLL | CBS_DROPDOWNLIST)
        .Add(kPlace, "ComboBox", "", 50, 43, 80, 60, kStop | WS_VSCROLL | CBS_DROPDOWN)
        .Add(kNote, "Edit", "", 7, 61, 100, 14, kStop | WS_BORDER)
        .Add(kByPost, "Button", "By post", 120, 61, 60, 10, kStop | WS_GROUP | BS_AUTORADIOBUTTON)
        .Add(kByHand, "Button", "By hand", 120, 73, 60, 10, WS_VISIBLE | BS_AUTORADIOBUTTON)
        .Add(IDOK, "Button", "OK", 110, 99, 50, 14, kStop | WS_GROUP | BS_DEFPUSHBUTTON)
        .Add(IDCANCEL, "Button", "Cancel", 163, 99, 50, 14, kStop);
    return t;
  }();
  return b.get();
}

// What the model's control `id` holds: its text, its selected item, its check.
std::string TextOf(HWND dialog, int id) {
  auto text = automation::GetText(dialog, id);
  return text.ok() ? *text : "<unread>";
}
int SelectionOf(HWND dialog, int id) {
  auto selected = automation::GetSelection(dialog, id);
  return selected.ok() ? *selected : -2;
}
int CheckOf(HWND dialog, int id) {
  auto check = automation::GetCheck(dialog, id);
  return check.ok() ? *check : -2;
}

// Runs the dialog with `person` at the keyboard once it is active, the name
// focused; the dialog ends with Escape.
void RunDelivery(const std::function<void(HWND)>& person) {
  const INT_PTR result = test::RunUi<INT_PTR>(
      [] {
        DeliveryDialog d(DeliveryTemplate());
        return d.DoModal();
      },
      [&] {
        auto dialog = automation::WaitForDialog(kTemplate, mfd::test::kOnScreenWait);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(WaitUntilActive(kTitle, mfd::test::kOnScreenWait));
        ExpectFocusOn(*dialog, kName);
        person(*dialog);
        ASSERT_TRUE(PressKeys({"Escape"}));
      },
      std::chrono::seconds(40));
  EXPECT_EQ(result, IDCANCEL);
}

// The dialog noting the key messages its filter sees, as the keyboard
// thread's loop hands them over.
class KeyNotingDialog : public DeliveryDialog {
 public:
  KeyNotingDialog() : DeliveryDialog(DeliveryTemplate()) {}
  std::vector<std::pair<UINT, WPARAM>> keys() const {
    std::lock_guard lock(mutex_);
    return keys_;
  }

 protected:
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) {
      std::lock_guard lock(mutex_);
      keys_.emplace_back(msg->message, msg->wParam);
    }
    return DeliveryDialog::PreTranslateMessage(msg);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<UINT, WPARAM>> keys_;
};

class WxKeyboardTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }
};

TEST_F(WxKeyboardTest, TabAndShiftTabWalkEveryStopInTheModelsOrder) {
  RunDelivery([](HWND dialog) {
    const std::vector<int> forward = {kKind, kPlace, kNote, kByPost, IDOK, IDCANCEL, kName};
    for (int id : forward) {
      SCOPED_TRACE("Tab to " + std::to_string(id));
      ASSERT_TRUE(PressKeys({"Tab"}));
      ExpectFocusOn(dialog, id);
    }
    const std::vector<int> backward = {IDCANCEL, IDOK, kByPost, kNote, kPlace, kKind, kName};
    for (int id : backward) {
      SCOPED_TRACE("Shift+Tab to " + std::to_string(id));
      ASSERT_TRUE(PressKeys({"shift+Tab"}));
      ExpectFocusOn(dialog, id);
    }
  });
}

// Keys pressed at once, without looking where each Tab went: the text
// typed after them reaches the control the model's Tabs reached.
TEST_F(WxKeyboardTest, TypingStraightAfterTabsReachesTheControlTheyReached) {
  struct Row {
    const char* why;
    std::vector<std::string> keys;
    int id;
  };
  const Row rows[] = {
      {"into the editable combo box, past the drop-down list", {"Tab", "Tab"}, kPlace},
      {"out of the editable combo box", {"Tab", "Tab", "Tab"}, kNote},
      {"out of it and back", {"Tab", "Tab", "Tab", "shift+Tab"}, kPlace},
      {"backwards round the end", {"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"}, kNote},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    RunDelivery([&](HWND dialog) {
      ASSERT_TRUE(PressKeys(row.keys));
      ASSERT_TRUE(TypeText("Hall"));
      EXPECT_TRUE(Eventually([&] { return TextOf(dialog, row.id).ends_with("Hall"); }))
          << "control " << row.id << " holds " << TextOf(dialog, row.id);
      ExpectFocusOn(dialog, row.id);
      EXPECT_EQ(TextOf(dialog, kName), "");
    });
  }
}

// A click that gives the focus to a part of a combo box (a drop-down
// list's button, an editable one's field or arrow) gives it to the combo
// box in the model, so Tab goes on from there.
TEST_F(WxKeyboardTest, TabGoesOnFromAClickedComboBox) {
  struct Row {
    const char* why;
    int clicked;
    bool on_arrow;       // else in the middle
    bool closes_list;    // the click opened the list: Escape closes it
    const char* key;
    int focused;         // afterwards
  };
  const Row rows[] = {
      {"a drop-down list", kKind, false, true, "Tab", kPlace},
      {"an editable combo box's field", kPlace, false, false, "shift+Tab", kKind},
      {"an editable combo box's arrow", kPlace, true, true, "Tab", kNote},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    RunDelivery([&](HWND dialog) {
      const WidgetView combo = Shown(Controls(dialog, {row.clicked})[row.clicked].first);
      ClickAt(combo, row.on_arrow ? combo.width - 6 : -1);
      ExpectFocusOn(dialog, row.clicked);
      if (row.closes_list) {
        ASSERT_TRUE(PressKeys({"Escape"}));
      }
      ASSERT_TRUE(PressKeys({row.key}));
      ExpectFocusOn(dialog, row.focused);
    });
  }
}

// An arrow key goes to the focused control or moves the focus within a
// group of buttons, as the dialog manager says; a letter typed after it
// shows where the focus is.
TEST_F(WxKeyboardTest, ArrowKeysMoveTheFocusOnlyWithinAGroup) {
  struct Row {
    const char* why;
    std::vector<std::string> keys;  // from the name
    int focused;                    // afterwards
    int kind_selected;              // the drop-down list's item
    int by_hand;                    // the second radio button's check
  };
  const Row rows[] = {
      {"Down in an edit box", {"Down"}, kName, 0, 0},
      {"Up in an edit box", {"Tab", "Tab", "Tab", "Up"}, kNote, 0, 0},
      {"Left and Right at an edit box's ends", {"Left", "Right"}, kName, 0, 0},
      {"Down in a drop-down list picks the next item", {"Tab", "Down"}, kKind, 1, 0},
      {"Down on a radio button moves to the next of its group", {"Tab", "Tab", "Tab", "Tab", "Down"}, kByHand, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    RunDelivery([&](HWND dialog) {
      ASSERT_TRUE(PressKeys(row.keys));
      ExpectFocusOn(dialog, row.focused);
      EXPECT_TRUE(Eventually([&] { return SelectionOf(dialog, kKind) == row.kind_selected; }))
          << "the kind's item is " << SelectionOf(dialog, kKind);
      EXPECT_TRUE(Eventually([&] { return CheckOf(dialog, kByHand) == row.by_hand; }));
      if (row.focused == kName || row.focused == kNote) {
        ASSERT_TRUE(TypeText("x"));
        EXPECT_TRUE(Eventually([&] { return TextOf(dialog, row.focused) == "x"; }))
            << "the edit box holds " << TextOf(dialog, row.focused);
      }
    });
  }
}

// The context-menu key in an edit box: its press and release reach the
// dialog as VK_APPS, and the edit box types nothing.
TEST_F(WxKeyboardTest, ContextMenuKeyReachesTheDialogAsItsVirtualKey) {
  KeyNotingDialog dialog;
  test::RunUi<INT_PTR>([&] { return dialog.DoModal(); },
                       [&] {
                         auto window = automation::WaitForDialog(kTemplate, mfd::test::kOnScreenWait);
                         ASSERT_TRUE(window);
                         ASSERT_TRUE(WaitUntilActive(kTitle, mfd::test::kOnScreenWait));
                         ExpectFocusOn(*window, kName);
                         ASSERT_TRUE(PressKeys({"Menu"}));
                         const std::vector<std::pair<UINT, WPARAM>> expected = {
                             {WM_KEYDOWN, VK_APPS}, {WM_KEYUP, VK_APPS}};
                         EXPECT_TRUE(Eventually([&] { return dialog.keys() == expected; }))
                             << dialog.keys().size() << " key messages";
                         EXPECT_EQ(TextOf(*window, kName), "");
                         ASSERT_TRUE(PressKeys({"Escape"}));
                       },
                       std::chrono::seconds(40));
}

}  // namespace wx_keyboard_test
}  // namespace mfd::ui::wx
