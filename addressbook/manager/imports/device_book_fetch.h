// GetAddressBook for the device book: records which device is fetched, reads
// its two book change times over SNMP, has faxbooksnmp.so walk the device
// into the exchange files, and imports them into the device-book copy.
#pragma once

namespace mfd::bookmgr {

class Language;

// `device` is the viewer's device number (-1 none chosen, -2 quietly none).
// True when a contact was stored, a list was absent on the device or a book
// limit ended the import. A fetch that ends false leaves no copy behind, so
// the viewer fetches again next time instead of showing part of a book.
bool FetchDeviceBook(const Language& language, int device);

}  // namespace mfd::bookmgr
