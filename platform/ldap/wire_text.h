// Text a session sends, from the caller's ANSI code page to the UTF-8 that
// LDAPv3 strings are (RFC 4511), as the Windows library's narrow functions
// convert theirs. Part of the LDAP layer; Session uses it on every string it
// sends, and it is public only so that its edge cases can be tested alone.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace mfd::ldap {

// A DN, bind name or password in `code_page` as UTF-8. Undecodable bytes
// become U+FFFD; an unsupported page leaves the text as it is.
std::string WireText(std::string_view text, UINT code_page);

// A search filter (RFC 4515 text) in `code_page` as UTF-8. A "\XX" escape
// stays as written (binary and ASCII values keep their meaning), except
// where it holds the trail byte of a double-byte character whose lead byte
// is written plainly: callers that escape byte by byte turn the Shift-JIS
// "ソ" (83 5C) into 83 "\5c", and that pair is read back as the character.
// So an unescaped "ソ" followed by two hex digits is misread; escape its
// trail byte or the digits. Only non-ASCII characters change, so the
// filter's structure and its escapes of NUL, '*', '(', ')' and '\' stay
// right after the conversion.
std::string WireFilter(std::string_view filter, UINT code_page);

}  // namespace mfd::ldap
