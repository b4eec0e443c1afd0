/*
 * Shows the automatic download's settings and results in two dialogs that share one template and
 * the helpers below. CADSumry takes the run's times, count, size and state ready-made;
 * CADWizardDlgSmry leaves the status rows blank and ends with Finish, Back or Cancel. Both read
 * the configuration from the shared ADSettings() while initialising, so it must be filled before
 * they open. Closing reaches beyond the window: CADSumry releases the folder selection, and the
 * wizard page sets ListAllOnNextRun and, on Finish and Cancel, releases the back end's current
 * collection.
 */
#include "boxclient/autodownload/summary_dialog.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <utility>

#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/autodownload/summary_resources.h"
#include "boxclient/backend_data.h"
#include "boxclient/devices/device_list.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_map.h"
#include "platform/ui/text_metrics.h"
#include "platform/win32/shell_execute.h"

namespace {

constexpr UINT kWaitingCaption = 389, kEndedCaption = 390;
constexpr UINT kCancelText = 3, kOkText = 10;
constexpr UINT kCompletedText = 437, kFailedText = 438, kWaitingText = 439;
constexpr UINT kViewLogText = 402;
constexpr UINT kWizardCaption = 407, kWizardBannerText = 477;
constexpr UINT kBackText = 383, kFinishText = 385;
// Outer window size, caption and borders included. The height is fixed, so rows added to either
// frame must still end above the button strip, which takes the bottom 43 pixels of the client
// area.
constexpr int kDialogWidth = 651, kDialogHeight = 440;

// Label controls with their texts, in row order.
constexpr struct {
  int control;
  UINT text;
} kLabels[] = {
    {kIdConfigurationGroup, 391}, {kIdDeviceLabel, 74},       {kIdBoxLabel, 392},
    {kIdFolderLabel, 95},         {kIdFormatLabel, 393},      {kIdCompressionLabel, 394},
    {kIdShrinkLabel, 141},        {kIdIntervalLabel, 395},    {kIdDeleteLabel, 510},
    {kIdStatusGroup, 396},        {kIdStartLabel, 397},       {kIdStopLabel, 398},
    {kIdCountLabel, 399},         {kIdSizeLabel, 400},        {kIdStateLabel, 401},
};

// The rows of each frame: label and value, top to bottom; the gap after
// each row's label.
struct Row {
  int label;
  int value;
  // Pixels from this label's bottom to the next row's top; the last row's gap does not count in
  // the bottom PlaceRows returns.
  int gap_after;
};
constexpr Row kConfigurationRows[] = {
    {kIdDeviceLabel, kIdDeviceValue, 5},  {kIdBoxLabel, kIdBoxValue, 6},
    {kIdFolderLabel, kIdFolderValue, 8},  {kIdFormatLabel, kIdFormatValue, 5},
    {kIdCompressionLabel, kIdCompressionValue, 5}, {kIdShrinkLabel, kIdShrinkValue, 5},
    {kIdIntervalLabel, kIdIntervalValue, 5},       {kIdDeleteLabel, kIdDeleteValue, 5},
};
constexpr Row kStatusRows[] = {
    {kIdStartLabel, kIdStartValue, 5}, {kIdStopLabel, kIdStopValue, 5},
    {kIdCountLabel, kIdCountValue, 5}, {kIdSizeLabel, kIdSizeValue, 5},
    {kIdStateLabel, kIdStateValue, 5},
};

std::string Text(HMODULE language, UINT id) {
  std::string text;
  // Id 0 stands for no text and gives an empty string without asking the language library.
  if (id != 0) CSHLIBBackEndData::LoadLangString(&text, id, language);
  return text;
}

int HeightOf(CWnd* dialog, int control) {
  RECT rect{};
  if (CWnd* item = dialog->GetDlgItem(control)) item->GetWindowRect(&rect);
  return static_cast<int>(rect.bottom - rect.top);
}

int WidthOf(CWnd* dialog, int control) {
  RECT rect{};
  if (CWnd* item = dialog->GetDlgItem(control)) item->GetWindowRect(&rect);
  return static_cast<int>(rect.right - rect.left);
}

// The frames' titles, and each row's label followed by the separator: the
// values stand alone, so a value's edit box holds the value only.
void SetLabelTexts(CDialog* dialog, HMODULE language) {
  const std::string separator = Text(language, kADSeparatorText);
  for (const auto& label : kLabels) {
    const bool frame = label.control == kIdConfigurationGroup || label.control == kIdStatusGroup;
    // The separator becomes part of the label's window text, so WidestLabelText measures it too.
    dialog->SetDlgItemText(label.control, Text(language, label.text) + (frame ? "" : separator));
  }
}

// The watched box, and the folders chosen in it when only those are watched.
std::string BoxAndFolders(HMODULE language, const ADSettingsRecord& settings) {
  // A box "Sales" with the chosen folders A and B gives "Sales (", the folders text, the separator
  // and "A, B)".
  if (settings.useFolderSelection != 1 || settings.folderNames.empty()) return settings.boxLabel;
  std::string folders;
  for (const std::string& name : settings.folderNames) {
    folders += (folders.empty() ? "" : ", ") + name;
  }
  return settings.boxLabel + " (" + Text(language, kADFoldersText) +
         Text(language, kADSeparatorText) + folders + ")";
}

void SetConfigurationValues(CDialog* dialog, HMODULE language, const DeviceListTexts* device) {
  const ADSettingsRecord& settings = ADSettings();
  const auto show = [&](int control, const std::string& value) {
    dialog->SetDlgItemText(control, value);
  };
  show(kIdDeviceValue, device != nullptr ? device->device_name : std::string());
  show(kIdBoxValue, BoxAndFolders(language, settings));
  show(kIdFolderValue, settings.targetFolder);
  show(kIdFormatValue, Text(language, FileFormatTextId(settings.fileFormat)));
  const UINT compression = CompressionTextId(settings.compression);
  show(kIdCompressionValue,
       compression == 0 ? std::string()
                        : Text(language, compression) + " " + Text(language, kADCompressionLabel));
  // Without a device the shrink setting is shown as on.
  const bool shrink = device == nullptr || device->shrink_to_half != 0;
  show(kIdShrinkValue, Text(language, shrink ? kADOnText : kADOffText));
  char minutes[400];
  std::snprintf(minutes, sizeof minutes, "%d %s", settings.pollMinutes,
                Text(language, ADMinutesTextFor(settings.pollMinutes)).c_str());
  show(kIdIntervalValue, minutes);
  show(kIdDeleteValue, Text(language, settings.deleteAfterDownload != 0 ? kADYesText : kADNoText));
}

// `values` must come in the order of `controls`: start, stop, count, size, state. A new status row
// changes the five here, in the loop and in both callers.
void SetStatusValues(CDialog* dialog, const std::string (&values)[5]) {
  const int controls[] = {kIdStartValue, kIdStopValue, kIdCountValue, kIdSizeValue,
                          kIdStateValue};
  for (int i = 0; i < 5; ++i) dialog->SetDlgItemText(controls[i], values[i]);
}

// The width of the widest row label's text, in the label's own font.
int WidestLabelText(CDialog* dialog) {
  int widest = 0;
  for (const std::span<const Row> rows : {std::span<const Row>(kConfigurationRows),
                                          std::span<const Row>(kStatusRows)}) {
    for (const Row& row : rows) {
      CWnd* label = dialog->GetDlgItem(row.label);
      if (label == nullptr) continue;
      const std::string text = label->GetWindowText();
      HDC dc = GetDC(label->m_hWnd);
      SIZE extent{};
      GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      ReleaseDC(label->m_hWnd, dc);
      widest = std::max(widest, static_cast<int>(extent.cx));
    }
  }
  return widest;
}

// Places `rows` from `y`, each label `label_width` wide; returns the
// bottom of the last label.
int PlaceRows(CDialog* dialog, std::span<const Row> rows, int y, int label_width, int value_x,
              int value_width) {
  int bottom = y;
  for (const Row& row : rows) {
    // The label's height moves the rows on: from y 100, a label 13 high with a gap of 5 ends at
    // 113 and the next row starts at 118. The value's height plays no part, so a taller value box
    // needs a larger gap_after.
    const int height = CSHLIBBackEndData::MoveDlgItem(dialog, row.label, 30, y, label_width, -1);
    CSHLIBBackEndData::MoveDlgItem(dialog, row.value, value_x, y, value_width,
                                   HeightOf(dialog, row.value));
    bottom = y + height;
    y = bottom + row.gap_after;
  }
  return bottom;
}

// The banner and its pictures, the two frames with their rows, the
// separator and the buttons of `buttons` from the right edge leftwards
// (the status dialog's View Log file sits at the left).
void PlaceControls(CDialog* dialog, std::span<const int> right_buttons, bool view_log) {
  // SWP_NOMOVE makes the 0, 0 position count for nothing. The callers centre the window after
  // this, since centring depends on the size set here.
  dialog->SetWindowPos(nullptr, 0, 0, kDialogWidth, kDialogHeight, SWP_NOZORDER | SWP_NOMOVE);
  RECT client{};
  dialog->GetClientRect(&client);
  const int width = static_cast<int>(client.right - client.left);
  const int height = static_cast<int>(client.bottom - client.top);

  CSHLIBBackEndData::MoveDlgItem(dialog, kIdBanner, 0, 0, width, -1);
  RECT banner{};
  dialog->GetDlgItem(kIdBanner)->GetClientRect(&banner);
  const int banner_height = static_cast<int>(banner.bottom - banner.top);
  CSHLIBBackEndData::MoveDlgItem(dialog, kIdEmblem, width - 56, (banner_height - 40) / 2, -1, -1);
  CSHLIBBackEndData::MoveDlgItem(dialog, kIdBannerText, 10, 8, width - 90, banner_height - 16);

  // The labels are as wide as the widest text, so none is cut; the values
  // start after them.
  const int label_width = std::max(WidthOf(dialog, kIdDeviceLabel), WidestLabelText(dialog) + 4);
  // Labels start at 30, so 55 leaves 25 pixels between them and the values. With a client width of
  // 645 and labels 120 wide, the values start at 175, are 430 wide and end at 605, 30 pixels
  // inside the frame's edge at 635.
  const int value_x = label_width + 55;
  const int group_right = width - 10;
  const int value_width = group_right - 30 - value_x;
  const int config_top = banner_height + 3;
  const int delete_bottom =
      PlaceRows(dialog, kConfigurationRows, banner_height + 23, label_width, value_x, value_width);
  // The frame is sized after its rows are placed, because its bottom lies 8 pixels below the last
  // label.
  CSHLIBBackEndData::MoveDlgItem(dialog, kIdConfigurationGroup, 10, config_top, width - 20,
                                 delete_bottom + 8 - config_top);

  // Starts 4 pixels below the configuration frame, whose bottom is at delete_bottom + 8, so this
  // frame moves down with the rows above it.
  const int status_top = delete_bottom + 12;
  const int status_first = status_top + HeightOf(dialog, kIdDeleteLabel) + 8;
  const int status_bottom =
      PlaceRows(dialog, kStatusRows, status_first, label_width, value_x, value_width);
  CSHLIBBackEndData::MoveDlgItem(dialog, kIdStatusGroup, 10, status_top, width - 20,
                                 status_bottom + 8 - status_top);

  CSHLIBBackEndData::MoveDlgItem(dialog, kIdSeparator, 0, height - 43, width, 2);
  // The first button of the list is the rightmost: at a client width of 645 the wizard's three
  // land at 540, 435 and 330. The step of 105 must not fall below kButtonWidth, or they overlap.
  int x = width - 105;
  for (const int button : right_buttons) {
    CSHLIBBackEndData::MoveDlgItem(dialog, button, x, height - 35, kButtonWidth, kButtonHeight);
    x -= 105;
  }
  if (view_log) {
    CSHLIBBackEndData::MoveDlgItem(dialog, kIdViewLogFile, 10, height - 35, kButtonWidth,
                                   kButtonHeight);
  }
}

// The caller owns the loaded bitmaps; the controls just display them. Call this once per dialog,
// since a second call would overwrite the handles without freeing the first pair.
void ShowPictures(CDialog* dialog, HBITMAP* banner, HBITMAP* emblem) {
  *banner = LoadBitmap(nullptr, kSummaryBannerBitmap);
  *emblem = LoadBitmap(nullptr, kSummaryEmblemBitmap);
  if (auto* picture = static_cast<CStatic*>(dialog->GetDlgItem(kIdBanner))) picture->SetBitmap(*banner);
  if (auto* picture = static_cast<CStatic*>(dialog->GetDlgItem(kIdEmblem))) picture->SetBitmap(*emblem);
}

// Null handles are passed over and freed ones set to null, so a repeated call deletes nothing
// twice.
void FreePictures(HBITMAP* banner, HBITMAP* emblem) {
  for (HBITMAP* bitmap : {banner, emblem}) {
    if (*bitmap != nullptr) DeleteObject(*bitmap);
    *bitmap = nullptr;
  }
}

void Hide(CDialog* dialog, int control) {
  if (CWnd* item = dialog->GetDlgItem(control)) item->ShowWindow(SW_HIDE);
}

}  // namespace

