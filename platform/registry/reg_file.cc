// REGEDIT4 import and export.

#include "platform/registry/reg_file.h"

#include <cstdio>
#include <cstring>

#include "platform/registry/hive.h"
#include "platform/win32/ascii.h"
#include "platform/win32/private_file.h"

namespace mfd::registry::internal {
namespace {

// Turns registry keys into REGEDIT4 text and back. Import parses the whole text into a list of
// operations before it applies the first, so a syntax error changes nothing in the registry.
// Applying then runs in file order, as each value goes to the key that the latest key section
// opened. Export walks the key recursively and formats its values in a form the parser accepts,
// building the full text in memory before the caller's string or the file is touched.
constexpr std::size_t kWrapColumn = 76;

using win32::EqualsNoCase;
using win32::TrimBlanks;

// Takes long and short names in any letter case. Another root, such as HKEY_USERS, gives null,
// which the parser reports as an unknown root key.
HKEY RootByName(std::string_view name) {
  if (EqualsNoCase(name, "HKEY_CURRENT_USER") || EqualsNoCase(name, "HKCU")) {
    return HKEY_CURRENT_USER;
  }
  if (EqualsNoCase(name, "HKEY_LOCAL_MACHINE") || EqualsNoCase(name, "HKLM")) {
    return HKEY_LOCAL_MACHINE;
  }
  if (EqualsNoCase(name, "HKEY_CLASSES_ROOT") || EqualsNoCase(name, "HKCR")) {
    return HKEY_CLASSES_ROOT;
  }
  return nullptr;
}

// Whether the line ends with a "\" outside any quoted string (a hex value
// going on in the next line).
bool Continues(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted && c == '\\') {
      ++i;
      continue;
    }
    if (c == '"') quoted = !quoted;
  }
  return !quoted && !line.empty() && line.back() == '\\';
}

// Reads a quoted string at the front of `s` (escapes \\ and \"), advancing
// past it.
bool ReadQuoted(std::string_view& s, std::string* out) {
  // `s` moves forward on success alone: "a\"b"=1 puts a"b into `out` and leaves =1. On failure `s`
  // is as before, but `out` may hold part of the text.
  if (s.empty() || s.front() != '"') return false;
  out->clear();
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\\') {
      if (i + 1 >= s.size()) return false;
      char next = s[++i];
      if (next != '\\' && next != '"') return false;
      *out += next;
    } else if (c == '"') {
      s.remove_prefix(i + 1);
      return true;
    } else {
      *out += c;
    }
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads pairs of hex digits split by commas, with blanks allowed around them: "0a, ff" gives the
// bytes 10 and 255. An empty list is valid and gives no data; a single digit is refused.
bool ParseHexBytes(std::string_view s, std::string* out) {
  out->clear();
  s = TrimBlanks(s);
  if (s.empty()) return true;
  while (true) {
    s = TrimBlanks(s);
    if (s.size() < 2 || HexDigit(s[0]) < 0 || HexDigit(s[1]) < 0) return false;
    out->push_back(static_cast<char>(HexDigit(s[0]) * 16 + HexDigit(s[1])));
    s.remove_prefix(2);
    s = TrimBlanks(s);
    if (s.empty()) return true;
    if (s.front() != ',') return false;
    s.remove_prefix(1);
    // regedit leaves a trailing comma before a continuation.
    if (TrimBlanks(s).empty()) return true;
  }
}

