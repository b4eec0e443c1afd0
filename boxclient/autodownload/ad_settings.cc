/*
 * Frees the folder selection, holds the process-wide run values and turns settings into language
 * text numbers, file format 1 giving 433.
 */
#include "boxclient/autodownload/ad_settings.h"

#include "boxclient/backend_data.h"

void ReleaseFolderSelection(ADSettingsRecord& settings) {
  CSHLIBBackEndData::FreeGlobalBlock(&settings.folderNumbers);
  CSHLIBBackEndData::FreeGlobalBlock(&settings.folderKinds);
  settings.folderNames.clear();
  settings.folderCount = 0;
}

ADProcessValues& ADValues() {
  // Built on the first call; the language guarantees one construction even when two threads arrive
  // together.
  static ADProcessValues values;
  return values;
}

UINT FileFormatTextId(int file_format) {
  return file_format >= kSinglePageTiff && file_format <= kJpegOrTiff
             ? static_cast<UINT>(432 + file_format)
             : 0;
}

UINT CompressionTextId(int compression) {
  constexpr UINT kTexts[] = {332, 331, 333};
  return compression >= 0 && compression <= 2 ? kTexts[compression] : 0;
}
