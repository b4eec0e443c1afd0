// The address viewer's vCard import and export of single contacts, on the
// vCard codec of common/vcard.
//
// Fields exchanged: first and last name, prefix, suffix, company, fax 1
// (TEL typed FAX and WORK), fax 2 (FAX and HOME), e-mail; the display name
// is read from FN and written as FN, the card's third line. Department,
// notes, furigana, the one-touch id and the fax options are neither read nor
// written. The import reads vCard 2.1 (quoted-printable, CHARSET=), 3.0 and
// 4.0; the export writes vCard 3.0 in UTF-8. The books hold text in the
// process's ANSI code page: values are converted on the way, and cut to
// their fields without splitting a character.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "addressbook/viewer/bookfiles/book_file_messages.h"
#include "addressbook/viewer/bookfiles/import_book_swap.h"

namespace mfd::bookview {

struct VCardResult {
  bool done = false;
  BookFileMessages messages;  // in the order to show
};

// Reads the first card of `vcf` and, when it has a first name and a fax
// number or an e-mail address, makes it the only contact of the import book
// `book` (no groups). A refused or unreadable card leaves the old book as it
// was (387, 384); so does a failed store (344, 345). Cards after the first
// are counted in a warning (922).
VCardResult ImportVCardFile(const std::filesystem::path& vcf, const BookFileNames& book);

// Writes contact `contact_id` of the book whose contact file is
// `contact_file` to `target` (a private file: a temporary name renamed over
// it). An e-mail address that fails the address check is left out, and the
// result carries a notice of it. Failures leave no new file: 344 (the book
// cannot be opened), 348 (the contact cannot be read), 385 (the file cannot
// be written).
VCardResult ExportVCardFile(const std::filesystem::path& target,
                            const std::string& contact_file, int contact_id);

// The export's address check: one "@", neither first nor last; a domain
// without any of !#$%&'*+/?^_`{|}~@ (hyphens are fine); a local part of
// letters, digits and - . ! # $ % & * + / ? ^ _ ` { | } ~.
bool PassesVCardEmailCheck(std::string_view address);

}  // namespace mfd::bookview
