// The protocol-settings and converting commands of the main window: both
// run the manager's dialogs (bookmgr.so, loaded for the call); converting
// first checks the Java runtime and the converter program, and afterwards
// tells the user what the converter's log says.

#include <fstream>
#include <string>

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "platform/java/java_runtime.h"
#include "platform/ui/message_box.h"
#include "platform/win32/folders.h"
#include "platform/win32/module.h"

namespace mfd::bookview {
namespace {

constexpr char kManager[] = "bookmgr.dll";
constexpr UINT kTextBadExport = 102;
constexpr UINT kTextNoDeviceChosen = 211;
constexpr UINT kTextConverted = 439;
constexpr UINT kTextNotConverted = 440;
constexpr UINT kTextJavaMissing = 449;
constexpr UINT kTextConverterMissing = 461;
constexpr std::size_t kLogLineLimit = 2199;

using GetProtocolSettingsFn = void (*)();
using GetConverterSettingsFn = char (*)();

// The runtime and the converter program; false after a box.
bool ConverterInstalled(CWnd* owner) {
  switch (java::CheckRuntime()) {
    case java::RuntimeCheck::kAccepted:
      break;
    case java::RuntimeCheck::kMissingOrOld:
      ShowLanguageError(owner, kTextJavaMissing);
      return false;
    case java::RuntimeCheck::kUnreadable:
      ShowLanguageError(owner, kTextSettingsFailed);
      return false;
  }
  if (!std::ifstream(java::ConverterJarPath())) {
    ShowLanguageError(owner, kTextConverterMissing);
    return false;
  }
  return true;
}

// What the converter's log says, once it has run.
void ReportConverterLog(CWnd* owner) {
  if (win32::ProfileFolder().empty()) {
    ShowLanguageError(owner, kTextBadExport);
    return;
  }
  std::ifstream log(java::ConverterLogPath(), std::ios::binary);
  if (!log) {
    ShowLanguageError(owner, kTextSelectionFile);
    return;
  }
  std::string line(kLogLineLimit, '\0');
  log.getline(line.data(), static_cast<std::streamsize>(line.size()));
  const std::streamsize read = log.gcount();
  if (read == 0) return;  // an empty log
  line.resize(static_cast<std::size_t>(read));
  if (line.find("CONVERSION SUCCESSFUL") != std::string::npos) {
    ShowLanguageMessage(owner, kTextConverted, kTextCaption, MB_OK | MB_ICONINFORMATION);
  } else {
    ShowLanguageError(owner, kTextNotConverted);
  }
}

}  // namespace

void CAddressViewerDlg::OnProtocolSetting() {
  const kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  if (devices_.current_device() == -1) {
    ShowLanguageWarning(this, kTextNoDeviceChosen);
    return;
  }
  const win32::Library manager(kManager);
  if (!manager) {
    ShowLanguageError(this, kTextNoManager);
    return;
  }
  const auto settings = manager.Get<GetProtocolSettingsFn>("GetProtocolSettings");
  if (settings == nullptr) {
    ShowLanguageError(this, kTextBadExport);
    return;
  }
  settings();
}

void CAddressViewerDlg::OnConverting() {
  const kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  if (!ConverterInstalled(this)) return;
  char converted = 0;
  {
    const win32::Library manager(kManager);
    if (!manager) {
      ShowLanguageError(this, kTextNoManager);
      return;
    }
    const auto convert = manager.Get<GetConverterSettingsFn>("GetConverterSettings");
    if (convert == nullptr) {
      ShowLanguageError(this, kTextBadExport);
      return;
    }
    converted = convert();
  }
  if (converted != 1) return;  // cancelled
  ReportConverterLog(this);
}

}  // namespace mfd::bookview
