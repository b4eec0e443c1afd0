// The property pages: their labels, the fill of each from the device, and
// their pictures.

#include "boxclient/browser/property_pages.h"

#include <cstdint>
#include <filesystem>
#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/property_resources.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/dib_file.h"
#include "boxclient/lang_text.h"
#include "platform/dib/dib.h"
#include "platform/ui/cursor.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "platform/ui/text_output.h"

using namespace mfd::boxlib;     // NOLINT: the pages' ids
using namespace browser_texts;  // NOLINT: the browser's texts

namespace {

// The background colour of the pictures in property_resources.cc, which drawing leaves out. Red
// and blue are equal, so it matches the pixel value 0xFF00FF there in either byte order.
constexpr COLORREF kPicturesTransparent = RGB(255, 0, 255);
// Ids of QXLang texts, from here to kPreviewFailedText. They are resolved through
// CSHLIBPropertyPage::Text, so they need the page's language library to be loaded.
constexpr UINT kPropertiesTitle = 20;
constexpr UINT kPreviewTitle = 262;
constexpr UINT kPropertyKilobytesText = 272;
constexpr UINT kPropertyMegabytesText = 518;
constexpr UINT kLocationJoinText = 266;
constexpr UINT kPropertyNotReadyText = 88;
constexpr UINT kPropertyReadyText = 89;
constexpr UINT kPropertyYesText = 71;
constexpr UINT kPropertyNoText = 72;
constexpr UINT kPropertyDocumentsOfText = 301;
constexpr UINT kPropertyInUseText = 302;
constexpr UINT kPropertyDocumentsText = 303;
constexpr UINT kPropertyOneDocumentText = 531;
constexpr UINT kPropertyTimesText = 261;
constexpr UINT kPropertyDpiText = 215;
constexpr UINT kBoxFailedText = 300;
constexpr UINT kFolderFailedText = 441;
constexpr UINT kPageFailedText = 334;
constexpr UINT kPreviewFailedText = 90;
// The last value SizeText still writes in kilobytes; from 10000 on it divides.
constexpr DWORD kLargestKilobytes = 9999;
constexpr std::size_t kMaxPreviewPath = 255;
constexpr char kPropertyPreviewFile[] = "Property.bmp";

// Bytes in started kilobytes.
DWORD StartedKilobytes(DWORD bytes) {
  // Widened to 64 bits first, since adding 1023 to a size just under 4 GB would wrap in a DWORD
  // and give 0. 0 bytes stay 0, 1 and 1024 bytes give 1, and 1025 give 2.
  return static_cast<DWORD>((std::uint64_t{bytes} + 1023) / 1024);
}

// The space goes in only once there is text before it, so empty parts at the front leave no gap.
// An empty part further on still adds its space: "a", "", "b" gives two spaces between the
// letters.
std::string JoinedBySpaces(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
  return text;
}

// Printed as a signed number, as "%d" would.
std::string DecimalText(DWORD value) { return std::to_string(static_cast<int>(value)); }

// The word after a count of documents: `plural` unless the count is 1.
UINT DocumentsWord(DWORD count, UINT plural) {
  // A count of 0 takes the plural as well.
  return count == 1 ? kPropertyOneDocumentText : plural;
}

// The box the browser's CurrentBoxIndex names; NULL without one.
const BOX_RECORD* PropertyBox(const CSHLIBSharedLibrary* browser) {
  // The index is read at each call, so it must name the right box before the sheet opens;
  // ShowTreeItemProperties sets it for a folder or a document.
  return browser != nullptr ? browser->box_record(TheBrowserState().current_box_index) : nullptr;
}

std::string PropertyBoxName(const CSHLIBSharedLibrary* browser) {
  const BOX_RECORD* box = PropertyBox(browser);
  return box != nullptr ? ShownName(box->name) : std::string();
}

// Each table pairs a label control of the page's template with its text. Control ids recur between
// templates with other texts: 4088 shows text 70 here and 263 on the page sheet, so a table fits
// only its own template.
const CSHLIBPropertyPage::Label kDocumentLabels[] = {
    {4088, 70}, {4032, 23}, {4089, 218}, {4033, 24}, {4034, 25},
    {4035, 26}, {4090, 264}, {4091, 265}, {4036, 528},
};
const CSHLIBPropertyPage::Label kBoxLabels[] = {
    {4104, 297}, {4107, 218}, {4105, 298}, {4106, 299}, {4034, 25}, {4035, 26}, {4090, 264},
    {4036, 27},
};
const CSHLIBPropertyPage::Label kFolderLabels[] = {
    {4032, 23}, {4104, 297}, {4034, 25}, {4035, 26}, {4090, 264},
};
const CSHLIBPropertyPage::Label kPageLabels[] = {
    {4088, 263}, {4101, 64}, {4069, 259}, {4083, 295}, {4084, 218},
};

}  // namespace

