// The check-list control: items, states, painting, clicks and scrolling.

#include "mgmthost/dialogs/check_list.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/text_output.h"
#include "platform/ui/window_class.h"
#include "platform/ui/window_scroll.h"
#include "platform/win32/text.h"

namespace {

constexpr int kFrame = 2;       // the outer border around the inner window
constexpr int kRowsTop = 5;     // rows start this far below the inner top
constexpr int kTextGap = 5;     // left margin of the first level
constexpr int kLineStep = 10;   // pixels per horizontal line scroll

constexpr BYTE kShiftJisCharset = 128;
constexpr BYTE kHangulCharset = 129;
constexpr BYTE kGb2312Charset = 134;
constexpr BYTE kBig5Charset = 136;
constexpr DWORD kTrueTypeOutput = 7;  // OUT_TT_PRECIS

// Puts each parent before its children, depth first. The position in this order is the row number
// used by ItemAt, SetCheck, GetCheck and the painting: A with child A1, followed by B, gives rows
// 0, 1 and 2.
void PreOrder(const std::vector<std::unique_ptr<CCheckListItem>>& items,
              std::vector<CCheckListItem*>* out) {
  for (const auto& item : items) {
    out->push_back(item.get());
    PreOrder(item->children, out);
  }
}

// The list's own font: Tahoma by the ANSI code page.
HFONT MakeListFont() {
  const UINT code_page = GetACP();
  BYTE charset = kShiftJisCharset;  // also for single-byte pages, which report 0
  if (code_page == 936) charset = kGb2312Charset;
  if (code_page == 950) charset = kBig5Charset;
  if (code_page == 949) charset = kHangulCharset;
  // The height is positive, so GDI matches it against the font's cell height, not its character
  // height.
  return CreateFont(code_page == 932 ? 12 : 14, 0, 0, 0, FW_NORMAL, 0, 0, 0, charset,
                    kTrueTypeOutput, 0, 0, VARIABLE_PITCH | FF_SWISS, "TAHOMA");
}

// Measures on a screen DC, so no window of the list has to exist yet.
int TextWidth(HFONT font, const std::string& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size;
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

// When everything fits, `top` is negative and counts as 0, because std::clamp needs its bounds in
// order: Clamp(3, -2) gives 0.
int Clamp(int value, int top) { return std::clamp(value, 0, std::max(0, top)); }

// Rows start kRowsTop pixels down where the window has room for it; a
// window as low as a row (the collapsed list) shows its row whole.
int RowsTop(int client_height, int row_height) {
  // With rows of 19 pixels, a client height of 60 gives 5, a height of 21 gives 2 and a height of
  // 19 gives 0.
  return std::clamp(client_height - row_height, 0, kRowsTop);
}

// Relative luminance of a colour (sRGB), 0 for black to 1 for white.
double Luminance(COLORREF color) {
  // Undoes the sRGB transfer curve, so that the weighted sum below is taken over linear light.
  auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(color)) + 0.7152 * channel(GetGValue(color)) +
         0.0722 * channel(GetBValue(color));
}

// Whether text in `text` can be read on `ground`: a contrast of at least
// 4.5 to 1, as for body text.
bool Legible(COLORREF text, COLORREF ground) {
  const double a = Luminance(text), b = Luminance(ground);
  // Lighter over darker, so the order of the two colours does not matter. Black on white gives
  // 1.05 / 0.05 = 21; the added 0.05 also keeps the divisor above zero.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 4.5;
}

// `wanted` where it reads on `ground`, else the window text colour, else
// black or white.
COLORREF ReadableOn(COLORREF wanted, COLORREF ground) {
  if (Legible(wanted, ground)) return wanted;
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  if (Legible(text, ground)) return text;
  // Black and white contrast equally with a ground of luminance about 0.18, roughly 4.6 to 1 each,
  // so the one picked here passes the 4.5 limit on either side.
  return Luminance(ground) > 0.18 ? RGB(0, 0, 0) : RGB(0xFF, 0xFF, 0xFF);
}

}  // namespace

