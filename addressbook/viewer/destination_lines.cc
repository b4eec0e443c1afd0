// Destination lines from the picks and their books.

#include "addressbook/viewer/destination_lines.h"

#include "addressbook/viewer/contactlist/contact_list_item.h"
#include "common/ansitext/ansi_text.h"

namespace mfd::bookview {
namespace {

template <std::size_t N>
std::string Field(UINT code_page, const char (&field)[N]) {
  return std::string(ansitext::BoundedText(code_page, field, N));
}

// The fields both kinds of record share.
template <typename Record>
Record RecordOf(UINT code_page, const ContactEntry& entry, const std::string& group_name) {
  Record record;
  record.prefix = Field(code_page, entry.prefix);
  record.first_name = Field(code_page, entry.first_name);
  record.last_name = Field(code_page, entry.last_name);
  record.suffix = Field(code_page, entry.suffix);
  record.display_name = Field(code_page, entry.display_name);
  record.company_name = Field(code_page, entry.company_name);
  record.department_name = Field(code_page, entry.department_name);
  record.group_name = group_name;
  record.furigana = Field(code_page, entry.furigana);
  record.use_device_settings = entry.use_device_settings;
  return record;
}

DestinationLine LineOf(UINT code_page, int section, const abfiles::ContactPick& pick, ContactEntry& entry) {
  DestinationLine line;
  line.section = section;
  const bool fax = pick.image == 2 || pick.image == 5 || pick.image == 7;
  const bool mail = pick.image == 3 || pick.image == 6 || pick.image == 7;
  if (fax) {
    auto record = RecordOf<abfiles::FaxDestination>(code_page, entry, pick.group_name);
    record.fax_number = Field(code_page, entry.fax_number);
    record.sub_address = Field(code_page, entry.sub_address);
    record.sender_identification = Field(code_page, entry.sender_identification);
    record.sep = Field(code_page, entry.sep);
    record.password = Field(code_page, entry.password);
    line.fax = std::move(record);
  }
  if (mail) {
    auto record = RecordOf<abfiles::EmailDestination>(code_page, entry, pick.group_name);
    record.email_address = Field(code_page, entry.email_address);
    line.mail = std::move(record);
  }
  line.one_touch_id = Field(code_page, entry.one_touch_id);
  line.group_name = pick.group_name;
  line.fax_number = Field(code_page, entry.fax_number);
  line.mail_address = Field(code_page, entry.email_address);
  // Composed for the list only: the records keep the stored display name.
  line.shown_name = DisplayNameOf(code_page, entry);
  return line;
}

}  // namespace

int ReadDestinationLines(const abfiles::SelectionFile& picks, int count, const contactdb::ContactDbBinding& db,
                         UINT code_page, std::vector<DestinationLine>* lines) {
  auto get_contact = db.Get<GetContactFn>("GetContact");
  if (!db.HasOpenClose() || get_contact == nullptr) return 348;
  for (int section = 0; section < count; ++section) {
    const abfiles::ContactPick pick = picks.ReadContact(section);
    if (pick.removal_status != 0 || !abfiles::IsPickedCode(pick.image)) continue;
    if (!db.OpenWithRetry(pick.db_file, 'r')) return 344;
    ContactEntry entry{};
    entry.contact_id = pick.contact_id;
    get_contact(&entry);
    db.Close();
    lines->push_back(LineOf(code_page, section, pick, entry));
  }
  return 0;
}

abfiles::DestinationList DestinationListOf(std::span<const DestinationLine> lines) {
  abfiles::DestinationList list;
  for (const DestinationLine& line : lines) {
    if (line.mail) list.email.push_back(*line.mail);
    if (line.fax) list.fax.push_back(*line.fax);
  }
  return list;
}

int RemovedPickCode(int code) {
  if (code == 2) return 0;
  if (code == 3) return 1;
  return 4;
}

}  // namespace mfd::bookview
