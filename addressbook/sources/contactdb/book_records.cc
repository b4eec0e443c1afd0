/*
 * Converts contacts between the stored 2888-byte record image and ContactEntry, and answers slot
 * and member questions for headers and group records. Two tables pair record offsets with entry
 * offsets, and FromEntry and ToEntry walk them in opposite directions, so a row added to a table
 * is carried both ways. Integers and membership kinds are outside the tables and have to be kept
 * in step by hand in both methods. Nothing here touches a file: callers read an image, change it
 * and write it back.
 */
#include "addressbook/sources/contactdb/book_records.h"

#include <cstring>

#include "common/ansitext/ansi_text.h"

namespace mfd::contactdb {

using ansitext::CopyField;
namespace {

// A text field of the record and its counterpart in ContactEntry (same width).
struct TextFieldMap {
  Field record;
  std::size_t entry_offset;
};

#define MFD_ENTRY_FIELD(record_field, member) \
  TextFieldMap { contact_field::record_field, offsetof(ContactEntry, member) }

// The order matters to SameWidths, which compares by position: a new row needs its width at the
// same index there.
constexpr TextFieldMap kEntryTextFields[] = {
    MFD_ENTRY_FIELD(kLastName, last_name),
    MFD_ENTRY_FIELD(kFirstName, first_name),
    MFD_ENTRY_FIELD(kOneTouchId, one_touch_id),
    MFD_ENTRY_FIELD(kPrefix, prefix),
    MFD_ENTRY_FIELD(kSuffix, suffix),
    MFD_ENTRY_FIELD(kDisplayName, display_name),
    MFD_ENTRY_FIELD(kCompanyName, company_name),
    MFD_ENTRY_FIELD(kDepartmentName, department_name),
    MFD_ENTRY_FIELD(kFaxNumber, fax_number),
    MFD_ENTRY_FIELD(kFaxNumber2, fax_number2),
    MFD_ENTRY_FIELD(kEmailAddress, email_address),
    MFD_ENTRY_FIELD(kFurigana, furigana),
    MFD_ENTRY_FIELD(kNotes, notes),
    MFD_ENTRY_FIELD(kSubAddress, sub_address),
    MFD_ENTRY_FIELD(kSenderIdentification, sender_identification),
    MFD_ENTRY_FIELD(kSep, sep),
    MFD_ENTRY_FIELD(kPassword, password),
    MFD_ENTRY_FIELD(kSecurityText1, security_text1),
    MFD_ENTRY_FIELD(kSecurityText2, security_text2),
    MFD_ENTRY_FIELD(kSecurityText3, security_text3),
};

#undef MFD_ENTRY_FIELD

// Each text field has the same width in the record and in the entry.
constexpr bool SameWidths() {
  // Widths in table order, so index 5 (101) belongs to kDisplayName. A table row without a width
  // here would index past the array, which stops the build because the check runs at compile time.
  constexpr std::size_t kEntryWidths[] = {33, 33, 6, 6, 6, 101, 65, 65, 129, 129,
                                          193, 65, 257, 21, 21, 21, 21, 31, 31, 15};
  std::size_t i = 0;
  for (const TextFieldMap& field : kEntryTextFields) {
    if (field.record.size != kEntryWidths[i++]) return false;
  }
  // The loop sees only the record side; these sizes tie four entry members to the same numbers.
  return sizeof(ContactEntry::last_name) == 33 && sizeof(ContactEntry::display_name) == 101 &&
         sizeof(ContactEntry::notes) == 257 && sizeof(ContactEntry::security_text3) == 15;
}
static_assert(SameWidths());

// A one-byte option and its place in ContactEntry (the file order differs).
struct OptionMap {
  std::size_t record_offset;
  std::size_t entry_offset;
};

// Each row moves exactly one byte, so the entry members named here must be one byte wide; of a
// wider one only the first byte would travel.
constexpr OptionMap kOptionBytes[] = {
    {contact_field::kOverseaCalls, offsetof(ContactEntry, oversea_calls)},
    {contact_field::kErrorCorrectionMode, offsetof(ContactEntry, error_correction_mode)},
    {contact_field::kPrintTransmissionReport, offsetof(ContactEntry, print_transmission_report)},
    {contact_field::kAttenuation, offsetof(ContactEntry, attenuation)},
    {contact_field::kShortProtocol, offsetof(ContactEntry, short_protocol)},
    {contact_field::kLineMonitor, offsetof(ContactEntry, line_monitor)},
    {contact_field::kLineSelection, offsetof(ContactEntry, line_selection)},
    {contact_field::kTransmissionType, offsetof(ContactEntry, transmission_type)},
    {contact_field::kUseDeviceSettings, offsetof(ContactEntry, use_device_settings)},
    {contact_field::kFaxMode, offsetof(ContactEntry, fax_mode)},
    {contact_field::kOptionType, offsetof(ContactEntry, option_type)},
    {contact_field::kUseSubAddSid, offsetof(ContactEntry, use_sub_add_sid)},
};

const char* EntryBytes(const ContactEntry& entry, std::size_t offset) {
  return reinterpret_cast<const char*>(&entry) + offset;
}
char* EntryBytes(ContactEntry* entry, std::size_t offset) {
  return reinterpret_cast<char*>(entry) + offset;
}

}  // namespace

// Goes by the slot bytes and ignores the stored count. Id 1 is byte 4, right behind the count, and
// id 2000 is byte 2003, the last of the header. The slot is not taken here: AllocateContactSlot
// marks it and raises the count.
int ContactHeader::FirstFreeId() const {
  for (int id = 1; id <= kMaxContacts; ++id) {
    if (!used(id)) return id;
  }
  return 0;
}

// Key 1 is byte 0 and key 200 is byte 199, just before the count. 0 can mean "none free" because
// keys start at 1.
int GroupHeader::FirstFreeKey() const {
  for (int key = 1; key <= kMaxGroups; ++key) {
    if (!used(key)) return key;
  }
  return 0;
}

ContactRecord ContactRecord::FromEntry(UINT code_page, const ContactEntry& entry,
                                       bool group_flag) {
  // The image starts zeroed, so bytes that no field covers, such as 1183 and 1197 to 1199, are
  // stored as 0.
  ContactRecord record;
  for (const TextFieldMap& field : kEntryTextFields) {
    CopyField(code_page, record.MutableText(field.record), EntryBytes(entry, field.entry_offset),
              field.record.size);
  }
  for (const OptionMap& option : kOptionBytes) {
    // Going through uint8_t keeps the bits of a negative char: -1 is stored as 255 and ToEntry
    // turns it back.
    record.SetU8(option.record_offset,
                 static_cast<std::uint8_t>(*EntryBytes(entry, option.entry_offset)));
  }
  record.SetI32Le(contact_field::kResolution, static_cast<std::int32_t>(entry.resolution));
  record.SetI32Le(contact_field::kCompression, static_cast<std::int32_t>(entry.compression));
  record.SetI32Le(contact_field::kPageWidth, static_cast<std::int32_t>(entry.page_width));
  for (int k = 0; k < kMaxMembers; ++k) {
    // Four bytes per kind: k = 0 lies at 1288 and k = 399 at 2884, the last four bytes of the
    // record.
    record.SetI32Le(contact_field::kMembershipKinds + 4 * static_cast<std::size_t>(k),
                    entry.group_membership_kinds[k]);
  }
  record.set_in_use(true);
  record.SetU8(contact_field::kGroupFlag, group_flag ? 1 : 0);
  // RetrivePublicOneTouchId selects contacts by this flag and not by the id text, so the two must
  // be stored together.
  record.SetU8(contact_field::kOneTouchFlag, entry.one_touch_id[0] != '\0' ? 1 : 0);
  return record;
}

// Does not look at the used flag, so callers check the record's flag or the header slot before
// they overwrite an entry.
void ContactRecord::ToEntry(UINT code_page, int id, ContactEntry* entry) const {
  for (const TextFieldMap& field : kEntryTextFields) {
    CopyField(code_page, EntryBytes(entry, field.entry_offset), Text(field.record),
              field.record.size);
  }
  for (const OptionMap& option : kOptionBytes) {
    *EntryBytes(entry, option.entry_offset) = static_cast<char>(U8(option.record_offset));
  }
  entry->resolution = static_cast<std::uint32_t>(I32Le(contact_field::kResolution));
  entry->compression = static_cast<std::uint32_t>(I32Le(contact_field::kCompression));
  entry->page_width = static_cast<std::uint32_t>(I32Le(contact_field::kPageWidth));
  for (int k = 0; k < kMaxMembers; ++k) {
    entry->group_membership_kinds[k] =
        I32Le(contact_field::kMembershipKinds + 4 * static_cast<std::size_t>(k));
  }
  entry->contact_id = id;
}

namespace {

// A search hit's fields from a record or a view of one.
template <typename Record>
void FillSearchResult(const Record& record, UINT code_page, int id, bool with_furigana,
                      ContactSearchResult* result) {
  using namespace contact_field;
  // The width passed is the record field's, so each result member must be at least that wide.
  // FindByPerson keeps its wanted texts in this same result; a hit replaces them with stored texts
  // that matched them ignoring case, so the next call still looks for the same person.
  CopyField(code_page, result->first_name, record.Text(kFirstName), kFirstName.size);
  CopyField(code_page, result->last_name, record.Text(kLastName), kLastName.size);
  CopyField(code_page, result->display_name, record.Text(kDisplayName), kDisplayName.size);
  CopyField(code_page, result->company_name, record.Text(kCompanyName), kCompanyName.size);
  CopyField(code_page, result->department_name, record.Text(kDepartmentName), kDepartmentName.size);
  CopyField(code_page, result->fax_number, record.Text(kFaxNumber), kFaxNumber.size);
  CopyField(code_page, result->fax_number2, record.Text(kFaxNumber2), kFaxNumber2.size);
  CopyField(code_page, result->email_address, record.Text(kEmailAddress), kEmailAddress.size);
  CopyField(code_page, result->notes, record.Text(kNotes), kNotes.size);
  // Without the flag the caller's furigana stays as it was; FindByPerson asks for none,
  // FindDetailContact does.
  if (with_furigana) {
    CopyField(code_page, result->furigana, record.Text(kFurigana), kFurigana.size);
  }
  // The searches look up the hit's groups by this id afterwards.
  result->contact_id = id;
}

}  // namespace

void ContactRecord::ToSearchResult(UINT code_page, int id, bool with_furigana,
                                   ContactSearchResult* result) const {
  FillSearchResult(*this, code_page, id, with_furigana, result);
}

// The texts are copied out of the viewed bytes, so the result stays usable when the walk buffer is
// filled again.
void ContactRecordView::ToSearchResult(UINT code_page, int id, bool with_furigana,
                                       ContactSearchResult* result) const {
  FillSearchResult(*this, code_page, id, with_furigana, result);
}

// Removing a member leaves a 0 in its place, so the count cannot stop at the first 0: places 7, 0,
// 9 give 2.
int GroupRecord::MemberCount() const {
  int count = 0;
  for (int place = 0; place < kMaxMembers; ++place) {
    if (member(place) != 0) ++count;
  }
  return count;
}

// `id` must not be 0, which would match any empty place; callers check it with IsContactId first.
bool GroupRecord::HoldsMember(std::int32_t id) const {
  for (int place = 0; place < kMaxMembers; ++place) {
    if (member(place) == id) return true;
  }
  return false;
}

// Gaps left by removed members are reused first: places 7, 0, 9 give index 1.
int GroupRecord::FirstEmptyPlace() const {
  for (int place = 0; place < kMaxMembers; ++place) {
    if (member(place) == 0) return place;
  }
  return -1;
}

}  // namespace mfd::contactdb
