// The language library loaded by name, its texts as UTF-8 or ANSI bytes,
// and the manager's boxes under its caption (a fixed English box without it).

#include "addressbook/manager/language.h"

#include "platform/ui/message_box.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {

namespace {

constexpr kvlang::MissingNotice kManagerMissing = {"Unable to load language dll", kFallbackCaption,
                                                   MB_OK | MB_ICONERROR | MB_TASKMODAL};

kvlang::LanguageLibrary LoadLanguage(bool quiet) {
  if (quiet) return kvlang::LanguageLibrary();
  return kvlang::LanguageLibrary(nullptr, kManagerMissing);
}

}  // namespace

void ShowLanguageMissing() { kvlang::ShowMissing(nullptr, kManagerMissing); }

Language::Language(bool quiet) : library_(LoadLanguage(quiet)), caption_(Text(kvlang::kCaptionText)) {}

std::string Language::AnsiText(UINT id) const { return win32::ToAnsi(Text(id)); }

void Language::Show(UINT id, UINT icon) const {
  MessageBox(nullptr, Text(id), caption_.c_str(), MB_OK | icon | MB_TASKMODAL);
}

void Language::ShowError(UINT id) const { Show(id, MB_ICONERROR); }

void Language::ShowWarning(UINT id) const { Show(id, MB_ICONWARNING); }

}  // namespace mfd::bookmgr
