// Test library for module loading, string resources and memory that crosses
// libraries.
#include <cstring>

#include "platform/base/export.h"
#include "platform/win32/memory.h"
#include "platform/win32/resource.h"

namespace {

const StringResource kStrings[] = {
    {1, "Hello"},
    {2, ""},
    {37, "Could not Load Language Library"},
    {931, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},  // 日本語
    {932, "a\xF0\x9F\x98\x80z"},                     // a😀z
};

}  // namespace

MFD_EXPORT_RESOURCES(String, kStrings)

extern "C" MFD_EXPORT int TestAdd(int a, int b) {
  return a + b;
}

// A moveable block holding `text` and its terminator, for the caller to free.
extern "C" MFD_EXPORT HGLOBAL TestGlobalText(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return nullptr;
  std::memcpy(GlobalLock(block), text, size);
  GlobalUnlock(block);
  return block;
}
