// IP address controls.

#include "platform/ui/controls/ip_address_ctrl.h"

#include <algorithm>
#include <string>

#include "platform/ui/controls/edit.h"
#include "platform/ui/internal/window_core.h"

namespace mfd::ui::internal {
namespace {

// The four fields are the control's real value; the window text is rebuilt from them by Show after
// a change and is not read back here. Each field is either -1 or within its own lower and upper
// bound.
class IpAddressState final : public ControlState {
 public:
  int fields[4] = {-1, -1, -1, -1};  // -1: blank
  BYTE lower[4] = {0, 0, 0, 0};
  BYTE upper[4] = {255, 255, 255, 255};
  int focus_field = 0;
};

// Four blank fields give an empty text, while a partly blank address keeps its points: 10, blank,
// blank, 5 shows as "10...5". This tells observers of the window, not the parent.
void Show(CWnd& self, const IpAddressState& s) {
  bool blank = std::all_of(std::begin(s.fields), std::end(s.fields), [](int f) { return f < 0; });
  std::string text;
  if (!blank) {
    for (int i = 0; i < 4; ++i) {
      if (i > 0) text += '.';
      if (s.fields[i] >= 0) text += std::to_string(s.fields[i]);
    }
  }
  self.core()->text = text;
  self.NotifyChanged(mfd::ui::WindowChange::kValue);
}

}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::IpAddressState;

std::unique_ptr<mfd::ui::internal::ControlState> CIPAddressCtrl::NewState(DWORD) {
  return std::make_unique<IpAddressState>();
}

// The highest byte is the first field: 0xC0A80001 becomes 192.168.0.1.
void CIPAddressCtrl::SetAddress(DWORD address) {
  SetAddress(static_cast<BYTE>(address >> 24), static_cast<BYTE>(address >> 16),
             static_cast<BYTE>(address >> 8), static_cast<BYTE>(address));
}

void CIPAddressCtrl::SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3) {
  auto* s = StateAs<IpAddressState>();
  if (s == nullptr) return;
  const BYTE values[4] = {f0, f1, f2, f3};
  // A value out of range is moved to the nearest bound, not refused. std::clamp needs lower <=
  // upper, which SetFieldRange keeps.
  for (int i = 0; i < 4; ++i) s->fields[i] = std::clamp<int>(values[i], s->lower[i], s->upper[i]);
  mfd::ui::internal::Show(*this, *s);
}

int CIPAddressCtrl::GetAddress(DWORD& address) const {
  auto* s = StateAs<IpAddressState>();
  if (s == nullptr) return 0;
  int filled = 0;
  DWORD value = 0;
  for (int i = 0; i < 4; ++i) {
    // A blank field counts as 0 in the address: 10, blank, 0, 1 gives 0x0A000001 with 3 filled.
    // Only the returned count tells blank from zero.
    value = (value << 8) | static_cast<DWORD>(std::max(0, s->fields[i]));
    if (s->fields[i] >= 0) ++filled;
  }
  address = value;
  return filled;
}

int CIPAddressCtrl::GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const {
  DWORD value = 0;
  int filled = GetAddress(value);
  f0 = static_cast<BYTE>(value >> 24);
  f1 = static_cast<BYTE>(value >> 16);
  f2 = static_cast<BYTE>(value >> 8);
  f3 = static_cast<BYTE>(value);
  return filled;
}

void CIPAddressCtrl::ClearAddress() {
  auto* s = StateAs<IpAddressState>();
  if (s == nullptr) return;
  std::fill(std::begin(s->fields), std::end(s->fields), -1);
  mfd::ui::internal::Show(*this, *s);
}

BOOL CIPAddressCtrl::IsBlank() const {
  auto* s = StateAs<IpAddressState>();
  if (s == nullptr) return TRUE;
  // One filled field is enough to make the control not blank.
  return std::all_of(std::begin(s->fields), std::end(s->fields), [](int f) { return f < 0; });
}

void CIPAddressCtrl::SetFieldRange(int field, BYTE lower, BYTE upper) {
  auto* s = StateAs<IpAddressState>();
  if (s == nullptr || field < 0 || field > 3) return;
  // The bounds may be given in either order. A filled field is moved into the new range at once,
  // while a blank one stays blank.
  s->lower[field] = std::min(lower, upper);
  s->upper[field] = std::max(lower, upper);
  if (s->fields[field] >= 0) s->fields[field] = std::clamp<int>(s->fields[field], s->lower[field], s->upper[field]);
  mfd::ui::internal::Show(*this, *s);
}

void CIPAddressCtrl::SetFieldFocus(WORD field) {
  if (auto* s = StateAs<IpAddressState>()) s->focus_field = std::min<int>(field, 3);
}

