// The converter dialog's handlers: source and destination chosen and checked,
// the converter run behind the progress box, and the dialog's picture.

#include "addressbook/manager/converter/converter_dialog.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "addressbook/manager/converter/conv_dest_file_dialog.h"
#include "addressbook/manager/converter/convert_progress_dialog.h"
#include "addressbook/manager/converter/converter_run.h"
#include "addressbook/manager/dialog_kit/page_texts.h"
#include "addressbook/manager/dialog_kit/sheet_help.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/manager_exports.h"
#include "addressbook/manager/message_ids.h"
#include "addressbook/manager/resource_scope.h"
#include "addressbook/manager/resources/settings_ids.h"
#include "platform/java/java_runtime.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/help.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/message_map.h"
#include "platform/ui/text_output.h"
#include "platform/win32/ascii.h"
#include "platform/win32/system_time.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

constexpr UINT kCaptionText = 410;
constexpr UINT kMachineType932 = 420;
constexpr UINT kMachineTypeOther = 421;
constexpr UINT kMsgNotASource = 422;
constexpr UINT kMsgNotADestination = 423;
constexpr UINT kMsgNoSource = 424;
constexpr UINT kMsgNoDestination = 425;
constexpr UINT kMsgConverterNotStarted = 426;
constexpr UINT kMsgCsvToRestoreFile = 427;
// Shown when a CSV source is picked after a restore file; 427 covers the same refused pair picked
// in the other order.
constexpr UINT kMsgCsvAfterRestoreFile = 428;
constexpr UINT kCsvFilesText = 432;
constexpr UINT kBackupFilesText = 434;
constexpr UINT kRestoreFilesText = 435;
constexpr UINT kMsgConversionFailed = 440;
constexpr DWORD kHelpContext = 1007;
// The longest path the converter takes.
constexpr std::size_t kPathLimit = 259;
constexpr COLORREF kPictureTransparent = RGB(0, 255, 0);

constexpr Label kTexts[] = {
    {kIdSourceGroup, 411}, {kIdSourceLabel, 412}, {kIdSourceBrowse, 442}, {kIdMachineLabel, 413},
    {kIdDestGroup, 414},   {kIdDestLabel, 415},   {kIdDestBrowse, 467},   {IDOK, 441},
    {IDCANCEL, 357},       {kIdConverterHelp, 359},
};

// The text after the last dot of the file name, lower case.
std::string Extension(const std::string& path) {
  // The folder part is dropped first so that a dot in it does not count: "C:\a.b\list" gives an
  // empty string, "C:\a.b\List.CSV" gives "csv".
  const std::string name = std::filesystem::path(path).filename().string();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : win32::LowerAscii(name.substr(dot + 1));
}

// The child's rectangle in the dialog's client coordinates, which painting uses; GetWindowRect
// gives screen coordinates. A missing child gives an all-zero rectangle.
RECT ChildRect(const CWnd& dialog, int id) {
  RECT rect{};
  if (const CWnd* child = dialog.GetDlgItem(id)) {
    child->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
  }
  return rect;
}

}  // namespace

std::string DefaultRestoreFileName(int year, int month, int day) {
  char name[32];
  // 5 March 2024 gives "BACKUP_ADDR240305.tbf". With two-digit fields that is 21 characters and
  // the terminator, which fits the 32 bytes.
  std::snprintf(name, sizeof name, "%s%02d%02d%02d%s", "BACKUP_ADDR", year % 100, month, day,
                ".tbf");
  return name;
}

CMNGRConverterDlg::CMNGRConverterDlg() : CDialog(kConverterTemplate) {}

CMNGRConverterDlg::~CMNGRConverterDlg() = default;

BOOL CMNGRConverterDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const Language language;
  // Without the language texts the dialog still opens, but no machine type is added to the list.
  if (!language) return TRUE;
  SetWindowText(language.Text(kCaptionText));
  SetLabels(*this, language, kTexts);
  if (auto* machine = dynamic_cast<CComboBox*>(GetDlgItem(kIdMachineType))) {
    // One entry is added, chosen by the ANSI code page: text 420 for 932, text 421 for another.
    // Selecting it at once gives OnOK a machine type to read even if the user never touches the
    // list.
    machine->AddString(
        language.Text(win32::AnsiCodePage() == 932 ? kMachineType932 : kMachineTypeOther));
    machine->SetCurSel(0);
  }
  return TRUE;
}

