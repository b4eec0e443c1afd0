// Small layout routines of the client's dialogs.

#include <string>

#include "boxclient/backend_data.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/wnd.h"

// Passing -1 keeps the control's present client width or height. The result is the height used, or
// 0 when the dialog or the control does not exist.
int CSHLIBBackEndData::MoveDlgItem(CWnd* dialog, int control, int x, int y, int width,
                                   int height) {
  CWnd* item = dialog != nullptr ? dialog->GetDlgItem(control) : nullptr;
  if (item == nullptr) return 0;
  RECT client{};
  item->GetClientRect(&client);
  if (width == -1) width = static_cast<int>(client.right - client.left);
  if (height == -1) height = static_cast<int>(client.bottom - client.top);
  item->MoveWindow(x, y, width, height);
  item->ShowWindow(SW_SHOW);
  return height;
}

void CSHLIBBackEndData::WrapTextToControl(std::string* text, CWnd* control) {
  if (text == nullptr || control == nullptr) return;
  RECT frame{};
  control->GetWindowRect(&frame);
  const LONG width = frame.right - frame.left;
  HDC dc = GetDC(control->m_hWnd);
  if (dc == nullptr) return;
  std::string result;
  std::string line;
  // The whole line is measured again after each character. With characters 10 wide and a width of
  // 35, "abcdef" reaches 40 at "d": "abc" and a break go to `result`, "d" opens the next line, and
  // the text becomes "abc\ndef".
  for (char c : *text) {
    line += c;
    SIZE extent{};
    GetTextExtentPoint32(dc, line.c_str(), static_cast<int>(line.size()), &extent);
    if (extent.cx < width) continue;
    // The line reached the width: it ends before this character.
    result += line.substr(0, line.size() - 1);
    if (c == '\n') {
      line.clear();
    } else {
      result += '\n';
      line.assign(1, c);
    }
  }
  // The last line never reached the width, so it is still pending here.
  result += line;
  ReleaseDC(control->m_hWnd, dc);
  *text = result;
}
