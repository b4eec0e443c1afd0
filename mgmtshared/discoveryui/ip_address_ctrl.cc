// The IP address control: fields, keys, mouse, caret and painting.

#include "mgmtshared/discoveryui/ip_address_ctrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/ui/caret.h"
#include "platform/ui/dialog_codes.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/message_box.h"
#include "platform/ui/mouse_capture.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/text_output.h"
#include "platform/ui/window_class.h"

namespace {

constexpr int kFields = 4;
constexpr int kMaxDigits = 3;

BYTE FieldByte(std::uint32_t address, int field) {
  return static_cast<BYTE>(address >> (8 * (kFields - 1 - field)));
}

// The inverse of FieldByte. The bytes are widened to 32 bits before the shift, as a byte of 128 or
// more shifted by 24 would not fit a signed int.
std::uint32_t Assemble(const std::array<BYTE, 4>& bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

std::string Decimal(int value) { return std::to_string(value); }

// The signed client coordinates of a mouse message.
int PointX(LPARAM point) { return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(point))); }

}  // namespace

// Registering here makes the class known as soon as a control object exists, so a dialog with such
// members can create template controls of this class.
CMvxIPAddressCtrl::CMvxIPAddressCtrl() { RegisterWindowClass(); }

BOOL CMvxIPAddressCtrl::RegisterWindowClass() {
  WNDCLASS wc;
  // From the second object on the class is found, which counts as success.
  if (GetClassInfo(nullptr, kClassName, &wc)) return TRUE;
  wc.style = CS_HREDRAW | CS_DBLCLKS;
  wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
  wc.lpszClassName = kClassName;
  return RegisterClass(&wc) != 0 ? TRUE : FALSE;
}

BOOL CMvxIPAddressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, kClassName, "", style, rect, parent, id);
}

BOOL CMvxIPAddressCtrl::SubclassDlgItem(UINT id, CWnd* parent) {
  BOOL attached = CWnd::SubclassDlgItem(id, parent);
  // A template's control was created before this object was attached, so OnCreate did not run for
  // it and the layout is measured here.
  RecalcLayout();
  if (attached) Repaint();
  return attached;
}

const MessageMap* CMvxIPAddressCtrl::GetMessageMap() const {
  using T = CMvxIPAddressCtrl;
  static const MessageMap map = MessageMapBuilder<T>(CEdit::GetMessageMap())
                                    .OnMessage(WM_CREATE, &T::OnCreate)
                                    .OnMessage(WM_KEYDOWN, &T::OnKeyDown)
                                    .OnMessage(WM_CHAR, &T::OnChar)
                                    .OnMessage(WM_LBUTTONDBLCLK, &T::OnLButtonDblClk)
                                    .OnMessage(WM_LBUTTONDOWN, &T::OnLButtonDown)
                                    .OnMessage(WM_LBUTTONUP, &T::OnLButtonUp)
                                    .OnMessage(WM_MOUSEMOVE, &T::OnMouseMove)
                                    .OnMessage(WM_RBUTTONDOWN, &T::OnRButtonDown)
                                    .OnMessage(WM_ERASEBKGND, &T::OnEraseBkgnd)
                                    .OnMessage(WM_PAINT, &T::OnPaint)
                                    .OnMessage(WM_GETDLGCODE, &T::OnGetDlgCode)
                                    .OnMessage(WM_SETFOCUS, &T::OnSetFocus)
                                    .OnMessage(WM_KILLFOCUS, &T::OnKillFocus)
                                    .OnMessage(WM_ENABLE, &T::OnEnable)
                                    .OnMessage(WM_SETFONT, &T::OnSetFont);
  return &map;
}

// ---- Address -------------------------------------------------------------

std::uint32_t CMvxIPAddressCtrl::GetAddress(BYTE bytes[4]) const {
  for (int i = 0; i < kFields; ++i) bytes[i] = FieldByte(address_, i);
  return address_;
}

// Stores the address, rewrites the fields and clamps them to their ranges. Where the ranges allow
// 0, writing 0 into a blank control leaves it blank: with `blank_aware` that counts as no change,
// without it EN_UPDATE and EN_CHANGE are still sent.
void CMvxIPAddressCtrl::SetAddress(std::uint32_t address, BOOL blank_aware) {
  const std::uint32_t old_address = address_;
  const bool was_blank = blank_aware && IsBlank();
  address_ = address;
  FormatFields();
  ApplyFieldRanges();
  ClampCaret();
  if (was_blank != IsBlank() || address_ != old_address) {
    Notify(EN_UPDATE);
    Repaint();
    Notify(EN_CHANGE);
  } else {
    Repaint();
  }
}