// --- Shared by the pages.

CSHLIBPropertyPage::CSHLIBPropertyPage(UINT template_id, UINT title_text)
    : CPropertyPage(template_id), language_(kLangLibraryName) {
  // Without the library the template's own caption stays; OnInitDialog reports the missing library
  // later.
  if (language_) SetTitle(Text(title_text));
}

const MessageMap* CSHLIBPropertyPage::GetMessageMap() const {
  // Built once, on the first call, and shared by all the derived pages. Messages not listed here
  // go on to CPropertyPage's map.
  static const MessageMap map =
      MessageMapBuilder<CSHLIBPropertyPage>(CPropertyPage::GetMessageMap())
          .OnMessage(WM_PAINT, &CSHLIBPropertyPage::OnPaint);
  return &map;
}

std::string CSHLIBPropertyPage::Text(UINT id) const { return LoadLangText(id, language_.get()); }

void CSHLIBPropertyPage::SetText(int control, const std::string& text) {
  SetDlgItemText(control, text);
}

BOOL CSHLIBPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The sheet stays open in this case, with blank labels and values, because Fill is never
  // reached.
  if (!language_) {
    ReportMissingLangLibrary();
    return TRUE;
  }
  // Labels come before the fetch, so the page already has its labels if Fill puts up a message or
  // the password dialog.
  for (const Label& label : Labels()) SetText(label.control, Text(label.text));
  CWaitCursor wait;
  // Fill has shown its own message by now if it has one, so the sheet can close without another.
  if (!Fill()) EndSheet();
  return TRUE;
}

void CSHLIBPropertyPage::EndSheet() {
  // The 0 ends the sheet for all its pages. ShowRecordProperties takes a 0 from the document sheet
  // as a failed fetch and shows the error icon in the status line.
  if (CPropertySheet* sheet = GetSheet(); sheet != nullptr) sheet->EndDialog(0);
}

void CSHLIBPropertyPage::ReportFetchError(UINT operation, CSHLIBException* error) {
  // The error's text first: reading it settles whether the error is fatal.
  const std::string error_text = error->GetErrorText();
  std::string message = Text(operation) + "\n" + error_text + "\n";
  // The advice to check the device is added only when the error is fatal and its code is not one
  // that WithoutAdvice excludes.
  if (!error->IsNonFatal() && !WithoutAdvice(error->GetCode())) message += Text(kCheckDeviceText);
  MessageBox(m_hWnd, message, Text(kErrorCaption).c_str(), MB_ICONERROR);
}

std::string CSHLIBPropertyPage::SizeText(DWORD kilobytes) const {
  // 9999 is written in full with text 272. From 10000 on the value is divided by 1000, not 1024,
  // and the rest is dropped: 10999 gives 10 with text 518.
  if (kilobytes <= kLargestKilobytes) {
    return DecimalText(kilobytes) + " " + Text(kPropertyKilobytesText);
  }
  return DecimalText(kilobytes / 1000) + " " + Text(kPropertyMegabytesText);
}

std::string CSHLIBPropertyPage::DocumentSizeText(DWORD bytes) const {
  return SizeText(StartedKilobytes(bytes));
}

