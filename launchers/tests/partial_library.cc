// A library that has only part of what the launchers look for, put in place
// of one of theirs by a test: the text 340 of the address-book language
// library (not 58 and 102), and boxlib's language export (not its browser
// export), which hands out QXLang.dll as boxlib does.

#include "platform/base/export.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

namespace {

const StringResource kStrings[] = {
    {340, "The viewer library is missing (partial library)."},
};

}  // namespace

MFD_EXPORT_RESOURCES(String, kStrings)

extern "C" MFD_EXPORT HMODULE fnSHLIBGetLoadLibrary() {
  static const HMODULE language = LoadLibrary("QXLang.dll");
  return language;
}
