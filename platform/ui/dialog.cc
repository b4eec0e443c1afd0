// Dialogs from templates, modal loops, data exchange entry points.

#include "platform/ui/dialog.h"

#include <cstdint>

#include "platform/ui/data_exchange.h"
#include "platform/ui/internal/dialog_keys.h"
#include "platform/ui/internal/control_site.h"
#include "platform/ui/internal/window_placement.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/text_metrics.h"
#include "platform/win32/resource.h"

// Builds a window and its controls from a template, then runs it modally or leaves it modeless.
// DoModal and CreateIndirect both pass through BuildFromTemplate and then InitDialog; DoModal adds
// a nested loop and hands focus back afterwards. They share ended_ and result_: EndDialog sets
// both, and the loop and InitDialog check ended_ after handlers have run. Keys reach the
// dialog-key helpers through PreTranslateMessage or IsDialogMessage, and OK and Cancel come back
// as commands through the message map. DialogTemplateBuilder produces the same kind of template
// from code.
CDialog::CDialog(UINT template_id, CWnd* parent)
    : m_pParentWnd(parent), template_id_(template_id) {}

CDialog::CDialog(const DialogResource* dialog_template, CWnd* parent)
    : m_pParentWnd(parent),
      template_id_(dialog_template != nullptr ? dialog_template->id : 0),
      template_(dialog_template) {}

CDialog::~CDialog() {
  // Destroy here, while this is still a CDialog, so WM_DESTROY reaches
  // CDialog's processing rather than plain CWnd's.
  if (m_hWnd != nullptr) DestroyWindow();
}

// A template held by pointer wins over the id lookup. The answer can be null, so callers check it
// before building.
const DialogResource* CDialog::ResolveTemplate() const {
  if (template_ != nullptr) return template_;
  return FindDialogResource(template_id_, module_);
}

namespace {

// MulDiv: value * numerator / denominator, rounded half away from zero.
LONG Scale(LONG value, LONG numerator, LONG denominator) {
  // Widened to 64 bits so the product cannot overflow. Scale(7, 6, 4) gives (42 + 2) / 4 = 11, and
  // Scale(-7, 6, 4) gives (-42 - 2) / 4 = -11.
  long long product = static_cast<long long>(value) * numerator;
  long long half = denominator / 2;
  return static_cast<LONG>(product >= 0 ? (product + half) / denominator
                                        : (product - half) / denominator);
}

HFONT TemplateFont(const DialogResource* res) {
  return res != nullptr ? mfd::ui::DialogFont(res->font_name, res->font_size)
                        : mfd::ui::DialogFont(nullptr, 0);
}

}  // namespace

void CDialog::MapDialogRect(RECT* rect) const {
  // A dialog unit is a quarter of the font's average width across and an
  // eighth of its height down.
  SIZE base = mfd::ui::DialogBaseUnits(TemplateFont(ResolveTemplate()));
  // Edges are scaled, not sizes, so a width can differ by a pixel from the same width scaled
  // alone. With base.cx 6, edges 1 and 2 become 2 and 3, one pixel apart, while a width of 1
  // scales to 2.
  rect->left = Scale(rect->left, base.cx, 4);
  rect->right = Scale(rect->right, base.cx, 4);
  rect->top = Scale(rect->top, base.cy, 8);
  rect->bottom = Scale(rect->bottom, base.cy, 8);
}

CWnd* CDialog::CreateTemplateControl(const ControlResource& control, const RECT& rect) {
  std::string class_name = control.class_name != nullptr ? control.class_name : "Static";
  if (class_name == mfd::ui::internal::kControlSiteClass) {
    return mfd::ui::internal::HostTemplateControl(this, control, rect);
  }
  std::string text = control.text != nullptr ? control.text : "";
  if (control.string_id != 0) {
    // A missing text leaves the template's own (the library may lack the id).
    HMODULE module = module_ != nullptr ? module_ : AfxGetResourceHandle();
    if (auto loaded = mfd::win32::LoadStringText(module, control.string_id)) text = *loaded;
  }
  return CreateOwnedChild(this, class_name, text, control.style | WS_CHILD, rect,
                          static_cast<UINT>(control.id));
}

