// The imports' name rules on an entry's ANSI fields: blank names, and a
// display name composed within its width.

#include "addressbook/manager/imports/imported_names.h"

#include <string>
#include <string_view>

#include "addressbook/manager/sheets/display_names.h"
#include "common/ansitext/ansi_text.h"

namespace mfd::bookmgr {
namespace {

// Both name rules read the entry's fixed-width fields through views bounded by the field's width,
// so the name bytes stay in the entry, and only the display-name rule writes back, into a field
// none of its views cover.
std::string_view FieldText(UINT code_page, const char* field, std::size_t width) {
  return {field, ansitext::FieldTextLength(code_page, field, width)};
}

void AppendWithin(UINT code_page, std::string& text, std::string_view part) {
  // Guards the unsigned subtraction below, which would wrap to a huge allowance past the limit. At
  // 69 bytes one more byte can still fit; at 70 the part is dropped.
  if (text.size() >= kDisplayNameLimit) return;
  text += ansitext::CutText(code_page, part, kDisplayNameLimit - text.size());
}

}  // namespace

bool HasMissingName(UINT code_page, const ContactEntry& entry) {
  std::string_view first = FieldText(code_page, entry.first_name, sizeof entry.first_name);
  std::string_view last = FieldText(code_page, entry.last_name, sizeof entry.last_name);
  if (first.empty() && last.empty()) return true;
  return ansitext::IsBlankText(code_page, first) || ansitext::IsBlankText(code_page, last);
}

bool ComposeImportedDisplayName(UINT code_page, ContactEntry* entry) {
  if (entry->display_name[0] == '\0') {
    std::string_view first = FieldText(code_page, entry->first_name, sizeof entry->first_name);
    std::string_view last = FieldText(code_page, entry->last_name, sizeof entry->last_name);
    const bool last_first = code_page == 932;
    std::string text;
    AppendWithin(code_page, text, last_first ? last : first);
    AppendWithin(code_page, text, " ");
    AppendWithin(code_page, text, last_first ? first : last);
    ansitext::CopyTextToField(code_page, entry->display_name, sizeof entry->display_name,
                              text.c_str());
  }
  // Also judges a display name the entry already had. Outside 932, two empty names compose to
  // exactly " " and fail, while "Ann" without a last name gives "Ann " and passes.
  return std::string_view(entry->display_name) != " ";
}

}  // namespace mfd::bookmgr
