// rundll32 <library>,<entry> [text...]: loads the library by the module
// layer's name rules and calls the entry as
//   void entry(HWND window, HINSTANCE module, char* text, int show)
// with a null window, the library's handle, the rest of the command line
// (the remaining arguments joined by blanks) and SW_SHOWDEFAULT.
// Exit codes: 0 once the entry returned, and after --help (or /?) as the
// only argument, which prints the usage; 1 for a malformed command line, 2
// when the library does not load, 3 when it has no such entry.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/module.h"

namespace {

constexpr int kShowDefault = 10;  // SW_SHOWDEFAULT

using Entry = void (*)(void* window, HINSTANCE module, char* text, int show);

constexpr char kUsage[] = "usage: rundll32 <library>,<entry> [text]\n";
constexpr char kDescription[] =
    "  Calls <entry> of <library> as a rundll32 entry, with the rest of the command line as\n"
    "  its text.\n";

// Only as the first argument: everything after the entry is the entry's text.
bool AsksForHelp(int argc, char** argv) {
  if (argc != 2) return false;
  const std::string_view arg = argv[1];
  return arg == "--help" || arg == "/?" || arg == "-?" || arg == "-h";
}

std::string RestOfLine(int argc, char** argv) {
  std::string text;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) text += ' ';
    text += argv[i];
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    std::fputs(kDescription, stdout);
    return 0;
  }
  const std::string target = argc > 1 ? argv[1] : "";
  const std::size_t comma = target.rfind(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == target.size()) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  const std::string library_name = target.substr(0, comma);
  const std::string entry_name = target.substr(comma + 1);
  mfd::win32::Library library(library_name);
  if (!library) {
    std::fprintf(stderr, "rundll32: %s\n", mfd::win32::LastLoadError().c_str());
    return 2;
  }
  auto entry = library.Get<Entry>(entry_name.c_str());
  if (entry == nullptr) {
    std::fprintf(stderr, "rundll32: %s has no entry %s\n", library_name.c_str(),
                 entry_name.c_str());
    return 3;
  }
  // The entry may write into its text (splitting in place), so it gets a
  // buffer of its own.
  std::string text = RestOfLine(argc, argv);
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  entry(nullptr, library.get(), buffer.data(), kShowDefault);
  return 0;
}
