/*
 * Moves one contact between a vCard and the contact database library, in both directions. An
 * import goes from file text to parsed cards, to the first card's fields, to code page text and to
 * a ContactEntry, which is stored in a temporary book that replaces the import book on commit. An
 * export reads an entry, turns it into fields, checks the e-mail address and writes the card. Both
 * directions run over the kCardFields table, so a field added there is carried both ways. A
 * refusal returns at once with a single message and done left false, while lesser warnings are
 * added to the result of a finished run.
 */
#include "addressbook/viewer/bookfiles/vcard_files.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "addressbook/viewer/bookfiles/chosen_file.h"
#include "common/bookapi/contact_text_fields.h"
#include "common/bookapi/contactdb_binding.h"
#include "common/abfiles/book_folder.h"
#include "common/ansitext/ansi_text.h"
#include "common/vcard/contact_fields.h"
#include "common/vcard/vcard_reader.h"
#include "common/vcard/vcard_writer.h"
#include "platform/win32/private_file.h"
#include "platform/win32/text.h"

namespace mfd::bookview {
namespace {

BookFileMessage Error(int id) { return {id, MessageKind::kError}; }
BookFileMessage Warning(int id) { return {id, MessageKind::kWarning}; }

VCardResult Refused(BookFileMessage message) { return {false, {message}}; }

// The fields the viewer exchanges, the others cleared.
vcard::ContactFields Exchanged(vcard::ContactFields fields) {
  // Cleared before ToCodePageFields runs, so text that is not going to be stored cannot influence
  // its lossy flag.
  fields.department_name.clear();
  fields.notes.clear();
  fields.one_touch_id.clear();
  return fields;
}

using contactdb::ContactText;

// The fields a vCard and a book entry exchange.
const std::pair<ContactText, std::string vcard::ContactFields::*> kCardFields[] = {
    {ContactText::kFirstName, &vcard::ContactFields::first_name},
    {ContactText::kLastName, &vcard::ContactFields::last_name},
    {ContactText::kCompanyName, &vcard::ContactFields::company_name},
    {ContactText::kFaxNumber, &vcard::ContactFields::fax_number},
    {ContactText::kFaxNumber2, &vcard::ContactFields::fax_number2},
    {ContactText::kEmailAddress, &vcard::ContactFields::email_address},
    {ContactText::kPrefix, &vcard::ContactFields::prefix},
    {ContactText::kSuffix, &vcard::ContactFields::suffix},
    {ContactText::kDisplayName, &vcard::ContactFields::display_name},
};

void SetText(std::span<char> field, const std::string& text) {
  // The last byte is kept for the terminator, so a 65-byte field takes at most 64 bytes of text.
  // The field must not be empty, as size() - 1 would wrap around. The cut counts bytes, not
  // characters.
  const std::size_t size = std::min(text.size(), field.size() - 1);
  text.copy(field.data(), size);
  field[size] = '\0';
}

ContactEntry EntryOf(const vcard::ContactFields& fields) {
  // Zeroed first, because the loop fills the table's fields and the rest of the record would
  // otherwise hold indeterminate values.
  ContactEntry entry{};
  for (const auto& [which, member] : kCardFields) {
    SetText(contactdb::TextField(entry, which), fields.*member);
  }
  return entry;
}

vcard::ContactFields FieldsOf(UINT code_page, const ContactEntry& entry) {
  vcard::ContactFields fields;
  for (const auto& [which, member] : kCardFields) {
    const std::span<const char> field = contactdb::TextField(entry, which);
    // The field's size bounds the read, so a stored text that fills its field without a terminator
    // does not run on into the next one. Text that cannot be converted becomes an empty field and
    // does not fail the export.
    fields.*member =
        win32::FromCodePage(code_page, ansitext::BoundedText(code_page, field.data(), field.size()))
            .value_or(std::string());
  }
  return fields;
}

// Explicit ranges give the same answer in every locale and accept negative char values, for which
// isalnum is undefined.
bool IsAsciiAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Stores `entry` as the only contact of a fresh import book.
VCardResult StoreAsImportBook(const std::filesystem::path& folder, const BookFileNames& book,
                              ContactEntry entry) {
  const contactdb::ContactDbBinding db;
  if (!db.loaded()) return Refused(Warning(kMsgNoContactDb));
  const auto add_contact = db.Get<AddNewContactFn>("AddNewContact");
  // The exports are tested before the swap is set up, so a library that lacks one is refused
  // before any book file is involved.
  if (!db.HasOpenClose() || add_contact == nullptr) return Refused(Error(kMsgNoMemory));
  ImportBookSwap swap(folder, book);
  const std::string& contact_file = swap.temporary().contact_file;
  if (!db.OpenWithRetry(contact_file, 'w')) return Refused(Error(kMsgFileAccess));
  entry.contact_id = 0;
  const int stored = add_contact(&entry, 0, kAddContactStore, contact_file.c_str());
  // Closed before the result is looked at, so a failed store leaves no open stream, and before
  // Commit, so the library no longer holds the temporary book when it takes the old one's place.
  db.Close();
  if (stored != kContactDbOk) return Refused(Error(kMsgStoreContact));
  if (!swap.Commit()) return Refused(Error(kMsgFileAccess));
  return {true, {}};
}

}  // namespace

bool PassesVCardEmailCheck(std::string_view address) {
  // Only the first "@" is looked for. A second one falls into the domain and is refused there: in
  // "a@b@c" the domain is "b@c".
  const std::size_t at = address.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) return false;
  if (address.substr(at + 1).find_first_of("!#$%&'*+/?^_`{|}~@") != std::string_view::npos) {
    return false;
  }
  constexpr std::string_view kLocalPunctuation = "-.!#$%&*+/?^_`{|}~";
  for (char c : address.substr(0, at)) {
    // Bytes of non-ASCII characters count as letters.
    const bool letter = IsAsciiAlphanumeric(c) || static_cast<unsigned char>(c) >= 0x80;
    if (!letter && kLocalPunctuation.find(c) == std::string_view::npos) return false;
  }
  return true;
}