void CMvxIPAddressCtrl::SetAddressBytes(const BYTE bytes[4], BOOL blank_aware) {
  SetAddress(Assemble({bytes[0], bytes[1], bytes[2], bytes[3]}), blank_aware);
}

void CMvxIPAddressCtrl::SetAddressText(const char* text) {
  // No text means a blank control, not 0.0.0.0.
  if (text == nullptr || *text == '\0') {
    ClearAddress();
    return;
  }
  BYTE bytes[4] = {0, 0, 0, 0};
  std::string_view rest(text);
  for (int i = 0; i < kFields && !rest.empty(); ++i) {
    const std::size_t dot = rest.find('.');
    const std::string part(rest.substr(0, dot));
    bytes[i] = static_cast<BYTE>(std::atol(part.c_str()));
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  }
  SetAddressBytes(bytes, FALSE);
}

std::string CMvxIPAddressCtrl::GetAddressText() const {
  if (IsBlank()) return std::string();
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", FieldByte(address_, 0), FieldByte(address_, 1),
                FieldByte(address_, 2), FieldByte(address_, 3));
  return text;
}

void CMvxIPAddressCtrl::GetAddressText(char* buffer, std::size_t capacity) const {
  if (buffer == nullptr || capacity == 0) return;
  // A buffer that is too small gets a shortened but terminated text; a blank control gives an
  // empty one.
  std::snprintf(buffer, capacity, "%s", GetAddressText().c_str());
}

void CMvxIPAddressCtrl::ClearAddress() {
  const Snapshot before = Take();
  address_ = 0;
  field_ = anchor_ = caret_ = 0;
  for (std::string& text : texts_) text.clear();
  // After the texts are cleared, a field whose lower limit is above 0 is still raised to it;
  // FormatFields then fills all four fields and the control does not end up blank.
  ApplyFieldRanges();
  if (before.blank != IsBlank() || before.address != address_) {
    Notify(EN_UPDATE);
    Notify(EN_CHANGE);
  }
  Repaint();
}

bool CMvxIPAddressCtrl::IsBlank() const {
  return std::all_of(texts_.begin(), texts_.end(), [](const std::string& t) { return t.empty(); });
}

void CMvxIPAddressCtrl::SetCurrentField(int field) {
  // An unknown field or the current one changes nothing, so a selection in the current field
  // survives.
  if (field < 0 || field >= kFields || field == field_) return;
  field_ = field;
  caret_ = anchor_ = 0;
  Repaint();
  UpdateCaret();
}

void CMvxIPAddressCtrl::SetFieldRange(int field, BYTE a, BYTE b) {
  if (field < 0 || field >= kFields) return;
  // The limits may be given in either order; std::clamp in ApplyFieldRanges needs lower <= upper.
  lower_[field] = std::min(a, b);
  upper_[field] = std::max(a, b);
  // The present address must fit the new range at once: a field holding 10 becomes 20 under the
  // range 20 to 30, and the parent is told only when something was clamped.
  if (ApplyFieldRanges()) {
    ClampCaret();
    Notify(EN_UPDATE);
    Repaint();
    Notify(EN_CHANGE);
  }
  if (HasFocus()) UpdateCaret();
}

// ---- Common steps ----------------------------------------------------------

void CMvxIPAddressCtrl::FormatFields() {
  // Keeps a blank control blank. Once one field has text, 0 is written out as 0.0.0.0.
  if (address_ == 0 && IsBlank()) return;
  for (int i = 0; i < kFields; ++i) texts_[i] = Decimal(FieldByte(address_, i));
}

// Derives address_ from the texts after an edit. An empty field counts as 0 while its text stays
// empty: "10", "", "", "5" gives 10.0.0.5.
void CMvxIPAddressCtrl::ParseFields() {
  std::array<BYTE, 4> bytes{};
  for (int i = 0; i < kFields; ++i) bytes[i] = static_cast<BYTE>(std::atol(texts_[i].c_str()));
  address_ = Assemble(bytes);
}

bool CMvxIPAddressCtrl::ApplyFieldRanges() {
  std::array<BYTE, 4> bytes{};
  bool changed = false;
  for (int i = 0; i < kFields; ++i) {
    BYTE b = FieldByte(address_, i);
    const BYTE clamped = std::clamp(b, lower_[i], upper_[i]);
    changed = changed || clamped != b;
    bytes[i] = clamped;
  }
  // Leaving without FormatFields matters while typing: otherwise fields that are still empty would
  // fill with "0".
  if (!changed) return false;
  address_ = Assemble(bytes);
  FormatFields();
  return true;
}

