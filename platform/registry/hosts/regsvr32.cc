// regsvr32 [/s] [/u] <library>: calls the library's DllRegisterServer (or
// DllUnregisterServer with /u). Switches may also start with "-" and are
// read in any letter case; /s keeps it silent, else the outcome goes to
// standard error. A failed call whose cause is a registry folder the
// registry refuses names that folder and why.
// Exit codes: 0 when the call succeeded and after --help (or /?), which
// prints the usage; 1 for a malformed command line, 3 when the library does
// not load, 4 when it lacks the export, 5 when the call failed.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"
#include "platform/win32/ascii.h"
#include "platform/win32/module.h"

namespace {

using RegistrationFunction = HRESULT (*)();

constexpr char kUsage[] =
    "usage: regsvr32 [/s] [/u] <library>\n"
    "  Registers the COM servers of <library> (its DllRegisterServer) in the registry that\n"
    "  REGISTRY_ROOT names.\n"
    "  /u   unregisters them instead (its DllUnregisterServer)\n"
    "  /s   silent: prints nothing, the exit code tells\n";

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "/?" || arg == "-?" || arg == "-h") return true;
  }
  return false;
}

// The code of a failed call, with the registry folder's problem when there
// is one: a server answers only its code when the registry refuses it.
std::string FailureText(HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
  const std::optional<std::string> problem = mfd::registry::RegistryRootProblem();
  return problem ? std::string(code) + " (" + *problem + ")" : std::string(code);
}

struct Options {
  bool silent = false;
  bool unregister = false;
  std::string library;
};

bool ReadOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool is_switch = argument.size() == 2 && (argument[0] == '/' || argument[0] == '-');
    if (is_switch && mfd::win32::EqualsNoCase(argument.substr(1), "s")) {
      options->silent = true;
    } else if (is_switch && mfd::win32::EqualsNoCase(argument.substr(1), "u")) {
      options->unregister = true;
    } else if (!is_switch && options->library.empty() && !argument.empty()) {
      options->library = argument;
    } else {
      return false;
    }
  }
  return !options->library.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Options options;
  if (!ReadOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: regsvr32 [/s] [/u] <library>\n");
    return 1;
  }
  auto say = [&](const std::string& text) {
    if (!options.silent) std::fprintf(stderr, "regsvr32: %s\n", text.c_str());
  };
  // Loaded until the process ends: the layers the library brings in (the
  // registry's open hives and key table) live as long as the process, and
  // unloading them just before the end would only abandon what they hold.
  const HMODULE library = LoadLibrary(options.library.c_str());
  if (library == nullptr) {
    say(mfd::win32::LastLoadError());
    return 3;
  }
  const char* name = options.unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto function = reinterpret_cast<RegistrationFunction>(GetProcAddress(library, name));
  if (function == nullptr) {
    say(options.library + " has no " + name);
    return 4;
  }
  const HRESULT result = function();
  if (FAILED(result)) {
    say(std::string(name) + " of " + options.library + " failed: " + FailureText(result));
    return 5;
  }
  say(std::string(name) + " of " + options.library + " succeeded");
  return 0;
}
