// The checks the contact and group pages make when the sheet is confirmed,
// in their fixed order: the first failing one names its message (language
// text), its field code and whether the field is emptied when it is
// focused again. Texts are ANSI bytes.
#pragma once

#include <optional>
#include <string>

#include "platform/win32/types.h"

namespace mfd::bookmgr {

// Field codes of the contact pages.
enum FieldCode : int {
  kFieldNone = 0,
  kFieldFirstName = 1,
  kFieldLastName = 2,
  kFieldDisplayName = 3,
  kFieldCompany = 4,
  kFieldDepartment = 5,
  kFieldFax1 = 6,
  kFieldFax2 = 7,
  kFieldEmail = 8,
  kFieldSubAddress = 9,
  kFieldSenderId = 10,
  kFieldSep = 11,
  kFieldPassword = 12,
  kFieldFurigana = 13,
  kFieldNotes = 14,
};

struct CheckFailure {
  UINT message;
  int field;  // a FieldCode, or the group page's control id
  bool clear;
};

struct PersonalFields {
  std::string first_name{}, last_name{}, display_name{}, company{}, department{};
  std::string fax1{}, fax2{}, email{}, furigana{};
};

struct SendingFields {
  std::string sub_address{}, sender_id{}, sep{}, password{};
};

// True when each byte is a digit or one of + - , space * #.
bool IsFaxText(std::string_view text);
// True when each byte is a digit, * or #.
bool IsSubAddressText(std::string_view text);

std::optional<CheckFailure> CheckPersonal(UINT code_page, const PersonalFields& fields);
// Made only while the sub-address box is checked.
std::optional<CheckFailure> CheckSendingOptions(UINT code_page, const SendingFields& fields);
// `field` is the control id (1126 furigana, 1093 name).
std::optional<CheckFailure> CheckGroup(UINT code_page, const std::string& name,
                                       const std::string& furigana);

}  // namespace mfd::bookmgr