// ---- CCheckList --------------------------------------------------------------

CCheckList::CCheckList() { items_.reserve(10); }

CCheckList::~CCheckList() {
  // Both windows go before Release, so that no paint or size handler can run on freed items,
  // bitmaps or fonts. The inner one goes first because it holds a reference to this list.
  if (inner_ && inner_->m_hWnd != nullptr) inner_->DestroyWindow();
  inner_.reset();
  DestroyWindow();
  Release();
}

void CCheckList::Release() {
  items_.clear();
  for (HBITMAP& bitmap : bitmaps_) {
    if (bitmap != nullptr) DeleteObject(std::exchange(bitmap, nullptr));
  }
  if (pen_ != nullptr) DeleteObject(std::exchange(pen_, nullptr));
  if (brush_ != nullptr) DeleteObject(std::exchange(brush_, nullptr));
  // A font handed to Create stays the caller's; only the one from MakeListFont is deleted here.
  if (own_font_ && font_ != nullptr) DeleteObject(font_);
  font_ = nullptr;
  own_font_ = false;
}

const MessageMap* CCheckList::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CCheckList>(CWnd::GetMessageMap())
                                    .OnMessage(WM_PAINT, &CCheckList::OnPaint)
                                    .OnMessage(WM_SIZE, &CCheckList::OnSize);
  return &map;
}

bool CCheckList::Create(const RECT& rect, CWnd* parent, UINT id, UINT checked_bitmap,
                        UINT clear_bitmap, UINT partly_bitmap, COLORREF background, HFONT font) {
  // This order fixes the slots of bitmaps_ that BitmapFor picks from: state 1 in slot 0, state 0
  // in slot 1, state 2 in slot 2.
  const UINT ids[3] = {checked_bitmap, clear_bitmap, partly_bitmap};
  BITMAP sizes[3];
  for (int i = 0; i < 3; ++i) {
    bitmaps_[i] = LoadBitmap(nullptr, ids[i]);
    if (bitmaps_[i] == nullptr || GetObject(bitmaps_[i], sizeof sizes[i], &sizes[i]) == 0) {
      return false;
    }
  }
  // Indent and row height are taken from the first bitmap alone, so the others must match it.
  for (const BITMAP& size : sizes) {
    if (size.bmWidth != sizes[0].bmWidth || size.bmHeight != sizes[0].bmHeight) return false;
  }
  // The 6 spare pixels separate box and text, and rows from each other: bitmaps of 13 by 13 give
  // an indent of 19 and rows at least 19 high.
  indent_ = sizes[0].bmWidth + 6;
  box_height_ = row_height_ = sizes[0].bmHeight + 6;

  // The window class gets a brush of its own, since Release deletes brush_ while the class may
  // still be registered.
  HBRUSH class_brush = CreateSolidBrush(background);
  LPCSTR window_class = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                            LoadCursor(nullptr, IDC_ARROW), class_brush);
  if (!CreateEx(0, window_class, "CLISTBOX", WS_CHILD | WS_VISIBLE, rect, parent, id)) {
    return false;
  }
  background_ = background;
  pen_ = CreatePen(PS_SOLID, 1, background);
  brush_ = CreateSolidBrush(background);
  own_font_ = font == nullptr;
  font_ = font != nullptr ? font : MakeListFont();

  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_);
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The descent is added once more as spacing, and the box height stays the minimum: a font height
  // of 14 with descent 3 asks for 17, so a box height of 19 wins.
  row_height_ = std::max<int>(row_height_, metrics.tmHeight + metrics.tmDescent);

  // Made only after the row height, font and brushes are set, since creating a visible window can
  // bring size and paint messages that read them through the reference.
  inner_ = std::make_unique<CCheckControl>(*this);
  RECT client;
  GetClientRect(&client);
  const RECT inside{kFrame, kFrame, client.right - kFrame, client.bottom - kFrame};
  if (!inner_->CreateEx(0, window_class, "Check Control", WS_CHILD | WS_VISIBLE, inside, this,
                        id + 1)) {
    return false;
  }
  inner_->RecalcScrollBars();
  return true;
}