// To be called after texts change, since the current field may have become shorter: a caret at 3
// behind "255" moves to 2 when the text becomes "10".
void CMvxIPAddressCtrl::ClampCaret() {
  anchor_ = std::min(anchor_, Len(field_));
  caret_ = std::min(caret_, Len(field_));
  if (HasFocus()) UpdateCaret();
}

void CMvxIPAddressCtrl::UpdateCaret() {
  if (m_hWnd == nullptr) return;
  // The caret is shared by the windows of a message queue and has a fixed size, so it is made anew
  // with the present font height. A new caret is hidden until ShowCaret.
  DestroyCaret();
  CreateCaret(m_hWnd, nullptr, 1, char_height_);
  SetCaretPos(GetCharPosition(field_, caret_), text_top_);
  ShowCaret(m_hWnd);
}

// Ends an edit by comparing with the state taken before it. EN_UPDATE goes out before the repaint
// and EN_CHANGE after it, as with a standard edit control; a mere caret or selection move just
// repaints.
void CMvxIPAddressCtrl::ChangeTail(const Snapshot& before) {
  if (before.blank != IsBlank() || before.address != address_) {
    Notify(EN_UPDATE);
    Repaint();
    Notify(EN_CHANGE);
  } else {
    Repaint();
  }
}

void CMvxIPAddressCtrl::Notify(UINT code) {
  // An address can be set before the window exists; nobody is told then.
  if (m_hWnd != nullptr) NotifyParent(code);
}

void CMvxIPAddressCtrl::Repaint() {
  if (m_hWnd != nullptr) Invalidate(FALSE);
}

bool CMvxIPAddressCtrl::HasFocus() const {
  return m_hWnd != nullptr && CWnd::GetFocus() == this;
}

// ---- Layout ------------------------------------------------------------------

int CMvxIPAddressCtrl::TextWidth(std::string_view text) const {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mfd::ui::GetWindowFont(m_hWnd));
  SIZE size;
  GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

void CMvxIPAddressCtrl::RecalcLayout() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mfd::ui::GetWindowFont(m_hWnd));
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  char_height_ = metrics.tmHeight;
  dot_width_ = TextWidth(".");
  digits_width_ = TextWidth("999");
  // Without a window there is no client area to divide, so a field is just as wide as three
  // digits.
  if (m_hWnd == nullptr) {
    field_width_ = digits_width_;
    text_top_ = 0;
    return;
  }
  RECT client;
  GetClientRect(&client);
  // Three dots and four equal fields share the width, but a field is not narrower than "999". With
  // a client width of 120 and dots of 4, (120 - 12) / 4 gives 27.
  field_width_ = std::max(digits_width_, (client.right - 3 * dot_width_) / 4);
  text_top_ = (client.bottom - char_height_) / 2;
}

int CMvxIPAddressCtrl::GetCharPosition(int field, int index) const {
  const std::string& text = texts_.at(field);
  // Each field is centred in its own slot. With fields of 27 and dots of 4, field 1 starts at 31,
  // and a text 14 wide begins at 31 + 13 / 2 = 37.
  const int start = field * (field_width_ + dot_width_);
  const int count = std::clamp(index, 0, static_cast<int>(text.size()));
  return start + (field_width_ - TextWidth(text)) / 2 + TextWidth(std::string_view(text).substr(0, count));
}

void CMvxIPAddressCtrl::HitTest(int x, int* field, int* index) const {
  const int step = field_width_ + dot_width_;
  // A dot belongs to the field on its left. Points left of the control count as field 0, and those
  // beyond the last slot as the end of the last field.
  const int hit = step > 0 && x > 0 ? x / step : 0;
  if (hit > kFields - 1) {
    *field = kFields - 1;
    *index = Len(*field);
    return;
  }
  *field = hit;
  *index = 0;
  if (texts_[hit].empty() || x < GetCharPosition(hit, 0)) return;
  // Keeps the last digit boundary at or left of x, so a click on a digit puts the caret in front
  // of it.
  for (int k = 1; k <= Len(hit); ++k) {
    if (GetCharPosition(hit, k) <= x) *index = k;
  }
}

// ---- Keyboard ----------------------------------------------------------------

