// The Send page's road to the address-book viewer (bookview): the viewer
// runs modally for the sheet's printer with the number of free places in
// the recipient list, and leaves the destinations the user picked in the
// file `FaxData` of the fax data folder, which is read back and deleted.
//
// The file is read through the one decoder of its layout
// (common/abfiles/destination_list_file.h): a file whose length differs
// from what its two counts call for is refused whole and adds nobody (the
// viewer replaces the file whole, so a short or long one is damage), and
// the merge adds no more than the free places, whatever the file holds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "faxui/recipient_files.h"
#include "faxui/sheet_context.h"
#include "platform/base/result.h"

namespace mfd::faxui {

inline constexpr std::size_t kRecipientLimit = 400;
inline constexpr char kFaxDataFile[] = "FaxData";
inline constexpr char kBookViewLibrary[] = "bookview.dll";

// The viewer's entry points (stdcall, ANSI texts), bound by name.
using OpenAddressViewerNewFn = int (*)(const char* printer_name, int maximum_destinations,
                                       const char* result_path, int fax_allowed, int mail_allowed);
using OpenAddressViewerFn = int (*)(const char* printer_name, unsigned maximum_destinations,
                                    const char* result_path);

struct AddressBookResult {
  RecipientList fax;   // in file order
  RecipientList mail;  // in file order
};

// The destinations of the file at `path`, each field cut to the width the
// Send page keeps (the SEP, password, group and reading fields are not
// taken). An error, and nobody, when the file is missing, unreadable or
// refused by the decoder.
Result<AddressBookResult> ReadFaxDataFile(const std::string& path);

// Appends the fax destinations, then the e-mail ones, to `list`, no more
// than `free_places` in all; answers how many were appended.
std::size_t MergeAddressBookResult(AddressBookResult result, std::size_t free_places,
                                   RecipientList* list);

// Asks the device what it allows while the context's capability query is
// pending (once per sheet), setting its fax and e-mail flags. `window`'s
// thread waits for the answer no longer than kCapabilityWait
// (capability_query.h), with text 1617 on `window`'s top-level window; a
// device that has not answered by then leaves both allowed and the query
// pending, for a later call to take its answer without waiting again.
void SettleCapabilities(FAXUICONTEXT* context, HWND window);

// Places left in `list` under the 400-recipient limit.
std::size_t FreePlaces(const RecipientList& list);

// Runs the viewer (OpenAddressViewerNew, else OpenAddressViewer) from the
// Send page `page` for the context's printer and reads the file it leaves,
// deleting it; an earlier file is deleted before the viewer runs. Before
// the newer entry a pending capability query asks the device first, and a
// device allowing neither fax nor e-mail is warned about (message 1614).
// nullopt when bookview or both entries are missing, the viewer does not
// answer 1, the fax data folder cannot be made, or no readable file was
// left (the user cancelled, or the file was refused).
std::optional<AddressBookResult> OpenAddressBook(FAXUICONTEXT* context, HWND page);

}  // namespace mfd::faxui
