// A library that has only part of what the launchers look for, put in place
// of one of theirs by a test: of the address-book language library, the
// text 340 (not 58 and 102); of boxlib, the language export (not the
// browser export), which hands out this library itself, a language module
// without the browser's title (36).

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
  HMODULE self = nullptr;
  GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                    reinterpret_cast<LPCSTR>(&fnSHLIBGetLoadLibrary), &self);
  return self;
}
