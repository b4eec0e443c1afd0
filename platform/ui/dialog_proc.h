// Dialogs and property pages run by a dialog procedure (DLGPROC), in place
// of DialogBoxParamW, EndDialog, PROPSHEETPAGEW and the dialog window longs
// (GetWindowLongPtr/SetWindowLongPtr with DWL_USER and DWL_MSGRESULT).
//
// A procedure sees every message of its window first. It answers FALSE to
// leave a message to the framework's default handling; TRUE means handled,
// and for WM_NOTIFY the answer is then what the procedure put into
// DWL_MSGRESULT (PSN_APPLY: PSNRET_NOERROR, PSNRET_INVALID, ...). For
// WM_INITDIALOG lParam is DialogBoxParamW's init value, or the page's own
// PROPSHEETPAGEW (whose lParam the caller set), and the procedure's answer
// (TRUE: focus the first tab stop) is final.
//
// Differences from Windows: only the window longs DWL_USER and
// DWL_MSGRESULT exist (others fail with ERROR_INVALID_INDEX); a page's
// pfnCallback, icon and reference count are not used; a template is named
// by its id only (MAKEINTRESOURCEW).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/property_sheet.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr int DWL_MSGRESULT = 0;
inline constexpr int DWL_USER = 8;
inline constexpr int DWLP_MSGRESULT = DWL_MSGRESULT;
inline constexpr int DWLP_USER = DWL_USER;
inline constexpr DWORD ERROR_INVALID_INDEX = 1413;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

inline constexpr DWORD PSP_USETITLE = 0x00000008;
inline constexpr DWORD PSP_HASHELP = 0x00000020;

// The page a procedure runs. The caller's structure is copied: the copy is
// what WM_INITDIALOG hands the procedure.
struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  LPCWSTR pszTemplate;  // MAKEINTRESOURCEW(template id)
  void* hIcon;
  LPCWSTR pszTitle;     // used with PSP_USETITLE
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  void* pfnCallback;
  UINT* pcRefParent;
};

inline LPCWSTR MAKEINTRESOURCEW(UINT id) {
  return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id));
}
inline UINT TemplateIdOf(LPCWSTR name) {
  return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name) & 0xFFFF);
}

// The window long `index` of a dialog (0 until set); 0 with
// ERROR_INVALID_INDEX or ERROR_INVALID_WINDOW_HANDLE on failure.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
// Sets it and answers the previous value (0 on failure, as above).
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
inline LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return GetWindowLongPtrW(hwnd, index); }
inline LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  return SetWindowLongPtrW(hwnd, index, value);
}

// A modal dialog from template `name` of `module` run by `proc`; answers
// EndDialog's result, or -1 when the template is missing.
INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM init);
// Ends the modal dialog `hwnd` with `result`; FALSE for a window that is
// not a dialog.
BOOL EndDialog(HWND hwnd, INT_PTR result);

// A property page run by a procedure, made from a PROPSHEETPAGEW: its
// template from the page's module, its tab text the title (PSP_USETITLE).
class CDialogProcPage : public CPropertyPage {
 public:
  explicit CDialogProcPage(const PROPSHEETPAGEW& page);
  const PROPSHEETPAGEW& page() const { return page_; }

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  PROPSHEETPAGEW page_;
};
