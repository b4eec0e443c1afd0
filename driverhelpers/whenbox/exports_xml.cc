// fnOpenXmlFile and fnGetXmlVal, with the path they share.

#include <cstring>
#include <mutex>
#include <string>

#include "driverhelpers/whenbox/whenbox.h"
#include "driverhelpers/whenbox/xml_file.h"
#include "platform/win32/boundary.h"
#include "platform/win32/text.h"

namespace {

// The path of the last fnOpenXmlFile, for the whole process: at most
// kPathUnits - 1 units, as the caller's fixed path buffer holds.
constexpr std::size_t kPathUnits = 260;
std::mutex g_path_mutex;
std::u16string g_path;

std::u16string_view Bounded(const WCHAR* text, std::size_t limit) {
  std::size_t length = 0;
  while (length < limit && text[length] != u'\0') ++length;
  return {text, length};
}

void RememberPath(const WCHAR* path) {
  std::lock_guard lock(g_path_mutex);
  g_path = path == nullptr ? std::u16string() : std::u16string(Bounded(path, kPathUnits - 1));
}

std::string RememberedPath() {
  std::lock_guard lock(g_path_mutex);
  return mfd::win32::Utf16ToUtf8(g_path);
}

}  // namespace

extern "C" {

int fnOpenXmlFile(const WCHAR* path) {
  return mfd::Guard("fnOpenXmlFile", 0, [&] {
    RememberPath(path);
    const std::string file = RememberedPath();
    if (file.empty()) return 0;
    return mfd::whenbox::CXmlFile(file).loaded() ? 1 : 0;
  });
}

int fnGetXmlVal(const WCHAR* /*parent*/, const WCHAR* name) {
  return mfd::Guard("fnGetXmlVal", 0, [&] {
    const std::string file = RememberedPath();
    if (file.empty() || name == nullptr) return 0;
    std::u16string_view wide_name(name);
    return mfd::whenbox::CXmlFile(file).FindValue(mfd::win32::Utf16ToUtf8(wide_name));
  });
}

}  // extern "C"