// Takes a whole address as if the user had entered it, and unlike SetAddress notifies the parent.
// Parsing goes into a local array, so refused text leaves the fields unchanged; empty text blanks
// all four.
BOOL CIPAddressCtrl::UserSetText(std::string_view text) {
  auto* s = StateAs<IpAddressState>();
  if (s == nullptr) return FALSE;
  int parsed[4] = {-1, -1, -1, -1};
  if (!text.empty()) {
    int field = 0;
    std::string part;
    std::string all(text);
    // The added point closes the last part, so the loop stores it in the same way as the others.
    all += '.';
    for (char c : all) {
      if (c == '.') {
        // Stops a fifth part before it could be written past the end of `parsed`.
        if (field > 3) return FALSE;
        if (!part.empty()) {
          // Three digits at most keep std::stoi within 999, so it cannot overflow. With the
          // default bounds, "300" is then stored as 255.
          if (part.size() > 3) return FALSE;
          parsed[field] = std::clamp(std::stoi(part), static_cast<int>(s->lower[field]),
                                     static_cast<int>(s->upper[field]));
        }
        part.clear();
        ++field;
      } else if (c >= '0' && c <= '9') {
        part += c;
      } else {
        return FALSE;
      }
    }
    // Exactly four parts are needed, though a part may be empty: "1.2.3" is refused, "1..3.4"
    // leaves the second field blank.
    if (field != 4) return FALSE;
  }
  int before[4];
  std::copy(std::begin(s->fields), std::end(s->fields), before);
  std::copy(std::begin(parsed), std::end(parsed), s->fields);
  mfd::ui::internal::Show(*this, *s);
  // Sent after the fields and text are updated, so a handler reads the new address. The loop
  // compares local copies, so a handler that sets the address again does not disturb it. EN_CHANGE
  // follows even when no field differs.
  for (int i = 0; i < 4; ++i) {
    if (before[i] == parsed[i]) continue;
    NMIPADDRESS nm;
    nm.iField = i;
    nm.iValue = parsed[i];
    NotifyParent(&nm.hdr, IPN_FIELDCHANGED);
  }
  NotifyParent(EN_CHANGE);
  return TRUE;
}

namespace mfd::ui {
namespace {

// `end` is one past the part's last digit, so an empty part has begin == end.
struct IpPart {
  std::size_t begin;
  std::size_t end;
};

// The part of `text` that holds position `at`: between the points around it.
IpPart PartAt(const std::string& text, std::size_t at) {
  // The search starts at `at - 1`, so a caret just before a point belongs to the part on its left:
  // in "10.20", position 2 gives 0 to 2 and position 3 gives 3 to 5. Position 0 is handled apart
  // because the subtraction would wrap.
  const std::size_t dot_before = at == 0 ? std::string::npos : text.rfind('.', at - 1);
  const std::size_t begin = dot_before == std::string::npos ? 0 : dot_before + 1;
  const std::size_t dot_after = text.find('.', at);
  return {begin, dot_after == std::string::npos ? text.size() : dot_after};
}

// The part after `part` selected, when there is one.
std::optional<IpFieldEdit> SelectNextPart(const std::string& text, const IpPart& part) {
  // A part that ends with the text has no point after it, hence no next part.
  if (part.end >= text.size()) return std::nullopt;
  const IpPart next = PartAt(text, part.end + 1);
  return IpFieldEdit{text, next.begin, next.end};
}

constexpr std::size_t kPartDigits = 3;

}  // namespace

// Works out the text and selection after one key without touching any control; no value means the
// key is refused. Field ranges are not looked at here.
std::optional<IpFieldEdit> TypeIntoIpField(const IpFieldEdit& now, char key) {
  // Positions are first brought inside the text. A selection whose end lies before its start
  // becomes a caret at `from`.
  const std::size_t from = std::min(now.from, now.text.size());
  const std::size_t to = std::clamp(now.to, from, now.text.size());
  const IpPart part = PartAt(now.text, from);
  if (key == '.' || key == ' ') {
    // The point after a part's third digit: the move it stands for was made
    // when the digit filled that part and selected this one, so a dotted
    // address types in as written.
    if (from == part.begin && to == part.end && to > from && part.begin > 0) {
      const IpPart before = PartAt(now.text, part.begin - 1);
      if (before.end - before.begin >= kPartDigits) return IpFieldEdit{now.text, from, to};
    }
    if (auto next = SelectNextPart(now.text, part)) return next;
    const auto points = std::count(now.text.begin(), now.text.end(), '.');
    // A new point goes only at the end, after a part with digits, and never as a fourth: "10"
    // becomes "10.", and a second point there is refused.
    if (points >= 3 || part.begin == part.end || from != now.text.size()) return std::nullopt;
    return IpFieldEdit{now.text + '.', now.text.size() + 1, now.text.size() + 1};
  }
  if (key < '0' || key > '9') return std::nullopt;
  IpFieldEdit typed;
  if (from == 0 && to == now.text.size() && to > 0) {
    typed.text = std::string(1, key);  // all of it chosen: typed over
    typed.from = typed.to = 1;
    return typed;
  }
  // A selection inside the part is replaced; a full part is typed over.
  std::size_t cut_from = from, cut_to = to <= part.end ? to : from;
  // A selection reaching past the part was reduced to a caret above, so points are not cut out.
  // With the caret anywhere in a part of three digits and nothing selected, the key replaces the
  // whole part: "192" and 5 give "5".
  if (cut_from == cut_to && part.end - part.begin >= kPartDigits) {
    cut_from = part.begin;
    cut_to = part.end;
  }
  typed.text = now.text.substr(0, cut_from) + key + now.text.substr(cut_to);
  typed.from = typed.to = cut_from + 1;
  const IpPart grown = PartAt(typed.text, typed.from);
  // The third digit at a part's end moves on: "19.0" with the caret at 2 and key 2 becomes "192.0"
  // with the 0 selected. In the last part, or with the caret before the end, it simply stays after
  // the digit.
  if (grown.end - grown.begin >= kPartDigits && typed.from == grown.end) {
    if (auto next = SelectNextPart(typed.text, grown)) return next;
  }
  return typed;
}

}  // namespace mfd::ui
