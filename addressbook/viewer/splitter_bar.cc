/*
 * Runs a drag of the bar from button press to release and keeps its offset in the registry between
 * runs. Pressing captures the mouse and shows the tracker, moves shift only the tracker, and the
 * release moves the bar itself, stores the new offset and then notifies the owner. PlaceAt records
 * the offset and centre that later drags are measured against, so each new layout has to go
 * through it. The bar cannot be dragged anywhere until SetRange has widened the range that Create
 * leaves at a single point.
 */
#include "addressbook/viewer/splitter_bar.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_registry.h"
#include "platform/registry/registry.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_map.h"
#include "platform/ui/mouse_capture.h"
#include "platform/ui/text_output.h"
#include "platform/ui/window_class.h"

namespace mfd::bookview {
namespace {

constexpr COLORREF kTrackerColour = RGB(200, 200, 200);
constexpr COLORREF kBarFill = RGB(200, 220, 220);
constexpr COLORREF kTrackerLine = RGB(64, 64, 64);
// Width of the tracker: a line each side of the x it marks.
constexpr int kTrackerWidth = 3;

// The tracker: a dark line window that paints itself.
class SplitterTracker : public CWnd {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapBuilder<SplitterTracker>(CWnd::GetMessageMap()).OnMessage(WM_PAINT, &SplitterTracker::OnPaint);
    return &map;
  }

 private:
  void OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(&client);
    HBRUSH line = CreateSolidBrush(kTrackerLine);
    if (line != nullptr) {
      FillRect(dc, &client, line);
      DeleteObject(line);
    }
    EndPaint(m_hWnd, &paint);
  }
};

// The one cursor all bars share, loaded on first use.
HCURSOR SizeCursor() {
  static const HCURSOR cursor = LoadCursor(nullptr, IDC_SIZEWE);
  return cursor;
}

// The cast to short keeps the sign: with the mouse captured, a pointer left of the bar gives a
// negative x, and 0xFFFF must read as -1, not 65535.
int PointX(LPARAM lparam) { return static_cast<short>(LOWORD(lparam)); }
int PointY(LPARAM lparam) { return static_cast<short>(HIWORD(lparam)); }

}  // namespace

int StoredSplitOffset(int tree_width) {
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kSplitterKey);
  if (!key) return 0;
  std::optional<std::string> text = key.GetString("SplitOffset");
  if (!text) return 0;
  int offset = 0;
  const char* end = text->data() + text->size();
  auto [last, error] = std::from_chars(text->data(), end, offset);
  // Digits at the start are enough, so "12abc" reads as 12, while a number too large for int sets
  // the error and gives 0.
  if (error != std::errc() || last == text->data()) return 0;
  // A stored offset may come from a wider window. For a tree of 300 pixels, -150 to 100 is
  // accepted.
  if (offset < -(tree_width / 2) || offset > tree_width / 3) return 0;
  return offset;
}

void StoreSplitOffset(int offset) {
  registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, kSplitterKey);
  if (key) key.SetString("SplitOffset", std::to_string(offset));
}

BOOL CSplitterBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, int offset) {
  if (SizeCursor() == nullptr) return FALSE;
  RECT bar = rect;
  bar.right = bar.left + kSplitterWidth;
  // Without SS_NOTIFY a static control lets mouse messages fall through to its parent, and no drag
  // could start.
  if (!CWnd::Create("Static", "", style | SS_NOTIFY, bar, parent, id)) return FALSE;
  auto tracker = std::make_unique<SplitterTracker>();
  // Made without WS_VISIBLE, so the tracker stays hidden until DrawTracker shows it.
  if (!tracker->Create("Static", "", WS_CHILD, bar, parent, kIdSplitterTracker)) return FALSE;
  tracker_ = std::move(tracker);
  PlaceAt(bar, offset);
  m_nMinX = m_nMaxX = CentreX();
  return TRUE;
}

// With rect.left 200 and offset 10 the bar spans 210 to 215, and the recorded centre is 425 / 2 =
// 212.
void CSplitterBar::PlaceAt(const RECT& rect, int offset) {
  RECT shifted{rect.left + offset, rect.top, rect.left + offset + kSplitterWidth, rect.bottom};
  MoveWindow(shifted);
  m_nPlacedOffset = offset;
  m_nPlacedCentreX = (shifted.left + shifted.right) / 2;
}

int CSplitterBar::CentreX() const {
  RECT rect;
  GetWindowRect(&rect);
  return (rect.left + rect.right) / 2;
}

void CSplitterBar::SetRange(int left, int right, int centre, int offset) {
  // Taking the offset off gives the centre of the unshifted bar: 212 less 10 is 202, so left 100
  // and right 50 allow 102 to 252.
  if (centre < 0) centre = CentreX() - offset;
  m_nMinX = centre - left;
  m_nMaxX = centre + right;
}

// Works as a toggle: a second call with the same x hides the tracker, so calls must be paired with
// the x last drawn.
void CSplitterBar::DrawTracker(int x) {
  if (tracker_ == nullptr) return;
  if (tracker_x_ == x) {
    tracker_->ShowWindow(SW_HIDE);
    tracker_x_ = -1;
    return;
  }
  RECT rect;
  GetWindowRect(&rect);
  tracker_->MoveWindow(x - kTrackerWidth / 2, rect.top, kTrackerWidth, rect.bottom - rect.top);
  tracker_->ShowWindow(SW_SHOWNA);
  tracker_x_ = x;
}

