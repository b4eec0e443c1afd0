// For programs that link boxlib's exports from their source (the transfer
// probe, the screen test): the choice set as the browser's transfer leaves
// it, so the transfer object runs on the real box client and device.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/boxlib.h"
#include "boxclient/selection.h"

namespace box_choice {

// Connects to 127.0.0.1 (the device on BOX_SERVICE_PORT), chooses
// `document` of box 1's top level, whole or the pages numbered `pages`, and
// locks it; false when any step failed.
inline bool Choose(DWORD document, bool whole, const std::vector<DWORD>& pages) {
  CSHLIBException error;
  CSHLIBBackEndData& back_end = TheBackEnd();
  if (back_end.OpenConnection("127.0.0.1", &error) != 1) return false;
  back_end.selection() = BoxSelection{1, "", 0, document};
  BoxBlock<BOX_PAGE_RECORD> records;
  const int count = back_end.GetPagePropertyList(document, 0, 1, &error, &records);
  if (count <= 0) return false;
  SHLIB_PAGE_NODE* head = nullptr;
  SHLIB_PAGE_NODE** tail = &head;
  for (int i = 0; i < count; ++i) {
    const BOX_PAGE_RECORD& record = records.get()[i];
    if (!whole && std::find(pages.begin(), pages.end(), record.number) == pages.end()) continue;
    *tail = NewPageNode(0, document, record);
    tail = &(*tail)->next;
  }
  ReplaceSelectedPages(head);
  SHLIBSelectionState& selection = TheSelection();
  selection.whole_document = whole ? 1 : 0;
  selection.document_name = "Document " + std::to_string(document);
  return fnSHLIBLockDocument() == 1;
}

}  // namespace box_choice
