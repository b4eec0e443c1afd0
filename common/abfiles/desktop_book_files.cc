/*
 * Builds the paths of the exchange files and translates field text to and from the form those
 * files hold.
 */
#include "common/abfiles/desktop_book_files.h"

#include <filesystem>

#include "platform/win32/folders.h"

namespace mfd::abfiles {
namespace {

std::string InProfile(const std::string& name) {
  return (std::filesystem::path(win32::ProfileFolder()) / name).string();
}

}  // namespace

std::string MapiExchangeFilePath(int index) {
  return InProfile("mapi_AddressBookViewer" + std::to_string(index) + ".dat");
}

std::string WabExchangeFilePath() { return InProfile("WAB_AddressBookViewer.dat"); }

std::string EscapeDesktopField(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 3) == "/*/") {
      out += "/ */";
      i += 2;
    } else if (text[i] == '\r' || text[i] == '\n') {
      // A CR LF pair becomes two spaces, since each character is replaced on its own.
      out.push_back(' ');
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string UnescapeDesktopField(std::string_view text) {
  std::string out(text);
  for (std::size_t pos; (pos = out.find("/ */")) != std::string::npos;) out.replace(pos, 4, "/*/");
  return out;
}

}  // namespace mfd::abfiles
