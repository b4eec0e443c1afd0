// The name rules both imports apply to an entry before storing it: the
// blank-name test and the composition of an empty display name.
#pragma once

#include "common/bookapi/contactdb.h"
#include "platform/win32/types.h"

namespace mfd::bookmgr {

// True when the entry must be skipped: first and last name both empty, or
// either one blank (only spaces and double-byte blanks).
bool HasMissingName(UINT code_page, const ContactEntry& entry);

// Composes an empty display name from the names, at most 70 bytes, never
// splitting a character: under 932 the last name, a space, the first name;
// otherwise the first name, a space, the last name. False when the display
// name is then a single space (the entry must be skipped).
bool ComposeImportedDisplayName(UINT code_page, ContactEntry* entry);

}  // namespace mfd::bookmgr
