// GetAddressBook for the two desktop books (texts 61 and 62): the bridge
// library writes exchange files of twelve-field lines, which are stored as
// new contacts of the book's copy and deleted, whatever ends the import.
#pragma once

namespace mfd::bookmgr {

class Language;

// True when at least one entry was stored or the book limit ended it.
bool ImportMapiBook(const Language& language);
bool ImportWabBook(const Language& language);

}  // namespace mfd::bookmgr
