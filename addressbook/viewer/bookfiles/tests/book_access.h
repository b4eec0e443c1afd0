// Test access to the books through contactdb.so, bound by name as the file
// modules bind it (one instance of the library in the process), and small
// file helpers.
#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/bookapi/contactdb.h"

namespace mfd::bookview::test {

inline constexpr char kImportContacts[] = "ImportConDB";
inline constexpr char kImportGroups[] = "ImportGrpDB";
inline constexpr char kPrivateContacts[] = "KVConDB";
inline constexpr char kPrivateGroups[] = "KVGrpDB";

struct StoredGroup {
  std::string name;
  int key = 0;
  std::string furigana;
  std::vector<int> members;

  bool operator==(const StoredGroup&) const = default;
};
void PrintTo(const StoredGroup& group, std::ostream* out);

// The folder of the books (made when missing).
std::filesystem::path BookFolder();

// Every contact of the book, in ascending id.
std::vector<ContactEntry> Contacts(const std::string& contact_file);
// Every group of the book in key order, with its furigana and members.
std::vector<StoredGroup> Groups(const std::string& group_file);

// Stores `entry` (its id set) and returns AddNewContact's result.
int StoreContact(const std::string& contact_file, ContactEntry& entry);
// Creates a group under the next free key; returns the key or the failure.
int CreateGroup(const std::string& group_file, const std::string& name,
                const std::string& furigana = "");
int AddMember(const std::string& contact_file, int contact_id, int group_key);

// An entry with a first name, a last name and the given fax and e-mail.
ContactEntry Person(const std::string& first, const std::string& last,
                    const std::string& fax = "0311112222", const std::string& email = "");

void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& file);

// The file read by Python's csv module (RFC 4180, the default dialect):
// its rows of fields, or one row holding the error text when it fails.
std::vector<std::vector<std::string>> PythonCsvRows(const std::filesystem::path& file);

// The one card of a vCard file as python3-vobject reads it (UTF-8 values):
// "fn", "given", "family", "prefix", "suffix", "org", "email" and "tel
// <TYPES>" for each TEL; {"error": text} when it cannot be read.
std::map<std::string, std::string> PythonVobjectFields(const std::filesystem::path& file);

}  // namespace mfd::bookview::test
