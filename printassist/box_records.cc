#include "printassist/box_records.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/win32/memory.h"

namespace mfd::printassist {
namespace {

static_assert(offsetof(PrintAssistBoxRecord, szBoxName) == 64);
static_assert(offsetof(PrintAssistBoxRecord, pNext) >= kBoxFileRecord);

// The row's fields; a zero record for none.
void FillRecord(PrintAssistBoxRecord* record, const BoxRow* row) {
  if (row == nullptr) return;
  std::strncpy(record->szBoxNumber, row->number.c_str(), sizeof record->szBoxNumber - 1);
  std::strncpy(record->szBoxName, row->name.c_str(), sizeof record->szBoxName - 1);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

PrintAssistBoxRecord* MakeBoxList(const std::vector<BoxRow>& rows) {
  if (rows.empty()) return nullptr;
  PrintAssistBoxRecord* head = nullptr;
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
    PrintAssistBoxRecord* next = list->pNext;
    GlobalFree(list);
    list = next;
  }
}

bool WriteBoxFile(const std::vector<BoxRow>& rows, const char* path) {
  if (path == nullptr) return false;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wb"));
  if (!file) return false;
  for (std::size_t i = 1; i <= rows.size(); ++i) {
    PrintAssistBoxRecord record{};
    FillRecord(&record, i < rows.size() ? &rows[i] : nullptr);
    if (std::fwrite(&record, kBoxFileRecord, 1, file.get()) != 1) return false;
  }
  return std::fflush(file.get()) == 0;
}

}  // namespace mfd::printassist
