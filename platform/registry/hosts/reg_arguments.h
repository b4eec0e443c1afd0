// The command line of the reg program: a verb, then a key or file and the
// verb's switches. Switches begin with "/" or "-" and are read in any letter
// case; the argument after /v, /t or /d is taken as it stands.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/registry/registry.h"

namespace mfd::registry::reg {

enum class Verb { kQuery, kAdd, kDelete, kImport, kExport, kHelp };

// A key as the person names it: a root (HKEY_CURRENT_USER or HKCU,
// HKEY_LOCAL_MACHINE or HKLM, HKEY_CLASSES_ROOT or HKCR), then "\"-separated
// subkeys. A trailing "\" is dropped; an empty part is refused.
struct KeyName {
  HKEY root = nullptr;
  std::string path;  // below the root; "" for the root itself

  // The full name with the root's long name, as output shows it.
  std::string FullName() const;
  std::string ChildName(std::string_view child) const;
};

Result<KeyName> ParseKeyName(std::string_view text);

struct Arguments {
  Verb verb = Verb::kHelp;
  KeyName key;                            // all verbs but import
  std::string file;                       // import, export
  std::optional<std::string> value_name;  // /v NAME, or "" for /ve
  bool subtree = false;                   // /s
  std::optional<std::string> type;        // /t
  std::optional<std::string> data;        // /d
  bool force = false;                     // /f (add, delete), /y (export)
};

// The arguments after the program's name. Refuses a switch the verb does
// not take, a repeated one and a missing operand, with a one-line reason.
Result<Arguments> ParseArguments(std::span<char* const> arguments);

}  // namespace mfd::registry::reg