bool ParseValue(std::string_view s, RegOperation* op) {
  s = TrimBlanks(s);
  // Just a bare - deletes the value; a quoted "-" is read below as a string.
  if (s == "-") {
    op->kind = RegOperation::Kind::kDeleteValue;
    return true;
  }
  op->kind = RegOperation::Kind::kSetValue;
  if (!s.empty() && s.front() == '"') {
    std::string text;
    if (!ReadQuoted(s, &text) || !TrimBlanks(s).empty()) return false;
    op->type = REG_SZ;
    op->data = text;
    op->data += '\0';
    return true;
  }
  if (s.size() > 6 && EqualsNoCase(s.substr(0, 6), "dword:")) {
    std::string_view digits = TrimBlanks(s.substr(6));
    // Eight hex digits fill a DWORD exactly, so this limit keeps the sum below from overflowing.
    if (digits.empty() || digits.size() > 8) return false;
    DWORD value = 0;
    for (char c : digits) {
      if (HexDigit(c) < 0) return false;
      value = value * 16 + static_cast<DWORD>(HexDigit(c));
    }
    op->type = REG_DWORD;
    // Stored in the machine's byte order, the way Key::GetDword copies it back out.
    op->data.assign(reinterpret_cast<const char*>(&value), sizeof value);
    return true;
  }
  if (s.size() >= 4 && EqualsNoCase(s.substr(0, 3), "hex")) {
    s.remove_prefix(3);
    op->type = REG_BINARY;
    if (s.front() == '(') {
      std::size_t close = s.find(')');
      // `close` counts from the "(", so 1 means empty brackets and 9 means eight digits, the most
      // a DWORD holds. For "(2):" it is 2 and the type becomes 2.
      if (close == std::string_view::npos || close == 1 || close > 9) return false;
      DWORD type = 0;
      for (char c : s.substr(1, close - 1)) {
        if (HexDigit(c) < 0) return false;
        type = type * 16 + static_cast<DWORD>(HexDigit(c));
      }
      op->type = type;
      s.remove_prefix(close + 1);
    }
    if (s.empty() || s.front() != ':') return false;
    return ParseHexBytes(s.substr(1), &op->data);
  }
  return false;
}