void CMvxIPAddressCtrl::DeleteSelection() {
  // The caret may stand on either side of the anchor, depending on the direction of selecting.
  const int start = std::min(anchor_, caret_), end = std::max(anchor_, caret_);
  texts_[field_].erase(start, end - start);
  caret_ = anchor_ = start;
}

// The digits between anchor and caret are selected. Callers pass (Len, 0) or (0, Len) to select a
// whole field, so that the next digit replaces it, and equal values for a plain caret.
void CMvxIPAddressCtrl::SelectField(int field, int anchor, int caret) {
  field_ = field;
  anchor_ = anchor;
  caret_ = caret;
}

LRESULT CMvxIPAddressCtrl::OnKeyDown(WPARAM key, LPARAM) {
  // A key that edits or moves ends the memory of an automatic advance, so a separator typed after
  // it moves on as usual.
  for (UINT moving : {VK_BACK, VK_DELETE, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END}) {
    if (key == moving) advanced_into_ = -1;
  }
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const Snapshot before = Take();
  // Shift and Ctrl moves come this way too; they leave the texts alone, so ChangeTail finds no
  // difference and sends nothing.
  if (EditKey(static_cast<UINT>(key), control, shift)) {
    ParseFields();
    ChangeTail(before);
    UpdateCaret();
  } else {
    MoveKey(static_cast<UINT>(key));
  }
  return 0;
}

// Deletions and moves with Shift or Ctrl; false for a plain move or a key
// the control does not use.
bool CMvxIPAddressCtrl::EditKey(UINT key, bool control, bool shift) {
  std::string& text = texts_[field_];
  switch (key) {
    case VK_BACK:
      if (HasSelection()) {
        DeleteSelection();
      } else if (caret_ > 0) {
        text.erase(--caret_, 1);
        anchor_ = caret_;
      } else if (field_ > 0) {
        --field_;
        // The field has just changed, so `text` still refers to the old one and texts_ is indexed
        // again. Backspace at the start of a field thus removes the last digit of the field before
        // it.
        if (!texts_[field_].empty()) texts_[field_].pop_back();
        caret_ = anchor_ = Len(field_);
      }
      return true;
    case VK_DELETE:
      if (HasSelection()) {
        DeleteSelection();
      } else if (caret_ < Len(field_)) {
        text.erase(caret_, 1);
      }
      return true;
    case VK_LEFT:
    case VK_UP:
      if (control) {
        // In the first field nothing moves, but the key still counts as used, so MoveKey does not
        // treat it as a plain arrow.
        if (field_ > 0) SelectField(field_ - 1, 0, Len(field_ - 1));
        return true;
      }
      if (shift) {
        // Only the caret moves; the anchor stays, which grows or shrinks the selection inside this
        // field.
        if (caret_ > 0) --caret_;
        return true;
      }
      return false;
    case VK_RIGHT:
    case VK_DOWN:
      if (control) {
        if (field_ < kFields - 1) SelectField(field_ + 1, Len(field_ + 1), 0);
        return true;
      }
      if (shift) {
        if (caret_ < Len(field_)) ++caret_;
        return true;
      }
      return false;
    default:
      return false;
  }
}

void CMvxIPAddressCtrl::MoveKey(UINT key) {
  const int start = std::min(anchor_, caret_), end = std::max(anchor_, caret_);
  if (key == VK_LEFT || key == VK_UP) {
    if (HasSelection()) {
      // With a selection a plain arrow just drops it and stops at its near end, without a further
      // step.
      caret_ = anchor_ = start;
    } else if (caret_ > 0) {
      caret_ = anchor_ = caret_ - 1;
    } else if (field_ > 0) {
      // Leaving a field to the left lands behind the last digit of the one before; leaving to the
      // right lands in front of the first digit.
      SelectField(field_ - 1, Len(field_ - 1), Len(field_ - 1));
    }
  } else if (key == VK_RIGHT || key == VK_DOWN) {
    if (HasSelection()) {
      caret_ = anchor_ = end;
    } else if (caret_ < Len(field_)) {
      caret_ = anchor_ = caret_ + 1;
    } else if (field_ < kFields - 1) {
      SelectField(field_ + 1, 0, 0);
    }
  } else {
    return;  // the edit control never sees a key
  }
  Repaint();  // a selection that went away must not stay highlighted
  UpdateCaret();
}

