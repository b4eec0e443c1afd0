// The box rows as GetBoxInfo and GetBoxInfo9x hand them out: records from
// the table's second row on, and one zero-filled record at the end.
#pragma once

#include <string>
#include <vector>

#include "printassist/printassist.h"
#include "printassist/queries.h"

namespace mfd::printassist {

// Size of a record in the box file: the number and name fields.
inline constexpr std::size_t kBoxFileRecord = 132;

// A list of fixed global blocks (GlobalAlloc, zero-filled), linked through
// pNext, for rows 2..n and the zero record; null for no rows or when memory
// ran out (nothing is then left allocated).
PrintAssistBoxRecord* MakeBoxList(const std::vector<BoxRow>& rows);

// Frees a list of MakeBoxList (GlobalFree of each record).
void FreeBoxList(PrintAssistBoxRecord* list);

// Writes the same records, 132 bytes each, to `path` (created or emptied);
// false when the file cannot be written.
bool WriteBoxFile(const std::vector<BoxRow>& rows, const char* path);

}  // namespace mfd::printassist
