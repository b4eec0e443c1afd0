// IP address controls, in place of "SysIPAddress32" and the framework's
// CIPAddressCtrl: four fields of 0..255 (each narrowed with SetFieldRange),
// any of which may be blank. The window text is "a.b.c.d", or "" when all
// fields are blank (blank fields count as 0 in the address). A user's entry
// (automation::SetText) sends IPN_FIELDCHANGED for each changed field and
// EN_CHANGE; a value outside a field's range is clamped into it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
class ControlState;
}

inline constexpr UINT IPN_FIELDCHANGED = 0u - 860u;

struct NMIPADDRESS {
  NMHDR hdr;
  int iField = 0;
  int iValue = 0;
};

constexpr DWORD MAKEIPADDRESS(BYTE b1, BYTE b2, BYTE b3, BYTE b4) {
  return (static_cast<DWORD>(b1) << 24) | (static_cast<DWORD>(b2) << 16) |
         (static_cast<DWORD>(b3) << 8) | b4;
}

class CIPAddressCtrl : public CWnd {
 public:
  void SetAddress(DWORD address);
  void SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3);
  // Answers the number of non-blank fields.
  int GetAddress(DWORD& address) const;
  int GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const;
  void ClearAddress();
  BOOL IsBlank() const;
  void SetFieldRange(int field, BYTE lower, BYTE upper);
  void SetFieldFocus(WORD field);
  // A user's entry: "a.b.c.d" (parts may be empty), "" to clear. FALSE when
  // the text is not four dot-separated numbers.
  BOOL UserSetText(std::string_view text);

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};

namespace mfd::ui {

// A field's text as a person edits it ("a.b.c.d", parts may be empty) with
// the selection [from, to) (a caret when equal).
struct IpFieldEdit {
  std::string text;
  std::size_t from = 0;
  std::size_t to = 0;

  bool operator==(const IpFieldEdit&) const = default;
};

// A key typed into the field, as the address control takes it: a digit
// replaces the selection, or the whole part when the part under the caret
// already holds three digits, else goes in at the caret; a part that
// reaches three digits passes the caret on to the next part, selected. A
// point (or a space) selects the next part, or ends a last filled part
// with a point while fewer than four parts exist; on a whole part selected
// after a full one it is the separator of that move and changes nothing. Nullopt: the key is
// ignored (other characters, a point with nowhere to go).
std::optional<IpFieldEdit> TypeIntoIpField(const IpFieldEdit& now, char key);

}  // namespace mfd::ui