CCheckListItem* CCheckList::AddItem(const std::string& text, CCheckListItem* parent, int check,
                                    std::uint32_t data, COLORREF text_color,
                                    COLORREF selected_text_color,
                                    COLORREF selected_back_color) {
  // Rejected before anything is counted, so item_count() stays equal to the number of items in the
  // tree.
  if (check < 0 || check > 2) return nullptr;
  auto item = std::make_unique<CCheckListItem>();
  item->parent = parent;
  item->check = check;
  item->data = data;
  item->text = text;
  item->text_color = text_color;
  item->selected_text_color = selected_text_color;
  item->selected_back_color = selected_back_color;
  item->level = parent != nullptr ? parent->level + 1 : 1;
  item->text_width = TextWidth(font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT), text);
  // This is the right edge of the unscrolled text, as PaintRow places it: text 40 wide on level 2
  // with an indent of 19 gives 40 + 38 + 5 = 83.
  item->width = item->text_width + item->level * indent_ + kTextGap;
  widest_ = std::max(widest_, item->width);
  ++count_;
  // Taken before the move below. Growing a sibling vector moves the owning pointers, not the
  // items, so item pointers handed out earlier stay valid as parents.
  CCheckListItem* added = item.get();
  auto& siblings = parent != nullptr ? parent->children : items_;
  if (siblings.size() == siblings.capacity()) siblings.reserve(siblings.size() + 10);
  siblings.push_back(std::move(item));
  if (inner_ && inner_->m_hWnd != nullptr) {
    inner_->RecalcScrollBars();
    inner_->Invalidate(FALSE);  // a list already shown shows the new row
  }
  return added;
}

std::vector<CCheckListItem*> CCheckList::Rows() const {
  std::vector<CCheckListItem*> rows;
  PreOrder(items_, &rows);
  return rows;
}

// Walks the whole tree on each call. Adding a child under an earlier parent shifts the index of
// the rows after it, so an index should not be kept across AddItem.
CCheckListItem* CCheckList::ItemAt(int index) const {
  if (index < 0 || index >= count_) return nullptr;
  auto rows = Rows();
  return index < static_cast<int>(rows.size()) ? rows[index] : nullptr;
}

void CCheckList::SetCheck(int index, int check) {
  // Index -1 passes this test, but ItemAt answers null for it, so nothing changes.
  if (index < -1 || index >= count_ || check < 0 || check > 2) return;
  CCheckListItem* item = ItemAt(index);
  if (item == nullptr) return;
  item->check = check;
  RecomputeAncestors(*item);
  if (inner_) inner_->Invalidate(FALSE);
}

int CCheckList::GetCheck(int index) const {
  // Without the inner window each index gives -1, so the owner has to read the states before the
  // windows are destroyed.
  if (!inner_ || inner_->m_hWnd == nullptr) return -1;
  const CCheckListItem* item = ItemAt(index);
  return item != nullptr ? item->check : -1;
}

HBITMAP CCheckList::BitmapFor(int check) const {
  return check == 1 ? bitmaps_[0] : check == 2 ? bitmaps_[2] : bitmaps_[1];
}

// Goes downward only; the caller runs RecomputeAncestors afterwards to bring the parents in line.
void CCheckList::SetTree(CCheckListItem& item, int check) {
  item.check = check;
  for (auto& child : item.children) SetTree(*child, check);
}

