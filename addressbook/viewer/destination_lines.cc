// Destination lines from the picks and their books.

#include "addressbook/viewer/destination_lines.h"

#include <initializer_list>
#include <span>
#include <utility>

#include "addressbook/viewer/contactlist/contact_list_item.h"
#include "common/ansitext/ansi_text.h"
#include "common/bookapi/contact_text_fields.h"

namespace mfd::bookview {
namespace {

using contactdb::ContactText;

// Returns an owning copy, because the entry is a local of the reading loop and is gone before the
// line's text is used. The field's own size goes along with its pointer.
std::string Field(UINT code_page, const ContactEntry& entry, ContactText which) {
  const std::span<const char> field = contactdb::TextField(entry, which);
  return std::string(ansitext::BoundedText(code_page, field.data(), field.size()));
}

// Pairs a contact text with the record member that receives it. The pointer to member lets one
// copy loop fill either record type.
template <typename Record>
using TextCopies = std::initializer_list<std::pair<ContactText, std::string Record::*>>;

template <typename Record>
void CopyTexts(UINT code_page, const ContactEntry& entry, TextCopies<Record> copies, Record& record) {
  for (const auto& [which, member] : copies) record.*member = Field(code_page, entry, which);
}

// The fields both kinds of record share.
template <typename Record>
Record RecordOf(UINT code_page, const ContactEntry& entry, const std::string& group_name) {
  Record record;
  CopyTexts<Record>(code_page, entry,
                    {{ContactText::kPrefix, &Record::prefix},
                     {ContactText::kFirstName, &Record::first_name},
                     {ContactText::kLastName, &Record::last_name},
                     {ContactText::kSuffix, &Record::suffix},
                     {ContactText::kDisplayName, &Record::display_name},
                     {ContactText::kCompanyName, &Record::company_name},
                     {ContactText::kDepartmentName, &Record::department_name},
                     {ContactText::kFurigana, &Record::furigana}},
                    record);
  // The group name comes from the pick, since the contact entry is not asked which group it was
  // picked through.
  record.group_name = group_name;
  record.use_device_settings = entry.use_device_settings;
  return record;
}

// Splits the pick code into its two kinds: 2 and 5 give a fax record, 3 and 6 an e-mail record, 7
// both. `entry` is not const and goes to DisplayNameOf last, after the records have copied the
// stored display name.
DestinationLine LineOf(UINT code_page, int section, const abfiles::ContactPick& pick, ContactEntry& entry) {
  DestinationLine line;
  line.section = section;
  const bool fax = pick.image == 2 || pick.image == 5 || pick.image == 7;
  const bool mail = pick.image == 3 || pick.image == 6 || pick.image == 7;
  if (fax) {
    using Fax = abfiles::FaxDestination;
    auto record = RecordOf<Fax>(code_page, entry, pick.group_name);
    CopyTexts<Fax>(code_page, entry,
                   {{ContactText::kFaxNumber, &Fax::fax_number},
                    {ContactText::kSubAddress, &Fax::sub_address},
                    {ContactText::kSenderIdentification, &Fax::sender_identification},
                    {ContactText::kSep, &Fax::sep},
                    {ContactText::kPassword, &Fax::password}},
                   record);
    line.fax = std::move(record);
  }
  if (mail) {
    auto record = RecordOf<abfiles::EmailDestination>(code_page, entry, pick.group_name);
    record.email_address = Field(code_page, entry, ContactText::kEmailAddress);
    line.mail = std::move(record);
  }
  // The columns are filled whatever was picked: a contact picked for e-mail only (code 3) still
  // shows its fax number, though its line carries no fax record.
  line.one_touch_id = Field(code_page, entry, ContactText::kOneTouchId);
  line.group_name = pick.group_name;
  line.fax_number = Field(code_page, entry, ContactText::kFaxNumber);
  line.mail_address = Field(code_page, entry, ContactText::kEmailAddress);
  // Composed for the list only: the records keep the stored display name.
  line.shown_name = DisplayNameOf(code_page, entry);
  return line;
}

}  // namespace

int ReadDestinationLines(const abfiles::SelectionFile& picks, int count, const contactdb::ContactDbBinding& db,
                         UINT code_page, std::vector<DestinationLine>* lines) {
  auto get_contact = db.Get<GetContactFn>("GetContact");
  if (!db.HasOpenClose() || get_contact == nullptr) return 348;
  // `section` is kept in the line because skipped entries leave gaps: if entry 1 of 0 to 2 is
  // removed, the lines at positions 0 and 1 carry sections 0 and 2.
  for (int section = 0; section < count; ++section) {
    const abfiles::ContactPick pick = picks.ReadContact(section);
    if (pick.removal_status != 0 || !abfiles::IsPickedCode(pick.image)) continue;
    // The book is opened and closed for each pick, even when neighbours share a book, so no stream
    // stays open between picks.
    if (!db.OpenWithRetry(pick.db_file, 'r')) return 344;
    // Zeroed for each pick so that no text of the previous contact is left in it; the id set next
    // tells the export which contact to read.
    ContactEntry entry{};
    entry.contact_id = pick.contact_id;
    get_contact(&entry);
    db.Close();
    lines->push_back(LineOf(code_page, section, pick, entry));
  }
  return 0;
}

// A line with both records goes into both lists: lines with pictures 7, 2 and 3 give two fax and
// two e-mail destinations.
abfiles::DestinationList DestinationListOf(std::span<const DestinationLine> lines) {
  abfiles::DestinationList list;
  for (const DestinationLine& line : lines) {
    if (line.mail) list.email.push_back(*line.mail);
    if (line.fax) list.fax.push_back(*line.fax);
  }
  return list;
}

// Codes other than 2 and 3 become 4, so 5, 6 and 7 all do. Convert a pick once only: 2 becomes 0,
// but a second pass would turn that 0 into 4.
int RemovedPickCode(int code) {
  if (code == 2) return 0;
  if (code == 3) return 1;
  return 4;
}

}  // namespace mfd::bookview
