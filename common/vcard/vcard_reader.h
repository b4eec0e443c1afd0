// Reads vCard text exported by desktop address books: version 2.1 (ENCODING=
// QUOTED-PRINTABLE with soft line breaks, CHARSET=, raw 8-bit text), 3.0
// (backslash escapes, TYPE= lists, quoted parameter values) and 4.0, with
// folded lines (a line break followed by a space or tab continues the line)
// and CRLF or LF line ends.
//
// Text is decoded to UTF-8: by its CHARSET when one is given (UTF-8, the
// Windows pages, ISO-8859-1, Shift_JIS, GB2312/GBK, Big5, EUC-KR), else as
// UTF-8 when it is valid UTF-8, else in the process's ANSI code page.
// Undecodable bytes become U+FFFD. BASE64 / ENCODING=b values (photos,
// sounds) are not text and are dropped.
//
// The reader works on a caller's bounded view and never reads past it; it
// does not fail: lines outside a card and lines without ':' are skipped, and
// a card cut off by the end of the text is kept with what it holds.
#pragma once

#include <string_view>
#include <vector>

#include "common/vcard/vcard.h"

namespace mfd::vcard {

std::vector<Card> ReadCards(std::string_view text);

}  // namespace mfd::vcard
