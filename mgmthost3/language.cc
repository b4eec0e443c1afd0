#include "mgmthost3/language.h"

#include "common/docmonsettings/docmon_settings.h"
#include "platform/win32/resource.h"

namespace mfd::mgmthost3 {

int TestedFamily() { return mfd::docmon::ProbeLanguageDll() ? 3 : 2; }

std::optional<LanguageTexts> LanguageTexts::Load() {
  mfd::win32::Library library(mfd::docmon::kLanguageLibrary);
  if (!library) return std::nullopt;
  return LanguageTexts(std::move(library));
}

std::string LanguageTexts::operator()(UINT id) const {
  return mfd::win32::LoadStringText(library_.get(), id).value_or("");
}

mfd::mgmt::TextSource LanguageTexts::Source() const {
  return [this](UINT id) { return (*this)(id); };
}

}  // namespace mfd::mgmthost3
