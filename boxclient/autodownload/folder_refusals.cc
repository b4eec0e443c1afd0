#include "boxclient/autodownload/folder_refusals.h"

#include <system_error>

#include "boxclient/lang_text.h"

namespace {

constexpr UINT kNotFullText = 377;
constexpr UINT kTooLongText = 532;            // "%s": the folder
constexpr UINT kTooLongForFoldersText = 533;  // "%s": the folder
constexpr UINT kCannotUseText = 534;          // "%s": the folder, then the reason
constexpr UINT kNotCreatedText = 535;         // "%s": the folder, then the reason

// `format` with its "%s" replaced in turn by `first` and `second`; the
// language library's texts are never used as printf formats.
std::string Fill(std::string format, const std::string& first, const std::string& second = {}) {
  std::size_t from = 0;
  for (const std::string* part : {&first, &second}) {
    const std::size_t at = format.find("%s", from);
    if (at == std::string::npos) break;
    format.replace(at, 2, *part);
    from = at + part->size();
  }
  return format;
}

}  // namespace

std::optional<FolderRefusal> CheckFolderForm(const std::string& normalized, bool with_folders,
                                             std::size_t longest_folder_name) {
  if (normalized.empty()) return FolderRefusal::kNotFull;
  if (normalized.size() > kMaxTargetFolderLength) return FolderRefusal::kTooLong;
  if (with_folders && normalized.size() + longest_folder_name + 1 > kMaxTargetFolderLength) {
    return FolderRefusal::kTooLongForFolders;
  }
  return std::nullopt;
}

std::string FolderRefusalText(FolderRefusal refusal, const std::string& folder, int error,
                              HMODULE language) {
  const std::string reason = std::system_category().message(error);
  switch (refusal) {
    case FolderRefusal::kNotFull: return LoadLangText(kNotFullText, language);
    case FolderRefusal::kTooLong: return Fill(LoadLangText(kTooLongText, language), folder);
    case FolderRefusal::kTooLongForFolders:
      return Fill(LoadLangText(kTooLongForFoldersText, language), folder);
    case FolderRefusal::kCannotUse: return Fill(LoadLangText(kCannotUseText, language), folder, reason);
    case FolderRefusal::kNotCreated: return Fill(LoadLangText(kNotCreatedText, language), folder, reason);
  }
  return {};
}
