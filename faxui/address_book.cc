/*
 * Carries destinations from the address-book viewer to the recipient list's form. OpenAddressBook
 * clears the old result file, runs the viewer, then decodes and deletes what it left; it does not
 * touch the recipient list, and adding the answer is the separate step of MergeAddressBookResult.
 * The sheet context supplies the printer name, the recipients already chosen and the fax and mail
 * flags, which SettleCapabilities may update on the way. Failures before the viewer starts, a
 * viewer answer other than 1 and an unreadable file all end in nullopt.
 */
#include "faxui/address_book.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <utility>

#include "common/abfiles/destination_list_file.h"
#include "common/ansitext/ansi_text.h"
#include "faxui/job_monitor.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "platform/ui/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"

namespace mfd::faxui {
namespace {

constexpr UINT kNoFaxNoMail = 1614;
constexpr UINT kAskingTheDevice = 1617;
// Counts the closing NUL, so at most 259 bytes of the name reach the viewer.
constexpr std::size_t kPrinterNameBytes = 260;

// A text of the file (ANSI code page) as the list keeps it: UTF-16, at
// most `width` units, cut between characters.
std::u16string Field(const std::string& ansi, std::size_t width) {
  // The cut comes after the conversion, so the width counts UTF-16 units and not the bytes of the
  // file.
  return std::u16string(win32::CutUtf16(win32::Utf8ToUtf16(win32::FromAnsi(ansi)), width));
}

// Serves both destination types through the field names they share; `number` is left to the
// caller, since its source and width differ.
template <typename Destination>
Recipient CommonFields(const Destination& from, RecipientKind kind) {
  Recipient to;
  to.kind = kind;
  to.prefix = Field(from.prefix, 5);
  to.first_name = Field(from.first_name, 32);
  to.last_name = Field(from.last_name, 32);
  to.suffix = Field(from.suffix, 5);
  to.display_name = Field(from.display_name, 100);
  to.company = Field(from.company_name, 64);
  to.department = Field(from.department_name, 64);
  to.use_device_settings = from.use_device_settings;
  return to;
}

Recipient FromFax(const abfiles::FaxDestination& from) {
  Recipient to = CommonFields(from, RecipientKind::kFax);
  to.number = Field(from.fax_number, 128);
  to.sub_address = Field(from.sub_address, 20);
  to.sender_id = Field(from.sender_identification, 20);
  return to;
}

// The mail address goes into `number`, the same field that holds a fax number, so `kind` tells
// which one it is.
Recipient FromMail(const abfiles::EmailDestination& from) {
  Recipient to = CommonFields(from, RecipientKind::kMail);
  to.number = Field(from.email_address, 192);
  return to;
}

void WarnNoFaxNoMail(const FAXUICONTEXT& context) {
  const std::string text = win32::Utf16ToUtf8(LoadContextString(&context, kNoFaxNoMail));
  const std::string caption = win32::Utf16ToUtf8(LoadContextString(&context, res::kProductName));
  MessageBox(nullptr, text, caption.c_str(), MB_OK | MB_ICONWARNING);
}

// The viewer's answer: 1 when it ran, anything else when it did not.
int RunViewer(FAXUICONTEXT* context, HWND page, const win32::Library& bookview, const std::string& path) {
  const std::string ansi_printer = win32::ToAnsi(win32::Utf16ToUtf8(context->printerName));
  const std::string printer(ansitext::CutText(win32::AnsiCodePage(), ansi_printer, kPrinterNameBytes - 1));
  const std::size_t free_places = FreePlaces(context->recipients);
  if (auto open_new = bookview.Get<OpenAddressViewerNewFn>("OpenAddressViewerNew")) {
    // Must come before the warning and the call, as both read the flags it may change.
    SettleCapabilities(context, page);
    // The warning does not stop the viewer, which still opens with both flags 0.
    if (context->faxAllowed == 0 && context->mailAllowed == 0) WarnNoFaxNoMail(*context);
    return open_new(printer.c_str(), static_cast<int>(free_places), path.c_str(),
                    static_cast<int>(context->faxAllowed), static_cast<int>(context->mailAllowed));
  }
  // The older entry takes no permissions, so the device is not asked on this path.
  if (auto open = bookview.Get<OpenAddressViewerFn>("OpenAddressViewer")) {
    return open(printer.c_str(), static_cast<unsigned>(free_places), path.c_str());
  }
  return 0;
}

}  // namespace

Result<AddressBookResult> ReadFaxDataFile(const std::string& path) {
  Result<abfiles::DestinationList> read = abfiles::ReadDestinationListFile(path);
  if (!read.ok()) return read.error();
  AddressBookResult result;
  std::transform(read->fax.begin(), read->fax.end(), std::back_inserter(result.fax), FromFax);
  std::transform(read->email.begin(), read->email.end(), std::back_inserter(result.mail), FromMail);
  return result;
}

// Stops at the first recipient that finds no place: with 3 fax and 4 mail destinations and 5 free
// places, all 3 fax and the first 2 mail ones are added and the answer is 5. Duplicates are not
// looked for.
std::size_t MergeAddressBookResult(AddressBookResult result, std::size_t free_places,
                                   RecipientList* list) {
  std::size_t appended = 0;
  for (RecipientList* part : {&result.fax, &result.mail}) {
    for (Recipient& recipient : *part) {
      if (appended == free_places) return appended;
      list->push_back(std::move(recipient));
      ++appended;
    }
  }
  return appended;
}

void SettleCapabilities(FAXUICONTEXT* context, HWND window) {
  if (context->capabilityQueryPending == 0) return;
  // The query lives in the context, so a call after a time-out takes up the same one instead of
  // starting another.
  if (context->capabilityQuery == nullptr) {
    context->capabilityQuery = std::make_unique<CapabilityQuery>(context->printerName);
  }
  const std::string asking = win32::Utf16ToUtf8(LoadContextString(context, kAskingTheDevice));
  const std::optional<FaxMailPermission> allowed =
      context->capabilityQuery->Wait(window, kCapabilityWait, asking);
  // A device still silent leaves both allowed, as its query would in the
  // end; the sheet is not held for it again.
  if (!allowed) return;
  context->faxAllowed = allowed->fax ? 1 : 0;
  context->mailAllowed = allowed->mail ? 1 : 0;
  // With the flag cleared, later calls return at the top and the settled permissions stay.
  context->capabilityQueryPending = 0;
  context->capabilityQuery.reset();
}

std::size_t FreePlaces(const RecipientList& list) {
  // The comparison guards the unsigned subtraction: 398 recipients leave 2 places, while 401 give
  // 0 and not a huge wrapped count.
  return list.size() < kRecipientLimit ? kRecipientLimit - list.size() : 0;
}

std::optional<AddressBookResult> OpenAddressBook(FAXUICONTEXT* context, HWND page) {
  const win32::Library bookview(kBookViewLibrary);
  if (!bookview) return std::nullopt;
  const std::optional<std::string> folder = GetFaxDataFolder();
  if (!folder || !CreateFolderPath(*folder)) return std::nullopt;
  // The name is appended as it stands, so the folder text has to end in its separator already.
  const std::string path = *folder + kFaxDataFile;
  // A file left by a viewer that never came back is no answer of this one:
  // a cancelled viewer leaves none.
  std::remove(path.c_str());
  if (RunViewer(context, page, bookview, path) != 1) return std::nullopt;
  Result<AddressBookResult> result = ReadFaxDataFile(path);
  // Deleted before the result is looked at, so a refused file goes too.
  std::remove(path.c_str());
  if (!result.ok()) {
    // A missing file is how a cancelled viewer looks, so only other errors are traced.
    if (result.error().kind != ErrorKind::kNotFound) {
      Trace("OpenAddressBook: %s refused: %s", path.c_str(), result.error().message.c_str());
    }
    return std::nullopt;
  }
  return std::move(*result);
}

}  // namespace mfd::faxui