std::string CSHLIBPropertyPage::LocationText(const std::string& box_name,
                                             const std::string& folder_name) const {
  const DeviceListTexts& device = TheBrowserState().device;
  const std::string& shown = device.device_name.empty() ? device.device_address
                                                        : device.device_name;
  const std::string join = Text(kLocationJoinText);
  // An empty folder name must leave out the second joining text too, or the line would end in a
  // dangling joiner.
  if (folder_name.empty()) return JoinedBySpaces({shown, join, box_name});
  return JoinedBySpaces({shown, join, box_name, join, folder_name});
}

void CSHLIBPropertyPage::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (dc == nullptr) return;
  // Paint may return early at several points, so the BeginPaint and EndPaint pair is kept here,
  // outside it; without EndPaint the window would keep asking to be painted.
  Paint(dc);
  EndPaint(m_hWnd, &paint);
}

void CSHLIBPropertyPage::Paint(HDC dc) {
  const Picture picture = PagePicture();
  // The anchor is looked up before the bitmap is loaded, so a page without a picture or anchor
  // returns with nothing to release.
  CWnd* anchor = picture.bitmap != 0 ? GetDlgItem(picture.anchor) : nullptr;
  if (anchor == nullptr) return;
  RECT at;
  anchor->GetWindowRect(&at);
  // Loaded anew for each paint and deleted below, so no handle is kept between paints.
  HBITMAP bitmap = LoadBitmap(nullptr, picture.bitmap);
  if (bitmap == nullptr) return;
  mfd::ui::DrawTransparentBitmap(dc, at.left + picture.dx, at.top + picture.dy, bitmap,
                                 kPicturesTransparent);
  DeleteObject(bitmap);
}

// --- Document.

CDocumentProperty::CDocumentProperty(CSHLIBSharedLibrary* browser)
    : CSHLIBPropertyPage(kDocumentPropertyTemplate, kPropertiesTitle), browser_(browser) {}

std::span<const CSHLIBPropertyPage::Label> CDocumentProperty::Labels() const {
  return kDocumentLabels;
}

// Fetches the document named by the back end's selection, which ShowRecordProperties sets before
// it opens the sheet. A failure returns without a message, unlike on the other pages; the caller's
// error icon is the only sign.
bool CDocumentProperty::Fill() {
  CSHLIBBackEndData& back_end = TheBackEnd();
  BOX_COLLECTION_ENTRY area{};
  CSHLIBException error;
  if (back_end.GetDocumentProperty(&error, &area) != 1) return false;
  std::string name = ShownName(area.name);
  // Wrapping changes the string in place to suit the control, so it has to come before SetText.
  CSHLIBBackEndData::WrapTextToControl(&name, GetDlgItem(kIdDocumentName));
  SetText(kIdDocumentName, name);
  SetText(kIdDocumentColour, back_end.GetColorModeText(area.colour_mode));
  // The stored folder name counts only while the selection has a folder; for a document directly
  // in a box the location ends with the box's name.
  const std::string folder =
      back_end.selection().folder != 0 ? TheBrowserState().property_folder_name : "";
  SetText(kIdDocumentLocation, LocationText(PropertyBoxName(browser_), folder));
  SetText(kIdDocumentSize, DocumentSizeText(area.size));
  SetText(kIdDocumentPages, DecimalText(area.pages));
  SetText(kIdDocumentState, Text(area.ready == 1 ? kPropertyReadyText : kPropertyNotReadyText));
  SetText(kIdDocumentStored, CSHLIBSharedLibrary::FormatSystemTime(area.created));
  SetText(kIdDocumentChanged, CSHLIBSharedLibrary::FormatSystemTime(area.modified));
  SetText(kIdDocumentPrinted, CSHLIBSharedLibrary::FormatSystemTime(area.stored));
  SetText(kIdDocumentAttribute, Text(area.ready == 1 ? kPropertyYesText : kPropertyNoText));
  // Set only after a successful fetch. Until then it is -1, which matches no entry in PagePicture,
  // so a paint before that draws no picture.
  colour_mode_ = static_cast<int>(area.colour_mode);
  return true;
}

