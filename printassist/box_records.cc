/*
 * Turns box rows into fixed-layout records, either as a linked list in global memory or as a run
 * of bytes in a file. Both forms skip the first row, end with a zero record and share FillRecord,
 * so they carry the same fields. A list belongs to the caller, who gives it back through
 * FreeBoxList.
 */
#include "printassist/box_records.h"

#include <cstring>
#include <string>

#include "platform/win32/memory.h"
#include "platform/win32/private_file.h"

namespace mfd::printassist {
namespace {

// The file takes the first kBoxFileRecord bytes of each record, so the number and name must lie
// there and the pointer beyond them.
static_assert(offsetof(PrintAssistBoxRecord, szBoxName) == 64);
static_assert(offsetof(PrintAssistBoxRecord, pNext) >= kBoxFileRecord);

// The row's fields; a zero record for none.
void FillRecord(PrintAssistBoxRecord* record, const BoxRow* row) {
  if (row == nullptr) return;
  // Longer text is cut; the last byte of each field stays zero from the caller's zeroed record and
  // ends the string.
  std::strncpy(record->szBoxNumber, row->number.c_str(), sizeof record->szBoxNumber - 1);
  std::strncpy(record->szBoxName, row->name.c_str(), sizeof record->szBoxName - 1);
}

}  // namespace

PrintAssistBoxRecord* MakeBoxList(const std::vector<BoxRow>& rows) {
  if (rows.empty()) return nullptr;
  PrintAssistBoxRecord* head = nullptr;
  // `link` is the pointer to fill next, first `head` and then each pNext, so the first record
  // needs no special case. Zeroed memory keeps the list ended by null at every step, which the
  // cleanup on failure relies on.
  PrintAssistBoxRecord** link = &head;
  for (std::size_t i = 1; i <= rows.size(); ++i) {
    auto* record = static_cast<PrintAssistBoxRecord*>(
        GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(PrintAssistBoxRecord)));
    if (record == nullptr) {
      FreeBoxList(head);
      return nullptr;
    }
    FillRecord(record, i < rows.size() ? &rows[i] : nullptr);
    *link = record;
    link = &record->pNext;
  }
  return head;
}

void FreeBoxList(PrintAssistBoxRecord* list) {
  while (list != nullptr) {
    // Read before the record that holds it is freed.
    PrintAssistBoxRecord* next = list->pNext;
    GlobalFree(list);
    list = next;
  }
}

bool WriteBoxFile(const std::vector<BoxRow>& rows, const char* path) {
  if (path == nullptr || *path == '\0') return false;
  std::string bytes;
  bytes.reserve(rows.size() * kBoxFileRecord);
  // Three rows give rows[1], rows[2] and a zero record, 396 bytes; no rows give an empty file.
  for (std::size_t i = 1; i <= rows.size(); ++i) {
    PrintAssistBoxRecord record{};
    FillRecord(&record, i < rows.size() ? &rows[i] : nullptr);
    bytes.append(reinterpret_cast<const char*>(&record), kBoxFileRecord);
  }
  // The caller names the file: a link there is replaced, never written through.
  return win32::WritePrivateFile(path, bytes).ok();
}

}  // namespace mfd::printassist
