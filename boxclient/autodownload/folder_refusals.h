// Why the automatic download's wizard refuses a target folder: each case
// its own message, naming the folder and the reason.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/win32/types.h"

enum class FolderRefusal {
  kNotFull,            // no full (absolute) folder path
  kTooLong,            // longer than the longest folder path kept
  kTooLongForFolders,  // no room left for the box's folders below it
  kCannotUse,          // it could not be looked at (a system reason)
  kNotCreated,         // "Create it?" answered Yes, and creating failed
};

// The longest target folder path kept, in bytes with its trailing "/".
inline constexpr std::size_t kMaxTargetFolderLength = 256;

// The refusal of a folder by its form and length: `normalized` is the typed
// text after NormalizeTargetFolder ("" when no full path); with the box's
// folders below it (`with_folders`) the longest folder name must fit too.
// Nullopt when the form and length are fine.
std::optional<FolderRefusal> CheckFolderForm(const std::string& normalized, bool with_folders,
                                             std::size_t longest_folder_name);

// The message of `refusal` for the folder `folder` as typed, with the
// system's text for `error` (an errno value) where the case has a reason.
std::string FolderRefusalText(FolderRefusal refusal, const std::string& folder, int error,
                              HMODULE language);