CSHLIBPropertyPage::Picture CDocumentProperty::PagePicture() const {
  const struct {
    int mode;
    UINT bitmap;
  } pictures[] = {{0, kDocumentMode0Bitmap}, {1, kDocumentMode1Bitmap},
                  {2, kDocumentMode2Bitmap}, {3, kDocumentMode3Bitmap},
                  {10, kDocumentMode10Bitmap}};
  // Only these five modes have a picture. Another mode, such as 4, falls through to an empty
  // Picture, whose bitmap of 0 makes Paint return at once.
  for (const auto& picture : pictures) {
    if (picture.mode == colour_mode_) return {picture.bitmap, kIdDocumentAnchor, 10, 20};
  }
  return {};
}

// --- Box.

CBoxProperty::CBoxProperty(CSHLIBSharedLibrary* browser)
    : CSHLIBPropertyPage(kBoxPropertyTemplate, kPropertiesTitle), browser_(browser) {}

std::span<const CSHLIBPropertyPage::Label> CBoxProperty::Labels() const { return kBoxLabels; }

// Called back from GetBoxPropertyChecked with the `this` that Fill passed, hence the cast to
// CBoxProperty; the page becomes the parent of the dialog. The password is read from the back
// end's selection after IDOK, and false means the user gave none.
bool CBoxProperty::AskPassword(std::string* password, void* page) {
  CSHLIBPasswordDialog dialog(static_cast<CBoxProperty*>(page), &TheBackEnd(),
                              CSHLIBSharedLibrary::mode());
  if (dialog.DoModal() != IDOK) return false;
  *password = TheBackEnd().selection().password;
  return true;
}

bool CBoxProperty::Fill() {
  const SHLIBBrowserState& state = TheBrowserState();
  const BOX_RECORD* box = PropertyBox(browser_);
  BOX_PROPERTY area{};
  CSHLIBException error;
  // Starts as a failure, so the path without a box is reported like a failed fetch. 1 is success,
  // 2 ends the sheet silently, and anything else shows the error.
  int outcome = 3;
  if (box != nullptr) {
    TheBackEnd().GetBoxPropertyChecked(*box, state.browser_level,
                                       state.list_selection_active ? 1 : 0, &error, &outcome,
                                       &area, &CBoxProperty::AskPassword, this);
  } else {
    // Gives the error a code, so that ReportFetchError has something to show although no device
    // was asked.
    RecordBackEndError(&error, __LINE__, ERROR_INVALID_PARAMETER);
  }
  // Tested before the general failure, since the user cancelled the password and needs no message
  // about it.
  if (outcome == 2) return false;
  if (outcome != 1) {
    ReportFetchError(kBoxFailedText, &error);
    return false;
  }
  std::string name = NumberedBoxName(area.number, ShownName(area.name));
  CSHLIBBackEndData::WrapTextToControl(&name, GetDlgItem(kIdItemName));
  SetText(kIdItemName, name);
  // The used count, text 301, the capacity and text 302, such as 3 and 100 with their words. The
  // last word follows the capacity, not the used count, so only a capacity of 1 brings text 531.
  SetText(kIdBoxCapacity, JoinedBySpaces({DecimalText(area.used), Text(kPropertyDocumentsOfText),
                                  DecimalText(area.capacity),
                                  Text(DocumentsWord(area.capacity, kPropertyInUseText))}));
  // This size arrives in kilobytes already, so it skips the rounding that DocumentSizeText does
  // for bytes.
  SetText(kIdBoxSize, SizeText(area.size_kb));
  // A count of 0 leaves the field blank instead of showing a zero.
  const std::string count =
      area.count != 0
          ? DecimalText(area.count) + " " + Text(DocumentsWord(area.count, kPropertyDocumentsText))
          : "";
  SetText(kIdBoxCount, count);
  const std::string text = ShownName(area.text);
  SetText(kIdBoxText, text);
  // The text sits in a read-only edit; with nothing in it the edit is disabled, so it takes no
  // focus.
  if (CWnd* edit = GetDlgItem(kIdBoxText)) edit->EnableWindow(!text.empty());
  SetText(kIdBoxState, Text(area.state == 1 ? kPropertyReadyText : kPropertyNotReadyText));
  SetText(kIdBoxCreated, CSHLIBSharedLibrary::FormatSystemTime(area.created));
  SetText(kIdBoxChanged, CSHLIBSharedLibrary::FormatSystemTime(area.modified));
  SetText(kIdBoxProtected, Text(area.protection == 1 ? kPropertyYesText : kPropertyNoText));
  return true;
}