// `device` is kept as a pointer and read in OnInitDialog, so it must live until then; null is
// allowed and leaves the device name empty.
CADSumry::CADSumry(HMODULE langModule, std::string startText, std::string stopText,
                   std::string countText, std::string logPath, std::string sizeText,
                   int runState, const DeviceListTexts* device, CWnd* parent)
    : CDialog(kSummaryTemplate, parent),
      language_(langModule),
      start_text_(std::move(startText)),
      stop_text_(std::move(stopText)),
      count_text_(std::move(countText)),
      log_path_(std::move(logPath)),
      size_text_(std::move(sizeText)),
      run_state_(runState),
      device_(device) {}

// DoModal and PostNcDestroy delete the object after its window is gone, so the pictures are no
// longer on display when they are freed.
CADSumry::~CADSumry() { FreePictures(&banner_, &emblem_); }

// The object must be made with new, and the caller must not touch it once this returns.
INT_PTR CADSumry::DoModal() {
  // The window is gone when the modal loop returns: the object goes after
  // the result is read, not from inside the base's DoModal.
  in_do_modal_ = true;
  const INT_PTR result = CDialog::DoModal();
  delete this;
  return result;
}

// On FALSE the object is already deleted; on TRUE it lives until its window is destroyed. The
// caller must not delete it in either case.
BOOL CADSumry::CreateModeless(CWnd* parent) {
  if (!Create(kSummaryTemplate, parent)) {
    delete this;
    return FALSE;
  }
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CADSumry::PostNcDestroy() {
  // In the modal case DoModal does the delete itself; deleting here as well would free the object
  // twice.
  if (!in_do_modal_) delete this;
}

const MessageMap* CADSumry::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CADSumry>(CDialog::GetMessageMap())
                                    .OnCommand(kIdViewLogFile, &CADSumry::OnViewLogFile)
                                    .OnMessage(WM_DESTROY, &CADSumry::OnDestroy);
  return &map;
}

