/*
 * Drives contact and group files through contactdb.so for the tests, and reads exported files back
 * with Python, so that they are judged by a reader other than the program's own. The book helpers
 * share the one binding held by Db(): each opens the file it needs, calls functions looked up by
 * name and closes the book again before it returns. The Python helpers run a script in a child
 * process that prints its values in hex, and decode that text into fields or rows.
 */
#include "addressbook/viewer/bookfiles/tests/book_access.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/bookapi/contactdb_binding.h"
#include "common/abfiles/book_folder.h"

namespace mfd::bookview::test {
namespace {

const contactdb::ContactDbBinding& Db() {
  static const contactdb::ContactDbBinding db;
  return db;
}

// ADD_FAILURE is used because gtest's fatal macros return without a value, which a function
// returning a pointer cannot do. The message names the missing function.
template <typename Function>
Function Export(const char* name) {
  Function function = Db().Get<Function>(name);
  if (function == nullptr) ADD_FAILURE() << "contactdb.so lacks " << name;
  return function;
}

// Takes two digits at a time, so "416e" gives "An"; empty text gives an empty string, and a single
// digit left at the end is dropped.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

}  // namespace

// gtest finds this by its name and argument type, and uses it to show the groups when a comparison
// fails.
void PrintTo(const StoredGroup& group, std::ostream* out) {
  *out << "{" << group.name << ", " << group.key << ", " << group.furigana << ", {";
  for (int id : group.members) *out << id << " ";
  *out << "}}";
}

std::filesystem::path BookFolder() { return abfiles::OwnBookFolder().value(); }

// A book that cannot be opened gives an empty list, just as a book without contacts does.
std::vector<ContactEntry> Contacts(const std::string& contact_file) {
  std::vector<ContactEntry> contacts;
  if (!Db().OpenWithRetry(contact_file, 'r')) return contacts;
  const auto populate = Export<PopulateContactFn>("PopulateContact");
  ContactEntry entry{};
  while (populate(&entry) > 0) {
    contacts.push_back(entry);
    // Cleared before the next call so that nothing of the previous contact can show through in the
    // next.
    entry = ContactEntry{};
  }
  Db().Close();
  return contacts;
}

// Works in two passes: the first collects names and keys, the second opens the file again and
// fetches furigana and members for each key.
std::vector<StoredGroup> Groups(const std::string& group_file) {
  std::vector<StoredGroup> groups;
  if (!Db().OpenWithRetry(group_file, 'r')) return groups;
  const auto name_of = Export<GetGroupNameFn>("GetGroupName");
  const auto next = Export<GetNextContactFn>("GetNextContact");
  char name[65] = {};
  int key = 0;
  while (name_of(name, &key) == kContactDbOk) groups.push_back({name, key, "", {}});
  // The walk's end leaves the stream at the end of the file.
  Db().Close();
  if (!Db().OpenWithRetry(group_file, 'r')) return groups;
  for (StoredGroup& group : groups) {
    int ids[400] = {};
    char furigana[65] = {};
    int code[2] = {};
    // A failed lookup is reported but the loop goes on, so the group stays in the list with
    // whatever the buffers hold.
    EXPECT_EQ(next(group.key, ids, furigana, code), kContactDbOk);
    group.furigana = furigana;
    // The array starts zeroed and 0 is not taken as a contact id, so unused slots drop out.
    for (int id : ids) {
      if (id != 0) group.members.push_back(id);
    }
  }
  Db().Close();
  return groups;
}

// The id is cleared so that the contact is stored as a new one; afterwards the entry carries the
// id it was given, which callers pass on to AddMember.
int StoreContact(const std::string& contact_file, ContactEntry& entry) {
  if (!Db().OpenWithRetry(contact_file, 'w')) return kContactDbEnd;
  entry.contact_id = 0;
  const int result = Export<AddNewContactFn>("AddNewContact")(&entry, 0, kAddContactStore,
                                                              contact_file.c_str());
  Db().Close();
  return result;
}

int CreateGroup(const std::string& group_file, const std::string& name,
                const std::string& furigana) {
  if (!Db().OpenWithRetry(group_file, 'w')) return kContactDbEnd;
  const int key = Export<RetriveNewGroupKeyFn>("RetriveNewGroupKey")();
  const char code[8] = {};
  // A key of 0 or less is a failure and is handed on as the result without trying to make the
  // group.
  const int created = key > 0 ? Export<AddNewGroupFn>("AddNewGroup")(
                                    name.c_str(), key, group_file.c_str(), kAddGroupCreate,
                                    furigana.c_str(), code)
                              : key;
  Db().Close();
  return created == kContactDbOk ? key : created;
}

int AddMember(const std::string& contact_file, int contact_id, int group_key) {
  if (!Db().OpenWithRetry(contact_file, 'w')) return kContactDbEnd;
  // AddNewContact takes a whole entry, so the stored contact is read by its id first and then
  // passed on with the group's key.
  ContactEntry entry{};
  entry.contact_id = contact_id;
  Export<GetContactFn>("GetContact")(&entry);
  const int result = Export<AddNewContactFn>("AddNewContact")(
      &entry, group_key, kAddContactToGroup, contact_file.c_str());
  Db().Close();
  return result;
}

ContactEntry Person(const std::string& first, const std::string& last, const std::string& fax,
                    const std::string& email) {
  // The entry starts zeroed and each copy leaves the last byte alone, so a text too long for its
  // field is cut and still terminated.
  ContactEntry entry{};
  std::strncpy(entry.first_name, first.c_str(), sizeof entry.first_name - 1);
  std::strncpy(entry.last_name, last.c_str(), sizeof entry.last_name - 1);
  std::strncpy(entry.fax_number, fax.c_str(), sizeof entry.fax_number - 1);
  std::strncpy(entry.email_address, email.c_str(), sizeof entry.email_address - 1);
  return entry;
}

// Replaces what the file held. Binary mode keeps CR LF as given, and the stream closes at the end
// of the statement, so the bytes are there for the next reader.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

// Runs `script` on `file` with the system's interpreter (where the Debian
// packages put their modules); its output, or nullopt when it failed.
std::optional<std::string> RunPython(const std::string& script, const std::filesystem::path& file,
                                     std::string* failure) {
  // The script and the path stand in single quotes for the shell, so neither may contain one; the
  // scripts use double quotes for that reason. Error output is merged in, which makes Python's
  // traceback the failure text.
  const std::string command =
      "/usr/bin/python3 -c '" + script + "' '" + file.string() + "' 2>&1";
  FILE* output = popen(command.c_str(), "r");
  if (output == nullptr) {
    *failure = "python3 cannot be started";
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, output)) > 0) text.append(buffer, got);
  // Waits for the interpreter and gives its exit status, which is not 0 after an uncaught Python
  // exception.
  if (pclose(output) != 0) {
    *failure = text;
    return std::nullopt;
  }
  return text;
}

}  // namespace

