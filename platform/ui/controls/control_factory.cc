// Control kinds by window class name: the wrapper class a dialog template
// makes for each kind, and the kind's state.

#include "platform/ui/internal/control_factory.h"

#include <string>

#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/header_ctrl.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/controls/ip_address_ctrl.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/controls/spin_button_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/controls/status_bar_ctrl.h"
#include "platform/ui/controls/tab_ctrl.h"
#include "platform/ui/controls/tool_bar_ctrl.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/win32/ascii.h"

namespace mfd::ui::internal {
namespace {

// Ties a window class name to a function that makes its wrapper object and one that makes its
// state. MakeControlObject, MakeControlState and IsControlClass search the same table through
// FindKind, so they agree on which names are known. An unknown name gets a plain CWnd and no
// state. A new control kind needs one more row here.
struct ControlKind {
  const char* class_name;
  std::unique_ptr<CWnd> (*make_object)();
  std::unique_ptr<ControlState> (*make_state)(DWORD style);
};

// Gives each wrapper class a function of the same signature, so that its address fits in the
// table. T needs a default constructor and has to derive from CWnd; the caller owns the object.
template <class T>
std::unique_ptr<CWnd> Make() {
  return std::make_unique<T>();
}

// Window class names ignore case, so "BUTTON" finds the "Button" row.
bool SameName(std::string_view a, std::string_view b) { return win32::EqualsNoCase(a, b); }

// Each row pairs a wrapper with the state its methods expect; a mismatch would compile all the
// same. The toolbar row makes a CToolBar but takes its state from CToolBarCtrl. The rows hold only
// literals and function addresses, so the table is ready before constructors of global objects
// run.
const ControlKind kKinds[] = {
    {"Button", &Make<CButton>, &CButton::NewState},
    {"Edit", &Make<CEdit>, &CEdit::NewState},
    {"Static", &Make<CStatic>, &CStatic::NewState},
    {"ComboBox", &Make<CComboBox>, &CComboBox::NewState},
    {"ListBox", &Make<CListBox>, &CListBox::NewState},
    {"ScrollBar", &Make<CScrollBar>, &CScrollBar::NewState},
    {"SysListView32", &Make<CListCtrl>, &CListCtrl::NewState},
    {"SysTreeView32", &Make<CTreeCtrl>, &CTreeCtrl::NewState},
    {"msctls_progress32", &Make<CProgressCtrl>, &CProgressCtrl::NewState},
    {"msctls_updown32", &Make<CSpinButtonCtrl>, &CSpinButtonCtrl::NewState},
    {"SysDateTimePick32", &Make<CDateTimeCtrl>, &CDateTimeCtrl::NewState},
    {"SysIPAddress32", &Make<CIPAddressCtrl>, &CIPAddressCtrl::NewState},
    {"SysTabControl32", &Make<CTabCtrl>, &CTabCtrl::NewState},
    {"ToolbarWindow32", &Make<CToolBar>, &CToolBarCtrl::NewState},
    {"msctls_statusbar32", &Make<CStatusBarCtrl>, &CStatusBarCtrl::NewState},
    {"tooltips_class32", &Make<CToolTipCtrl>, &CToolTipCtrl::NewState},
    {"SysHeader32", &Make<CHeaderCtrl>, &CHeaderCtrl::NewState},
    {"SysAnimate32", &Make<CAnimateCtrl>, &CAnimateCtrl::NewState},
};

// The result points into the static table, so it stays valid and is not to be freed.
const ControlKind* FindKind(std::string_view class_name) {
  for (const ControlKind& kind : kKinds) {
    if (SameName(kind.class_name, class_name)) return &kind;
  }
  return nullptr;
}

}  // namespace

// The style is not used: the class name alone picks the wrapper, so a check box and a push button
// are both CButton.
std::unique_ptr<CWnd> MakeControlObject(std::string_view class_name, DWORD) {
  const ControlKind* kind = FindKind(class_name);
  return kind == nullptr ? std::make_unique<CWnd>() : kind->make_object();
}

bool IsControlClass(std::string_view class_name) { return FindKind(class_name) != nullptr; }

// Null means the class has no state of its own, so the caller has to test the result. The style is
// handed on to the kind's NewState, which may ignore it, as CButton's does.
std::unique_ptr<ControlState> MakeControlState(std::string_view class_name, DWORD style) {
  const ControlKind* kind = FindKind(class_name);
  return kind == nullptr ? nullptr : kind->make_state(style);
}

}  // namespace mfd::ui::internal
