// The help file opened by its full path (message 341 when it is missing),
// and the OK, Cancel and Help buttons of a sheet, read-only or not.

#include "addressbook/manager/dialog_kit/sheet_help.h"

#include <filesystem>
#include <system_error>

#include "addressbook/manager/language.h"
#include "platform/ui/help.h"
#include "platform/win32/folders.h"

namespace mfd::bookmgr {
namespace {

constexpr UINT kHelpFileText = 238;
constexpr UINT kMsgHelpMissing = 341;
constexpr UINT kCloseText = 127;

}  // namespace

HelpOutcome ShowHelp(HWND owner, UINT command, DWORD_PTR data) {
  const Language language;
  if (!language) return HelpOutcome::kNoLanguage;
  // Looked up by its full path: the process's current folder is left alone.
  const std::filesystem::path file =
      std::filesystem::path(win32::SystemFolder()) / language.Text(kHelpFileText);
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    language.ShowError(kMsgHelpMissing);
    return HelpOutcome::kFileMissing;
  }
  return HtmlHelp(owner, file.string(), command, data) != nullptr ? HelpOutcome::kOpened
                                                                  : HelpOutcome::kViewerFailed;
}

void ShowSheetHelp(HWND owner, DWORD context) { ShowHelp(owner, HH_HELP_CONTEXT, context); }

bool SetUpSheetButtons(CPropertySheet& sheet, bool read_only) {
  const Language language;
  if (!language) return false;
  if (read_only) {
    if (CWnd* ok = sheet.GetDlgItem(IDOK)) ok->ShowWindow(SW_HIDE);
    sheet.SetDlgItemText(IDCANCEL, language.Text(kCloseText));
  }
  if (CWnd* help = sheet.GetDlgItem(IDHELP)) help->EnableWindow(TRUE);
  return true;
}

CWnd* CallerWindow() {
  CWnd* focus = CWnd::GetFocus();
  return focus != nullptr ? focus->GetTopLevelParent() : nullptr;
}

}  // namespace mfd::bookmgr
