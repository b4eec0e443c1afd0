// The state of one open property sheet of the fax printer (FAXUICONTEXT):
// made by the sheet entry points before the host shows the sheet, released
// when the host destroys it. The pages work on a copy of the job settings
// (SHEETSETTINGS, COVERSETTINGS); it reaches the private DEVMODE and
// "docsticky.bin" only through CommitPageSettings, once no page has
// pending changes, so a cancelled sheet leaves both as they were.
//
// Page table: Send (1000, template 107, slot 0), Cover sheet (1100, 108,
// 1), Sender information (1200, 109, 2) and About (1300, 110, 3). The
// device sheet shows About alone, the document sheet all four in order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "faxui/capability_query.h"
#include "faxui/devmode.h"
#include "faxui/recipient_files.h"
#include "faxui/value_tables.h"
#include "platform/driverui/compstui.h"
#include "platform/ui/dialog_proc.h"
#include "platform/ui/wnd.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

namespace mfd::faxui {

inline constexpr int kPageSlots = 4;
inline constexpr int kSendSlot = 0;
inline constexpr int kCoverSlot = 1;
inline constexpr int kSenderInfoSlot = 2;
inline constexpr int kAboutSlot = 3;
inline constexpr int kDirectDialObject = 4;  // page-object slot of the direct-dial dialog
inline constexpr std::size_t kSheetTextLimit = 255;  // characters of a loaded text
inline constexpr char kResourceLibraryFile[] = "KVQFfxrc.dll";
inline constexpr char kHelpFile[] = "KVfx.chm";
inline constexpr char16_t kGuiNamePlaceholder[] = u"Zelmarch GUI not initialized";

struct COVERSETTINGS {
  std::u16string coverText;       // 40 characters (CoverText1)
  std::u16string coverFont;       // 255 (CoverFont)
  std::u16string coverNote;       // 500, the second text of docsticky.bin
  std::u16string shortCoverText;  // 20 (CoverText2)
  std::array<DWORD, 7> coverOptions{};  // CoverFlags
};

struct SHEETSETTINGS {
  WORD coverType = 0;
  DWORD totalRecipients = 0;
  std::u16string senderText;  // 500, the first text of docsticky.bin
  WORD sendTime = 0;
  DWORD faxFile = 0;
  std::u16string scheduleDisplay;  // shown only
  std::u16string scheduleTime;     // "%Y%m%d %H%M", written at commit
  std::u16string deptCode;         // 5
  WORD resolution = 0;
  WORD fileFormat = 0;
  COVERSETTINGS cover;
};

// A page's object (the page classes derive from it); owned by the context.
// It subclasses its page window: its message map and OnCommand see the
// page's messages before the page procedure, which gets what it leaves.
class CFaxPageObject : public CWnd {
 public:
  // The page's window once WM_INITDIALOG attached the object to it.
  HWND page_window() const { return m_hWnd; }
  // Attaches the object to the page window; FALSE when it already has one.
  BOOL SubclassPage(HWND page) { return SubclassWindow(page); }
  virtual BOOL OnInitDialog() { return TRUE; }
  // PSN_APPLY of a page with pending changes: the page's values into the
  // settings, then CommitPageSettings for its slot.
  virtual void OnApply() {}
};

struct FAXUICONTEXT {
  std::u16string printerName;  // 260 characters at most
  DWORD deviceSheet = 0;
  DWORD fromPrinterFolder = 0;
  DWORD fromApplication = 0;
  HANDLE printer = nullptr;
  std::string helpPath;
  DEVMODEW* devmodeBuffer = nullptr;  // the whole DEVMODE (standard, then private)
  DEVMODEW* standard = nullptr;
  PRIVATEDEVMODE* priv = nullptr;
  std::array<std::uint8_t, 16> deviceInfo{};
  HANDLE hostSheet = nullptr;
  PFNCOMPROPSHEET hostCallback = nullptr;
  std::array<LONG_PTR, kPageSlots> pageHandles{};
  std::array<DWORD, kPageSlots> applyPending{};
  std::array<std::u16string, kPageSlots> pageTitles;
  std::array<PROPSHEETPAGEW, kPageSlots> pageStructs{};  // alive for the sheet's lifetime
  win32::Library resources;
  std::array<std::unique_ptr<ValueTable>, kValueTableCount> valueTables;
  std::unique_ptr<SHEETSETTINGS> settings;
  RecipientList recipients;
  RecipientList applyList;
  std::array<std::unique_ptr<CFaxPageObject>, 5> pageObjects;
  DWORD changed = 1;
  DWORD capabilityQueryPending = 0;
  DWORD faxAllowed = 1;
  DWORD mailAllowed = 1;
  // The device asked while capabilityQueryPending is 1.
  std::unique_ptr<CapabilityQuery> capabilityQuery;
  int deptCodeState = -1;
  std::unique_ptr<FaxDevMode> ownedDevMode;  // the device sheet's DEVMODE
};

// CreateSheetContext: null when no resource-library path can be built or
// a block cannot be had. A missing help path or "docsticky.bin" is no
// failure: the sheet then starts with empty free texts and recipients.
// The recipients are SenderInfo's, except in an application's sheet while
// a SenderInfo_appl it applied waits for its job: then that list (left in
// place for the job), so a sheet opened again shows what was applied.
FAXUICONTEXT* CreateSheetContext(HANDLE printer, DEVMODEW* standard, PRIVATEDEVMODE* priv);
void FreeSheetContext(FAXUICONTEXT* context);

// AddPropertyPages: 1 when every page of the table was added, else 0 with
// the info's Result 0 (the pages added so far stay).
LONG AddPropertyPages(FAXUICONTEXT* context, PROPSHEETUI_INFO* info);

// The context kept in a page window's DWL_USER, or null.
FAXUICONTEXT* GetPageContext(HWND page);

// CommitPageSettings: clears the slot's pending flag; once none is left,
// writes the settings into the private DEVMODE, the free texts to
// "docsticky.bin" and tells the host CPSUI_OK for the slot's page.
void CommitPageSettings(FAXUICONTEXT* context, int slot);

// PSM_CHANGED / PSM_UNCHANGED for `page` to `sheet`; the first also sets
// the context's changed flag.
void NotifySheetChanged(HWND sheet, HWND page);
void NotifySheetUnchanged(HWND sheet, HWND page);

// Texts of the resource library (at most 255 characters; empty when missing).
std::u16string LoadUiString(HMODULE module, UINT id);
std::u16string LoadContextString(const FAXUICONTEXT* context, UINT id);
void SetDlgItemString(HMODULE module, HWND dialog, UINT id, int control);
void SetWindowString(HMODULE module, HWND window, UINT id);

// The page procedures of the page table.
INT_PTR SendPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CoverPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR SenderInfoPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR AboutPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
void ObjectDelete(CFaxPageObject* object);

}  // namespace mfd::faxui
