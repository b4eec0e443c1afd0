// Interface of contactdb.so, the private contact and group database.
//
// Callers load the library by name and look each export up by its plain name
// (LoadLibrary / GetProcAddress); the function-pointer types below spell the
// signatures. The records cross the interface in caller-owned storage with
// exactly this layout (natural alignment, 64-bit pointers); all text is
// NUL-terminated 8-bit text in the process's ANSI code page.
//
// The library keeps one process-wide file stream: `Open` attaches it to one
// book file, the other exports work on the file open at the time of the call,
// `Close` detaches it. Every export holds one process-wide lock for its whole
// run, so exports of several threads never interleave inside one another; a
// sequence of calls (Open ... Close) is still the caller's to keep.
//
// Results: 1 or a positive count / id for success, 0 or a negative
// kContactDb* code for failure, as documented per export in contactdb.cc.
#pragma once

#include <cstddef>
#include <cstdint>

struct ContactEntry {
  char first_name[33];
  char last_name[33];
  char company_name[65];
  char department_name[65];
  char fax_number[129];
  char fax_number2[129];
  char email_address[193];
  char notes[257];
  char furigana[65];
  char prefix[6];
  char suffix[6];
  char display_name[101];
  char one_touch_id[6];
  char sub_address[21];
  char sender_identification[21];
  char sep[21];
  char password[21];
  std::uint8_t oversea_calls;
  std::uint8_t error_correction_mode;
  std::uint8_t print_transmission_report;
  std::uint8_t attenuation;
  std::uint8_t short_protocol;
  std::uint8_t line_monitor;
  std::uint8_t transmission_type;
  std::uint8_t line_selection;
  std::uint8_t use_sub_add_sid;
  std::uint8_t use_device_settings;
  std::uint8_t fax_mode;
  std::uint8_t option_type;
  std::uint32_t resolution;
  std::uint32_t compression;
  std::uint32_t page_width;
  char security_text1[31];
  char security_text2[31];
  char security_text3[15];
  std::int32_t contact_id;  // 0 = not yet stored
  // Device book only: element k-1 is the kind of membership in group key k
  // (1 fax, 2 e-mail, 5 both, 0 none).
  std::int32_t group_membership_kinds[400];
};
static_assert(sizeof(ContactEntry) == 2880);
static_assert(offsetof(ContactEntry, oversea_calls) == 1172);
static_assert(offsetof(ContactEntry, resolution) == 1184);
static_assert(offsetof(ContactEntry, contact_id) == 1276);

struct ContactSearchResult {
  char group_names[400][65];  // groups that hold the found contact
  char display_name[101];
  char fax_number[129];
  char email_address[193];
  char furigana[65];  // criteria search only
  char department_name[65];
  char company_name[65];
  char first_name[33];
  char last_name[33];
  char fax_number2[129];
  char notes[257];
  std::int32_t contact_id;   // 0 = nothing found yet
  std::int32_t group_count;  // valid entries of group_names and group_keys
  std::int32_t group_keys[400];
};
static_assert(sizeof(ContactSearchResult) == 28680);
static_assert(offsetof(ContactSearchResult, contact_id) == 27072);

// Match modes of a SearchCriterion.
enum SearchMatchMode : std::int32_t {
  kMatchContains = 0,
  kMatchBeginsWith = 1,
  kMatchEndsWith = 2,
  kMatchEquals = 3,
};

// One node of the list the criteria search takes. `field_name` is the
// language library's display text of a searchable field (strings 119, 68,
// 69, 139, 140, 130, 239 of KVLang).
struct SearchCriterion {
  char field_name[256];
  char value[260];
  std::int32_t match_mode;
  SearchCriterion* next;  // null at the end
};
static_assert(sizeof(SearchCriterion) == 528);

// Result codes of the exports.
inline constexpr int kContactDbOk = 1;
inline constexpr int kContactDbEnd = 0;  // end of a walk; a file cannot be opened
inline constexpr int kContactDbGroupsFull = -2;
inline constexpr int kContactDbContactsFull = -3;
inline constexpr int kContactDbNotInUse = -6;
inline constexpr int kContactDbEmpty = -7;
inline constexpr int kContactDbNoMemory = -8;
inline constexpr int kContactDbWriteFailed = -9;
inline constexpr int kContactDbReadFailed = -10;
inline constexpr int kContactDbGroupFull = -12;

// What one book holds (past them: kContactDbContactsFull, kContactDbGroupsFull,
// kContactDbGroupFull); a group's member list has kContactDbMaxMembers places.
inline constexpr int kContactDbMaxContacts = 2000;
inline constexpr int kContactDbMaxGroups = 200;
inline constexpr int kContactDbMaxMembers = 400;

// AddNewContact modes.
inline constexpr int kAddContactStore = 2;
inline constexpr int kAddContactRewrite = 3;
inline constexpr int kAddContactToGroup = 4;
// AddNewGroup modes.
inline constexpr int kAddGroupCreate = 5;
inline constexpr int kAddGroupRename = 3;

extern "C" {
using ContactDbOpenFn = int (*)(const char* file_name, char mode);
using ContactDbCloseFn = int (*)();
using AddNewContactFn = int (*)(ContactEntry* entry, int group_key, int mode,
                                const char* contact_file);
using AddNewGroupFn = int (*)(const char* name, int group_key,
                              const char* group_file, int mode,
                              const char* furigana, const void* group_code);
using GetContactFn = int (*)(ContactEntry* entry);
using DeleteContactFn = int (*)(int group_key, int contact_id);
using DeleteGroupFn = int (*)(int group_key);
using GetGroupCountFn = int (*)();
using GetFirstContactFn = int (*)(int group_key);
using GetNextContactFn = int (*)(int group_key, int* member_ids,
                                 char* furigana, int* group_code);
using GetContactCountFn = int (*)();
using FindByPersonFn = int (*)(const char* name, const char* fax_number,
                               const char* email_address,
                               ContactSearchResult* result,
                               const char* contact_file);
using GetGroupNameFn = int (*)(char* name, int* group_key);
using PopulateContactFn = int (*)(ContactEntry* entry);
using RetriveNewGroupKeyFn = int (*)();
using RetriveOneTouchIdFn = int (*)(ContactEntry* entry);
using FindDetailContactFn = int (*)(SearchCriterion* first, int count,
                                    ContactSearchResult* result,
                                    const char* contact_file);
using DeleteFromGroupFn = int (*)(int contact_id);
using GroupPasteFn = int (*)(int source_key, const char* source_group_file,
                             int new_key);
using RetrivePublicOneTouchIdFn = int (*)(ContactEntry* entry);
}