bool CDialog::BuildFromTemplate(const DialogResource& res, CWnd* owner, DWORD extra_style,
                                bool child) {
  RECT rect{res.x, res.y, res.x + res.cx, res.y + res.cy};
  MapDialogRect(&rect);
  if (!child) rect = mfd::ui::internal::FirstDialogPlace(rect, res.style, owner);
  // WS_VISIBLE is held back so the window stays hidden through WM_INITDIALOG; CentreIfLeftInPlace
  // also skips a window that is already visible.
  DWORD style = (res.style & ~WS_VISIBLE) | extra_style;
  if (child) {
    style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU)) | WS_CHILD;
  }
  if (!CreateEx(0, "#32770", res.caption != nullptr ? res.caption : "", style, rect, owner,
                child ? res.id : 0)) {
    return false;
  }
  mfd::ui::SetWindowFont(m_hWnd, TemplateFont(&res));
  if (!child) {
    UINT id = res.id;
    mfd::ui::internal::UpdateTopLevel(m_hWnd, nullptr, nullptr, &id, &window_kind_);
  }
  for (std::size_t i = 0; i < res.control_count; ++i) {
    const ControlResource& control = res.controls[i];
    RECT r{control.x, control.y, control.x + control.cx, control.y + control.cy};
    MapDialogRect(&r);
    // One failed control gives up the whole dialog before WM_INITDIALOG is sent, so OnInitDialog
    // can count on every template control having been made.
    if (CreateTemplateControl(control, r) == nullptr) {
      DestroyWindow();
      return false;
    }
  }
  return true;
}

INT_PTR CDialog::DoModal() {
  const DialogResource* res = ResolveTemplate();
  if (res == nullptr || m_hWnd != nullptr) return -1;
  CWnd* owner = m_pParentWnd != nullptr ? m_pParentWnd->GetTopLevelParent() : nullptr;
  // Where the focus was, to go back to when this window ends.
  const CWnd* focus = CWnd::GetFocus();
  // Kept as a handle, not a pointer, because that window may be destroyed during the run;
  // FocusBackAfterModal looks it up again.
  const HWND focus_before = focus != nullptr ? focus->m_hWnd : nullptr;
  bool owner_disabled = false;
  // An owner that was already disabled, say by an outer modal run, is left alone here and is not
  // enabled on the way out.
  if (owner != nullptr && owner->IsWindowEnabled()) {
    owner->EnableWindow(FALSE);
    owner_disabled = true;
  }
  ended_ = false;
  // Stays the answer if the window is destroyed without EndDialog.
  result_ = -1;
  if (!BuildFromTemplate(*res, owner, WS_POPUP, false)) {
    if (owner_disabled) owner->EnableWindow(TRUE);
    return -1;
  }
  // Set before InitDialog so that EndDialog called from OnInitDialog takes the modal path. The
  // dialog is then neither shown nor looped, and its result is still returned.
  modal_running_ = true;
  InitDialog();
  if (!ended_ && m_hWnd != nullptr) {
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
    RunModalLoop();
  }
  modal_running_ = false;
  // Must come before the hide: with the owner still disabled, Windows would have to activate some
  // other window.
  if (owner_disabled) owner->EnableWindow(TRUE);
  if (m_hWnd != nullptr) ShowWindow(SW_HIDE);
  // The owner is active again with its focus back as this window hides, as
  // on Windows, before this window goes.
  mfd::ui::internal::FocusBackAfterModal(owner, focus_before);
  if (m_hWnd != nullptr) DestroyWindow();
  return result_;
}