LRESULT CMvxIPAddressCtrl::OnChar(WPARAM ch, LPARAM) {
  // OnKeyDown has already handled Backspace; its character would otherwise beep as a non-digit.
  if (ch == VK_BACK) return 0;
  // Cleared by the exchange, so the memory holds for just the one character after an automatic
  // advance.
  const bool just_advanced = std::exchange(advanced_into_, -1) == field_;
  if (ch == ' ' || ch == '.') {
    // The separator after a field's third digit: the move to the next
    // field was made already, so a dotted address types in as written.
    const bool back = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0;
    // After 1, 9, 2 the control stands in field 1 and this dot is swallowed; otherwise it would go
    // on to field 2. After "10" no advance has happened, so the dot itself moves.
    if (just_advanced && !back && anchor_ == Len(field_) && caret_ == 0) return 0;
    if (back) {
      if (field_ > 0) SelectField(field_ - 1, 0, Len(field_ - 1));
    } else if (field_ < kFields - 1) {
      SelectField(field_ + 1, Len(field_ + 1), 0);
    }
    Repaint();
    UpdateCaret();
    return 0;
  }
  if (ch < '0' || ch > '9') {
    MessageBeep(MB_OK);
    return 0;
  }
  const Snapshot before = Take();
  // A digit typed into a full field types it over, wherever the caret
  // stands: a dropped digit would make a typed address another one.
  if (!HasSelection() && Len(field_) >= kMaxDigits) SelectField(field_, 0, Len(field_));
  if (HasSelection()) DeleteSelection();
  std::string& text = texts_[field_];
  text.insert(text.begin() + caret_, static_cast<char>(ch));
  caret_ = anchor_ = caret_ + 1;
  const long value = std::atol(text.c_str());
  if (value < lower_[field_]) {
    text = Decimal(lower_[field_]);
    MessageBeep(MB_OK);
  } else if (value > upper_[field_]) {
    // Under an upper limit of 255, a 0 typed after "30" makes 300 and becomes 255. The whole field
    // is then selected, so the next digit starts it afresh.
    text = Decimal(upper_[field_]);
    anchor_ = 0;
    caret_ = Len(field_);
    MessageBeep(MB_OK);
  } else if (anchor_ >= kMaxDigits && field_ != kFields - 1) {
    // The test looks at the caret, not the length: a digit that lands in third place moves on, one
    // inserted further left does not. The last field has nowhere to go.
    SelectField(field_ + 1, Len(field_ + 1), 0);
    // SelectField has already changed field_, so this records the field moved into.
    advanced_into_ = field_;
  }
  // The order matters: ApplyFieldRanges reads address_, which ParseFields has to renew first;
  // clamping may shorten a text, so the caret is fitted afterwards, and ChangeTail compares the
  // final state.
  ParseFields();
  ApplyFieldRanges();
  ClampCaret();
  ChangeTail(before);
  return 0;
}

// ---- Mouse -------------------------------------------------------------------

LRESULT CMvxIPAddressCtrl::OnLButtonDown(WPARAM, LPARAM point) {
  Default();
  advanced_into_ = -1;
  if (!HasFocus()) SetFocus();  // the edit control's own default takes the focus
  int field = 0, index = 0;
  // Done after the focus is set, because OnSetFocus selects field 0 and would replace the field
  // clicked.
  HitTest(PointX(point), &field, &index);
  if (field != field_ || index != caret_) {
    SelectField(field, index, index);
    Repaint();
  }
  // No caret is shown while dragging; OnLButtonUp brings it back. The capture keeps mouse moves
  // coming when the pointer leaves the window.
  DestroyCaret();
  SetCapture(m_hWnd);
  return 0;
}

void CMvxIPAddressCtrl::DragCaretTo(LPARAM point) {
  int field = 0, index = 0;
  HitTest(PointX(point), &field, &index);
  // A selection stays within the field where the drag began. Dragging from field 1 to field 3
  // selects to the end of field 1, and dragging to field 0 selects back to its start.
  const int moved = field == field_ ? index : field < field_ ? 0 : Len(field_);
  if (moved != caret_) {
    caret_ = moved;
    Repaint();
  }
}

LRESULT CMvxIPAddressCtrl::OnMouseMove(WPARAM, LPARAM point) {
  if (GetCapture() == m_hWnd) DragCaretTo(point);
  return 0;
}

LRESULT CMvxIPAddressCtrl::OnLButtonUp(WPARAM, LPARAM point) {
  // A release without the capture does not end a drag of this control.
  if (GetCapture() != m_hWnd) return 0;
  DragCaretTo(point);
  ReleaseCapture();
  UpdateCaret();
  return 0;
}

