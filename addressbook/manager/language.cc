// The language library loaded by name, its texts as UTF-8 or ANSI bytes,
// and the manager's boxes under its caption (a fixed English box without it).

#include "addressbook/manager/language.h"

#include <optional>

#include "platform/ui/message_box.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {

namespace {
constexpr UINT kCaptionText = 58;
}  // namespace

void ShowLanguageMissing() {
  MessageBox(nullptr, "Unable to load language dll", kFallbackCaption,
             MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

Language::Language(bool quiet) : library_(kLanguageLibrary) {
  if (!library_) {
    if (!quiet) ShowLanguageMissing();
    return;
  }
  caption_ = Text(kCaptionText);
}

std::string Language::Text(UINT id) const {
  if (!library_) return {};
  return win32::LoadStringText(library_.get(), id).value_or(std::string());
}

std::string Language::AnsiText(UINT id) const { return win32::ToAnsi(Text(id)); }

void Language::Show(UINT id, UINT icon) const {
  MessageBox(nullptr, Text(id), caption_.c_str(), MB_OK | icon | MB_TASKMODAL);
}

void Language::ShowError(UINT id) const { Show(id, MB_ICONERROR); }

void Language::ShowWarning(UINT id) const { Show(id, MB_ICONWARNING); }

}  // namespace mfd::bookmgr