int CDialog::RunModalLoop() {
  MSG msg{};
  while (!ended_ && m_hWnd != nullptr) {
    // No window filter, so the thread's other windows still get their messages while the dialog
    // runs.
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT is consumed by this loop, so it is posted again with the same exit code for the
      // outer one.
      PostQuitMessage(static_cast<int>(msg.wParam));
      result_ = -1;
      break;
    }
    if (!WalkPreTranslateTree(&msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return result_;
}

BOOL CDialog::Create(UINT template_id, CWnd* parent) {
  template_id_ = template_id;
  // Drops any held template, which ResolveTemplate would otherwise prefer to the new id.
  template_ = nullptr;
  if (parent != nullptr) m_pParentWnd = parent;
  const DialogResource* res = ResolveTemplate();
  return res != nullptr ? CreateIndirect(res, m_pParentWnd) : FALSE;
}

BOOL CDialog::CreateIndirect(const DialogResource* dialog_template, CWnd* parent) {
  if (dialog_template == nullptr || m_hWnd != nullptr) return FALSE;
  if (parent != nullptr) m_pParentWnd = parent;
  template_id_ = dialog_template->id;
  bool child = (dialog_template->style & WS_CHILD) != 0;
  if (!BuildFromTemplate(*dialog_template, m_pParentWnd, child ? 0 : WS_POPUP, child)) {
    return FALSE;
  }
  // Clears an earlier EndDialog, which would make InitDialog skip centring and the first focus.
  ended_ = false;
  InitDialog();
  if (m_hWnd != nullptr && (dialog_template->style & WS_VISIBLE) != 0) ShowWindow(SW_SHOW);
  return m_hWnd != nullptr ? TRUE : FALSE;
}

void CDialog::InitDialog() {
  RECT placed;
  // Taken before the handler runs, so that a move made by it can be told from the starting place.
  GetWindowRect(&placed);
  LRESULT default_focus = SendMessage(WM_INITDIALOG, 0, 0);
  // The handler may have ended the dialog or destroyed its window, leaving nothing to place.
  if (m_hWnd != nullptr && !ended_) {
    CentreIfLeftInPlace(placed);
    mfd::ui::internal::SetInitialFocus(*this, default_focus != FALSE);
  }
}

// As the framework centres dialogs and message boxes: a top-level one that
// its WM_INITDIALOG left hidden and where it stood, with no owner or a
// disabled one (a modal run's), is centred on its owner or the screen.
void CDialog::CentreIfLeftInPlace(const RECT& placed) {
  const DWORD style = GetStyle();
  if ((style & (WS_CHILD | WS_VISIBLE)) != 0) return;
  RECT now;
  GetWindowRect(&now);
  // The top left corner alone is compared, so a dialog that its handler merely resized is still
  // centred.
  if (now.left != placed.left || now.top != placed.top) return;
  CWnd* owner = GetOwner();
  if (owner != nullptr && owner->IsWindowEnabled()) return;
  CenterWindow();
}

void CDialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  if (modal_running_) {
    // Wakes a GetMessage that may be waiting, so the loop tests ended_ again. Without it the
    // dialog could stay up until the next message arrived. The window itself is destroyed by
    // DoModal, not here.
    PostMessage(WM_NULL);
  } else if (m_hWnd != nullptr) {
    ShowWindow(SW_HIDE);
  }
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // Failed validation leaves the dialog open with no result set.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL save_and_validate) {
  CDataExchange dx(this, save_and_validate);
  try {
    DoDataExchange(&dx);
  } catch (const DataExchangeFailure&) {
    return FALSE;
  }
  return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control != nullptr) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

void CDialog::NextDlgCtrl() { SendMessage(WM_NEXTDLGCTL, 0, FALSE); }

void CDialog::PrevDlgCtrl() { SendMessage(WM_NEXTDLGCTL, 1, FALSE); }

void CDialog::SetDefID(UINT id) { default_id_ = id; }

DWORD CDialog::GetDefID() const {
  // Id 5 answers with 5 in the low word and DC_HASDEFID in the high word. On 0, PressDefault looks
  // for the template's own default button.
  return default_id_ == 0 ? 0 : static_cast<DWORD>(MAKELPARAM(static_cast<WORD>(default_id_), DC_HASDEFID));
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSCHAR) return FALSE;
  // The modal loop fetches messages for the whole thread, so those outside this dialog must pass
  // untouched.
  if (msg->hwnd != m_hWnd && !IsChild(CWnd::FromHandle(msg->hwnd))) return FALSE;
  // Property pages leave their keys to their sheet.
  if ((GetStyle() & WS_CHILD) != 0) return FALSE;
  if (msg->message == WM_SYSCHAR) return mfd::ui::internal::HandleDialogChar(*this, *msg) ? TRUE : FALSE;
  return mfd::ui::internal::HandleDialogKey(*this, *msg) ? TRUE : FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      // The answer travels back through SendMessage to InitDialog, where FALSE means the handler
      // has dealt with the focus itself.
      return OnInitDialog();
    case DM_GETDEFID:
      return GetDefID();
    case DM_SETDEFID:
      default_id_ = static_cast<UINT>(wparam);
      return TRUE;
    case WM_NEXTDLGCTL:
      // LOWORD(lparam) set: wparam is the control to focus; else the next
      // tab stop (wparam 0) or the previous one.
      if (LOWORD(static_cast<std::uintptr_t>(lparam)) != 0) {
        if (CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(wparam))) {
          mfd::ui::internal::GiveFocus(*control);
        }
      } else {
        mfd::ui::internal::MoveTabFocus(*this, wparam != 0);
      }
      return 0;
    case WM_CLOSE: {
      CWnd* cancel = GetDlgItem(IDCANCEL);
      if (cancel != nullptr && !cancel->IsWindowEnabled()) {
        MessageBeep(0);
        return 0;
      }
      // Closing goes through the IDCANCEL command, so an OnCancel override decides what happens,
      // even in a dialog without a Cancel button. The base window's close handling is not reached.
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0),
                  reinterpret_cast<LPARAM>(cancel != nullptr ? cancel->m_hWnd : nullptr));
      return 0;
    }
    default:
      return CWnd::DefWindowProc(message, wparam, lparam);
  }
}