// Climbs from the nearest parent to the top, so each level is settled before the one above reads
// it. Children 1 and 1 give 1, 0 and 0 give 0, 1 and 0 give 2.
void CCheckList::RecomputeAncestors(CCheckListItem& item) {
  for (CCheckListItem* parent = item.parent; parent != nullptr; parent = parent->parent) {
    bool any_clear = false, any_set = false;
    for (const auto& child : parent->children) {
      (child->check == 0 ? any_clear : any_set) = true;
    }
    parent->check = any_set ? (any_clear ? 2 : 1) : 0;
  }
}

void CCheckList::PlaceInner() {
  // A WM_SIZE can arrive while the outer window is being made, before the inner control exists.
  if (!inner_ || inner_->m_hWnd == nullptr) return;
  RECT client;
  GetClientRect(&client);
  // MoveWindow takes a width and a height, so the border comes off twice; Create passes edges and
  // takes it off once. A client width of 100 gives edges 2 and 98, a width of 96.
  inner_->MoveWindow(kFrame, kFrame, client.right - 2 * kFrame, client.bottom - 2 * kFrame);
}

LRESULT CCheckList::OnSize(WPARAM, LPARAM) {
  PlaceInner();
  return 0;
}

// A sunken frame: grey and black at the top left, white and light grey at
// the bottom right.
LRESULT CCheckList::OnPaint(WPARAM, LPARAM) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (dc == nullptr) return 0;
  RECT r;
  GetClientRect(&r);
  auto line = [dc](COLORREF color, int x0, int y0, int x1, int y1) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    // A pen must be out of the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
  };
  const int right = r.right - 1, bottom = r.bottom - 1;
  line(RGB(0x80, 0x80, 0x80), 0, bottom, 0, 0);
  line(RGB(0x80, 0x80, 0x80), 0, 0, right, 0);
  line(RGB(0, 0, 0), 1, bottom - 1, 1, 1);
  line(RGB(0, 0, 0), 1, 1, right - 1, 1);
  // LineTo does not draw its end point, hence the extra pixel to fill the corner.
  line(RGB(0xFF, 0xFF, 0xFF), right, 0, right, bottom + 1);
  line(RGB(0xFF, 0xFF, 0xFF), 0, bottom, right, bottom);
  line(RGB(0xC0, 0xC0, 0xC0), right - 1, 1, right - 1, bottom);
  line(RGB(0xC0, 0xC0, 0xC0), 1, bottom - 1, right - 1, bottom - 1);
  EndPaint(m_hWnd, &paint);
  return 0;
}

// ---- CCheckControl -----------------------------------------------------------

const MessageMap* CCheckControl::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CCheckControl>(CWnd::GetMessageMap())
                                    .OnMessage(WM_PAINT, &CCheckControl::OnPaint)
                                    .OnMessage(WM_LBUTTONDOWN, &CCheckControl::OnLButtonDown)
                                    .OnMessage(WM_SIZE, &CCheckControl::OnSize)
                                    .OnMessage(WM_VSCROLL, &CCheckControl::OnVScroll)
                                    .OnMessage(WM_HSCROLL, &CCheckControl::OnHScroll);
  return &map;
}

void CCheckControl::RecalcScrollBars() {
  if (m_hWnd == nullptr) return;
  RECT client;
  GetClientRect(&client);
  const int row_height = std::max(1, list_.row_height());
  visible_rows_ = client.bottom / row_height;
  // The highest first row that still fills the window: 25 items in a client height of 190 with
  // rows of 19 show 10 rows, so the range is 0 to 15.
  const int vertical_top = list_.item_count() - visible_rows_;
  const int horizontal_top = list_.widest_row() - client.right;
  // Positions are corrected before the bars are touched: showing or hiding a bar changes the
  // client area, and the WM_SIZE this causes runs the method again.
  first_row_ = Clamp(first_row_, vertical_top);
  horizontal_ = Clamp(horizontal_, horizontal_top);
  if (vertical_top > 0) {
    SetScrollRange(m_hWnd, SB_VERT, 0, vertical_top, TRUE);
    SetScrollPos(m_hWnd, SB_VERT, first_row_, TRUE);
  } else {
    ShowScrollBar(m_hWnd, SB_VERT, FALSE);
  }
  if (horizontal_top > 0) {
    SetScrollRange(m_hWnd, SB_HORZ, 0, horizontal_top, TRUE);
    SetScrollPos(m_hWnd, SB_HORZ, horizontal_, TRUE);
  } else {
    ShowScrollBar(m_hWnd, SB_HORZ, FALSE);
  }
}

