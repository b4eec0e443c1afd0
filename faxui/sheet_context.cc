/*
 * Builds and owns the state shared by the pages of the fax property sheet, and writes it back when
 * they apply. CreateSheetContext reads the private DEVMODE, the free texts and the recipients;
 * AddPropertyPages then hands the pages to the host, each with a pointer to the context. Pages
 * edit the settings and raise their pending flags. CommitPageSettings writes once no flag is left.
 * The remaining functions notify the sheet and load its strings.
 */
#include "faxui/sheet_context.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "faxui/cover_sheet.h"
#include "faxui/job_monitor.h"
#include "faxui/printer_setup.h"
#include "platform/ui/wnd.h"
#include "platform/win32/private_file.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"

namespace mfd::faxui {
namespace {

// The size in bytes of one text block; the sticky file is read as two such blocks, one after the
// other.
constexpr std::size_t kStickyTextBytes = kCoverTextCharacters * sizeof(char16_t);
constexpr std::size_t kGuiNameLimit = 31;

// A text field of the private DEVMODE up to its NUL (or its end).
template <std::size_t N>
std::u16string FieldText(const WCHAR (&field)[N]) {
  // A field filled to its end has no NUL; the search then stops at copy + N and all N units are
  // taken.
  WCHAR copy[N];
  std::memcpy(copy, field, sizeof(copy));
  return std::u16string(copy, std::find(copy, copy + N, u'\0'));
}

// Into a field, cut so that a NUL always follows.
template <std::size_t N>
void PutField(WCHAR (&field)[N], std::u16string_view text) {
  // The zeroed copy overwrites the whole field, so nothing of a longer earlier text remains behind
  // the new one. For an N of 6, at most five units are taken and the sixth stays NUL.
  WCHAR copy[N] = {};
  std::copy_n(text.data(), std::min(text.size(), N - 1), copy);
  std::memcpy(field, copy, sizeof(copy));
}

// Joins byte pairs with the low byte first: 41 00 in hex gives "A". It stops at a NUL, at the
// block's end or at the end of the bytes; an odd last byte is dropped, and a start past the end
// gives an empty text.
std::u16string StickyText(std::string_view bytes, std::size_t at) {
  std::u16string text;
  for (std::size_t i = at; i + 1 < std::min(bytes.size(), at + kStickyTextBytes); i += 2) {
    const char16_t unit = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  return text;
}

// The counterpart of WriteSettings: a field added to one belongs in the other, or it is lost
// between opening and applying. The sender text and cover note are not here, since ReadFreeTexts
// takes them from the sticky file.
void ReadSettings(const PRIVATEDEVMODE& priv, SHEETSETTINGS* settings) {
  settings->coverType = priv.CoverType;
  settings->totalRecipients = priv.RecipientCount;
  settings->sendTime = priv.ScheduleOn;
  settings->faxFile = priv.FaxFile;
  settings->scheduleTime = FieldText(priv.ScheduleTime);  // shown again while scheduled
  settings->deptCode = FieldText(priv.DeptCode);
  settings->resolution = priv.ResolutionIndex;
  settings->fileFormat = priv.FileFormat;
  COVERSETTINGS& cover = settings->cover;
  cover.coverText = FieldText(priv.CoverText1);
  cover.coverFont = FieldText(priv.CoverFont);
  cover.shortCoverText = FieldText(priv.CoverText2);
  // The byte count comes from the DEVMODE field, so coverOptions must be at least that large.
  std::memcpy(cover.coverOptions.data(), priv.CoverFlags, sizeof(priv.CoverFlags));
}

// Overwrites the private DEVMODE in full for these fields, including ones whose page was not
// opened; those carry the values from ReadSettings.
void WriteSettings(const SHEETSETTINGS& settings, PRIVATEDEVMODE* priv) {
  priv->CoverType = settings.coverType;
  priv->RecipientCount = settings.totalRecipients;
  priv->ScheduleOn = settings.sendTime;
  priv->FaxFile = settings.faxFile;
  PutField(priv->ScheduleTime, settings.scheduleTime);
  PutField(priv->DeptCode, settings.deptCode);
  priv->ResolutionIndex = settings.resolution;
  priv->FileFormat = settings.fileFormat;
  const COVERSETTINGS& cover = settings.cover;
  PutField(priv->CoverText1, cover.coverText);
  PutField(priv->CoverFont, cover.coverFont);
  PutField(priv->CoverText2, cover.shortCoverText);
  std::memcpy(priv->CoverFlags, cover.coverOptions.data(), sizeof(priv->CoverFlags));
}

// The list an application's sheet applied and no job has taken yet is the
// one its next job sends, so the sheet shows it again; otherwise (and in
// the printer folder's sheet) the list kept in SenderInfo.
RecipientList OpeningRecipients(const FAXUICONTEXT& context) {
  RecipientList list;
  // A sheet not opened by an application counts as unreadable here, which leads it straight to
  // SenderInfo.
  const int pending = context.fromApplication != 0 ? PeekSenderInfoAppl(&list) : kListUnreadable;
  if (pending == kListRead) return list;
  // An applied list that is empty is still an answer: the sheet opens empty and does not fall back
  // to SenderInfo.
  if (pending == kListEmpty) return {};
  if (ReadSenderInfo(&list) == kListRead) return list;
  return {};
}

// The free texts and the recipients; their absence is no failure.
void ReadFreeTexts(FAXUICONTEXT* context) {
  const std::optional<std::string> folder = GetFaxDataFolder();
  if (!folder) return;
  Result<std::string> bytes =
      win32::ReadRegularFile(*folder + kDocStickyFile, 2 * kStickyTextBytes);
  if (!bytes.ok()) return;
  context->settings->senderText = StickyText(*bytes, 0);
  // The cover note is the second block, so it begins one full block in, however short the sender
  // text is.
  context->settings->cover.coverNote = StickyText(*bytes, kStickyTextBytes);
  context->recipients = OpeningRecipients(*context);
}

// A template of 0 leaves the page out of that kind of sheet, and a title of 0 ends the table. As
// the rows stand, a device sheet gets just the About page, whose template AddPropertyPages sets
// itself.
struct PageRow {
  UINT title;
  DLGPROC proc;
  UINT deviceTemplate;
  UINT documentTemplate;
  int slot;
};
constexpr UINT kAboutTitle = 1300;
constexpr UINT kAboutTemplate = 110;
const PageRow kPageTable[] = {
    {1000, SendPageDlgProc, 0, 107, kSendSlot},
    {1100, CoverPageDlgProc, 0, 108, kCoverSlot},
    {1200, SenderInfoPageDlgProc, 0, 109, kSenderInfoSlot},
    {kAboutTitle, AboutPageDlgProc, 0, kAboutTemplate, kAboutSlot},
    {0, nullptr, 0, 0, 0},
};

// An empty or placeholder GUI name becomes the printer's driver name.
void SettleGuiName(FAXUICONTEXT* context) {
  // A real name is kept; otherwise the driver name is cut to 31 units before it goes into the
  // field.
  const std::u16string gui = FieldText(context->priv->GuiName);
  if (!gui.empty() && gui != kGuiNamePlaceholder) return;
  const std::u16string driver = GetPrinterDriverName(context->printer);
  PutField(context->priv->GuiName, std::u16string_view(driver).substr(0, kGuiNameLimit));
}

}  // namespace

// Returns a context the caller owns and must give to FreeSheetContext, or nullptr if the resource
// library's path cannot be built. The two DEVMODE pointers are stored, not copied, so both must
// outlive the context. The host callback and sheet handle are not set here and have to be in place
// before AddPropertyPages.
FAXUICONTEXT* CreateSheetContext(HANDLE printer, DEVMODEW* standard, PRIVATEDEVMODE* priv) {
  auto context = std::make_unique<FAXUICONTEXT>();
  if (IsHostedByApplication()) {
    context->fromApplication = 1;
  } else {
    context->fromPrinterFolder = 1;
  }
  context->printer = printer;
  context->standard = standard;
  context->priv = priv;
  context->deviceInfo = GetDeviceInfoData(printer);
  // The device data is copied into the private DEVMODE at once, without waiting for an apply.
  std::memcpy(priv->DeviceInfo, context->deviceInfo.data(), sizeof(priv->DeviceInfo));
  const std::optional<std::string> library = BuildDriverFilePath(kResourceLibraryFile);
  if (!library) return nullptr;
  context->resources = win32::Library(*library);
  context->settings = std::make_unique<SHEETSETTINGS>();
  ReadSettings(*priv, context->settings.get());
  const std::optional<std::string> help = BuildDriverFilePath(kHelpFile);
  if (!help) return context.release();
  context->helpPath = *help;
  ReadFreeTexts(context.get());
  return context.release();
}

void FreeSheetContext(FAXUICONTEXT* context) { delete context; }

// Adds the pages in table order. The first one the host refuses ends the loop with 0 as both
// result and return value; pages added before it are not taken back here.
LONG AddPropertyPages(FAXUICONTEXT* context, PROPSHEETUI_INFO* info) {
  SettleGuiName(context);
  info->UserData = reinterpret_cast<ULONG_PTR>(context);
  info->Result = 1;
  for (const PageRow* row = kPageTable; row->title != 0; ++row) {
    const bool about = row->title == kAboutTitle;
    const UINT id = about                  ? kAboutTemplate
                    : context->deviceSheet ? row->deviceTemplate
                                           : row->documentTemplate;
    if (id == 0) continue;
    const int slot = about ? kAboutSlot : row->slot;
    // The title is stored in the context because the page structure holds just a pointer to its
    // characters; a local string would be gone after this pass.
    context->pageTitles[slot] = LoadContextString(context, row->title);
    PROPSHEETPAGEW& page = context->pageStructs[slot];
    page = {};
    page.dwSize = 48;
    page.dwFlags = PSP_USETITLE | PSP_HASHELP;
    page.hInstance = context->resources.get();
    page.pszTemplate = MAKEINTRESOURCEW(id);
    page.pszTitle = context->pageTitles[slot].c_str();
    page.pfnDlgProc = row->proc;
    page.lParam = reinterpret_cast<LPARAM>(context);
    context->pageHandles[slot] = context->hostCallback(
        context->hostSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0);
    if (context->pageHandles[slot] == 0) {
      info->Result = 0;
      return 0;
    }
  }
  return 1;
}

// Gives null while no context has been stored in the dialog's DWL_USER slot, which is why page
// methods test the result.
FAXUICONTEXT* GetPageContext(HWND page) {
  return reinterpret_cast<FAXUICONTEXT*>(GetWindowLongPtr(page, DWL_USER));
}

// Each page calls this at the end of its apply, and only the call that clears the last pending
// flag writes. With Send and Cover both pending, Send's call clears its flag and returns, and
// Cover's call then saves the settings of both.
void CommitPageSettings(FAXUICONTEXT* context, int slot) {
  context->applyPending[static_cast<std::size_t>(slot)] = 0;
  if (std::any_of(context->applyPending.begin(), context->applyPending.end(),
                  [](DWORD pending) { return pending != 0; })) {
    return;
  }
  // Comes before the sticky file is written, since that call is given the private DEVMODE and
  // should find the new settings in it.
  WriteSettings(*context->settings, context->priv);
  const std::optional<std::string> folder = GetFaxDataFolder();
  const std::optional<std::string> drivers = GetDriverDirectory();
  // Without both folders the sticky file is skipped, yet the DEVMODE is already written and the
  // host still gets its OK.
  if (folder && drivers) {
    WriteDocStickyFile(*folder, *drivers, context->settings->senderText,
                       context->settings->cover.coverNote, context->priv);
  }
  context->hostCallback(context->hostSheet, CPSFUNC_SET_RESULT,
                        context->pageHandles[static_cast<std::size_t>(slot)], CPSUI_OK);
}

// Marks the context as changed even when no sheet window is found, so the change is on record
// either way.
void NotifySheetChanged(HWND sheet, HWND page) {
  if (CWnd* window = CWnd::FromHandle(sheet)) {
    window->SendMessage(PSM_CHANGED, reinterpret_cast<WPARAM>(page));
  }
  if (FAXUICONTEXT* context = GetPageContext(page)) context->changed = 1;
}

// Only resets the sheet's view of the page; the context's changed and pending flags stay as they
// are.
void NotifySheetUnchanged(HWND sheet, HWND page) {
  if (CWnd* window = CWnd::FromHandle(sheet)) {
    window->SendMessage(PSM_UNCHANGED, reinterpret_cast<WPARAM>(page));
  }
}

// A null module or a string that cannot be loaded gives an empty text, so callers need no error
// path of their own.
std::u16string LoadUiString(HMODULE module, UINT id) {
  if (module == nullptr) return {};
  std::u16string text =
      win32::Utf8ToUtf16(win32::LoadStringText(module, id).value_or(std::string()));
  // Cut after the conversion, so the limit counts UTF-16 units and not UTF-8 bytes.
  if (text.size() > kSheetTextLimit) text.resize(kSheetTextLimit);
  return text;
}

std::u16string LoadContextString(const FAXUICONTEXT* context, UINT id) {
  return LoadUiString(context->resources.get(), id);
}

// A string that cannot be loaded empties the control, as the empty text is set like others.
void SetDlgItemString(HMODULE module, HWND dialog, UINT id, int control) {
  if (CWnd* window = CWnd::FromHandle(dialog)) {
    window->SetDlgItemText(control, win32::Utf16ToUtf8(LoadUiString(module, id)));
  }
}

void SetWindowString(HMODULE module, HWND window, UINT id) {
  if (CWnd* wnd = CWnd::FromHandle(window)) {
    wnd->SetWindowText(win32::Utf16ToUtf8(LoadUiString(module, id)));
  }
}

}  // namespace mfd::faxui
