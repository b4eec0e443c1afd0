// The contact and group pages' checks: katakana furigana, missing and blank
// texts, and the characters fax numbers and sub-addresses may hold.

#include "addressbook/manager/sheets/field_checks.h"

#include <algorithm>
#include <string_view>

#include "addressbook/manager/resources/sheet_ids.h"
#include "common/ansitext/ansi_text.h"

namespace mfd::bookmgr {
namespace {

// Validates the confirmed texts of the contact and group pages. Each Check function runs its tests
// in a fixed order and returns the first failure, or nullopt when the texts pass. The order
// decides which message is shown, and a failure also tells the page which field to return to and
// whether to empty it.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool HasDigit(std::string_view text) { return std::any_of(text.begin(), text.end(), IsDigit); }

// "Not empty and blank": the blank rule is false for the empty text.
bool Blank(UINT code_page, std::string_view text) {
  return ansitext::IsBlankText(code_page, text);
}

}  // namespace

bool IsFaxText(std::string_view text) {
  // The empty text passes, so callers test for missing text themselves. A double-byte character
  // fails at its lead byte, which is outside the accepted set.
  return std::all_of(text.begin(), text.end(), [](char c) {
    return IsDigit(c) || c == '+' || c == '-' || c == ',' || c == ' ' || c == '*' || c == '#';
  });
}

bool IsSubAddressText(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return IsDigit(c) || c == '*' || c == '#'; });
}

std::optional<CheckFailure> CheckPersonal(UINT code_page, const PersonalFields& f) {
  // Furigana is optional; it is tested on code page 932 and before the names.
  if (code_page == 932 && !f.furigana.empty() &&
      !ansitext::IsKatakanaText(code_page, f.furigana)) {
    return CheckFailure{468, kFieldFurigana, true};
  }
  // One of the two names is enough. Nothing is cleared, as both fields are already empty.
  if (f.first_name.empty() && f.last_name.empty()) return CheckFailure{466, kFieldFirstName, false};
  if (Blank(code_page, f.first_name)) return CheckFailure{200, kFieldFirstName, true};
  if (Blank(code_page, f.last_name)) return CheckFailure{201, kFieldLastName, true};
  if (Blank(code_page, f.display_name)) return CheckFailure{312, kFieldDisplayName, true};
  if (Blank(code_page, f.company)) return CheckFailure{202, kFieldCompany, true};
  if (Blank(code_page, f.department)) return CheckFailure{203, kFieldDepartment, true};
  // A contact needs a fax number or an e-mail address, not both.
  if (f.fax1.empty() && f.email.empty()) return CheckFailure{331, kFieldFax1, false};
  // The blank test must come before IsFaxText, which accepts spaces: "   " would pass there and
  // get message 256 without being cleared. "+-" passes both tests and is stopped by HasDigit.
  if (Blank(code_page, f.fax1)) return CheckFailure{204, kFieldFax1, true};
  if (!IsFaxText(f.fax1)) return CheckFailure{89, kFieldFax1, false};
  // HasDigit is false for the empty text, so the first condition lets a contact with just an
  // e-mail address through.
  if (!f.fax1.empty() && !HasDigit(f.fax1)) return CheckFailure{256, kFieldFax1, false};
  if (Blank(code_page, f.fax2)) return CheckFailure{205, kFieldFax2, true};
  if (!IsFaxText(f.fax2)) return CheckFailure{90, kFieldFax2, false};
  if (!f.fax2.empty() && !HasDigit(f.fax2)) return CheckFailure{257, kFieldFax2, false};
  if (Blank(code_page, f.email)) return CheckFailure{206, kFieldEmail, true};
  return std::nullopt;
}

std::optional<CheckFailure> CheckSendingOptions(UINT code_page, const SendingFields& f) {
  // Spaces are not sub-address characters, so testing for blanks first gives message 198 and
  // clears the field, instead of message 96.
  if (Blank(code_page, f.sub_address)) return CheckFailure{198, kFieldSubAddress, true};
  if (!IsSubAddressText(f.sub_address)) return CheckFailure{96, kFieldSubAddress, false};
  if (Blank(code_page, f.sender_id)) return CheckFailure{199, kFieldSenderId, true};
  if (!IsSubAddressText(f.sender_id)) return CheckFailure{97, kFieldSenderId, false};
  // SEP and password may hold other characters; just blank texts are refused.
  if (Blank(code_page, f.sep)) return CheckFailure{207, kFieldSep, true};
  if (Blank(code_page, f.password)) return CheckFailure{208, kFieldPassword, true};
  return std::nullopt;
}

std::optional<CheckFailure> CheckGroup(UINT code_page, const std::string& name,
                                       const std::string& furigana) {
  // Unlike CheckPersonal, this does not look at the code page: non-empty furigana must be
  // katakana.
  if (!furigana.empty() && !ansitext::IsKatakanaText(code_page, furigana)) {
    return CheckFailure{468, kIdGroupFurigana, true};
  }
  if (name.empty()) return CheckFailure{131, kIdGroupName, false};
  if (Blank(code_page, name)) return CheckFailure{255, kIdGroupName, true};
  return std::nullopt;
}

}  // namespace mfd::bookmgr