VCardResult ImportVCardFile(const std::filesystem::path& vcf, const BookFileNames& book) {
  const std::optional<std::filesystem::path> folder = abfiles::OwnBookFolder();
  if (!folder) return Refused(Error(kMsgNoProfileFolder));
  const std::optional<std::string> text = ReadChosenFile(vcf);
  if (!text) return Refused(Warning(kMsgVCardRead));
  const std::vector<vcard::Card> cards = vcard::ReadCards(*text);
  bool lossy = false;
  // A file without cards yields empty fields and is refused by the first-name test below, so it
  // needs no branch of its own. `read` keeps the names as they were before conversion, for the
  // warning.
  const vcard::ContactFields read =
      cards.empty() ? vcard::ContactFields{} : Exchanged(vcard::FieldsFromCard(cards.front()));
  const vcard::ContactFields fields = vcard::ToCodePageFields(read, ansitext::ProcessCodePage(), &lossy);
  // Tested after the conversion, so a value that came out empty counts as missing. The second fax
  // number alone does not satisfy the test.
  if (fields.first_name.empty() || (fields.fax_number.empty() && fields.email_address.empty())) {
    return Refused(Warning(kMsgVCardIncomplete));
  }
  VCardResult result = StoreAsImportBook(*folder, book, EntryOf(fields));
  if (result.done && lossy) {
    BookFileMessage warning = Warning(kMsgUnstorableNames);
    warning.count = 1;
    // The space is added only between two names that are both present: "Ann" and "Lee" give "Ann
    // Lee", "Ann" alone stays "Ann".
    warning.names = read.first_name.empty() || read.last_name.empty()
                        ? read.first_name + read.last_name
                        : read.first_name + " " + read.last_name;
    result.messages.push_back(warning);
  }
  // Three cards in the file report 2 left over. Reported only after a successful store, and after
  // the warning about names.
  if (result.done && cards.size() > 1) {
    result.messages.push_back(
        {kMsgVCardCardsLeft, MessageKind::kWarning, static_cast<int>(cards.size() - 1)});
  }
  return result;
}

VCardResult ExportVCardFile(const std::filesystem::path& target, const std::string& contact_file,
                            int contact_id) {
  const contactdb::ContactDbBinding db;
  if (!db.loaded()) return Refused(Warning(kMsgNoContactDb));
  const auto get_contact = db.Get<GetContactFn>("GetContact");
  if (!db.HasOpenClose() || get_contact == nullptr) return Refused(Warning(kMsgNoMemory));
  if (!db.OpenWithRetry(contact_file, 'r')) return Refused(Warning(kMsgFileAccess));
  ContactEntry entry{};
  // The id goes in through the same record that GetContact fills.
  entry.contact_id = contact_id;
  const int read = get_contact(&entry);
  db.Close();
  if (read != kContactDbOk) return Refused(Warning(kMsgReadContact));

  VCardResult result;
  vcard::ContactFields fields = FieldsOf(ansitext::ProcessCodePage(), entry);
  if (!fields.email_address.empty() && !PassesVCardEmailCheck(fields.email_address)) {
    // A failing address costs only itself, not the export. If the write below fails, Refused
    // builds a new result and this notice is dropped with the old one.
    fields.email_address.clear();
    result.messages.push_back(Warning(kMsgVCardEmailLeftOut));
  }
  const std::string card = vcard::WriteCard(fields, vcard::FormattedName::kDisplayName);
  if (!win32::WritePrivateFile(target.string(), card)) return Refused(Warning(kMsgVCardWrite));
  result.done = true;
  return result;
}

}  // namespace mfd::bookview