// Each line is a key and a value, split at blanks when read. Blanks in keys therefore travel as
// underscores, and values as hex behind an "x", so that an empty value is still a word. Two TELs
// with the same types share a key, and the later one stays.
std::map<std::string, std::string> PythonVobjectFields(const std::filesystem::path& file) {
  const std::string script =
      "import sys, vobject\n"
      "card = vobject.readOne(open(sys.argv[1], encoding=\"utf-8\", newline=\"\").read())\n"
      "def out(key, value): print(key.replace(\" \", \"_\"), \"x\" + value.encode().hex())\n"
      "out(\"fn\", card.fn.value)\n"
      "n = card.n.value\n"
      "for k in (\"given\", \"family\", \"prefix\", \"suffix\"): out(k, getattr(n, k))\n"
      "if hasattr(card, \"org\"): out(\"org\", \";\".join(card.org.value))\n"
      "if hasattr(card, \"email\"): out(\"email\", card.email.value)\n"
      "for tel in getattr(card, \"tel_list\", []):\n"
      "    out(\"tel \" + \",\".join(tel.params.get(\"TYPE\", [])), tel.value)\n";
  std::string failure;
  const std::optional<std::string> text = RunPython(script, file, &failure);
  if (!text) return {{"error", failure}};
  std::map<std::string, std::string> fields;
  std::istringstream lines(*text);
  std::string key, value;
  while (lines >> key >> value) {
    std::replace(key.begin(), key.end(), '_', ' ');
    fields[key] = FromHex(std::string_view(value).substr(1));
  }
  return fields;
}

std::vector<std::vector<std::string>> PythonCsvRows(const std::filesystem::path& file) {
  // Each row as one line of its fields in hex, so that any byte survives.
  const std::string script =
      "import csv, sys\n"
      "with open(sys.argv[1], newline=\"\", encoding=\"latin-1\") as f:\n"
      "    for row in csv.reader(f, strict=True):\n"
      "        print(\" \".join(\"x\" + v.encode(\"latin-1\").hex() for v in row))\n";
  std::string failure;
  const std::optional<std::string> text = RunPython(script, file, &failure);
  if (!text) return {{failure}};
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> row;
    std::istringstream fields(line);
    // The row a,,b arrives as "x61 x x62" and gives three fields: the lone "x" keeps the empty one
    // in its place.
    std::string field;
    while (fields >> field) row.push_back(FromHex(std::string_view(field).substr(1)));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace mfd::bookview::test
