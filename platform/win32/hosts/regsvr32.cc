// regsvr32 [/s] [/u] <library>: calls the library's DllRegisterServer (or
// DllUnregisterServer with /u). Switches may also start with "-" and are
// read in any letter case; /s keeps it silent, else the outcome goes to
// standard error.
// Exit codes: 0 when the call succeeded, 1 for a malformed command line,
// 3 when the library does not load, 4 when it lacks the export, 5 when
// the call failed.

#include <cstdio>
#include <string>

#include "platform/win32/ascii.h"
#include "platform/win32/module.h"

namespace {

using RegistrationFunction = HRESULT (*)();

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
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    say(std::string(name) + " of " + options.library + " failed: " + code);
    return 5;
  }
  say(std::string(name) + " of " + options.library + " succeeded");
  return 0;
}