// The members and the path edit change only after each check has passed, so a cancelled or refused
// choice leaves the earlier source in force.
void CMNGRConverterDlg::OnSourceBrowse() {
  const Language language;
  if (!language) return;
  const std::string filter = language.Text(kBackupFilesText) + " (*.abc)|*.abc|" +
                             language.Text(kCsvFilesText) + " (*.csv)|*.csv||";
  CFileDialog chooser(TRUE, nullptr, nullptr,
                      OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, filter.c_str(), this);
  chooser.SetTitle(language.Text(kCaptionText));
  if (chooser.DoModal() != IDOK) return;
  const std::string path = chooser.GetPathName();
  const std::string extension = Extension(path);
  // The filter only limits what the chooser lists; a name of another type can still be typed, so
  // the extension itself is checked.
  if (extension != "csv" && extension != "abc") {
    language.ShowError(kMsgNotASource);
    return;
  }
  // A non-empty argument means that a destination has been chosen. The test is needed because
  // destination_is_csv_ starts as false, and without it a CSV source picked first would be refused
  // as if a restore file had been chosen.
  if (extension == "csv" && !destination_argument_.empty() && !destination_is_csv_) {
    language.ShowWarning(kMsgCsvAfterRestoreFile);
    return;
  }
  // The size counts bytes, not characters: 259 is accepted and 260 refused.
  if (path.size() > kPathLimit) {
    language.ShowWarning(kMsgBadArgument);
    return;
  }
  source_path_ = path;
  source_is_csv_ = extension == "csv";
  source_operation_ = source_is_csv_ ? "export" : "backup";
  SetDlgItemText(kIdSourcePath, path);
}

void CMNGRConverterDlg::OnDestinationBrowse() {
  const Language language;
  if (!language) return;
  const std::string filter = language.Text(kRestoreFilesText) + " (*.tbf)|*.tbf|" +
                             language.Text(kCsvFilesText) + " (*.csv)|*.csv||";
  SYSTEMTIME now{};
  GetSystemTime(&now);
  CConvDestFileDlg chooser(DefaultRestoreFileName(now.wYear, now.wMonth, now.wDay), filter, this);
  chooser.SetTitle(language.Text(kCaptionText));
  if (chooser.DoModal() != IDOK) return;
  const std::string path = chooser.GetPathName();
  const std::string extension = Extension(path);
  if (extension != "csv" && extension != "tbf") {
    language.ShowError(kMsgNotADestination);
    return;
  }
  // With the matching check in OnSourceBrowse this keeps CSV to restore file out, whichever side
  // is chosen first. source_is_csv_ is false until a CSV source is accepted, so a restore file
  // passes while no source is chosen.
  if (extension == "tbf" && source_is_csv_) {
    language.ShowWarning(kMsgCsvToRestoreFile);
    return;
  }
  if (path.size() > kPathLimit) {
    language.ShowWarning(kMsgBadArgument);
    return;
  }
  destination_is_csv_ = extension == "csv";
  destination_operation_ = destination_is_csv_ ? "import" : "restore";
  // A restore file is written by the converter under its own name in the
  // folder it is given.
  destination_argument_ =
      destination_is_csv_ ? path : std::filesystem::path(path).parent_path().string();
  // The edit shows the whole path even for a restore file, where the converter gets the folder
  // alone: "D:\out\BACKUP_ADDR240305.tbf" is shown and "D:\out" is passed.
  SetDlgItemText(kIdDestPath, path);
}

void CMNGRConverterDlg::OnHelp() {
  // Only a viewer that failed is reported; other outcomes pass without a message.
  if (ShowHelp(GetSafeHwnd(), HH_HELP_CONTEXT, kHelpContext) == HelpOutcome::kViewerFailed) {
    const Language language;
    if (language) language.ShowError(kMsgBadArgument);
  }
}

// The base class's OnOK is not called, so each early return leaves the dialog open for correction.
// Only Convert ends it.
void CMNGRConverterDlg::OnOK() {
  const Language language;
  if (!language) return;
  if (GetDlgItemText(kIdSourcePath).empty()) {
    language.ShowWarning(kMsgNoSource);
    if (CWnd* edit = GetDlgItem(kIdSourcePath)) edit->SetFocus();
    return;
  }
  if (GetDlgItemText(kIdDestPath).empty()) {
    language.ShowWarning(kMsgNoDestination);
    if (CWnd* edit = GetDlgItem(kIdDestPath)) edit->SetFocus();
    return;
  }
  const ConverterJob job{java::ConverterJarPath(),   source_path_,
                         source_operation_,          destination_argument_,
                         destination_operation_,     win32::ToAnsi(GetDlgItemText(kIdMachineType))};
  // With no Java runtime the name is empty and the work still goes on to Convert, which then
  // starts nothing and shows the not-started warning.
  const std::string java = java::JavaProgram().value_or(std::string());
  // Quotes and spaces count too, so two paths within their own limit can still make too long a
  // line. 1023 is accepted and 1024 refused, before a box is shown or a thread started.
  if (ConverterCommandLine(java, job).size() > kConverterCommandLimit) {
    language.ShowWarning(kMsgBadArgument);
    return;
  }
  Convert(job, java);
}