LRESULT CMvxIPAddressCtrl::OnLButtonDblClk(WPARAM, LPARAM point) {
  Default();
  advanced_into_ = -1;
  int field = 0, index = 0;
  HitTest(PointX(point), &field, &index);
  // Selects the whole field that was hit, ready to be typed over.
  SelectField(field, Len(field), 0);
  Repaint();
  UpdateCaret();
  return 0;
}

LRESULT CMvxIPAddressCtrl::OnRButtonDown(WPARAM, LPARAM) { return 0; }

// ---- Focus, state, font ------------------------------------------------------

LRESULT CMvxIPAddressCtrl::OnGetDlgCode(WPARAM, LPARAM) { return DLGC_WANTCHARS | DLGC_WANTARROWS; }

LRESULT CMvxIPAddressCtrl::OnSetFocus(WPARAM previous, LPARAM) {
  // Taking the focus selects the first field. Default is not called, so the edit control does not
  // set up a caret of its own beside this one.
  if (reinterpret_cast<HWND>(previous) != m_hWnd) {
    SelectField(0, Len(0), 0);
    Repaint();
    UpdateCaret();
  }
  return 0;
}

LRESULT CMvxIPAddressCtrl::OnKillFocus(WPARAM, LPARAM) {
  DestroyCaret();
  // DrawFields highlights a selection only with the focus, so the highlight has to be painted
  // away.
  Repaint();
  return 0;
}

LRESULT CMvxIPAddressCtrl::OnEnable(WPARAM, LPARAM) {
  Repaint();
  return 0;
}

// Reports the background as erased; OnPaint fills it together with the text, which avoids flicker.
LRESULT CMvxIPAddressCtrl::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

LRESULT CMvxIPAddressCtrl::OnCreate(WPARAM, LPARAM) {
  const LRESULT result = Default();
  RecalcLayout();
  return result;
}

LRESULT CMvxIPAddressCtrl::OnSetFont(WPARAM, LPARAM) {
  // The new font must be stored before RecalcLayout measures with it.
  Default();
  RecalcLayout();
  return 0;
}

// ---- Painting ----------------------------------------------------------------

LRESULT CMvxIPAddressCtrl::OnPaint(WPARAM, LPARAM) {
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(m_hWnd, &paint);
  if (screen == nullptr) return 0;
  RECT client;
  GetClientRect(&client);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  // Drawn off screen and copied in one step. Where the bitmap or its device context cannot be had,
  // the fields are drawn on the screen directly.
  if (memory != nullptr && bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    DrawFields(memory, client);
    BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // The bitmap must be out of the device context before it can be deleted.
    SelectObject(memory, old);
  } else {
    DrawFields(screen, client);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  EndPaint(m_hWnd, &paint);
  return 0;
}

void CMvxIPAddressCtrl::DrawFields(HDC dc, const RECT& client) {
  // A read-only control is painted like a disabled one.
  const bool grey = !IsWindowEnabled() || (GetStyle() & ES_READONLY) != 0;
  FillRect(dc, &client, GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW));
  const COLORREF ink = GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  HGDIOBJ old_font = SelectObject(dc, mfd::ui::GetWindowFont(m_hWnd));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);
  const bool focused = HasFocus();
  for (int f = 0; f < kFields; ++f) {
    const std::string& text = texts_[f];
    const int x = GetCharPosition(f, 0);
    if (f == field_ && HasSelection() && focused) {
      // The text is drawn in three pieces: with "255", anchor 3 and caret 1, "2" is plain, "55" is
      // highlighted and the last piece is empty.
      const int start = std::min(anchor_, caret_), end = std::max(anchor_, caret_);
      TextOut(dc, x, text_top_, text.c_str(), start);
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      TextOut(dc, GetCharPosition(f, start), text_top_, text.c_str() + start, end - start);
      // Back to the plain colours for the rest of this field, the dot and the fields after it.
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ink);
      TextOut(dc, GetCharPosition(f, end), text_top_, text.c_str() + end, Len(f) - end);
    } else {
      TextOut(dc, x, text_top_, text.c_str(), Len(f));
    }
    if (f < kFields - 1) {
      // The dot follows its field's slot: fields of 27 and dots of 4 put the dots at 27, 58 and
      // 89.
      TextOut(dc, (f + 1) * field_width_ + f * dot_width_, text_top_, ".", 1);
    }
  }
  SelectObject(dc, old_font);
}
