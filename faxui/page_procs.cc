// The dialog procedures of the sheet's four pages. Each page's object is
// made at its first WM_INITDIALOG and owned by the context; until the page
// classes arrive the objects are bare, and a page's own controls only mark
// it changed (its settings reach the DEVMODE at commit as they were read).

#include <memory>

#include "faxui/about_page.h"
#include "faxui/cover_page.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "faxui/send_page.h"
#include "faxui/sender_info_page.h"
#include "faxui/sheet_context.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/help.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/wnd.h"

namespace mfd::faxui {
namespace {

constexpr UINT kPsnHelp = PSN_FIRST - 5;
constexpr DWORD kHelpContexts[kPageSlots] = {0x1000, 0x2000, 0x3000, 0x4000};

std::unique_ptr<CFaxPageObject> MakePage(int slot) {
  switch (slot) {
    case kSendSlot: return std::make_unique<CFaxSendPage>();
    case kCoverSlot: return std::make_unique<CFaxCoverPage>();
    case kSenderInfoSlot: return std::make_unique<CFaxSenderInfoPage>();
    default: return std::make_unique<CFaxAboutPage>();
  }
}

HWND SheetOf(HWND page) {
  CWnd* window = CWnd::FromHandle(page);
  CWnd* sheet = window != nullptr ? window->GetParent() : nullptr;
  return sheet != nullptr ? sheet->m_hWnd : nullptr;
}

INT_PTR InitPage(int slot, HWND page, LPARAM lparam) {
  auto* context = reinterpret_cast<FAXUICONTEXT*>(
      reinterpret_cast<const PROPSHEETPAGEW*>(lparam)->lParam);
  std::unique_ptr<CFaxPageObject>& object = context->pageObjects[static_cast<std::size_t>(slot)];
  if (object == nullptr) object = MakePage(slot);
  SetWindowLongPtr(page, DWL_USER, reinterpret_cast<LONG_PTR>(context));
  if (!object->SubclassPage(page)) return FALSE;
  const BOOL result = object->OnInitDialog();
  return slot == kSendSlot ? result : FALSE;
}

bool IsChange(WPARAM wparam) {
  const UINT code = HIWORD(wparam);
  return code == EN_CHANGE || code == CBN_SELCHANGE || code == BN_CLICKED;
}

// SetPageChanged: the page has changes to apply.
void SetPageChanged(FAXUICONTEXT* context, int slot, HWND page) {
  context->applyPending[static_cast<std::size_t>(slot)] = 1;
  NotifySheetChanged(SheetOf(page), page);
}

INT_PTR OnCommand(FAXUICONTEXT* context, int slot, HWND page, WPARAM wparam, LPARAM lparam) {
  if ((slot == kCoverSlot || slot == kSenderInfoSlot) && LOWORD(wparam) == IDCANCEL) {
    // Esc on these pages closes the sheet.
    if (CWnd* sheet = CWnd::FromHandle(SheetOf(page))) sheet->SendMessage(WM_COMMAND, wparam, lparam);
    return TRUE;
  }
  if (slot != kAboutSlot && lparam != 0 && IsChange(wparam)) SetPageChanged(context, slot, page);
  return FALSE;
}

// The Send page acts on PSN_APPLY only while the sheet has changed.
void ApplySendPage(FAXUICONTEXT* context, HWND page) {
  if (context->changed != 1) return;
  context->changed = 0;
  auto* send = static_cast<CFaxSendPage*>(context->pageObjects[kSendSlot].get());
  if (send->ValidateDeptCode() == 0) {
    SetWindowLongPtr(page, DWL_MSGRESULT, PSNRET_INVALID);
    return;
  }
  SetWindowLongPtr(page, DWL_MSGRESULT, PSNRET_NOERROR);
  send->OnApply();
}

// The sheet sends PSN_APPLY to every page it made; a page without changes
// has nothing to apply, so OK on a sheet whose pages were only looked at
// still commits once (through the Send page).
void ApplyCoverOrSenderPage(FAXUICONTEXT* context, int slot, HWND page) {
  if (context->applyPending[static_cast<std::size_t>(slot)] != 0) {
    context->pageObjects[static_cast<std::size_t>(slot)]->OnApply();
  }
  NotifySheetUnchanged(SheetOf(page), page);
}

INT_PTR OnNotify(FAXUICONTEXT* context, int slot, HWND page, LPARAM lparam) {
  const UINT code = reinterpret_cast<const NMHDR*>(lparam)->code;
  if (code == kPsnHelp) {
    HtmlHelp(nullptr, context->helpPath, HH_HELP_CONTEXT, kHelpContexts[slot]);
    return TRUE;
  }
  if (code == PSN_APPLY) {
    if (slot == kSendSlot) {
      ApplySendPage(context, page);
      return TRUE;
    }
    if (slot == kCoverSlot || slot == kSenderInfoSlot) {
      ApplyCoverOrSenderPage(context, slot, page);
      return TRUE;
    }
    return FALSE;
  }
  if (code == PSN_SETACTIVE && slot == kSenderInfoSlot) {
    auto* sender = static_cast<CFaxSenderInfoPage*>(context->pageObjects[kSenderInfoSlot].get());
    sender->UpdateControlStates();
  }
  if (code == PSN_SETACTIVE && slot == kSendSlot && context->deptCodeState != -1) {
    NotifySheetChanged(SheetOf(page), page);
    CWnd* window = CWnd::FromHandle(page);
    CWnd* field = window != nullptr ? window->GetDlgItem(res::kDeptCodeEdit) : nullptr;
    if (field != nullptr) window->PostMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field->m_hWnd), 1);
  }
  return FALSE;
}

void OnDestroy(FAXUICONTEXT* context, int slot) {
  if (slot == kSendSlot) {
    for (int table = 0; table < static_cast<int>(ValueTableKind::kCoverType); ++table) {
      context->valueTables[static_cast<std::size_t>(table)].reset();
    }
  } else if (slot == kCoverSlot) {
    context->valueTables[static_cast<std::size_t>(ValueTableKind::kCoverType)].reset();
  }
  if (slot != kSenderInfoSlot) {
    HtmlHelp(nullptr, context->helpPath, HH_CLOSE_ALL, kHelpContexts[slot]);
  }
}

INT_PTR PageProc(int slot, HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) return InitPage(slot, page, lparam);
  FAXUICONTEXT* context = GetPageContext(page);
  if (context == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND: return OnCommand(context, slot, page, wparam, lparam);
    case WM_NOTIFY: return OnNotify(context, slot, page, lparam);
    case WM_DESTROY: OnDestroy(context, slot); return FALSE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR SendPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  return PageProc(kSendSlot, page, message, wparam, lparam);
}
INT_PTR CoverPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  return PageProc(kCoverSlot, page, message, wparam, lparam);
}
INT_PTR SenderInfoPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  return PageProc(kSenderInfoSlot, page, message, wparam, lparam);
}
INT_PTR AboutPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  return PageProc(kAboutSlot, page, message, wparam, lparam);
}

void ObjectDelete(CFaxPageObject* object) { delete object; }

}  // namespace mfd::faxui
