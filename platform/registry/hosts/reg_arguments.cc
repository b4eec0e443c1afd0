#include "platform/registry/hosts/reg_arguments.h"

#include <vector>

#include "platform/win32/ascii.h"

namespace mfd::registry::reg {
namespace {

using win32::EqualsNoCase;

struct Root {
  const char* name;
  const char* short_name;
  HKEY key;
};
const Root kRoots[] = {
    {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
    {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},
};

struct VerbName {
  const char* name;
  Verb verb;
  std::size_t operands;  // the key, the file or both
};
const VerbName kVerbs[] = {
    {"query", Verb::kQuery, 1},   {"add", Verb::kAdd, 1},       {"delete", Verb::kDelete, 1},
    {"import", Verb::kImport, 1}, {"export", Verb::kExport, 2},
};

constexpr unsigned Bit(Verb verb) { return 1u << static_cast<unsigned>(verb); }

enum class Switch { kValue, kDefaultValue, kSubtree, kType, kData, kForce, kOverwrite };
struct SwitchName {
  const char* name;
  Switch which;
  bool takes_operand;
  unsigned verbs;  // Bit() of each verb that takes it
};
constexpr unsigned kValueVerbs = Bit(Verb::kQuery) | Bit(Verb::kAdd) | Bit(Verb::kDelete);
const SwitchName kSwitches[] = {
    {"v", Switch::kValue, true, kValueVerbs},
    {"ve", Switch::kDefaultValue, false, kValueVerbs},
    {"s", Switch::kSubtree, false, Bit(Verb::kQuery)},
    {"t", Switch::kType, true, Bit(Verb::kAdd)},
    {"d", Switch::kData, true, Bit(Verb::kAdd)},
    {"f", Switch::kForce, false, Bit(Verb::kAdd) | Bit(Verb::kDelete)},
    {"y", Switch::kOverwrite, false, Bit(Verb::kExport)},
};

Error Refused(std::string message) {
  return MakeError(ErrorKind::kInvalidArgument, std::move(message));
}

bool IsHelp(std::string_view argument) {
  return argument == "/?" || argument == "-?" || argument == "-h" || argument == "--help";
}

const SwitchName* FindSwitch(std::string_view argument) {
  for (const SwitchName& entry : kSwitches) {
    if (EqualsNoCase(argument.substr(1), entry.name)) return &entry;
  }
  return nullptr;
}

// "-x", or "/x" of a known switch; any other "/x" is a file for the verbs
// that take one ("/tmp/a.reg"), else an unknown switch.
bool IsSwitch(std::string_view argument, Verb verb) {
  if (argument.size() < 2) return false;
  if (argument[0] == '-') return true;
  if (argument[0] != '/') return false;
  return FindSwitch(argument) != nullptr || (verb != Verb::kImport && verb != Verb::kExport);
}

// Stores one switch; false when it (or, for the value's name, /v or /ve)
// was given before.
bool Apply(Switch which, std::string operand, Arguments* out) {
  switch (which) {
    case Switch::kValue:
    case Switch::kDefaultValue:
      if (out->value_name) return false;
      out->value_name = which == Switch::kValue ? std::move(operand) : std::string();
      return true;
    case Switch::kSubtree:
      if (out->subtree) return false;
      out->subtree = true;
      return true;
    case Switch::kType:
      if (out->type) return false;
      out->type = std::move(operand);
      return true;
    case Switch::kData:
      if (out->data) return false;
      out->data = std::move(operand);
      return true;
    case Switch::kForce:
    case Switch::kOverwrite:  // no verb takes both
      if (out->force) return false;
      out->force = true;
      return true;
  }
  return false;
}

Result<void> CheckCombination(const Arguments& arguments) {
  if (arguments.subtree && arguments.value_name) {
    return Refused("/s lists a whole tree; it does not go with /v or /ve");
  }
  if (arguments.verb == Verb::kAdd && !arguments.value_name && (arguments.type || arguments.data)) {
    return Refused("/t and /d need the value's name: /v NAME, or /ve for the default value");
  }
  if (arguments.verb == Verb::kAdd && arguments.value_name && !arguments.data) {
    return Refused("missing /d DATA: the value's data");
  }
  return {};
}

}  // namespace

std::string KeyName::FullName() const {
  std::string name;
  for (const Root& entry : kRoots) {
    if (entry.key == root) name = entry.name;
  }
  return path.empty() ? name : name + "\\" + path;
}

std::string KeyName::ChildName(std::string_view child) const {
  return FullName() + "\\" + std::string(child);
}

Result<KeyName> ParseKeyName(std::string_view text) {
  const Error bad = Refused("invalid key name \"" + std::string(text) +
                            "\": it begins with HKCU, HKLM or HKCR (or their long names)");
  while (!text.empty() && text.back() == '\\') text.remove_suffix(1);
  const std::size_t separator = text.find('\\');
  KeyName key;
  for (const Root& entry : kRoots) {
    const std::string_view root = text.substr(0, separator);
    if (EqualsNoCase(root, entry.name) || EqualsNoCase(root, entry.short_name))
      key.root = entry.key;
  }
  if (key.root == nullptr) return bad;
  if (separator == std::string_view::npos) return key;
  key.path = text.substr(separator + 1);
  if (key.path.empty() || key.path.find("\\\\") != std::string::npos) return bad;
  return key;
}

Result<Arguments> ParseArguments(std::span<char* const> arguments) {
  Arguments out;  // kHelp
  if (arguments.empty()) return Refused("no verb given");
  if (IsHelp(arguments[0])) return out;
  const VerbName* verb = nullptr;
  for (const VerbName& entry : kVerbs) {
    if (EqualsNoCase(arguments[0], entry.name)) verb = &entry;
  }
  if (verb == nullptr) {
    return Refused(std::string("unknown verb \"") + arguments[0] +
                   "\": use query, add, delete, import or export");
  }
  out.verb = verb->verb;
  std::vector<std::string> operands;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!IsSwitch(argument, out.verb)) {
      if (operands.size() == verb->operands) {
        return Refused("unexpected argument \"" + std::string(argument) + "\"");
      }
      operands.emplace_back(argument);
      continue;
    }
    if (IsHelp(argument)) return Arguments();
    const SwitchName* entry = FindSwitch(argument);
    if (entry == nullptr || (entry->verbs & Bit(out.verb)) == 0) {
      return Refused(std::string(argument) + " is not a switch of reg " + verb->name);
    }
    std::string operand;
    if (entry->takes_operand) {
      if (i + 1 == arguments.size()) return Refused(std::string(argument) + " needs a value");
      operand = arguments[++i];
    }
    if (!Apply(entry->which, std::move(operand), &out)) {
      return Refused(std::string(argument) + " repeats an earlier switch");
    }
  }
  if (operands.size() < verb->operands) {
    return Refused(std::string("reg ") + verb->name +
                   (out.verb == Verb::kImport   ? " needs a file"
                    : out.verb == Verb::kExport ? " needs a key and a file"
                                                : " needs a key"));
  }
  if (out.verb == Verb::kImport) {
    out.file = operands[0];
  } else {
    Result<KeyName> key = ParseKeyName(operands[0]);
    if (!key) return key.error();
    out.key = std::move(key.value());
    if (out.verb == Verb::kExport) out.file = operands[1];
  }
  if (Result<void> checked = CheckCombination(out); !checked) return checked.error();
  return out;
}

}  // namespace mfd::registry::reg
