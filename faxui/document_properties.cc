#include "faxui/document_properties.h"

namespace mfd::faxui {
namespace {

DOCUMENTPROPERTYHEADER* HeaderOf(PROPSHEETUI_INFO* info, LPARAM param) {
  return reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info != nullptr ? info->lParamInit : param);
}

LONG ByReason(PROPSHEETUI_INFO* info) {
  info->Result = 1;
  return 1;
}

}  // namespace

LONG DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM param) {
  DOCUMENTPROPERTYHEADER* header = HeaderOf(info, param);
  if (header == nullptr) return 0;
  if (info != nullptr && info->Reason == PROPSHEETUI_REASON_GET_INFO_HEADER) {
    info->Flags &= static_cast<WORD>(~kInfoHeaderFlagCleared);
  }
  if (header->fMode == 0 || header->pdmOut == nullptr) {
    header->cbOut = kWholeSize;
    return static_cast<LONG>(kWholeSize);
  }
  if (info == nullptr) {
    return DocumentPropertiesWithoutDialog(header->hPrinter, static_cast<DEVMODEW*>(header->pdmIn),
                                           static_cast<DEVMODEW*>(header->pdmOut), header->cbOut,
                                           header->fMode);
  }
  if ((header->fMode & DM_IN_PROMPT) == 0) return 1;
  return ByReason(info);
}

LONG DocumentProperties(HANDLE printer, LPWSTR device_name, DEVMODEW* output, DEVMODEW* input,
                        DWORD mode) {
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = kDocumentPropertyHeaderSize;
  header.hPrinter = printer;
  header.pszPrinterName = device_name;
  header.pdmIn = input;
  header.pdmOut = output;
  header.cbOut = (mode & DM_IN_BUFFER) != 0 && input != nullptr ? input->dmSize : kStandardSize;
  header.fMode = mode;
  return DocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header));
}

}  // namespace mfd::faxui