CSHLIBPropertyPage::Picture CBoxProperty::PagePicture() const {
  // The picture follows the browser's own record of the box, not the data just fetched, so it can
  // be drawn before Fill has finished. Without a record the open box is drawn.
  const BOX_RECORD* box = PropertyBox(browser_);
  const bool locked = box != nullptr && box->protection == 1;
  return {locked ? kProtectedBoxBitmap : kOpenBoxBitmap, kIdBoxAnchor, 10, 30};
}

// --- Folder.

CSHLIBFolderProperty::CSHLIBFolderProperty(CSHLIBSharedLibrary* browser)
    : CSHLIBPropertyPage(kFolderPropertyTemplate, kPropertiesTitle), browser_(browser) {}

std::span<const CSHLIBPropertyPage::Label> CSHLIBFolderProperty::Labels() const {
  return kFolderLabels;
}

bool CSHLIBFolderProperty::Fill() {
  BOX_COLLECTION_ENTRY area{};
  CSHLIBException error;
  // Uses the box and folder of the selection, set before the sheet opens. Here a failed fetch is
  // reported before the sheet ends.
  if (TheBackEnd().GetFolderProperty(&error, &area) != 1) {
    ReportFetchError(kFolderFailedText, &error);
    return false;
  }
  std::string name = ShownName(area.name);
  CSHLIBBackEndData::WrapTextToControl(&name, GetDlgItem(kIdItemName));
  SetText(kIdItemName, name);
  // A folder lies directly in its box, so the location stops at the box's name.
  SetText(kIdFolderLocation, LocationText(PropertyBoxName(browser_), ""));
  SetText(kIdFolderDocuments, DecimalText(area.documents) + " " +
                                  Text(DocumentsWord(area.documents, kPropertyInUseText)));
  SetText(kIdFolderState, Text(area.ready == 1 ? kPropertyReadyText : kPropertyNotReadyText));
  SetText(kIdFolderCreated, CSHLIBSharedLibrary::FormatSystemTime(area.created));
  SetText(kIdFolderChanged, CSHLIBSharedLibrary::FormatSystemTime(area.modified));
  return true;
}

CSHLIBPropertyPage::Picture CSHLIBFolderProperty::PagePicture() const {
  // The folder template reuses the document's anchor id, not the box's.
  return {kFolderBitmap, kIdDocumentAnchor, 10, 35};
}

// --- Page.

CSHLIBPageProperty::CSHLIBPageProperty()
    : CSHLIBPropertyPage(kPagePropertyTemplate, kPreviewTitle) {
  std::string path = TheBrowserState().temp_folder_path + "/" + kPropertyPreviewFile;
  // With a longer path the member stays empty; Paint then draws no preview and the destructor
  // removes nothing.
  if (path.size() <= kMaxPreviewPath) preview_path_ = std::move(path);
}

CSHLIBPageProperty::~CSHLIBPageProperty() {
  std::error_code ignored;
  // The overload with an error code is used because a file that is absent or locked must not throw
  // out of a destructor.
  if (!preview_path_.empty()) std::filesystem::remove(preview_path_, ignored);
}

std::span<const CSHLIBPropertyPage::Label> CSHLIBPageProperty::Labels() const {
  return kPageLabels;
}

