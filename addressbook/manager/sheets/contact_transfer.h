// Field transfer between a ContactEntry (ANSI bytes) and the contact
// sheet's page members (UTF-8): names in the code page's order, the use
// flag of SubAddress and SenderIdentification by book, options by index.
#pragma once

#include "addressbook/manager/sheets/contact_sheet.h"
#include "common/bookapi/contactdb.h"

namespace mfd::bookmgr {

// Fills the pages for a stored contact of book `book_kind`.
void EntryToSheet(const ContactEntry& entry, int book_kind, CMNGRNewContact* sheet);

// Copies the confirmed sheet back; each text is cut to its field's width
// on a character boundary. Option Type and the security texts are kept.
void SheetToEntry(const CMNGRNewContact& sheet, ContactEntry* entry);

}  // namespace mfd::bookmgr
