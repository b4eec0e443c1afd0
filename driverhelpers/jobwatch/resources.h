// jobwatch's own resources: the progress dialog 8000, its icon 8001 (as an
// icon and as a bitmap) and
// strings 3, 4 and 6, exported as a resource library's tables so that the
// lookups on the library's handle find them.
#pragma once

#include <span>

#include "platform/ui/resources.h"
#include "platform/win32/resource.h"

namespace mfd::jobwatch {

inline constexpr UINT kRetrievalDialog = 8000;
inline constexpr UINT kRetrievalIcon = 8001;
inline constexpr int kIdRetrievalIcon = 8002;
inline constexpr int kIdRetrievalText = 8003;

inline constexpr UINT kIdsRetrievalText = 3;
inline constexpr UINT kIdsCancel = 4;
inline constexpr UINT kIdsCaption = 6;

std::span<const DialogResource> DialogTable();
std::span<const StringResource> StringTable();
std::span<const BitmapResource> BitmapTable();
std::span<const IconResource> IconTable();

// Template 8000 (never null).
const DialogResource* RetrievalTemplate();

// Text `id` of the library's table; empty when there is none.
const char* LoadText(UINT id);

}  // namespace mfd::jobwatch