LRESULT CCheckControl::OnSize(WPARAM, LPARAM) {
  RecalcScrollBars();
  return 0;
}

LRESULT CCheckControl::OnVScroll(WPARAM code, LPARAM) {
  int row = first_row_;
  switch (LOWORD(code)) {
    case SB_LINEUP: --row; break;
    case SB_LINEDOWN: ++row; break;
    // A page is one row less than what is visible, so one row of the old page stays in view; in a
    // very low window it is still one row.
    case SB_PAGEUP: row -= std::max(1, visible_rows_ - 1); break;
    case SB_PAGEDOWN: row += std::max(1, visible_rows_ - 1); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: row = HIWORD(code); break;
    default: return 0;
  }
  row = Clamp(row, list_.item_count() - visible_rows_);
  if (row == first_row_) return 0;
  // Going from row 2 to row 5 with rows of 19 moves the picture by -57, that is upward. Only the
  // uncovered strip is left to paint, and first_row_ must hold the new row when that paint comes.
  ScrollWindow(m_hWnd, 0, (first_row_ - row) * list_.row_height(), nullptr, nullptr);
  first_row_ = row;
  SetScrollPos(m_hWnd, SB_VERT, row, TRUE);
  return 0;
}

LRESULT CCheckControl::OnHScroll(WPARAM code, LPARAM) {
  RECT client;
  GetClientRect(&client);
  int x = horizontal_;
  switch (LOWORD(code)) {
    case SB_LINELEFT: x -= kLineStep; break;
    case SB_LINERIGHT: x += kLineStep; break;
    // SB_PAGEUP and SB_PAGEDOWN have the same values as SB_PAGELEFT and SB_PAGERIGHT.
    case SB_PAGEUP: x -= std::max(1, static_cast<int>(client.right) - 1); break;
    case SB_PAGEDOWN: x += std::max(1, static_cast<int>(client.right) - 1); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = HIWORD(code); break;
    default: return 0;
  }
  x = Clamp(x, list_.widest_row() - client.right);
  if (x == horizontal_) return 0;
  ScrollWindow(m_hWnd, horizontal_ - x, 0, nullptr, nullptr);
  horizontal_ = x;
  SetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
  return 0;
}

LRESULT CCheckControl::OnLButtonDown(WPARAM, LPARAM point) {
  // The cast to short keeps the sign of a coordinate, which LOWORD and HIWORD drop.
  const int x = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(point)));
  const int y = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(point)));
  const int row = y / std::max(1, list_.row_height()) + first_row_;
  CCheckListItem* item = list_.ItemAt(row);
  // A click on no item keeps the selection and goes to the default handling.
  if (item == nullptr) return Default();
  // At most one item carries the flag, and selected_ points to it without owning it.
  if (selected_ != nullptr) selected_->selected = false;
  selected_ = item;
  item->selected = true;
  // The box is measured in the drawn (scrolled) position.
  const int box_left = (item->level - 1) * list_.indent() + kTextGap;
  const int at = x + horizontal_;
  // The hit area is one indent wide: level 2 with an indent of 19 answers from 24 to 42. A click
  // elsewhere on the row only selects it.
  if (at >= box_left && at < box_left + list_.indent()) {
    // A clear box becomes set; a set or partly set one becomes clear. The subtree comes first
    // because the ancestors are computed from their children's new states.
    list_.SetTree(*item, item->check == 0 ? 1 : 0);
    list_.RecomputeAncestors(*item);
  }
  // Descendants and ancestors may have changed along with the row, so the whole window is
  // repainted; OnPaint fills the ground itself and needs no erasing.
  Invalidate(FALSE);
  return 0;
}

