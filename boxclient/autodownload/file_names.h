// File and folder names made from the names a device gives its folders and
// documents.
#pragma once

#include <string>
#include <string_view>

// `name` as one safe name inside the target folder: each of \ / : * ? < > | "
// and every control character becomes "_"; trailing dots and blanks are
// dropped; a name left empty or of dots and blanks only ("", ".", "..",
// "...", " ") becomes "_". Other bytes (UTF-8 included) stay as they are.
std::string SanitizeFileName(std::string_view name);

// The file name a device's folder or document name field gives (its text in
// the ANSI code page, up to the first NUL): UTF-8, each byte the page
// cannot read as "_" (so that the name can be saved in that page), then
// SanitizeFileName.
// The automatic download and the save-as dialog's proposal both use it, so a
// name never reaches outside the folder the user chose.
std::string DeviceFileName(const char (&field)[256]);
