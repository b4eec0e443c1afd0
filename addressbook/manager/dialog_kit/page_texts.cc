// Page labels from the language library, control texts as ANSI bytes, and
// the input-method switches of the pages' fields (katakana for furigana).

#include "addressbook/manager/dialog_kit/page_texts.h"

#include "platform/ui/message_box.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

constexpr UINT kUnstorableText = 920;

}  // namespace

void SetLabels(CWnd& page, const Language& language, std::span<const Label> labels) {
  for (const Label& label : labels) page.SetDlgItemText(label.control, language.Text(label.text));
}

std::string AnsiTextOf(const CWnd& page, int id) { return win32::ToAnsi(page.GetDlgItemText(id)); }

// The converted bytes are thrown away; only the loss flag matters. The order of the fields decides
// which one is reported, and the result points into the caller's array, so it must not outlive it.
const TypedField* FirstUnstorableField(const CWnd& page, std::span<const TypedField> fields) {
  for (const TypedField& field : fields) {
    bool lossy = false;
    win32::ToCodePage(CP_ACP, page.GetDlgItemText(field.control), &lossy);
    if (lossy) return &field;
  }
  return nullptr;
}

void WarnUnstorable(const CWnd& page, const Language& language, int label) {
  std::string name;
  // The label becomes a plain name for the message: "&Name: " turns into "Name".
  for (char c : page.GetDlgItemText(label)) {
    if (c != '&') name += c;
  }
  while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
  std::string text = language.Text(kUnstorableText);
  const std::size_t at = text.find("%s");
  // The name is put in by replacement, not by formatting, so a percent sign in it stays as it is.
  if (at != std::string::npos) text.replace(at, 2, name);
  MessageBox(nullptr, text, language.caption().c_str(), MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

// Empty items are kept, so positions hold: "a", tab, tab, "b" gives three items. An empty text
// gives one empty item, never an empty list.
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
  // A second detach in a row gets null back; keeping the saved context then is what lets
  // AttachInputMethod restore it.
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
  // Read first because the set call takes both modes: the sentence mode is handed back unchanged
  // while the conversion mode is replaced.
  ImmGetConversionStatus(context, &conversion, &sentence);
  ImmSetConversionStatus(context, IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE,
                         sentence);
  // Each context from ImmGetContext must be released.
  ImmReleaseContext(control->m_hWnd, context);
}

void CloseInput(CWnd* control) {
  if (control == nullptr) return;
  HIMC context = ImmGetContext(control->m_hWnd);
  if (context == nullptr) return;
  // Only the open status changes; the katakana conversion mode stays set in the context.
  ImmSetOpenStatus(context, FALSE);
  ImmReleaseContext(control->m_hWnd, context);
}

}  // namespace mfd::bookmgr