// The inverse of ReadQuoted: C:\a is written as "C:\\a".
std::string Escape(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string RootName(HKEY root) {
  if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (root == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  if (root == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
  return {};
}

bool ParseRegText(std::string_view text, std::vector<RegOperation>* operations,
                  std::string* error) {
  operations->clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool header = false;
  bool in_key = false;
  HKEY root = nullptr;
  std::string path;
  std::size_t line_number = 0;
  auto fail = [&](std::size_t line, const char* why) {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  while (!text.empty()) {
    // One logical line: physical lines joined while they end with "\".
    std::size_t first_line = line_number + 1;
    std::string logical;
    while (true) {
      std::size_t end = text.find('\n');
      std::string_view physical = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      ++line_number;
      std::string_view trimmed = TrimBlanks(physical);
      if (!logical.empty()) trimmed = TrimBlanks(trimmed);
      // With no text left there is nothing to join, so a last "\" stays in the line and the value
      // parser rejects it.
      if (Continues(trimmed) && !text.empty()) {
        logical.append(trimmed.substr(0, trimmed.size() - 1));
        continue;
      }
      logical.append(trimmed);
      break;
    }
    std::string_view line = TrimBlanks(logical);
    if (line.empty() || line.front() == ';') continue;
    if (!header) {
      if (line != "REGEDIT4" && line != "Windows Registry Editor Version 5.00") {
        return fail(first_line, "not a REGEDIT4 file");
      }
      header = true;
      continue;
    }
    if (line.front() == '[') {
      if (line.back() != ']') return fail(first_line, "unterminated key name");
      std::string_view name = line.substr(1, line.size() - 2);
      // [-HKCU\A\B] asks for deletion: the minus is cut off, the root is HKCU and the path is A\B.
      bool remove = !name.empty() && name.front() == '-';
      if (remove) name.remove_prefix(1);
      std::size_t slash = name.find('\\');
      root = RootByName(name.substr(0, slash));
      if (root == nullptr) return fail(first_line, "unknown root key");
      path = slash == std::string_view::npos ? "" : std::string(name.substr(slash + 1));
      std::vector<std::string_view> parts;
      // The path is later passed as a C string, which a NUL would cut short, so a deletion could
      // hit a different key, higher up.
      if (path.find('\0') != std::string::npos) return fail(first_line, "bad key name");
      RegOperation op;
      op.kind = remove ? RegOperation::Kind::kDeleteKey : RegOperation::Kind::kCreateKey;
      op.root = root;
      op.path = path;
      // Without this check [-HKCR] would reach RegDeleteTree with an empty path, and that call
      // would put Software\Classes in front and delete that whole key.
      if (remove && path.empty()) return fail(first_line, "a root key cannot be deleted");
      operations->push_back(op);
      // A deletion leaves no open key for values to go to, so any value before the next key
      // section is an error.
      in_key = !remove;
      continue;
    }
    if (!in_key) return fail(first_line, "value outside a key");
    RegOperation op;
    // For values, root and path serve the importer's error message; the value itself goes to the
    // key already open.
    op.root = root;
    op.path = path;
    std::string_view rest = line;
    // "@" stands for the default value, whose name is left empty.
    if (rest.front() == '@') {
      rest.remove_prefix(1);
    } else if (!ReadQuoted(rest, &op.name)) {
      return fail(first_line, "bad value name");
    }
    rest = TrimBlanks(rest);
    if (rest.empty() || rest.front() != '=') return fail(first_line, "missing '='");
    if (!ParseValue(rest.substr(1), &op)) return fail(first_line, "bad value");
    operations->push_back(std::move(op));
  }
  // Reached by empty text, or by text made up of blank lines and comments.
  if (!header) return fail(line_number, "not a REGEDIT4 file");
  return true;
}

std::string FormatRegValue(std::string_view name, DWORD type,
                           std::string_view data) {
  std::string line = name.empty() ? "@" : Escape(name);
  line += '=';
  if (type == REG_SZ && !data.empty() && data.back() == '\0') {
    std::string_view text = data.substr(0, data.size() - 1);
    bool plain = true;
    for (char c : text) {
      // A control character such as a newline would break the one-line quoted form, so such a
      // string falls through to the hex form, which keeps its bytes exactly.
      if (static_cast<unsigned char>(c) < 0x20) plain = false;
    }
    if (plain) return line + Escape(text);
  }
  if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
    DWORD value;
    std::memcpy(&value, data.data(), sizeof value);
    char digits[16];
    std::snprintf(digits, sizeof digits, "dword:%08x", value);
    return line + digits;
  }
  if (type == REG_BINARY) {
    line += "hex:";
  } else {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", type);
    line += prefix;
  }
  std::size_t column = line.size();
  for (std::size_t i = 0; i < data.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(data[i]));
    line += byte;
    column += 2;
    if (i + 1 < data.size()) {
      line += ',';
      ++column;
      // Breaks after a comma, so rejoined lines form a plain list again. A continuation starts at
      // column 2 and each byte takes 3, so it holds 25 bytes (2 + 75 = 77) before the next break.
      if (column >= kWrapColumn) {
        line += "\\\n  ";
        column = 2;
      }
    }
  }
  return line;
}

LONG WriteKeyText(HKEY key, const std::string& full_name, bool subtree,
                  std::string* out) {
  *out += "[" + full_name + "]\n";
  std::string name;
  ValueData value;
  // Values must come before the subkeys' sections, because a value line belongs to the nearest
  // section header above it.
  for (DWORD i = 0;; ++i) {
    LONG s = EnumValueEntry(key, i, &name, &value);
    if (s == ERROR_NO_MORE_ITEMS) break;
    if (s != ERROR_SUCCESS) return s;
    *out += FormatRegValue(name, value.type, value.data) + "\n";
  }
  *out += "\n";
  for (DWORD i = 0;; ++i) {
    LONG s = EnumKeyName(key, i, &name);
    if (s == ERROR_NO_MORE_ITEMS) break;
    if (s != ERROR_SUCCESS) return s;
    if (!subtree) {
      *out += "[" + full_name + "\\" + name + "]\n";
      continue;
    }
    HKEY child;
    s = RegOpenKeyEx(key, name.c_str(), 0, KEY_READ, &child);
    if (s != ERROR_SUCCESS) return s;
    s = WriteKeyText(child, full_name + "\\" + name, true, out);
    // Closed before the status is checked, so a failure deeper in the tree leaves no handle open
    // on the way up.
    RegCloseKey(child);
    if (s != ERROR_SUCCESS) return s;
  }
  return ERROR_SUCCESS;
}

}  // namespace mfd::registry::internal

namespace mfd::registry {

using internal::RegOperation;

LONG ImportRegText(std::string_view text, std::string* error) {
  std::vector<RegOperation> operations;
  std::string why;
  if (!internal::ParseRegText(text, &operations, &why)) {
    if (error) *error = why;
    return ERROR_BAD_FORMAT;
  }
  Key current;
  // Stops at the first operation that fails; those already applied stay in place.
  for (const RegOperation& op : operations) {
    LONG s = ERROR_SUCCESS;
    switch (op.kind) {
      case RegOperation::Kind::kCreateKey:
        // Opens the key if it exists. The assignment closes the key of the section before.
        current = Key::Create(op.root, op.path, KEY_ALL_ACCESS, &s);
        break;
      case RegOperation::Kind::kDeleteKey:
        current.Close();
        s = RegDeleteTree(op.root, op.path.c_str());
        // A key that is already gone counts as deleted, so the same file can be imported again.
        if (s == ERROR_FILE_NOT_FOUND) s = ERROR_SUCCESS;
        break;
      case RegOperation::Kind::kSetValue:
        // `current` is open here: the parser accepts values just after a key section, and a failed
        // Create has already returned.
        s = RegSetValueEx(current.get(), op.name.c_str(), 0, op.type,
                          reinterpret_cast<const BYTE*>(op.data.data()),
                          static_cast<DWORD>(op.data.size()));
        break;
      case RegOperation::Kind::kDeleteValue:
        s = RegDeleteValue(current.get(), op.name.c_str());
        if (s == ERROR_FILE_NOT_FOUND) s = ERROR_SUCCESS;
        break;
    }
    if (s != ERROR_SUCCESS) {
      if (error) {
        *error = "cannot apply [" + internal::RootName(op.root) + "\\" +
                 op.path + "]: error " + std::to_string(s);
      }
      return s;
    }
  }
  return ERROR_SUCCESS;
}

LONG ImportRegFile(const std::string& path, std::string* error) {
  // Far above any export of the system's keys; a bigger file is not one of ours.
  constexpr std::size_t kRegFileLimit = std::size_t{64} << 20;
  Result<std::string> text = win32::ReadRegularFile(path, kRegFileLimit);
  if (!text) {
    if (error) *error = text.error().message;
    // A missing file keeps its own status; any other read failure becomes ERROR_INVALID_DATA, with
    // the reader's message in `error`.
    return text.error().kind == ErrorKind::kNotFound ? ERROR_FILE_NOT_FOUND
                                                      : ERROR_INVALID_DATA;
  }
  return ImportRegText(*text, error);
}

LONG ExportRegText(HKEY root, std::string_view path, std::string* text) {
  std::string root_name = internal::RootName(root);
  // The root must be one that RootName can write, as the section headers start with it; a handle
  // to an ordinary open key is refused.
  if (root_name.empty() || text == nullptr) return ERROR_INVALID_PARAMETER;
  LONG s;
  Key key = Key::Open(root, path, KEY_READ, &s);
  if (!key) return s;
  std::string out = "REGEDIT4\n\n";
  // The path may end in "\", which opening allows. It is stripped from the name, as subkey headers
  // add their own: "Software\" must not lead to Software\\Sub.
  std::string full = root_name;
  if (!path.empty()) full += "\\" + std::string(path);
  while (!full.empty() && full.back() == '\\') full.pop_back();
  s = internal::WriteKeyText(key.get(), full, true, &out);
  if (s != ERROR_SUCCESS) return s;
  *text = std::move(out);
  return ERROR_SUCCESS;
}

LONG ExportRegFile(HKEY root, std::string_view path, const std::string& file) {
  std::string text;
  // A nonzero status is a failure, and it returns before `file` is written, so an earlier export
  // there survives.
  if (LONG s = ExportRegText(root, path, &text)) return s;
  // A link at `file` is replaced, never written through; the file is 0600.
  return win32::WritePrivateFile(file, text) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

}  // namespace mfd::registry
