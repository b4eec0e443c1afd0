// Interface of bookmgr.so, the address-book manager, for its callers (the
// viewer): each export is bound by its plain name (LoadLibrary /
// GetProcAddress); the function-pointer types below spell the signatures.
// Texts cross as NUL-terminated bytes of the process's ANSI code page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bookapi/contactdb.h"

// Counters the search dialog shares with the viewer (caller's storage).
struct FindContactState {
  std::int32_t entryCount;
  std::uint8_t faxAllowed;
  std::uint8_t mailAllowed;
  std::int32_t maxDestinations;
  std::int32_t selectedCount;
  std::int32_t faxCount;
  std::int32_t mailCount;
};
static_assert(sizeof(FindContactState) == 24);
static_assert(offsetof(FindContactState, maxDestinations) == 8);

// Group names cross in buffers of this size.
inline constexpr std::size_t kGroupNameBufferSize = 65;

extern "C" {
using AddOrGetContactFn = char (*)(ContactEntry* entry, const char* book_name, int group_key,
                                   int mode);
using FindContactFn = int (*)(char ascending, int sort_field, FindContactState* state);
using AddOrGetGroupFn = int (*)(const char* book_name, char* group_name, int group_key, int mode);
using GetAddressBookFn = bool (*)(const char* book_name, int device_index);
using GetLDAPServerSettingsFn = void (*)();
using GetDeviceSettingsFn = void (*)();
using GetProtocolSettingsFn = void (*)();
using GetAddressBookFTPFn = bool (*)(int device_index);
using GetConverterSettingsFn = char (*)();
}
