/*
 * Makes a static text look and act like a web link by answering its mouse, cursor and colour
 * messages. Colouring uses m_color and an underlined copy of the control's font; a click settles
 * the link text, has CHyperlink open it and, on success, changes m_color and repaints, so the next
 * colouring shows the visited colour. The underlined font is made on first need and belongs to the
 * object until its destructor.
 */
#include "mgmtshared/discoveryui/static_link.h"

#include <optional>

#include "platform/ui/cursor.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/window_class.h"
#include "platform/win32/resource.h"
#include "platform/win32/shell_execute.h"

namespace {

// Loaded on the first WM_SETCURSOR of any link and kept for the process.
HCURSOR HandCursor() {
  static const HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
  return hand;
}

bool IsTextStatic(DWORD style) {
  // The low byte holds the kind of static, so flags above it, such as SS_NOTIFY (0x100), do not
  // matter.
  const DWORD kind = style & 0xFF;
  return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT;
}

}  // namespace

std::intptr_t CHyperlink::Navigate() const {
  if (link_.empty()) return 0;
  return reinterpret_cast<std::intptr_t>(
      ShellExecute(nullptr, "open", link_.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

CStaticLink::CStaticLink(const char* link, bool delete_on_destroy)
    : m_link(link != nullptr ? link : ""), delete_on_destroy_(delete_on_destroy) {}

CStaticLink::~CStaticLink() {
  if (font_ != nullptr) DeleteObject(font_);
}

void CStaticLink::ShowSized(const std::string& text, int height) {
  SIZE size{0, 0};
  if (!text.empty()) {
    HDC dc = GetDC(nullptr);
    // The text is measured in the control's own font on a screen DC, which gets its old font back
    // before its release.
    HGDIOBJ old = SelectObject(dc, mfd::ui::GetWindowFont(m_hWnd));
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  SetWindowPos(nullptr, 0, 0, size.cx, height, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowText(text);
  EnableWindow(text.empty() ? FALSE : TRUE);
}

void CStaticLink::PostNcDestroy() {
  // Such an object must come from new, and nothing may touch it after this call.
  if (delete_on_destroy_) delete this;
}

LRESULT CStaticLink::OnNcHitTest(WPARAM, LPARAM) { return HTCLIENT; }

LRESULT CStaticLink::CtlColor(WPARAM wparam, LPARAM) {
  if (!IsTextStatic(GetStyle())) return 0;
  HDC dc = reinterpret_cast<HDC>(wparam);
  if (font_ == nullptr) {
    LOGFONT log_font{};
    // The font is copied once, at the first colouring: one given to the control later is not taken
    // up. If the copy fails, font_ stays null, the text keeps its plain font and the next
    // colouring tries again.
    if (GetObject(mfd::ui::GetWindowFont(m_hWnd), sizeof log_font, &log_font) != 0) {
      log_font.lfUnderline = TRUE;
      font_ = CreateFontIndirect(&log_font);
    }
  }
  if (font_ != nullptr) SelectObject(dc, font_);
  SetTextColor(dc, m_color);
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

LRESULT CStaticLink::OnLButtonDown(WPARAM, LPARAM) {
  std::optional<std::string> resource =
      mfd::win32::LoadStringText(nullptr, static_cast<UINT>(GetDlgCtrlID()));
  // Each click looks the link up anew, so a text given to the constructor is overwritten before
  // anything is opened.
  m_link.set_text(resource && !resource->empty() ? *resource : GetWindowText());
  if (m_link.text().empty()) return 0;
  if (m_link.Navigate() > 32) {
    m_color = kVisited;
    Invalidate(TRUE);
  } else {
    MessageBeep(0);
  }
  return 0;
}

LRESULT CStaticLink::OnSetCursor(WPARAM, LPARAM) {
  HCURSOR hand = HandCursor();
  if (hand == nullptr) return Default();
  SetCursor(hand);
  return TRUE;
}

const MessageMap* CStaticLink::GetMessageMap() const {
  static const MessageMap map =
      MessageMapBuilder<CStaticLink>(CStatic::GetMessageMap())
          .OnMessage(WM_NCHITTEST, &CStaticLink::OnNcHitTest)
          .OnMessage(WM_REFLECT_BASE + WM_CTLCOLOR, &CStaticLink::CtlColor)
          .OnMessage(WM_LBUTTONDOWN, &CStaticLink::OnLButtonDown)
          .OnMessage(WM_SETCURSOR, &CStaticLink::OnSetCursor);
  return &map;
}