const MessageMap* CDialog::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CDialog>(CWnd::GetMessageMap())
                                    .OnCommand(IDOK, &CDialog::OnOK)
                                    .OnCommand(IDCANCEL, &CDialog::OnCancel);
  return &map;
}

DialogTemplateBuilder::DialogTemplateBuilder(UINT id, std::string caption, short cx, short cy,
                                             DWORD style)
    : caption_(std::move(caption)) {
  resource_.id = id;
  resource_.cx = cx;
  resource_.cy = cy;
  resource_.style = style;
  resource_.font_name = "MS Sans Serif";
  resource_.font_size = 8;
}

DialogTemplateBuilder& DialogTemplateBuilder::Add(int id, std::string class_name,
                                                  std::string text, short x, short y,
                                                  short cx, short cy, DWORD style,
                                                  std::string clsid) {
  controls_.push_back(Control{id, std::move(class_name), std::move(text), std::move(clsid), x,
                              y, cx, cy, style});
  return *this;
}

DialogTemplateBuilder& DialogTemplateBuilder::Resize(short cx, short cy) {
  resource_.cx = cx;
  // Written straight into resource_, so a pointer already returned by get() sees the new size at
  // once.
  resource_.cy = cy;
  return *this;
}

const DialogResource* DialogTemplateBuilder::get() {
  // Rebuilt on each call, so repeated calls do not double the controls. The entries point into
  // strings in controls_, which Add may move; call get() again after adding.
  built_.clear();
  for (const Control& c : controls_) {
    built_.push_back(ControlResource{.id = c.id,
                                     .class_name = c.class_name.c_str(),
                                     .text = c.text.c_str(),
                                     .x = c.x,
                                     .y = c.y,
                                     .cx = c.cx,
                                     .cy = c.cy,
                                     .style = c.style,
                                     .clsid = c.clsid.empty() ? nullptr : c.clsid.c_str()});
  }
  resource_.caption = caption_.c_str();
  // Taken after the loop, since growth of built_ could move the array.
  resource_.controls = built_.data();
  resource_.control_count = built_.size();
  return &resource_;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  CWnd* window = CWnd::FromHandle(dialog);
  // A null hwnd marks a message posted to the thread, which belongs to no dialog.
  if (window == nullptr || msg == nullptr || msg->hwnd == nullptr) return FALSE;
  if (msg->hwnd != dialog && !window->IsChild(CWnd::FromHandle(msg->hwnd))) return FALSE;
  if (msg->message == WM_KEYDOWN && mfd::ui::internal::HandleDialogKey(*window, *msg)) return TRUE;
  if (msg->message == WM_SYSCHAR && mfd::ui::internal::HandleDialogChar(*window, *msg)) return TRUE;
  // Keys the helpers decline, such as plain typing in an edit control, are dispatched here. The
  // caller must not dispatch a message again after TRUE.
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}
