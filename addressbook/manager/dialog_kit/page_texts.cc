// Page labels from the language library, control texts as ANSI bytes, and
// the input-method switches of the pages' fields (katakana for furigana).

#include "addressbook/manager/dialog_kit/page_texts.h"

#include "platform/win32/text.h"

namespace mfd::bookmgr {

void SetLabels(CWnd& page, const Language& language, std::span<const Label> labels) {
  for (const Label& label : labels) page.SetDlgItemText(label.control, language.Text(label.text));
}

std::string AnsiTextOf(const CWnd& page, int id) { return win32::ToAnsi(page.GetDlgItemText(id)); }

std::vector<std::string> SplitTabs(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = text.find('\t', start);
    items.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return items;
}

std::string PageTitle(UINT id) {
  const Language language;
  return language ? language.Text(id) : std::string();
}

void DetachInputMethod(CWnd* control, HIMC* saved) {
  if (control == nullptr) return;
  HIMC before = ImmAssociateContext(control->m_hWnd, nullptr);
  if (before != nullptr) *saved = before;
}

void AttachInputMethod(CWnd* control, HIMC* saved) {
  if (control == nullptr) return;
  ImmAssociateContext(control->m_hWnd, *saved);
}

void OpenKatakanaInput(CWnd* control) {
  if (control == nullptr) return;
  HIMC context = ImmGetContext(control->m_hWnd);
  if (context == nullptr) return;
  ImmSetOpenStatus(context, TRUE);
  DWORD conversion = 0;
  DWORD sentence = 0;
  ImmGetConversionStatus(context, &conversion, &sentence);
  ImmSetConversionStatus(context, IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE,
                         sentence);
  ImmReleaseContext(control->m_hWnd, context);
}

void CloseInput(CWnd* control) {
  if (control == nullptr) return;
  HIMC context = ImmGetContext(control->m_hWnd);
  if (context == nullptr) return;
  ImmSetOpenStatus(context, FALSE);
  ImmReleaseContext(control->m_hWnd, context);
}

}  // namespace mfd::bookmgr
