#include "boxclient/autodownload/file_names.h"

#include "boxclient/backend_data.h"
#include "platform/win32/text.h"

namespace {

bool IsReplaced(unsigned char c) {
  constexpr std::string_view kRefused = "\\/:*?<>|\"";
  return c < 0x20 || c == 0x7F || kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string SanitizeFileName(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    if (IsReplaced(static_cast<unsigned char>(c))) c = '_';
  }
  // "." and ".." name folders of their own; Windows drops trailing dots and
  // blanks, so a name of nothing else means nothing.
  const std::size_t last = safe.find_last_not_of(". ");
  if (last == std::string::npos) return "_";
  safe.erase(last + 1);
  return safe;
}

std::string DeviceFileName(const char (&field)[256]) {
  bool lossy = false;
  std::string name =
      mfd::win32::FromCodePage(CP_ACP, CSHLIBBackEndData::FieldText(field), &lossy).value_or("");
  if (lossy) {
    // Bytes the code page cannot read came as U+FFFD, which the same page
    // cannot write back: the name would be refused when saved.
    constexpr std::string_view kUnreadable = "\xEF\xBF\xBD";
    for (std::size_t at = name.find(kUnreadable); at != std::string::npos;
         at = name.find(kUnreadable, at + 1)) {
      name.replace(at, kUnreadable.size(), "_");
    }
  }
  return SanitizeFileName(name);
}
