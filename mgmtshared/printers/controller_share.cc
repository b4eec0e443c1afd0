// The controller-share test.

#include "mgmtshared/printers/controller_share.h"

#include <array>
#include <optional>

#include "platform/ui/message_box.h"
#include "platform/win32/ascii.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

namespace mfd::mgmt {

namespace {

// Decides whether a text names a print share of a controller PC and gives back the computer name.
// The constructor loads the language library's share texts once; Test cuts the text at backslashes
// and compares the second piece, ignoring case, with the fixed names and then the loaded ones.
// IsQPLTPort does both for a single text.
constexpr std::array<const char*, 6> kShareNames = {"v-KORALT Print", "pcl6", "pcl5c",
                                                    "ps3",            "print", "QPLT"};
constexpr std::array<UINT, 6> kShareTextIds = {60, 61, 62, 66, 67, 68};
constexpr std::size_t kMinimumLength = 8;

// The non-empty pieces between backslashes.
std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  // A run of backslashes gives no empty tokens: "\\pc\ps3" yields "pc" and "ps3", and a trailing
  // backslash adds nothing.
  while (at < text.size()) {
    std::size_t stop = text.find('\\', at);
    if (stop == std::string_view::npos) stop = text.size();
    if (stop > at) tokens.push_back(text.substr(at, stop - at));
    at = stop + 1;
  }
  return tokens;
}

}  // namespace

ControllerShares::ControllerShares(const char* language_library) {
  win32::Library library(language_library);
  if (!library) {
    MessageBox(nullptr, "Could not Load Language Library", "", MB_OK | MB_TASKMODAL);
    return;
  }
  loaded_ = true;
  for (UINT id : kShareTextIds) {
    // An id that yields no text is skipped, so texts_ may hold fewer than six names.
    if (std::optional<std::string> text = win32::LoadStringText(library.get(), id)) {
      texts_.push_back(std::move(*text));
    }
  }
}

bool ControllerShares::Test(std::string_view text, std::string* computer) const {
  // The length counts the backslashes too: "\\pc\ps3" has exactly 8 characters and goes on,
  // "\\a\ps3" has 7 and fails.
  if (!loaded_ || text.size() < kMinimumLength) return false;
  const std::vector<std::string_view> tokens = Tokens(text);
  if (tokens.size() != 2) return false;
  bool known = false;
  for (const char* name : kShareNames) known = known || win32::EqualsNoCase(tokens[1], name);
  for (const std::string& name : texts_) known = known || win32::EqualsNoCase(tokens[1], name);
  if (!known) return false;
  if (computer != nullptr) computer->assign(tokens[0]);
  return true;
}

bool IsQPLTPort(std::string_view text, std::string* computer, const char* language_library) {
  return ControllerShares(language_library).Test(text, computer);
}

}  // namespace mfd::mgmt