BOOL CADSumry::OnInitDialog() {
  CDialog::OnInitDialog();
  // A positive state is a run still waiting, and the IDOK button reads Cancel; at 0 (completed)
  // and -1 (failed) the same button reads OK.
  const bool waiting = run_state_ > 0;
  const std::string caption = Text(language_, waiting ? kWaitingCaption : kEndedCaption);
  SetWindowText(caption);
  // The banner names the dialog, as the wizard's summary names its page.
  if (auto* banner_text = static_cast<CListBox*>(GetDlgItem(kIdBannerText))) {
    banner_text->AddString(caption);
  }
  SetDlgItemText(IDOK, Text(language_, waiting ? kCancelText : kOkText));
  SetLabelTexts(this, language_);
  SetDlgItemText(kIdViewLogFile, Text(language_, kViewLogText));
  Hide(this, kIdBack);
  Hide(this, kIdFinish);
  ShowPictures(this, &banner_, &emblem_);
  SetConfigurationValues(this, language_, device_);
  const UINT state = run_state_ == 0 ? kCompletedText : run_state_ == -1 ? kFailedText : kWaitingText;
  const std::string status[5] = {start_text_, stop_text_, count_text_, size_text_,
                                 Text(language_, state)};
  SetStatusValues(this, status);
  const int buttons[] = {IDOK};
  PlaceControls(this, buttons, /*view_log=*/true);
  CenterWindow();
  return TRUE;
}

