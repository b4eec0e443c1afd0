// What the manager's pages share: the language texts of their labels, the
// conversion between their controls (UTF-8) and ANSI bytes, the input-method
// rules of their fields, and the private message that returns the focus to
// a field that failed its check.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "addressbook/manager/language.h"
#include "addressbook/manager/resources/sheet_ids.h"
#include "platform/ui/input_method.h"
#include "platform/ui/wnd.h"

namespace mfd::bookmgr {

inline constexpr UINT kFocusInvalidFieldMessage = WM_APP + 2;

// Sets each label's text from the language library.
void SetLabels(CWnd& page, const Language& language, std::span<const Label> labels);

// The control's text in the ANSI code page.
std::string AnsiTextOf(const CWnd& page, int id);

// A field a person types into and the label that names it.
struct TypedField {
  int control;
  int label;
};

// The first of `fields` whose text has characters the ANSI code page (the
// book's) cannot hold, which storing would turn into question marks.
const TypedField* FirstUnstorableField(const CWnd& page, std::span<const TypedField> fields);

// Tells the person that the field labelled by control `label` holds such
// characters.
void WarnUnstorable(const CWnd& page, const Language& language, int label);

// The items of a list text whose items are separated by tab characters.
std::vector<std::string> SplitTabs(const std::string& text);

// The page's title (language text `id`), or empty without the library.
std::string PageTitle(UINT id);

// Fields where typing goes past the input method (numbers, addresses):
// focus detaches the control's context, which `*saved` keeps until the
// control loses the focus and gets it back.
void DetachInputMethod(CWnd* control, HIMC* saved);
void AttachInputMethod(CWnd* control, HIMC* saved);
// Furigana fields: focus opens the input method in native, katakana and
// full-shape mode (sentence mode kept); losing it closes it.
void OpenKatakanaInput(CWnd* control);
void CloseInput(CWnd* control);

}  // namespace mfd::bookmgr
