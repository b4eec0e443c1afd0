// Copying a contact's fields into the sheet's pages and back, converting
// between ANSI fields and UTF-8 controls and cutting texts to field widths.

#include "addressbook/manager/sheets/contact_transfer.h"

#include <cstring>
#include <string>

#include "addressbook/manager/manager_app.h"
#include "common/ansitext/ansi_text.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

// Carries a contact between the fixed-size ANSI fields of ContactEntry and the UTF-8 texts of the
// sheet's pages. EntryToSheet fills the pages before the sheet is shown, and SheetToEntry writes
// them back after OK; FromField and ToField do the conversion for each text. The two directions
// mirror each other in the name order and the sending options, so a field added to one usually
// needs its partner in the other.
template <std::size_t N>
std::string FromField(const char (&field)[N]) {
  const UINT code_page = ansitext::ProcessCodePage();
  return win32::FromAnsi(ansitext::BoundedText(code_page, field, N));
}

template <std::size_t N>
void ToField(const std::string& utf8, char (&field)[N]) {
  // Converted before it is cut, because N counts ANSI bytes. A kanji takes three bytes in UTF-8
  // but two in code page 932, so cutting first would drop text that fits.
  const std::string ansi = win32::ToAnsi(utf8);
  ansitext::CopyTextToField(ansitext::ProcessCodePage(), field, N, ansi.c_str());
}

bool Is932() { return ansitext::ProcessCodePage() == 932; }

}  // namespace

void EntryToSheet(const ContactEntry& entry, int book_kind, CMNGRNewContact* sheet) {
  CMNGRPersonal& personal = sheet->personal;
  personal.existingEntry = 1;
  // Under code page 932 the first name box shows the last name, and the second shows the first
  // name. SheetToEntry applies the same swap, so each name returns to the field it came from.
  personal.name1 = FromField(Is932() ? entry.last_name : entry.first_name);
  personal.name2 = FromField(Is932() ? entry.first_name : entry.last_name);
  personal.furigana = FromField(entry.furigana);
  personal.company = FromField(entry.company_name);
  personal.department = FromField(entry.department_name);
  personal.displayName = FromField(entry.display_name);
  personal.email = FromField(entry.email_address);
  personal.fax1 = FromField(entry.fax_number);
  personal.fax2 = FromField(entry.fax_number2);
  personal.notes = FromField(entry.notes);
  personal.oneTouchId = FromField(entry.one_touch_id);
  personal.prefixText = FromField(entry.prefix);
  personal.suffixText = FromField(entry.suffix);

  // These are the same three kinds for which the sheet's constructor adds the sending-options
  // page, so the two conditions must change together.
  if (book_kind == kPrivateBook || book_kind == kDeviceBook || book_kind == kImportBook) {
    CMNGRSendingOptions& options = sheet->sendingOptions;
    options.existingEntry = 1;
    const std::string sub_address = FromField(entry.sub_address);
    const std::string sender_id = FromField(entry.sender_identification);
    if (book_kind == kDeviceBook) {
      // For a device book the switch is derived from the texts and use_sub_add_sid is not
      // consulted. A sub-address "12" with an empty sender id gives 1.
      options.UseSubAddSID = !sub_address.empty() || !sender_id.empty() ? 1 : 0;
      options.SubAddress = sub_address;
      options.SenderIdentification = sender_id;
    } else {
      // Here the stored flag decides, and any value but 1 counts as off. With flag 0 and a stored
      // sub-address "12", the page gets 0 and two empty texts.
      options.UseSubAddSID = entry.use_sub_add_sid == 1 ? 1 : 0;
      options.SubAddress = options.UseSubAddSID == 1 ? sub_address : std::string();
      options.SenderIdentification = options.UseSubAddSID == 1 ? sender_id : std::string();
    }
    options.SEP = FromField(entry.sep);
    options.Password = FromField(entry.password);
    options.OverseaCalls = entry.oversea_calls;
    options.ErrorCorrectionMode = entry.error_correction_mode;
    options.PrintTransmissionReport = entry.print_transmission_report;
    options.Attenuation = entry.attenuation;
    options.ShortProtocol = entry.short_protocol;
    options.LineMonitor = entry.line_monitor;
    options.TransmissionType = entry.transmission_type;
    options.LineSelection = entry.line_selection;
    options.UseDeviceSettings = entry.use_device_settings;
    options.FaxMode = entry.fax_mode;
    options.Resolution = entry.resolution;
    options.Compression = entry.compression;
    options.PageWidth = entry.page_width;
  }
  if (book_kind == kDeviceBook) {
    sheet->security.securityText1 = FromField(entry.security_text1);
    sheet->security.securityText2 = FromField(entry.security_text2);
    sheet->security.securityText3 = FromField(entry.security_text3);
  }
}

// Overwrites only the fields the sheet edits. The contact id and the security texts keep the
// values they had in the entry.
void SheetToEntry(const CMNGRNewContact& sheet, ContactEntry* entry) {
  const CMNGRPersonal& personal = sheet.personal;
  ToField(Is932() ? personal.name2 : personal.name1, entry->first_name);
  ToField(Is932() ? personal.name1 : personal.name2, entry->last_name);
  ToField(personal.furigana, entry->furigana);
  ToField(personal.company, entry->company_name);
  ToField(personal.department, entry->department_name);
  ToField(personal.displayName, entry->display_name);
  ToField(personal.email, entry->email_address);
  ToField(personal.fax1, entry->fax_number);
  ToField(personal.fax2, entry->fax_number2);
  ToField(personal.notes, entry->notes);
  ToField(personal.oneTouchId, entry->one_touch_id);
  ToField(personal.prefixText, entry->prefix);
  ToField(personal.suffixText, entry->suffix);

  const CMNGRSendingOptions& options = sheet.sendingOptions;
  entry->use_sub_add_sid = options.UseSubAddSID == 1 ? 1 : 0;
  if (entry->use_sub_add_sid == 1) {
    ToField(options.SubAddress, entry->sub_address);
    ToField(options.SenderIdentification, entry->sender_identification);
  } else {
    // With the switch off the whole fields are zeroed, so an earlier sub-address or sender id does
    // not stay behind in the record.
    std::memset(entry->sub_address, 0, sizeof(entry->sub_address));
    std::memset(entry->sender_identification, 0, sizeof(entry->sender_identification));
  }
  ToField(options.SEP, entry->sep);
  ToField(options.Password, entry->password);
  // These casts keep the low eight bits, so an option must lie between 0 and 255 to survive; 256
  // would be stored as 0.
  entry->oversea_calls = static_cast<std::uint8_t>(options.OverseaCalls);
  entry->error_correction_mode = static_cast<std::uint8_t>(options.ErrorCorrectionMode);
  entry->print_transmission_report = static_cast<std::uint8_t>(options.PrintTransmissionReport);
  entry->attenuation = static_cast<std::uint8_t>(options.Attenuation);
  entry->short_protocol = static_cast<std::uint8_t>(options.ShortProtocol);
  entry->line_monitor = static_cast<std::uint8_t>(options.LineMonitor);
  entry->transmission_type = static_cast<std::uint8_t>(options.TransmissionType);
  entry->line_selection = static_cast<std::uint8_t>(options.LineSelection);
  entry->use_device_settings = static_cast<std::uint8_t>(options.UseDeviceSettings);
  entry->fax_mode = static_cast<std::uint8_t>(options.FaxMode);
  entry->resolution = options.Resolution;
  entry->compression = options.Compression;
  entry->page_width = options.PageWidth;
}

}  // namespace mfd::bookmgr