LRESULT CSplitterBar::OnSetCursor(WPARAM, LPARAM lparam) {
  if (static_cast<short>(LOWORD(lparam)) != HTCLIENT) return Default();
  SetCursor(SizeCursor());
  return TRUE;
}

LRESULT CSplitterBar::OnLButtonDown(WPARAM, LPARAM) {
  const LRESULT result = Default();
  m_bDragging = true;
  // The bar is only 5 pixels wide; capture keeps the moves and the release coming here once the
  // pointer has left it.
  SetCapture(m_hWnd);
  m_nTrackX = m_nDragStartX = CentreX();
  RECT rect;
  GetWindowRect(&rect);
  m_nTrackY = rect.top;
  DrawTracker(m_nTrackX);
  return result;
}

void CSplitterBar::TrackTo(LPARAM point) {
  RECT rect;
  GetWindowRect(&rect);
  // The bar stays put during the drag, so its left edge plus the pointer's x is a parent position:
  // 210 + 30 = 240. std::clamp needs min <= max, which SetRange must be given.
  const int parent_x = std::clamp(rect.left + PointX(point), m_nMinX, m_nMaxX);
  m_nTrackY = rect.top + PointY(point);
  // The tracker moves only when the place it marks changes.
  if (parent_x != m_nTrackX) {
    // The first call hides the tracker at the old x, the second shows it at the new one.
    DrawTracker(m_nTrackX);
    m_nTrackX = parent_x;
    DrawTracker(m_nTrackX);
  }
}

LRESULT CSplitterBar::OnMouseMove(WPARAM, LPARAM lparam) {
  if (!m_bDragging) return Default();
  TrackTo(lparam);
  return 0;
}

LRESULT CSplitterBar::OnLButtonUp(WPARAM, LPARAM lparam) {
  if (!m_bDragging) return Default();
  // The bar goes where it is let go, though the last move may not have
  // come as a move of its own.
  TrackTo(lparam);
  // TrackTo left the tracker showing at this x, so this call hides it.
  DrawTracker(m_nTrackX);
  m_bDragging = false;
  CWnd* owner = GetOwner() != nullptr ? GetOwner() : GetParent();
  if (owner != nullptr && ::IsWindow(owner->GetSafeHwnd())) {
    RECT rect;
    GetWindowRect(&rect);
    int x = m_nTrackX;
    MoveWindow(x - kSplitterWidth / 2, rect.top, kSplitterWidth, rect.bottom - rect.top);
    // The drag does not update the recorded placement, so the sum holds for repeated drags: placed
    // at offset 10 and centre 212, a release at 240 stores 38, and a later one at 230 stores 28.
    StoreSplitOffset(m_nPlacedOffset + x - m_nPlacedCentreX);
    SplitterMovedNotice notice{};
    notice.header.hwndFrom = m_hWnd;
    notice.header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    notice.header.code = kSplitterMoved;
    notice.delta = m_nTrackX - m_nDragStartX;
    // SendMessage returns only after the owner has handled the notice, so it can live on the
    // stack.
    owner->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()),
                       reinterpret_cast<LPARAM>(&notice));
  }
  ReleaseCapture();
  return 0;
}

void CSplitterBar::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (dc == nullptr) return;
  HPEN pen = CreatePen(PS_SOLID, 1, kTrackerColour);
  HBRUSH brush = CreateSolidBrush(kBarFill);
  // Whichever object was made is freed, and painting is ended before the error is shown and the
  // dialog closed.
  if (pen == nullptr || brush == nullptr) {
    if (pen != nullptr) DeleteObject(pen);
    if (brush != nullptr) DeleteObject(brush);
    EndPaint(m_hWnd, &paint);
    ShowLanguageError(GetParent(), kTextNoMemory);
    if (auto* dialog = dynamic_cast<CDialog*>(GetParent())) dialog->EndDialog(0);
    return;
  }
  RECT client;
  GetClientRect(&client);
  // A system brush belongs to the system and must not be deleted, unlike the pen and brush made
  // above.
  HBRUSH frame = GetSysColorBrush(COLOR_ACTIVEBORDER);
  FillRect(dc, &client, frame);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  // Rectangle leaves out its right and bottom edges, so in a client 5 pixels wide it covers
  // columns 1 to 3, and 0 and 4 keep the frame colour.
  Rectangle(dc, client.left + 1, client.top + 1, client.right - 1, client.bottom - 1);
  // The old objects go back first, because a pen or brush still selected into a device context
  // must not be deleted.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
  EndPaint(m_hWnd, &paint);
}

const MessageMap* CSplitterBar::GetMessageMap() const {
  using Self = CSplitterBar;
  static const MessageMap map = MessageMapBuilder<Self>(CStatic::GetMessageMap())
                                    .OnMessage(WM_SETCURSOR, &Self::OnSetCursor)
                                    .OnMessage(WM_LBUTTONDOWN, &Self::OnLButtonDown)
                                    .OnMessage(WM_MOUSEMOVE, &Self::OnMouseMove)
                                    .OnMessage(WM_LBUTTONUP, &Self::OnLButtonUp)
                                    .OnMessage(WM_PAINT, &Self::OnPaint);
  return &map;
}

}  // namespace mfd::bookview