void CCheckControl::PaintRow(HDC dc, HDC bitmaps, const CCheckListItem& item, int top,
                             int client_width) {
  const int row_height = list_.row_height();
  // Pen and brush were selected by OnPaint and both have the background colour, so this wipes the
  // row.
  Rectangle(dc, -horizontal_, top, client_width, top + row_height);
  HBITMAP bitmap = list_.BitmapFor(item.check);
  BITMAP size;
  GetObject(bitmap, sizeof size, &size);
  const int box_x = (item.level - 1) * list_.indent() + kTextGap - horizontal_;
  // Centres the box: 13 pixels in a row of 20 start 3 below its top. A bitmap as high as the row
  // or higher starts at the top.
  const int box_y = size.bmHeight < row_height ? top + (row_height - size.bmHeight) / 2 : top;
  HGDIOBJ old = SelectObject(bitmaps, bitmap);
  BitBlt(dc, box_x, box_y, size.bmWidth, size.bmHeight, bitmaps, 0, 0, SRCCOPY);
  // A bitmap can be in only one DC at a time, so it is taken out again after each row.
  SelectObject(bitmaps, old);
  RECT text{box_x + list_.indent(), top, client_width, top + row_height};
  COLORREF color = item.text_color;
  if (item.selected) {
    RECT mark = text;
    // DT_CALCRECT draws nothing and only fits `mark` to the text; its bottom is then replaced so
    // that the mark spans the full row.
    DrawText(dc, item.text.c_str(), -1, &mark, DT_WORDBREAK | DT_CALCRECT);
    mark.left -= 4;
    mark.right = std::min<LONG>(mark.right + 5, client_width);
    mark.bottom = top + row_height;
    SetTextColor(dc, RGB(0, 0, 0));
    DrawFocusRect(dc, &mark);
    // One pixel smaller on each side, so the fill leaves the focus frame visible.
    RECT inside{mark.left + 1, mark.top + 1, mark.right - 1, mark.bottom - 1};
    HBRUSH fill = CreateSolidBrush(item.selected_back_color);
    FillRect(dc, &inside, fill);
    DeleteObject(fill);
    color = item.selected_text_color;
  }
  // The item's colour where it can be read on the ground drawn behind it;
  // the info-tip colour the dialog gives is light, made for a tip's ground.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ReadableOn(color, item.selected ? item.selected_back_color : list_.background()));
  DrawText(dc, item.text.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
}

LRESULT CCheckControl::OnPaint(WPARAM, LPARAM) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (dc == nullptr) return 0;
  RECT client;
  GetClientRect(&client);
  HGDIOBJ old_pen = SelectObject(dc, list_.pen());
  HGDIOBJ old_brush = SelectObject(dc, list_.brush());
  HGDIOBJ old_font = SelectObject(dc, list_.font());
  FillRect(dc, &client, static_cast<HBRUSH>(list_.brush()));
  HDC bitmaps = CreateCompatibleDC(dc);
  // Fetched once for the whole paint, as ItemAt would walk the tree again for each row.
  const auto rows = list_.Rows();
  const int row_height = std::max(1, list_.row_height());
  // The visible rows and the partly visible one below them.
  const int last = std::min<int>(static_cast<int>(rows.size()), first_row_ + visible_rows_ + 1);
  for (int row = first_row_; row < last; ++row) {
    const int top = RowsTop(client.bottom, row_height) + (row - first_row_) * row_height;
    PaintRow(dc, bitmaps, *rows[row], top, client.right);
  }
  DeleteDC(bitmaps);
  // The list's font, brush and pen leave the DC before it is given back, since the list deletes
  // them later.
  SelectObject(dc, old_font);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  EndPaint(m_hWnd, &paint);
  return 0;
}
