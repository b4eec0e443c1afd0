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
  return SanitizeFileName(mfd::win32::FromAnsi(CSHLIBBackEndData::FieldText(field)));
}
