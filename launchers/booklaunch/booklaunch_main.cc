// booklaunch's run: the two libraries, the texts of its messages, then the
// viewer.

#include "launchers/booklaunch/booklaunch_main.h"

#include <cstdint>
#include <optional>
#include <string>

#include "common/kvlang/language_library.h"
#include "platform/ui/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

namespace mfd::booklaunch {
namespace {

// Texts of KVLang.dll.
constexpr UINT kInvalidCallText = 102;  // the export is missing
constexpr UINT kViewerMissingText = 340;
constexpr int kTextCapacity = 256;

// stdcall in the original; a plain C function here.
using OpenAddressViewerFn = int (*)(const char* printer_name, std::uint32_t max_destinations,
                                    const char* result_path);
// No printer: the destination limit is not checked, and "no limit" is the
// largest value.
constexpr std::uint32_t kNoLimit = 0xFFFFFFFFu;

// Text `id` of the language library, at most 255 bytes; none when it is
// missing or empty.
std::optional<std::string> Text(HMODULE language, UINT id) {
  char text[kTextCapacity] = {};
  if (LoadString(language, id, text, kTextCapacity) == 0) return std::nullopt;
  return text;
}

// A message box without a caption of its own takes the system's.
void ShowError(const std::string& text, const char* caption = nullptr) {
  MessageBox(nullptr, text, caption, MB_ICONERROR);
}

}  // namespace

int RunBookLaunch() {
  const kvlang::LanguageLibrary language(nullptr,
                                        {"Unable to load Language dll", nullptr, MB_ICONERROR});
  if (!language) return 0;
  const mfd::win32::Library viewer("bookview.dll");
  if (!viewer) {
    ShowError(Text(language.get(), kViewerMissingText).value_or(""));
    return 0;
  }
  const std::optional<std::string> invalid_call = Text(language.get(), kInvalidCallText);
  const std::optional<std::string> caption = Text(language.get(), kvlang::kCaptionText);
  if (!invalid_call || !caption) {
    ShowError("Failed to load the string in the Language Dll", kvlang::kFallbackCaption);
    return 0;
  }
  auto open_viewer = viewer.Get<OpenAddressViewerFn>("OpenAddressViewer");
  if (open_viewer == nullptr) {
    ShowError(*invalid_call, caption->c_str());
    return 0;
  }
  open_viewer("", kNoLimit, "");
  return 0;
}

}  // namespace mfd::booklaunch
