// Edit boxes: text, selection, limit and typing rules.

#include "platform/ui/controls/edit.h"

#include <cctype>

#include "platform/ui/dialog_codes.h"
#include "platform/ui/internal/window_core.h"
#include "platform/ui/message_box.h"

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts
// once.
std::size_t Utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

namespace mfd::ui::internal {
namespace {

// Byte offset of character `index` (clamped to the end).
std::size_t ByteOffset(const std::string& text, std::size_t index) {
  // `chars` counts the characters begun before byte i, so the result is the start of a character
  // or the end of the text, never the middle of a sequence.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == index) return i;
      ++chars;
    }
  }
  return text.size();
}

// The first byte carries the sequence length and the top bits, each later byte six more bits:
// U+00E9 becomes C3 A9.
std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The text itself lives in the window core as UTF-8 bytes, while the selection and the limit count
// characters; ByteOffset converts between them. sel_start must not exceed sel_end, because Replace
// subtracts them unsigned.
class EditState final : public ControlState {
 public:
  UINT limit = 30000;
  std::size_t sel_start = 0;
  std::size_t sel_end = 0;
  bool modified = false;
  char password_char = 0;

  bool DefaultProc(CWnd& self, UINT message, WPARAM wparam, LPARAM lparam,
                   LRESULT* result) override {
    std::string& text = self.core()->text;
    switch (message) {
      case WM_SETTEXT:
        // A null pointer sets an empty text. The limit is not applied here, so the text may be
        // longer than typing would allow.
        text = lparam != 0 ? reinterpret_cast<const char*>(lparam) : "";
        // Selection and modified flag are reset before Changed, so a parent handling EN_CHANGE
        // sees the final state.
        sel_start = sel_end = 0;
        modified = false;
        Changed(self);
        *result = TRUE;
        return true;
      case EM_LIMITTEXT:
        // Zero stands for the largest limit. Text already longer than a new limit is not cut.
        limit = wparam == 0 ? 0x7FFFFFFE : static_cast<UINT>(wparam);
        self.NotifyChanged(mfd::ui::WindowChange::kValue);
        *result = 0;
        return true;
      case EM_GETLIMITTEXT:
        *result = limit;
        return true;
      case EM_SETSEL: {
        const std::size_t old_start = sel_start, old_end = sel_end;
        std::size_t length = Utf8Length(text);
        // Going through int restores the sign of a -1 passed in an unsigned WPARAM.
        auto start = static_cast<LONG_PTR>(static_cast<int>(wparam));
        auto end = static_cast<LONG_PTR>(static_cast<int>(lparam));
        if (start < 0) {
          sel_start = sel_end = length;
        } else {
          // A negative end means the end of the text, so (0, -1) selects everything. The two ends
          // may come in either order: (5, 2) is stored as 2 to 5.
          if (end < 0) end = static_cast<LONG_PTR>(length);
          sel_start = std::min<std::size_t>(static_cast<std::size_t>(std::min(start, end)), length);
          sel_end = std::min<std::size_t>(static_cast<std::size_t>(std::max(start, end)), length);
        }
        if (sel_start != old_start || sel_end != old_end) self.NotifyChanged(mfd::ui::WindowChange::kSelection);
        *result = 0;
        return true;
      }
      case EM_GETSEL:
        *result = MAKELPARAM(static_cast<WORD>(sel_start), static_cast<WORD>(sel_end));
        // The packed result has only 16 bits for each end; the optional pointers receive them as
        // full DWORDs.
        if (wparam != 0) *reinterpret_cast<DWORD*>(wparam) = static_cast<DWORD>(sel_start);
        if (lparam != 0) *reinterpret_cast<DWORD*>(lparam) = static_cast<DWORD>(sel_end);
        return true;
      case EM_SCROLLCARET:
        // The model keeps no scroll position: the backend shows the caret.
        self.NotifyChanged(mfd::ui::WindowChange::kSelection);
        *result = TRUE;
        return true;
      case EM_REPLACESEL:
        // Read-only does not stop a replacement made by the program, while WM_CLEAR and typing
        // respect it.
        Replace(self, lparam != 0 ? reinterpret_cast<const char*>(lparam) : "", false);
        *result = 0;
        return true;
      case WM_CLEAR:
        if ((self.GetStyle() & ES_READONLY) == 0) Replace(self, "", false);
        *result = 0;
        return true;
      case EM_SETREADONLY:
        self.ModifyStyle(wparam ? 0 : ES_READONLY, wparam ? ES_READONLY : 0);
        *result = TRUE;
        return true;
      case EM_SETPASSWORDCHAR:
        password_char = static_cast<char>(wparam);
        *result = 0;
        return true;
      case EM_GETPASSWORDCHAR:
        *result = static_cast<unsigned char>(password_char);
        return true;
      case EM_GETMODIFY:
        *result = modified ? TRUE : FALSE;
        return true;
      case EM_SETMODIFY:
        modified = wparam != 0;
        *result = 0;
        return true;
      case WM_CHAR:
        Type(self, static_cast<char32_t>(wparam));
        *result = 0;
        return true;
      case WM_GETDLGCODE:
        // The dialog manager selects the whole text when it moves the focus here.
        *result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
                  ((self.GetStyle() & ES_MULTILINE) != 0 ? DLGC_WANTALLKEYS : 0);
        return true;
      case WM_LBUTTONDOWN:
        // A press takes the focus and never selects the text.
        if (self.IsWindowEnabled() && CWnd::GetFocus() != &self) self.SetFocus();
        return false;
      case WM_SETFOCUS:
        self.NotifyParent(EN_SETFOCUS);
        return false;
      case WM_KILLFOCUS:
        self.NotifyParent(EN_KILLFOCUS);
        return false;
      default:
        return false;
    }
  }