bool CSHLIBPageProperty::Fill() {
  CSHLIBBackEndData& back_end = TheBackEnd();
  CSHLIBException error;
  // The browser counts pages from 0 and the device from 1: index 0 asks for page 1.
  const auto number = static_cast<DWORD>(TheBrowserState().property_page_index + 1);
  const BOX_PAGE_RECORD* found = back_end.GetPageProperty(number, &error);
  if (found == nullptr) {
    ReportFetchError(kPageFailedText, &error);
    return false;
  }
  // Copied, so the values shown below do not depend on the back end's record staying unchanged
  // during the thumbnail fetch.
  const BOX_PAGE_RECORD page = *found;
  HGLOBAL thumbnail = back_end.GetThumbnailBmp(&page, &error);
  if (thumbnail == nullptr) {
    ReportFetchError(kPreviewFailedText, &error);
    return false;
  }
  // The memory block is needed only until the file is written; Paint reads the picture back from
  // the file.
  CSHLIBBackEndData::WriteDibFile(&thumbnail, preview_path_.c_str(), &error);
  CSHLIBBackEndData::FreeGlobalBlock(&thumbnail);
  SetText(kIdPageColour, back_end.GetColorModeText(page.colour_mode));
  // The record holds ten times the shown resolution, so 6000 appears as 600.
  SetText(kIdPageResolution,
          JoinedBySpaces({DecimalText(page.x_resolution / 10), Text(kPropertyTimesText),
                          DecimalText(page.y_resolution / 10), Text(kPropertyDpiText)}));
  SetText(kIdPageDimensions, JoinedBySpaces({DecimalText(page.width), Text(kPropertyTimesText),
                                             DecimalText(page.height)}));
  SetText(kIdPagePaper, back_end.GetPaperSizeText(page.paper_size));
  // Stays in kilobytes at any size, unlike SizeText: 20480000 bytes show as 20000.
  SetText(kIdPageSize,
          DecimalText(StartedKilobytes(page.size)) + " " + Text(kPropertyKilobytesText));
  return true;
}

// The preview at its own size, centred across the page and in the band
// above the group box, framed one pixel outside: 1 pixel at the top and
// left, 2 at the right and bottom. A preview that cannot be read is left
// out.
void CSHLIBPageProperty::Paint(HDC dc) {
  CDib dib;
  CWnd* group = GetDlgItem(kIdPageGroup);
  // The file is read again at each paint, and only once there is a path and a group box to place
  // the picture above.
  if (preview_path_.empty() || group == nullptr || dib.ReadFile(preview_path_) == 0) return;
  RECT client;
  GetClientRect(&client);
  RECT band;
  group->GetWindowRect(&band);
  const int width = dib.width();
  const int height = dib.height();
  // Half of the free space goes to the left: a preview 100 wide in a client area 400 wide starts
  // at 150. One larger than the area gets a negative offset and is clipped evenly on both sides.
  const int x = static_cast<int>(client.left + (client.right - client.left - width) / 2);
  const int y = static_cast<int>(client.top + (band.top - client.top - height) / 2);
  SetStretchBltMode(dc, COLORONCOLOR);
  // A failed copy returns before the frame, so no empty frame is drawn.
  if (StretchDIBits(dc, x, y, width, height, 0, 0, width, height, dib.bits(), dib.info(),
                    DIB_RGB_COLORS, SRCCOPY) == 0) {
    return;
  }
  // A stock object, which needs no deleting.
  auto* black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // FillRect leaves out the right and bottom edge of a rectangle. With x = 150 and a width of 100,
  // the right edge runs from 250 to 252 and fills columns 250 and 251.
  const RECT edges[] = {
      {x - 1, y - 1, x + width + 2, y},                   // top
      {x - 1, y - 1, x, y + height + 2},                  // left
      {x + width, y - 1, x + width + 2, y + height + 2},  // right
      {x - 1, y + height, x + width + 2, y + height + 2}, // bottom
  };
  for (const RECT& edge : edges) FillRect(dc, &edge, black);
}