// The converter is waited for on a worker thread, because a wait here would stop the messages that
// paint the progress box and drive its animation.
void CMNGRConverterDlg::Convert(const ConverterJob& job, const std::string& java) {
  const Language language;
  auto progress = std::make_unique<CMNGRConvertProgressDlg>();
  // Nothing has been disabled yet at this point, so on failure the dialog simply stays usable.
  if (!progress->Create(kConvertProgressTemplate, this)) {
    language.ShowWarning(kMsgBadArgument);
    return;
  }
  progress->ShowWindow(SW_SHOW);
  progress->UpdateWindow();
  // Messages are still dispatched during the run, so an enabled dialog could take a second OK and
  // start another conversion inside this one.
  EnableWindow(FALSE);
  const std::string command_line = ConverterCommandLine(java, job);
  std::atomic<bool> ended{false};
  ConverterEnd end = ConverterEnd::kNotStarted;
  // The lambda captures locals by reference, which holds because the thread is joined before this
  // method returns. "end" needs no lock: the worker writes it before setting "ended", and this
  // thread reads it only after the join.
  std::thread worker([&] {
    end = java.empty() ? ConverterEnd::kNotStarted : RunConverter(java, command_line);
    ended = true;
  });
  ui::PumpMessagesUntil([&] { return ended.load(); });
  worker.join();
  progress->DestroyWindow();
  EnableWindow(TRUE);
  if (end == ConverterEnd::kNotStarted) language.ShowWarning(kMsgConverterNotStarted);
  if (end == ConverterEnd::kFailed) language.ShowError(kMsgConversionFailed);
  // The dialog ends with IDOK after a failed run too, once its message has been closed. Success
  // shows no message.
  EndDialog(IDOK);
}

LRESULT CMNGRConverterDlg::OnPaint(WPARAM, LPARAM) {
  PAINTSTRUCT paint;
  // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (dc == nullptr) return 0;
  DrawPicture(dc);
  EndPaint(m_hWnd, &paint);
  return 0;
}

// Bitmap 1015 centred over the source group box, standing on the
// destination group box, its pure green left transparent.
void CMNGRConverterDlg::DrawPicture(HDC dc) {
  HBITMAP picture = LoadBitmap(nullptr, kConverterBitmap);
  if (picture == nullptr) return;
  BITMAP size{};
  GetObject(picture, sizeof size, &size);
  const RECT source = ChildRect(*this, kIdSourceGroup);
  const RECT destination = ChildRect(*this, kIdDestGroup);
  // With a source box from 10 to 210 and a bitmap 100 wide, x is 60. With the destination box at
  // 150 and a bitmap 40 high, y is 110, so the picture's lower edge meets the box.
  const int x = (source.left + source.right - size.bmWidth) / 2;
  const int y = destination.top - size.bmHeight;
  ui::DrawTransparentBitmap(dc, x, y, picture, kPictureTransparent);
  // The bitmap is loaded anew on each paint, so without this each repaint would leak a GDI object.
  DeleteObject(picture);
}

const MessageMap* CMNGRConverterDlg::GetMessageMap() const {
  // Built once, on the first call, and shared by later dialogs; it extends the base class's map,
  // so what is not listed here is looked up there.
  static const MessageMap map =
      MessageMapBuilder<CMNGRConverterDlg>(CDialog::GetMessageMap())
          .OnCommand(kIdConverterHelp, &CMNGRConverterDlg::OnHelp)
          .OnCommand(kIdDestBrowse, &CMNGRConverterDlg::OnDestinationBrowse)
          .OnCommand(kIdSourceBrowse, &CMNGRConverterDlg::OnSourceBrowse)
          .OnMessage(WM_PAINT, &CMNGRConverterDlg::OnPaint);
  return &map;
}

char GetConverterSettings() {
  // Declared before the dialog so that it is destroyed after it.
  const ResourceScope resources;
  CMNGRConverterDlg dialog;
  // 1 means that OK was carried through to the end of Convert, not that the conversion succeeded;
  // 0 covers Cancel and a dialog that did not open.
  return dialog.DoModal() == IDOK ? 1 : 0;
}

}  // namespace mfd::bookmgr
