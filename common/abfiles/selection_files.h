// The selection files of the address book's picker mode: "TempSel.dat" holds
// one entry per picked contact, "TempGrpSel.dat" one entry per group whose
// pick state the viewer tracks. The viewer, the manager's search and the
// Destinations dialog all read and write them through this module, so they
// agree on paths, section names, key names, key order and reading rules.
//
// Both files are private-profile files in the profile folder (never the book
// folder). An entry is a section named by a format with one integer
// conversion (the language library's section-name text) and the entry's
// index. Indexes are given out in increasing order by the caller, which
// keeps the count; an entry is dropped by deleting its section, which leaves
// a gap that reads as an entry with every value empty, so walkers skip it.
//
// A SelectionFile is one file held in memory: load it, read and change it,
// Save() once. A caller that must see every change on disk at once saves
// after each change. Values are the ANSI code page's bytes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/win32/profile_file.h"

namespace mfd::abfiles {

enum class SelectionFileKind {
  kContactPicks,  // TempSel.dat
  kGroupStates,   // TempGrpSel.dat
};

// "TempSel.dat" or "TempGrpSel.dat".
std::string SelectionFileName(SelectionFileKind kind);
// The file's path in the profile folder, built anew at each call.
std::string SelectionFilePath(SelectionFileKind kind);

// Creates both files empty (truncating what is there), as a picker-mode start
// does. Fails when either cannot be written.
Result<void> CreateEmptySelectionFiles();
// Deletes both files; missing files are no failure.
void DeleteSelectionFiles();

// Key names. Each ends in a blank, which is part of the name.
namespace selection_key {
inline constexpr char kContactId[] = "Contact ID: ";
inline constexpr char kAddressBook[] = "Address Book: ";
inline constexpr char kImage[] = "Image: ";
inline constexpr char kGroupName[] = "Group Name: ";
inline constexpr char kGroupKey[] = "Group Key: ";
inline constexpr char kDbFile[] = "DB File: ";
inline constexpr char kRemovalStatus[] = "Removal Status: ";
inline constexpr char kFaxSelected[] = "Fax Selected: ";
inline constexpr char kMailSelected[] = "Mail Selected: ";
}  // namespace selection_key

// Selection codes (the list's row pictures). 0, 1 and 4 say what an entry
// offers without a pick; the others are picks.
enum SelectionCode : int {
  kOffersFax = 0,
  kOffersMail = 1,
  kFaxPicked = 2,        // offers fax only
  kMailPicked = 3,       // offers e-mail only
  kOffersBoth = 4,       // also: a group whose members offer neither
  kFaxPickedOfBoth = 5,
  kMailPickedOfBoth = 6,
  kBothPicked = 7,
};
bool IsPickedCode(int code);
bool CodePicksFax(int code);   // 2, 5, 7
bool CodePicksMail(int code);  // 3, 6, 7

// The section name of entry `index`: the format's one integer conversion
// (%d, %i or %u, with optional flags and width) replaced by the index and
// "%%" by "%". The format is data, never handed to printf: any other "%"
// stays as it is, and a format without a conversion gets the index appended.
std::string SelectionSectionName(std::string_view format, int index);

// A number as the readers take it: leading blanks skipped, an optional sign,
// the digits up to the first other character; 0 when there are none. Values
// beyond the int range stop at its ends.
int ReadSelectionNumber(std::string_view text);

// Longest value a reader takes (its 256-byte buffer less the terminator).
inline constexpr std::size_t kSelectionValueLimit = 255;

struct ContactPick {
  int contact_id = 0;
  std::string book;        // display name of the contact's book
  int image = 0;           // selection code
  std::string group_name;  // group in whose member list the pick was made
  int group_key = 0;       // 0: picked outside a group
  std::string db_file;     // name of the book's contact file
  int removal_status = 0;  // 1 just before the section is deleted

  // A valid pick: not being removed and a picked code.
  bool IsValidPick() const { return removal_status == 0 && IsPickedCode(image); }
};

struct GroupState {
  std::string book;
  int group_key = 0;
  int image = 0;
  int fax_selected = 0;   // 1: the whole group was picked for fax
  int mail_selected = 0;  // 1: the whole group was picked for e-mail
};

// Who writes a new TempSel.dat entry decides its key order.
enum class PickWriter {
  // All seven keys: Contact ID, Address Book, Image, Group Name, Group Key,
  // DB File, Removal Status.
  kViewer,
  // The manager's search: Contact ID, Address Book, Image, then Group Name
  // and Group Key only for a pick that belongs to a group (a group name or a
  // key other than 0), DB File, Removal Status.
  kSearch,
};

class SelectionFile {
 public:
  // Reads the file of `kind` from the profile folder; a missing file gives
  // an empty one (every entry a gap). `section_format` names the sections.
  static Result<SelectionFile> Load(SelectionFileKind kind, std::string section_format);
  // An empty file of `kind`, saved over what is on disk by Save().
  SelectionFile(SelectionFileKind kind, std::string section_format);

  SelectionFileKind kind() const { return kind_; }
  std::string SectionName(int index) const;
  // True when the entry's section exists (false for a gap).
  bool HasEntry(int index) const;

  // Entries as the readers read them: a gap or a missing key reads empty,
  // numbers by ReadSelectionNumber, texts cut at kSelectionValueLimit bytes
  // without splitting a double-byte character.
  ContactPick ReadContact(int index) const;
  GroupState ReadGroup(int index) const;

  // Writes every key of an entry. A new section gets its keys in the
  // writer's order; keys already there keep their place.
  Result<void> WriteContact(int index, const ContactPick& pick, PickWriter writer);
  Result<void> WriteGroup(int index, const GroupState& state);

  // Rewrites one key (appended to its section when new).
  Result<void> SetNumber(int index, std::string_view key, int value);
  Result<void> SetText(int index, std::string_view key, std::string_view text);

  // The removal protocol: first mark the entry (contact: "Removal Status: "
  // 1, "Image: " the not-picked code, "Group Name: " empty; group: "Image: "
  // the not-picked code, "Fax Selected: " 0), let the group bookkeeping see
  // it as no longer picked, then delete its whole section. The caller's
  // count stays: the index is never given out again.
  Result<void> MarkContactRemoved(int index, int not_picked_code);
  Result<void> MarkGroupRemoved(int index, int not_picked_code);
  void DeleteEntry(int index);

  // The first index below `count` whose entry matches; gaps are offered to
  // `match` as empty entries like every reader meets them.
  std::optional<int> FindContact(int count,
                                 const std::function<bool(const ContactPick&)>& match) const;
  std::optional<int> FindGroup(int count,
                               const std::function<bool(const GroupState&)>& match) const;

  // Writes the whole file to its path in the profile folder.
  Result<void> Save() const;
  // The file's text as Save() writes it.
  std::string Text() const { return profile_.Text(); }

 private:
  SelectionFile(SelectionFileKind kind, std::string section_format,
                win32::ProfileFile profile);

  std::string ReadText(const std::string& section, std::string_view key) const;
  int ReadNumber(const std::string& section, std::string_view key) const;

  SelectionFileKind kind_;
  std::string format_;
  win32::ProfileFile profile_;
};

}  // namespace mfd::abfiles
