/*
 * Builds the progress dialog from a template held here, then replaces its English texts with those
 * of the language library. CreateModeless creates the window from the template, and OnInitDialog
 * loads the strings during that creation. A string that cannot be loaded leaves the template's own
 * text in place.
 */
#include "addressbook/sources/faxbooksnmp/progress_dialog.h"

#include <optional>
#include <string>

#include "common/kvlang/language_library.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/template_kit.h"
#include "platform/win32/resource.h"

namespace mfd::faxbooksnmp {
namespace {

constexpr kvlang::MissingNotice kLanguageMissing = {"Unable to load Language dll", kvlang::kFallbackCaption,
                                                    MB_OK | MB_ICONERROR};
constexpr UINT kCaptionString = 365;
constexpr UINT kTextString = 366;
constexpr UINT kCancelString = 357;

const ControlResource kControls[] = {
    {.id = kProgressTextId, .class_name = "Static",
         .text = "Downloading contacts from MFP..... \n\n Please Wait", .x = 24, .y = 9, .cx = 187,
         .cy = 35, .style = WS_CHILD | WS_VISIBLE | SS_LEFT},
    {.id = kProgressBarId, .class_name = "msctls_progress32", .x = 23, .y = 50, .cx = 189, .cy = 13,
         .style = WS_CHILD | WS_VISIBLE},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 92, .y = 66, .cx = 50, .cy = 14,
         .style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};

// Exported as a resource library's tables are, so that the template checks
// reach it.
const DialogResource kDialogs[] = {mfd::ui::template_kit::Template(
    kProgressTemplateId, "Downloading.....", 235, 89,
    WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, kControls)};
// The constructor and CreateModeless both use this entry, so the base class and the created window
// work from the same template.
const DialogResource& kTemplate = kDialogs[0];

}  // namespace

MFD_EXPORT_RESOURCES(Dialog, kDialogs)

CDownloadProgressDlg::CDownloadProgressDlg()
    : WorkerProgressBox(&kTemplate, kProgressTextId, kProgressBarId) {}

BOOL CDownloadProgressDlg::CreateModeless() { return CreateIndirect(&kTemplate); }

BOOL CDownloadProgressDlg::OnInitDialog() {
  WorkerProgressBox::OnInitDialog();
  const kvlang::LanguageLibrary language(GetSafeHwnd(), kLanguageMissing);
  if (!language) return TRUE;
  std::optional<std::string> caption = win32::LoadStringText(language.get(), kCaptionString);
  std::optional<std::string> body = win32::LoadStringText(language.get(), kTextString);
  if (caption) SetWindowText(*caption);
  if (body) text().SetWindowText(*body);
  // Without this string the button keeps "Cancel", and the message below is not shown for it.
  if (std::optional<std::string> cancel = win32::LoadStringText(language.get(), kCancelString)) {
    if (CWnd* button = GetDlgItem(IDCANCEL)) button->SetWindowText(*cancel);
  }
  // One message covers either missing string or both, and one that was found is already set. The
  // box is modal, so CreateModeless returns, and its caller starts the walk, after the user has
  // closed it.
  if (!caption || !body) {
    MessageBox(GetSafeHwnd(), "Failed to load the string from the Language Dll", kvlang::kFallbackCaption,
               MB_OK | MB_ICONERROR);
  }
  return TRUE;
}

}  // namespace mfd::faxbooksnmp