void CADSumry::OnViewLogFile() {
  // The opener's own failure shows nothing more, as a viewer that did not
  // start showed nothing.
  ShellExecute(m_hWnd, "open", log_path_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CADSumry::OnDestroy() {
  Default();
  // The selection cannot be released before the window ends its life as a summary: OnInitDialog
  // lists the folder names from these same settings.
  ReleaseFolderSelection(ADSettings());
}

CADWizardDlgSmry::CADWizardDlgSmry(HMODULE langModule, const DeviceListTexts* device,
                                   CWnd* parent)
    : CDialog(kSummaryTemplate, parent), language_(langModule), device_(device) {}

CADWizardDlgSmry::~CADWizardDlgSmry() { FreePictures(&banner_, &emblem_); }

BOOL CADWizardDlgSmry::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(Text(language_, kWizardCaption));
  ShowPictures(this, &banner_, &emblem_);
  // The labels' texts first: the placement measures them.
  SetLabelTexts(this, language_);
  const int buttons[] = {IDOK, kIdFinish, kIdBack};
  PlaceControls(this, buttons, /*view_log=*/false);
  if (auto* banner_text = static_cast<CListBox*>(GetDlgItem(kIdBannerText))) {
    banner_text->AddString(Text(language_, kWizardBannerText));
  }
  SetDlgItemText(kIdBack, Text(language_, kBackText));
  SetDlgItemText(kIdFinish, Text(language_, kFinishText));
  Hide(this, kIdViewLogFile);
  SetDlgItemText(IDOK, Text(language_, kCancelText));
  SetConfigurationValues(this, language_, device_);
  // This page is given no run results, so the status values are set to empty while their rows stay
  // visible.
  const std::string empty[5];
  SetStatusValues(this, empty);
  CenterWindow();
  // Return finishes the wizard, as it goes on to the next page on the
  // pages before: Finish is the default button and has the focus.
  SetDefID(kIdFinish);
  GotoDlgCtrl(GetDlgItem(kIdFinish));
  // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the focus
  // to its own choice.
  return FALSE;
}

const MessageMap* CADWizardDlgSmry::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CADWizardDlgSmry>(CDialog::GetMessageMap())
                                    .OnCommand(kIdFinish, &CADWizardDlgSmry::OnFinish)
                                    .OnCommand(kIdBack, &CADWizardDlgSmry::OnBack);
  return &map;
}

void CADWizardDlgSmry::OnFinish() {
  // Finish alone sets the flag to 1; Back and Cancel set it to 0. The collection is released, but
  // the folder selection is left in the settings, unlike on Cancel.
  ADValues().ListAllOnNextRun = 1;
  TheBackEnd().ReleaseCurrentCollection();
  EndDialog(-1);
}

void CADWizardDlgSmry::OnBack() {
  ADValues().ListAllOnNextRun = 0;
  // Neither the collection nor the folder selection is released on the way back. The result -3
  // sets this exit apart from Finish, which ends with -1.
  EndDialog(-3);
}

// Cancel gives up the most: the flag is cleared, and both the collection and the folder selection
// are released. The steps after the base call use shared state and none of the dialog's own
// members.
void CADWizardDlgSmry::OnCancel() {
  CDialog::OnCancel();
  ADValues().ListAllOnNextRun = 0;
  TheBackEnd().ReleaseCurrentCollection();
  ReleaseFolderSelection(ADSettings());
}
