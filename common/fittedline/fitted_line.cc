/*
 * Measures the joined line once, turns the control's pixels into a character count and leaves the
 * cutting to ShortenFolderAndName. A failed measurement travels as width 0 to the branch that
 * shows the line whole.
 */
#include "common/fittedline/fitted_line.h"

#include <algorithm>

#include "common/ansitext/ansi_text.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"

namespace mfd::fittedline {
namespace {

// Width in pixels of `text` drawn in `control`'s device context; 0 when it
// cannot be measured.
int TextWidth(CWnd& control, const std::string& text) {
  HDC dc = GetDC(control.m_hWnd);
  if (dc == nullptr) return 0;
  SIZE extent{};
  const bool measured =
      GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent) != FALSE;
  ReleaseDC(control.m_hWnd, dc);
  return measured ? static_cast<int>(extent.cx) : 0;
}

}  // namespace

void ShowFolderAndName(CWnd& control, const std::string& folder, const std::string& name) {
  const std::string whole = folder.empty() ? name : folder + "\\" + name;
  const UINT code_page = mfd::ansitext::ProcessCodePage();
  // Characters, not bytes: in a multi-byte code page a byte count would make the average too small
  // and the room too large.
  const auto characters = static_cast<int>(mfd::ansitext::CharacterCount(code_page, whole));
  const int average = characters > 0 ? TextWidth(control, whole) / characters : 0;
  if (average <= 0) {
    control.SetWindowText(whole);
    return;
  }
  RECT frame{};
  control.GetWindowRect(&frame);
  // A 300-pixel line of 50 characters averages 6, so a control 200 pixels wide has room for 33.
  // The floor at 0 keeps a negative width from becoming a huge size_t.
  const int room = std::max((frame.right - frame.left) / average, 0);
  control.SetWindowText(mfd::ansitext::ShortenFolderAndName(code_page, folder, name,
                                                            static_cast<std::size_t>(room)));
}

}  // namespace mfd::fittedline
