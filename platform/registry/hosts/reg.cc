// reg: the registry from the command line, with the verbs of the system's
// tool of that name (see kUsage). Unlike that tool it never asks a question:
// where it would ask (overwriting a value or an export file, deleting) it
// refuses unless /f (/y for export) says to go on, and changes nothing.
// Exit codes: 0 done, 1 failed or refused (a one-line reason on standard
// error, nothing changed).

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/registry/hosts/reg_arguments.h"
#include "platform/registry/hosts/reg_data.h"
#include "platform/registry/registry.h"
#include "platform/win32/private_file.h"

namespace mfd::registry::reg {
namespace {

constexpr char kUsage[] =
    "usage: reg query KEY [/v NAME | /ve | /s]\n"
    "       reg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]\n"
    "       reg delete KEY [/v NAME | /ve] [/f]\n"
    "       reg import FILE.reg\n"
    "       reg export KEY FILE.reg [/y]\n"
    "KEY: HKCU, HKLM or HKCR (or HKEY_CURRENT_USER, ...) then \\Subkey\\...; quote it in the "
    "shell.\n"
    "  /v NAME   the value NAME (without /v or /ve: the key itself, with all its values)\n"
    "  /ve       the key's default (unnamed) value\n"
    "  /s        query: every subkey below the key too, with its values\n"
    "  /t TYPE   REG_SZ (the default), REG_EXPAND_SZ, REG_MULTI_SZ (items separated by \\0),\n"
    "            REG_DWORD (decimal or 0x hex), REG_BINARY (hex digits)\n"
    "  /d DATA   add: the value's data (needed with /v or /ve)\n"
    "  /f        add: overwrites an existing value; delete: deletes\n"
    "  /y        export: replaces an existing FILE.reg\n"
    "reg never asks: without /f, add refuses to overwrite a value and delete refuses to\n"
    "delete; without /y, export refuses to replace a file. Refused or failed: exit 1.\n";

constexpr char kDone[] = "The operation completed successfully.\n";
constexpr char kNotFound[] = "the system was unable to find the specified registry key or value";

int Fail(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", message.c_str());
  return 1;
}

int Succeed() {
  std::fputs(kDone, stdout);
  return 0;
}

std::string StatusText(LONG status) {
  switch (status) {
    case ERROR_FILE_NOT_FOUND:
      return kNotFound;
    case ERROR_ACCESS_DENIED:
      return "access is denied";
    case ERROR_BADDB:
      return "the registry database is damaged";
    case ERROR_CANTOPEN:
    case ERROR_CANTREAD:
      return "the registry database cannot be opened";
    case ERROR_CANTWRITE:
      return "the registry database cannot be written";
    default:
      return "registry error " + std::to_string(status);
  }
}

// An open key, or the failure to report.
Result<Key> OpenKey(const KeyName& name, REGSAM access) {
  LONG status = ERROR_SUCCESS;
  Key key = Key::Open(name.root, name.path, access, &status);
  if (!key) return MakeError(ErrorKind::kNotFound, StatusText(status) + ": " + name.FullName());
  return key;
}

std::string ShownName(const std::string& name) { return name.empty() ? "(Default)" : name; }

void PrintValue(const Key& key, const std::string& name) {
  const std::optional<DWORD> type = key.GetType(name);
  const std::optional<std::vector<BYTE>> bytes = key.GetBinary(name);
  if (!type || !bytes) return;  // deleted meanwhile
  const std::string data = FormatData(
      *type, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  std::printf("    %s    %s    %s\n", ShownName(name).c_str(), TypeName(*type).c_str(),
              data.c_str());
}

// The key's line, its values and a blank line; without `subtree` then the
// names of its subkeys, else each subkey's block in turn (depth first, kept
// on a list rather than the call stack: a tree may be deep).
void PrintTree(const KeyName& top, const Key& top_key, bool subtree) {
  std::vector<KeyName> pending = {top};
  while (!pending.empty()) {
    const KeyName name = std::move(pending.back());
    pending.pop_back();
    Key opened;
    const Key* key = &top_key;
    if (name.path != top.path) {
      opened = Key::Open(name.root, name.path);
      if (!opened) continue;  // deleted meanwhile
      key = &opened;
    }
    std::printf("%s\n", name.FullName().c_str());
    for (const std::string& value : key->ValueNames()) PrintValue(*key, value);
    std::printf("\n");
    const std::vector<std::string> children = key->SubKeyNames();
    if (!subtree) {
      for (const std::string& child : children) std::printf("%s\n", name.ChildName(child).c_str());
      continue;
    }
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      pending.push_back({name.root, name.path.empty() ? *child : name.path + "\\" + *child});
    }
  }
}

int Query(const Arguments& arguments) {
  Result<Key> key = OpenKey(arguments.key, KEY_READ);
  if (!key) return Fail(key.error().message);
  if (!arguments.value_name) {
    std::printf("\n");
    PrintTree(arguments.key, *key, arguments.subtree);
    return 0;
  }
  if (!key->GetType(*arguments.value_name)) {
    return Fail(std::string(kNotFound) + ": " + ShownName(*arguments.value_name) + " in " +
                arguments.key.FullName());
  }
  std::printf("\n%s\n", arguments.key.FullName().c_str());
  PrintValue(*key, *arguments.value_name);
  std::printf("\n");
  return 0;
}

int AddKey(const Arguments& arguments) {
  LONG status = ERROR_SUCCESS;
  if (!Key::Create(arguments.key.root, arguments.key.path, KEY_ALL_ACCESS, &status)) {
    return Fail(StatusText(status) + ": " + arguments.key.FullName());
  }
  return Succeed();
}

int Add(const Arguments& arguments) {
  if (!arguments.value_name) return AddKey(arguments);
  const std::string type_name = arguments.type.value_or("REG_SZ");
  const std::optional<DWORD> type = SettableType(type_name);
  if (!type) {
    return Fail("invalid type " + type_name +
                ": use REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD or REG_BINARY");
  }
  Result<std::string> data = ParseData(*type, *arguments.data);
  if (!data) return Fail(data.error().message);
  const std::string& name = *arguments.value_name;
  const Key existing = Key::Open(arguments.key.root, arguments.key.path);
  if (existing && existing.GetType(name) && !arguments.force) {
    return Fail("value " + ShownName(name) + " exists in " + arguments.key.FullName() +
                "; add /f to overwrite it (reg does not ask)");
  }
  LONG status = ERROR_SUCCESS;
  const Key key = Key::Create(arguments.key.root, arguments.key.path, KEY_ALL_ACCESS, &status);
  if (key) {
    status = key.SetBinary(
        name, std::span(reinterpret_cast<const BYTE*>(data->data()), data->size()), *type);
  }
  if (status != ERROR_SUCCESS) return Fail(StatusText(status) + ": " + arguments.key.FullName());
  return Succeed();
}

int Delete(const Arguments& arguments) {
  Result<Key> key = OpenKey(arguments.key, KEY_ALL_ACCESS);
  if (!key) return Fail(key.error().message);
  if (!arguments.value_name) {
    if (arguments.key.path.empty()) return Fail("a root key cannot be deleted");
    if (!arguments.force) {
      return Fail("add /f to delete " + arguments.key.FullName() +
                  " and everything below it (reg does not ask)");
    }
    key->Close();
    const LONG status = RegDeleteTree(arguments.key.root, arguments.key.path.c_str());
    if (status != ERROR_SUCCESS) return Fail(StatusText(status) + ": " + arguments.key.FullName());
    return Succeed();
  }
  const std::string& name = *arguments.value_name;
  if (!key->GetType(name)) {
    return Fail(std::string(kNotFound) + ": " + ShownName(name) + " in " +
                arguments.key.FullName());
  }
  if (!arguments.force) {
    return Fail("add /f to delete value " + ShownName(name) + " of " + arguments.key.FullName() +
                " (reg does not ask)");
  }
  const LONG status = key->DeleteValue(name);
  if (status != ERROR_SUCCESS) return Fail(StatusText(status) + ": " + arguments.key.FullName());
  return Succeed();
}

int Import(const Arguments& arguments) {
  std::string why;
  if (ImportRegFile(arguments.file, &why) != ERROR_SUCCESS) return Fail(why);
  return Succeed();
}

int Export(const Arguments& arguments) {
  std::error_code error;
  const auto existing = std::filesystem::symlink_status(arguments.file, error).type();
  if (existing != std::filesystem::file_type::not_found && !error && !arguments.force) {
    return Fail(arguments.file + " exists; add /y to replace it (reg does not ask)");
  }
  std::string text;
  if (const LONG status = ExportRegText(arguments.key.root, arguments.key.path, &text)) {
    return Fail(StatusText(status) + ": " + arguments.key.FullName());
  }
  if (Result<void> written = win32::WritePrivateFile(arguments.file, text); !written) {
    return Fail(written.error().message);
  }
  return Succeed();
}

int Run(const Arguments& arguments) {
  switch (arguments.verb) {
    case Verb::kHelp:
      std::fputs(kUsage, stdout);
      return 0;
    case Verb::kQuery:
      return Query(arguments);
    case Verb::kAdd:
      return Add(arguments);
    case Verb::kDelete:
      return Delete(arguments);
    case Verb::kImport:
      return Import(arguments);
    case Verb::kExport:
      return Export(arguments);
  }
  return 1;
}

}  // namespace
}  // namespace mfd::registry::reg

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(mfd::registry::reg::kUsage, stderr);
    return 1;
  }
  const mfd::Result<mfd::registry::reg::Arguments> arguments =
      mfd::registry::reg::ParseArguments(std::span(argv + 1, argv + argc));
  if (!arguments) {
    std::fprintf(stderr, "ERROR: %s (reg /? shows the usage)\n", arguments.error().message.c_str());
    return 1;
  }
  if (const std::optional<std::string> problem = mfd::registry::RegistryRootProblem()) {
    std::fprintf(stderr, "ERROR: %s\n", problem->c_str());
    return 1;
  }
  return mfd::registry::reg::Run(*arguments);
}
