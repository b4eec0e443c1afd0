/*
 * Answers the spooler host's property calls for the fax printer: the DEVMODE size, the output
 * DEVMODE without a dialog, and the document and device sheets. DocumentProperties wraps its
 * arguments in a header and goes through DocumentPropertySheets, so the size query is decided in
 * one place. For a sheet, the INIT reason builds a context over a DEVMODE and hands it to
 * AddPropertyPages, and DESTROY frees the context found in UserData. The document sheet works on
 * the caller's output buffer, the device sheet on a DEVMODE its context owns.
 */
#include "faxui/document_properties.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "faxui/recipient_files.h"
#include "faxui/sheet_context.h"
#include "platform/win32/text.h"

namespace mfd::faxui {
namespace {

constexpr std::size_t kPrinterNameLimit = 260;

// Null gives an empty name; one longer than 260 UTF-16 units loses its tail.
std::u16string CutName(LPCWSTR name) {
  if (name == nullptr) return {};
  std::u16string text(name);
  if (text.size() > kPrinterNameLimit) text.resize(kPrinterNameLimit);
  return text;
}

// The output DEVMODE filled whole: each part from the input when it is
// sound, else from the printer's own.
void FillOutput(HANDLE printer, const DEVMODEW* input, FaxDevMode* output) {
  FaxDevMode printer_devmode;
  GetPrinterDevMode(printer, &printer_devmode.dm, &printer_devmode.priv);
  FaxDevMode filled = printer_devmode;
  if (input != nullptr) {
    // The input may be the output itself, and may be shorter than ours.
    const std::size_t standard = std::min<std::size_t>(input->dmSize, kStandardSize);
    // Starting from the printer's DEVMODE gives a short input a sound tail: with dmSize 156, bytes
    // 0 to 155 come from the input and the rest of the 220 from the printer.
    DEVMODEW copy = printer_devmode.dm;
    std::memcpy(&copy, input, standard);
    if (ValidateDevMode(&copy)) {
      filled.dm = copy;
      // The private part starts after the input's own dmSize, not after ours. The size test comes
      // first, so the signature is read only when the input claims a whole private part; otherwise
      // the printer's private part stays.
      const auto* priv = reinterpret_cast<const PRIVATEDEVMODE*>(
          reinterpret_cast<const BYTE*>(input) + input->dmSize);
      if (input->dmDriverExtra >= kPrivateSize && priv->Signature == PRIVATEDEVMODE_SIGNATURE) {
        std::memcpy(&filled.priv, priv, kPrivateSize);
      }
    }
  }
  std::memcpy(output, &filled, kWholeSize);
}

LONG OpenDocumentSheet(PROPSHEETUI_INFO* info, DOCUMENTPROPERTYHEADER* header) {
  auto* output = static_cast<FaxDevMode*>(header->pdmOut);
  // Must precede the context, which is created over this buffer.
  FillOutput(header->hPrinter, static_cast<const DEVMODEW*>(header->pdmIn), output);
  const std::optional<std::string> folder = GetFaxDataFolder();
  if (!folder || !CreateFolderPath(*folder)) return 0;
  FAXUICONTEXT* context = CreateSheetContext(header->hPrinter, &output->dm, &output->priv);
  if (context == nullptr) return 0;
  if (!context->resources) {
    FreeSheetContext(context);
    return 0;
  }
  std::u16string path = win32::Utf8ToUtf16(*folder);
  // The private part may have come from the input with another folder in it; clearing first leaves
  // no end of a longer path behind the new one.
  std::fill(std::begin(output->priv.FaxFolder), std::end(output->priv.FaxFolder), u'\0');
  std::copy_n(path.data(), std::min<std::size_t>(path.size(), kFaxDataFolderLimit),
              output->priv.FaxFolder);
  context->deviceSheet = 0;
  context->printerName = CutName(header->pszPrinterName);
  context->hostSheet = info->hComPropSheet;
  context->hostCallback = info->pfnComPropSheet;
  context->devmodeBuffer = &output->dm;
  // Leaves the device query to the dialogs, which ask while this is set.
  context->capabilityQueryPending = 1;
  return AddPropertyPages(context, info);
}

DOCUMENTPROPERTYHEADER* HeaderOf(PROPSHEETUI_INFO* info, LPARAM param) {
  return reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info != nullptr ? info->lParamInit : param);
}

LONG ByReason(PROPSHEETUI_INFO* info, DOCUMENTPROPERTYHEADER* header) {
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    const LONG result = OpenDocumentSheet(info, header);
    info->Result = static_cast<ULONG_PTR>(result);
    return result;
  }
  if (info->Reason == PROPSHEETUI_REASON_DESTROY) {
    FreeSheetContext(reinterpret_cast<FAXUICONTEXT*>(info->UserData));
    info->UserData = 0;
  }
  info->Result = 1;
  return 1;
}

}  // namespace

LONG DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM param) {
  DOCUMENTPROPERTYHEADER* header = HeaderOf(info, param);
  if (header == nullptr) return 0;
  // Done ahead of the size query, so the bit is cleared even when the header has no output
  // DEVMODE. Flags 0x0007 become 0x0005.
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
  // Without the prompt bit no reason reaches ByReason, so no context is made and the output stays
  // untouched.
  if ((header->fMode & DM_IN_PROMPT) == 0) return 1;
  return ByReason(info, header);
}

LONG DocumentProperties(HANDLE printer, LPWSTR device_name, DEVMODEW* output, DEVMODEW* input,
                        DWORD mode) {
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = kDocumentPropertyHeaderSize;
  header.hPrinter = printer;
  header.pszPrinterName = device_name;
  header.pdmIn = input;
  header.pdmOut = output;
  // An input with dmSize 156 and DM_IN_BUFFER gives 156; without that bit the same input gives
  // 220. In mode 0 the size query overwrites this with 4088.
  header.cbOut = (mode & DM_IN_BUFFER) != 0 && input != nullptr ? input->dmSize : kStandardSize;
  header.fMode = mode;
  return DocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header));
}

LONG DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM) {
  if (info == nullptr) return 0;
  // Handled before lParamInit is looked at, since freeing needs only UserData.
  if (info->Reason == PROPSHEETUI_REASON_DESTROY) {
    FreeSheetContext(reinterpret_cast<FAXUICONTEXT*>(info->UserData));
    info->UserData = 0;
    return 1;
  }
  if (info->Reason != PROPSHEETUI_REASON_INIT) return 1;
  const auto* header = reinterpret_cast<const DEVICEPROPERTYHEADER*>(info->lParamInit);
  if (header == nullptr) return 0;
  auto devmode = std::make_unique<FaxDevMode>();
  std::memset(devmode.get(), 0, sizeof(FaxDevMode));
  GetPrinterDevMode(header->hPrinter, &devmode->dm, &devmode->priv);
  FAXUICONTEXT* context = CreateSheetContext(header->hPrinter, &devmode->dm, &devmode->priv);
  if (context == nullptr) return 0;
  context->deviceSheet = 1;
  context->printer = header->hPrinter;
  context->printerName = CutName(header->pszPrinterName);
  context->hostSheet = info->hComPropSheet;
  context->hostCallback = info->pfnComPropSheet;
  context->devmodeBuffer = &devmode->dm;
  // Moving the pointer leaves the DEVMODE at its address, so devmodeBuffer stays valid for as long
  // as the context owns it. Until here a failed return frees it.
  context->ownedDevMode = std::move(devmode);
  return AddPropertyPages(context, info);
}

}  // namespace mfd::faxui