 private:
  // The text must already be updated here: backends are told first, then the parent gets EN_UPDATE
  // before EN_CHANGE.
  void Changed(CWnd& self) {
    self.NotifyChanged(mfd::ui::WindowChange::kText);
    self.NotifyParent(EN_UPDATE);
    self.NotifyParent(EN_CHANGE);
  }

  // Replaces the selection with `insert`; `typed` applies the typing rules.
  void Replace(CWnd& self, std::string insert, bool typed) {
    std::string& text = self.core()->text;
    std::size_t begin = ByteOffset(text, sel_start);
    std::size_t end = ByteOffset(text, sel_end);
    // Room is the limit less what stays outside the selection: limit 10, 8 characters and 3
    // selected keep 5 and leave room for 5. Text already over the limit leaves 0, not a wrapped
    // unsigned number.
    std::size_t kept = Utf8Length(text) - (sel_end - sel_start);
    std::size_t room = limit > kept ? limit - kept : 0;
    if (Utf8Length(insert) > room) {
      // Cuts on a character boundary, so no UTF-8 sequence is split.
      insert.resize(ByteOffset(insert, room));
      if (typed) {
        self.NotifyParent(EN_MAXTEXT);
        MessageBeep(0);
      }
      // Nothing fits and nothing is selected, so no change is reported. With a selection the code
      // goes on and still removes it.
      if (insert.empty() && sel_start == sel_end) return;
    }
    text.replace(begin, end - begin, insert);
    // The caret ends up after the inserted text, counted in characters rather than bytes.
    sel_start = sel_end = sel_start + Utf8Length(insert);
    modified = true;
    Changed(self);
  }

  void Type(CWnd& self, char32_t c) {
    DWORD style = self.GetStyle();
    if ((style & ES_READONLY) != 0 || !self.IsWindowEnabled()) {
      MessageBeep(0);
      return;
    }
    if (c == VK_BACK) {
      if (sel_start == sel_end) {
        if (sel_start == 0) return;
        // Backspace without a selection selects the character before the caret, which Replace then
        // deletes.
        --sel_start;
      }
      Replace(self, "", true);
      return;
    }
    // Other control characters, Tab and Enter among them, insert nothing.
    if (c < 0x20) return;
    if ((style & ES_NUMBER) != 0 && (c < '0' || c > '9')) {
      MessageBeep(0);
      return;
    }
    // Only ASCII letters change case; other characters are inserted as typed.
    if ((style & ES_UPPERCASE) != 0 && c < 0x80) c = static_cast<char32_t>(std::toupper(static_cast<int>(c)));
    if ((style & ES_LOWERCASE) != 0 && c < 0x80) c = static_cast<char32_t>(std::tolower(static_cast<int>(c)));
    Replace(self, EncodeUtf8(c), true);
  }
};

}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::EditState;

std::unique_ptr<mfd::ui::internal::ControlState> CEdit::NewState(DWORD style) {
  auto state = std::make_unique<EditState>();
  if ((style & ES_PASSWORD) != 0) state->password_char = '*';
  return state;
}

UINT CEdit::GetLimitText() const {
  // SendMessage is not const, hence the cast; this query only reads the state.
  return static_cast<UINT>(const_cast<CEdit*>(this)->SendMessage(EM_GETLIMITTEXT));
}

void CEdit::SetSel(int start, int end, BOOL) {
  SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

void CEdit::GetSel(int& start, int& end) const {
  DWORD s = 0;
  DWORD e = 0;
  const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s),
                                        reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}

void CEdit::ReplaceSel(std::string_view text, BOOL can_undo) {
  // A string_view need not end in a null, but the message takes a C string, so a terminated copy
  // is sent. It lives until SendMessage returns.
  std::string copy(text);
  SendMessage(EM_REPLACESEL, static_cast<WPARAM>(can_undo), reinterpret_cast<LPARAM>(copy.c_str()));
}

char CEdit::GetPasswordChar() const {
  return static_cast<char>(const_cast<CEdit*>(this)->SendMessage(EM_GETPASSWORDCHAR));
}

BOOL CEdit::GetModify() const {
  return static_cast<BOOL>(const_cast<CEdit*>(this)->SendMessage(EM_GETMODIFY));
}
