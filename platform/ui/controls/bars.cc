// Tool bars, status bars and tool tips.

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/ui/internal/window_core.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/controls/status_bar_ctrl.h"
#include "platform/ui/controls/tool_bar_ctrl.h"
#include "platform/ui/controls/tool_tip_ctrl.h"
#include "platform/ui/resources.h"

namespace mfd::ui::internal {
namespace {

// Holds the contents of tool bars, status bars and tool tips and answers queries about them.
// NewState makes the state object of each control; the methods fetch it with StateAs and fail or
// answer a fallback value when there is none. The setters of tool bars and status bars call
// NotifyChanged after a change, those of tool tips do not. Tip texts that the application supplies
// on demand are fetched by sending WM_NOTIFY with TTN_NEEDTEXT, and a tool bar click reaches the
// parent as WM_COMMAND.
class ToolBarState final : public ControlState {
 public:
  std::vector<TBBUTTON> buttons;
  std::vector<CToolBarCtrl::AddedBitmap> bitmaps;
  SIZE bitmap_size{16, 15};
  std::map<int, std::string> tips;

  // Finds the first button with this command. Separators are skipped because they may carry id 0
  // or another number that is no command. The pointer goes into the vector, so adding or deleting
  // buttons makes it invalid.
  TBBUTTON* ByCommand(int command) {
    for (TBBUTTON& b : buttons) {
      if (b.idCommand == command && (b.fsStyle & TBSTYLE_SEP) == 0) return &b;
    }
    return nullptr;
  }
};

// The state of a status bar. The vectors edges, texts and extras run in parallel, one element for
// each pane, and must keep the same length: methods check the pane against one of them and then
// index the others.
class StatusBarState final : public ControlState {
 public:
  struct Extra {
    HBITMAP bitmap = nullptr;
    UINT style = SBPS_NORMAL;
  };
  // The right edge of each pane in client coordinates; a negative one reaches the right side of
  // the bar. A new bar has one such pane.
  std::vector<int> edges{-1};
  std::vector<std::pair<std::string, int>> texts{{"", 0}};
  std::vector<Extra> extras{Extra{}};
  HWND progress = nullptr;
  bool simple = false;
  std::string simple_text;

  bool DefaultProc(CWnd&, UINT message, WPARAM, LPARAM lparam, LRESULT* result) override {
    // A null pointer gives the answer FALSE, but the message still counts as handled.
    if (message != SB_GETBORDERS) return false;
    auto* borders = reinterpret_cast<int*>(lparam);
    if (borders != nullptr) {
      borders[0] = 0;
      borders[1] = 2;
      borders[2] = 2;
    }
    *result = borders != nullptr ? TRUE : FALSE;
    return true;
  }
};

// The tools of a tip window. A tool is identified by its window and id together; one with callback
// set stores no text, and ToolText asks the owner each time.
class ToolTipState final : public ControlState {
 public:
  struct Tool {
    HWND window = nullptr;
    UINT id = 0;
    std::string text;
    bool callback = false;
  };
  std::vector<Tool> tools;
  bool active = true;

  Tool* Find(HWND window, UINT id) {
    for (Tool& t : tools) {
      if (t.window == window && t.id == id) return &t;
    }
    return nullptr;
  }
};


}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::StatusBarState;
using mfd::ui::internal::ToolBarState;
using mfd::ui::internal::ToolTipState;

// Tool bars.

std::unique_ptr<mfd::ui::internal::ControlState> CToolBarCtrl::NewState(DWORD) {
  return std::make_unique<ToolBarState>();
}

BOOL CToolBarCtrl::AddButtons(int count, const TBBUTTON* buttons) {
  auto* s = StateAs<ToolBarState>();
  // A null array is accepted only with count 0, where the insert below adds nothing.
  if (s == nullptr || count < 0 || (count > 0 && buttons == nullptr)) return FALSE;
  s->buttons.insert(s->buttons.end(), buttons, buttons + count);
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

BOOL CToolBarCtrl::InsertButton(int index, const TBBUTTON* button) {
  auto* s = StateAs<ToolBarState>();
  if (s == nullptr || button == nullptr || index < 0) return FALSE;
  // An index past the end appends: 10 on a bar of 3 buttons inserts at 3.
  std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(index), s->buttons.size());
  s->buttons.insert(s->buttons.begin() + static_cast<std::ptrdiff_t>(at), *button);
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

BOOL CToolBarCtrl::DeleteButton(int index) {
  auto* s = StateAs<ToolBarState>();
  if (s == nullptr || index < 0 || index >= static_cast<int>(s->buttons.size())) return FALSE;
  s->buttons.erase(s->buttons.begin() + index);
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

int CToolBarCtrl::GetButtonCount() const {
  auto* s = StateAs<ToolBarState>();
  return s == nullptr ? 0 : static_cast<int>(s->buttons.size());
}

BOOL CToolBarCtrl::GetButton(int index, TBBUTTON* button) const {
  auto* s = StateAs<ToolBarState>();
  if (s == nullptr || button == nullptr || index < 0 || index >= static_cast<int>(s->buttons.size())) {
    return FALSE;
  }
  *button = s->buttons[static_cast<std::size_t>(index)];
  return TRUE;
}

// The index counts separators too, though they never match: with ids 100, 0, 200, where 0 is a
// separator, command 200 is at index 2.
int CToolBarCtrl::CommandToIndex(UINT command) const {
  auto* s = StateAs<ToolBarState>();
  if (s == nullptr) return -1;
  for (std::size_t i = 0; i < s->buttons.size(); ++i) {
    if (s->buttons[i].idCommand == static_cast<int>(command) && (s->buttons[i].fsStyle & TBSTYLE_SEP) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

namespace {
// Sets or clears one state bit and leaves the others. The answer tells whether the button exists,
// so setting a bit that is already set gives TRUE, but only a real change is notified.
BOOL SetBit(CWnd& bar, ToolBarState* s, int command, BYTE bit, bool on) {
  TBBUTTON* b = s == nullptr ? nullptr : s->ByCommand(command);
  if (b == nullptr) return FALSE;
  const BYTE before = b->fsState;
  b->fsState = static_cast<BYTE>(on ? (b->fsState | bit) : (b->fsState & ~bit));
  if (b->fsState != before) bar.NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}
// FALSE for an unknown command as well as for a clear bit; GetState tells the two apart.
BOOL HasBit(ToolBarState* s, int command, BYTE bit) {
  TBBUTTON* b = s == nullptr ? nullptr : s->ByCommand(command);
  return b != nullptr && (b->fsState & bit) != 0 ? TRUE : FALSE;
}
}  // namespace

BOOL CToolBarCtrl::EnableButton(int command, BOOL enable) {
  return SetBit(*this, StateAs<ToolBarState>(), command, TBSTATE_ENABLED, enable != FALSE);
}
BOOL CToolBarCtrl::CheckButton(int command, BOOL check) {
  return SetBit(*this, StateAs<ToolBarState>(), command, TBSTATE_CHECKED, check != FALSE);
}
BOOL CToolBarCtrl::HideButton(int command, BOOL hide) {
  return SetBit(*this, StateAs<ToolBarState>(), command, TBSTATE_HIDDEN, hide != FALSE);
}
BOOL CToolBarCtrl::IsButtonEnabled(int command) const {
  return HasBit(StateAs<ToolBarState>(), command, TBSTATE_ENABLED);
}
BOOL CToolBarCtrl::IsButtonChecked(int command) const {
  return HasBit(StateAs<ToolBarState>(), command, TBSTATE_CHECKED);
}
BOOL CToolBarCtrl::IsButtonHidden(int command) const {
  return HasBit(StateAs<ToolBarState>(), command, TBSTATE_HIDDEN);
}

BOOL CToolBarCtrl::SetState(int command, UINT state) {
  auto* s = StateAs<ToolBarState>();
  TBBUTTON* b = s == nullptr ? nullptr : s->ByCommand(command);
  if (b == nullptr) return FALSE;
  // Replaces the whole state byte, unlike SetBit: a state without TBSTATE_ENABLED disables the
  // button, and one without TBSTATE_HIDDEN shows it.
  b->fsState = static_cast<BYTE>(state);
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

int CToolBarCtrl::GetState(int command) const {
  auto* s = StateAs<ToolBarState>();
  TBBUTTON* b = s == nullptr ? nullptr : s->ByCommand(command);
  // -1 means no such button, since 0 is a valid state.
  return b == nullptr ? -1 : b->fsState;
}

int CToolBarCtrl::AddBitmap(int count, UINT bitmap_id) {
  auto* s = StateAs<ToolBarState>();
  if (s == nullptr || count < 0) return -1;
  // The answer is the index of the first new image, the sum of the counts added before. After
  // bitmaps of 8 and 3 images, the next one starts at 11.
  int first = 0;
  for (const AddedBitmap& added : s->bitmaps) first += added.count;
  s->bitmaps.push_back({bitmap_id, count});
  NotifyChanged(mfd::ui::WindowChange::kPixels);
  return first;
}

std::vector<CToolBarCtrl::AddedBitmap> CToolBarCtrl::GetAddedBitmaps() const {
  auto* s = StateAs<ToolBarState>();
  return s == nullptr ? std::vector<AddedBitmap>{} : s->bitmaps;
}

BOOL CToolBarCtrl::SetBitmapSize(SIZE size) {
  auto* s = StateAs<ToolBarState>();
  if (s == nullptr || size.cx <= 0 || size.cy <= 0) return FALSE;
  s->bitmap_size = size;
  NotifyChanged(mfd::ui::WindowChange::kPixels);
  return TRUE;
}

SIZE CToolBarCtrl::GetBitmapSize() const {
  auto* s = StateAs<ToolBarState>();
  return s == nullptr ? SIZE{16, 15} : s->bitmap_size;
}

BOOL CToolBarCtrl::UserClick(UINT command) {
  auto* s = StateAs<ToolBarState>();
  TBBUTTON* b = s == nullptr ? nullptr : s->ByCommand(static_cast<int>(command));
  if (b == nullptr || (b->fsState & TBSTATE_ENABLED) == 0 || (b->fsState & TBSTATE_HIDDEN) != 0) {
    return FALSE;
  }
  // Toggled before the parent is told, so its WM_COMMAND handler reads the new check state.
  if ((b->fsStyle & TBSTYLE_CHECK) != 0) b->fsState ^= TBSTATE_CHECKED;
  // The handler may add or delete buttons, so b must not be used after this call.
  if (CWnd* owner = GetParent()) {
    owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0),
                       reinterpret_cast<LPARAM>(m_hWnd));
  }
  return TRUE;
}

// Asks the parent for the tip of a button, as if the pointer rested on it, and keeps the answer
// for GetToolTips. The answer is empty when the bar has no such button or no parent.
std::string CToolBarCtrl::HoverButton(UINT command) {
  auto* s = StateAs<ToolBarState>();
  CWnd* owner = GetParent();
  if (s == nullptr || owner == nullptr || s->ByCommand(static_cast<int>(command)) == nullptr) return {};
  NMTTDISPINFO info;
  info.hdr.hwndFrom = m_hWnd;
  info.hdr.idFrom = command;
  info.hdr.code = TTN_NEEDTEXT;
  owner->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  s = StateAs<ToolBarState>();  // the owner may have changed the bar meanwhile
  if (s == nullptr) return {};
  // Text the owner points to wins over text it wrote into szText. The buffer is read with a length
  // limit because an owner that fills it completely leaves no terminator.
  std::string tip = info.lpszText != nullptr && info.lpszText != LPSTR_TEXTCALLBACK
                        ? std::string(info.lpszText)
                        : std::string(info.szText, strnlen(info.szText, sizeof(info.szText)));
  // The lookup with [] creates an empty entry for a button hovered for the first time. If the
  // owner gave no text, the two are then equal and nothing is notified.
  if (s->tips[static_cast<int>(command)] != tip) {
    s->tips[static_cast<int>(command)] = tip;
    NotifyChanged(mfd::ui::WindowChange::kItems);
  }
  return tip;
}

void CToolBarCtrl::LeaveButtons() {
  CWnd* owner = GetParent();
  if (owner == nullptr) return;
  NMTTDISPINFO info;
  info.hdr.hwndFrom = m_hWnd;
  // Id 0 stands for no button here. The reply is not read, and the tips stored by HoverButton
  // stay.
  info.hdr.idFrom = 0;
  info.hdr.code = TTN_NEEDTEXT;
  owner->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

std::vector<std::pair<int, std::string>> CToolBarCtrl::GetToolTips() const {
  auto* s = StateAs<ToolBarState>();
  if (s == nullptr) return {};
  return {s->tips.begin(), s->tips.end()};
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  std::vector<TBBUTTON> buttons;
  int image = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    b.idCommand = static_cast<int>(ids[i]);
    if (ids[i] == 0) {
      b.fsStyle = TBSTYLE_SEP;
    } else {
      // Separators take no image, so ids 100, 0, 200 give image 0 to 100 and image 1 to 200.
      b.iBitmap = image++;
    }
    buttons.push_back(b);
  }
  return AddButtons(static_cast<int>(buttons.size()), buttons.data());
}

// Loads the layout and the image strip, two resources that share the id. Both are checked before
// the bar is touched, so a mismatch leaves its buttons and bitmaps as they were.
BOOL CToolBar::LoadToolBar(UINT id) {
  const ToolBarResource* res = FindToolBarResource(id);
  const BitmapResource* bitmap = FindBitmapResource(id);
  if (res == nullptr || bitmap == nullptr || StateAs<mfd::ui::internal::ToolBarState>() == nullptr) {
    return FALSE;
  }
  const auto images = static_cast<std::size_t>(
      std::count_if(res->items, res->items + res->item_count, [](UINT item) { return item != 0; }));
  // The strip needs one image for each item that is not a separator. A strip 64 wide with images
  // 16 wide holds 4, so a layout with 5 such items is refused.
  if (bitmap->height < res->height || static_cast<std::size_t>(bitmap->width / res->width) < images) {
    return FALSE;
  }
  if (!SetBitmapSize(SIZE{res->width, res->height})) return FALSE;
  AddBitmap(static_cast<int>(images), id);
  return SetButtons(res->items, static_cast<int>(res->item_count));
}

UINT CToolBar::GetItemID(int index) const {
  TBBUTTON b;
  // A separator made by SetButtons also answers 0, the same as an index out of range.
  return GetButton(index, &b) ? static_cast<UINT>(b.idCommand) : 0;
}

// Merges the style and state bytes of the button into one TBBS_ value. Enabled is stored as a set
// bit but reported the other way round, as the absence of TBBS_DISABLED.
UINT CToolBar::GetButtonStyle(int index) const {
  TBBUTTON b;
  if (!GetButton(index, &b)) return 0;
  UINT style = (b.fsStyle & TBSTYLE_SEP) != 0 ? TBBS_SEPARATOR : 0;
  if ((b.fsStyle & TBSTYLE_CHECK) != 0) style |= TBBS_CHECKBOX;
  if ((b.fsState & TBSTATE_CHECKED) != 0) style |= TBBS_CHECKED;
  if ((b.fsState & TBSTATE_ENABLED) == 0) style |= TBBS_DISABLED;
  return style;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
  auto* s = StateAs<ToolBarState>();
  if (s == nullptr || index < 0 || index >= static_cast<int>(s->buttons.size())) return;
  TBBUTTON& b = s->buttons[static_cast<std::size_t>(index)];
  b.fsStyle = static_cast<BYTE>(((style & TBBS_SEPARATOR) != 0 ? TBSTYLE_SEP : 0) |
                                ((style & TBBS_CHECKBOX) != 0 ? TBSTYLE_CHECK : 0));
  // The hidden bit is carried over because the style handled here has no flag for it. The other
  // state bits are rebuilt from style, so style 0 gives an enabled, unchecked button.
  BYTE state = b.fsState & TBSTATE_HIDDEN;
  if ((style & TBBS_DISABLED) == 0) state |= TBSTATE_ENABLED;
  if ((style & TBBS_CHECKED) != 0) state |= TBSTATE_CHECKED;
  b.fsState = state;
  NotifyChanged(mfd::ui::WindowChange::kItems);
}

// Status bars.

std::unique_ptr<mfd::ui::internal::ControlState> CStatusBarCtrl::NewState(DWORD) {
  return std::make_unique<StatusBarState>();
}

BOOL CStatusBarCtrl::SetParts(int count, const int* right_edges) {
  auto* s = StateAs<StatusBarState>();
  if (s == nullptr || count <= 0 || count > 256 || right_edges == nullptr) return FALSE;
  s->edges.assign(right_edges, right_edges + count);
  // Panes that remain keep their text, bitmap and style; added ones start empty. Both vectors must
  // follow edges here.
  s->texts.resize(static_cast<std::size_t>(count));
  s->extras.resize(static_cast<std::size_t>(count));
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

int CStatusBarCtrl::GetParts(int count, int* right_edges) const {
  auto* s = StateAs<StatusBarState>();
  if (s == nullptr) return 0;
  // Fills at most count edges but answers the number of panes, so a null array can be used to ask
  // for the size. With 3 panes and count 2, two edges are written and the answer is 3.
  for (int i = 0; right_edges != nullptr && i < count && i < static_cast<int>(s->edges.size()); ++i) {
    right_edges[i] = s->edges[static_cast<std::size_t>(i)];
  }
  return static_cast<int>(s->edges.size());
}

BOOL CStatusBarCtrl::SetText(std::string_view text, int pane, int type) {
  auto* s = StateAs<StatusBarState>();
  if (s == nullptr) return FALSE;
  // Pane 255 means the simple text only in simple mode; otherwise it is checked like any other
  // index. The ordinary panes can still be set in simple mode, and GetText answers them again once
  // it ends.
  if (pane == 255 && s->simple) {
    s->simple_text = std::string(text);
    NotifyChanged(mfd::ui::WindowChange::kItems);
    return TRUE;
  }
  if (pane < 0 || pane >= static_cast<int>(s->texts.size())) return FALSE;
  s->texts[static_cast<std::size_t>(pane)] = {std::string(text), type};
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

std::string CStatusBarCtrl::GetText(int pane, int* type) const {
  auto* s = StateAs<StatusBarState>();
  if (s == nullptr) return {};
  // In simple mode the pane number is ignored and *type is left unwritten.
  if (s->simple) return s->simple_text;
  if (pane < 0 || pane >= static_cast<int>(s->texts.size())) return {};
  if (type != nullptr) *type = s->texts[static_cast<std::size_t>(pane)].second;
  return s->texts[static_cast<std::size_t>(pane)].first;
}

void CStatusBarCtrl::SetSimple(BOOL simple) {
  auto* s = StateAs<StatusBarState>();
  if (s == nullptr || s->simple == (simple != FALSE)) return;
  s->simple = simple != FALSE;
  NotifyChanged(mfd::ui::WindowChange::kItems);
}

BOOL CStatusBarCtrl::IsSimple() const {
  auto* s = StateAs<StatusBarState>();
  return s != nullptr && s->simple ? TRUE : FALSE;
}

BOOL CStatusBarCtrl::GetBorders(int* borders) const {
  return static_cast<BOOL>(
      const_cast<CStatusBarCtrl*>(this)->SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders)));
}

BOOL CStatusBarCtrl::GetRect(int pane, RECT* rect) const {
  auto* s = StateAs<StatusBarState>();
  if (s == nullptr || rect == nullptr || pane < 0 || pane >= static_cast<int>(s->edges.size())) return FALSE;
  RECT client{};
  GetClientRect(&client);
  const auto at = static_cast<std::size_t>(pane);
  // A pane starts where the one before it ends. With edges 100, 250, -1 in a client area 400 wide,
  // pane 1 covers 100 to 250 and pane 2 covers 250 to 400.
  const int left = pane == 0 ? 0 : std::max(0, s->edges[at - 1]);
  // In a window only 200 wide, pane 2 of that example would end before it starts; the maximum
  // below makes it empty at 250 instead.
  const int right = s->edges[at] < 0 ? static_cast<int>(client.right) : s->edges[at];
  *rect = RECT{left, 0, std::max(left, right), client.bottom};
  return TRUE;
}

BOOL CStatusBarCtrl::GetPaneInfoEx(int pane, StatusPaneInfo* info) const {
  auto* s = StateAs<StatusBarState>();
  if (s == nullptr || info == nullptr || pane < 0 || pane >= static_cast<int>(s->edges.size())) return FALSE;
  const auto at = static_cast<std::size_t>(pane);
  info->text = s->texts[at].first;
  info->bitmap = s->extras[at].bitmap;
  info->style = s->extras[at].style;
  const int left = pane == 0 ? 0 : std::max(0, s->edges[at - 1]);
  // -1 marks a pane that reaches the right side of the bar, the same convention that SetPaneInfoEx
  // takes.
  info->width = s->edges[at] < 0 ? -1 : s->edges[at] - left;
  return TRUE;
}

BOOL CStatusBarCtrl::SetPaneInfoEx(int pane, const StatusPaneInfo& info) {
  auto* s = StateAs<StatusBarState>();
  if (s == nullptr || pane < 0 || pane >= static_cast<int>(s->edges.size()) || info.width < -1) return FALSE;
  const auto at = static_cast<std::size_t>(pane);
  const int left = pane == 0 ? 0 : std::max(0, s->edges[at - 1]);
  if (info.width == -1) {
    s->edges[at] = -1;
  } else {
    // Later panes shift by as much as this edge moves, which keeps their widths. With edges 100,
    // 250, 400 and a new width of 200 for pane 1, the edge goes to 300, moved is 50 and the last
    // edge becomes 450. A pane that had a negative edge has no old position to compare, so moved
    // is 0.
    const int moved = left + info.width - (s->edges[at] < 0 ? left + info.width : s->edges[at]);
    s->edges[at] = left + info.width;
    for (std::size_t i = at + 1; i < s->edges.size(); ++i) {
      // A negative edge is a marker and not a position, so it must not be shifted.
      if (s->edges[i] >= 0) s->edges[i] += moved;
    }
  }
  // Only the string is replaced; the type given to SetText stays.
  s->texts[at].first = info.text;
  s->extras[at] = StatusBarState::Extra{info.bitmap, info.style};
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

CProgressCtrl* CStatusBarCtrl::ShowPaneProgress(int pane, UINT id) {
  RECT rect{};
  if (!GetRect(pane, &rect)) return nullptr;
  // The bar holds one progress control at a time. The old one goes only after GetRect has accepted
  // the pane, so a bad pane number leaves it in place.
  RemovePaneProgress();
  CWnd* made = CreateOwnedChild(this, "msctls_progress32", "", WS_CHILD | WS_VISIBLE, rect, id);
  auto* s = StateAs<StatusBarState>();
  if (made == nullptr || s == nullptr) return nullptr;
  s->progress = made->m_hWnd;
  return dynamic_cast<CProgressCtrl*>(made);
}

CProgressCtrl* CStatusBarCtrl::GetPaneProgress() const {
  auto* s = StateAs<StatusBarState>();
  return s == nullptr ? nullptr : dynamic_cast<CProgressCtrl*>(CWnd::FromHandle(s->progress));
}

void CStatusBarCtrl::RemovePaneProgress() {
  auto* s = StateAs<StatusBarState>();
  if (s == nullptr || s->progress == nullptr) return;
  const HWND progress = s->progress;
  // Forgotten before the window is destroyed, so code that runs during DestroyWindow does not find
  // a dying control through GetPaneProgress.
  s->progress = nullptr;
  if (CWnd* bar = CWnd::FromHandle(progress)) bar->DestroyWindow();
}

// Tool tips.

std::unique_ptr<mfd::ui::internal::ControlState> CToolTipCtrl::NewState(DWORD) {
  return std::make_unique<ToolTipState>();
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  RECT rect{};
  return CreateEx(WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP | style, rect, parent, 0);
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, std::string_view text, const RECT*, UINT tool_id) {
  auto* s = StateAs<ToolTipState>();
  if (s == nullptr || tool == nullptr) return FALSE;
  // Adding the same window and id again updates the entry instead of making a second one, and a
  // callback tool becomes one with fixed text.
  if (auto* existing = s->Find(tool->m_hWnd, tool_id)) {
    existing->text = std::string(text);
    existing->callback = false;
    return TRUE;
  }
  s->tools.push_back(ToolTipState::Tool{tool->m_hWnd, tool_id, std::string(text), false});
  return TRUE;
}

BOOL CToolTipCtrl::AddCallbackTool(CWnd* tool, UINT tool_id) {
  auto* s = StateAs<ToolTipState>();
  if (s == nullptr || tool == nullptr) return FALSE;
  s->tools.push_back(ToolTipState::Tool{tool->m_hWnd, tool_id, std::string(), true});
  return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* tool, UINT tool_id) {
  auto* s = StateAs<ToolTipState>();
  if (s == nullptr || tool == nullptr) return;
  std::erase_if(s->tools, [&](const ToolTipState::Tool& t) {
    return t.window == tool->m_hWnd && t.id == tool_id;
  });
}

void CToolTipCtrl::UpdateTipText(std::string_view text, CWnd* tool, UINT tool_id) {
  auto* s = StateAs<ToolTipState>();
  if (s == nullptr || tool == nullptr) return;
  // An unknown tool is ignored, not added. Giving a text also ends the callback, so the owner is
  // no longer asked.
  if (auto* t = s->Find(tool->m_hWnd, tool_id)) {
    t->text = std::string(text);
    t->callback = false;
  }
}

// Strips the mnemonic marks from a label: a single '&' is dropped, also at the end, and a double
// one becomes one '&'. "&Cut && Paste" gives "Cut & Paste".
std::string ToolTipText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '&') {
      shown += text[at];
    } else if (at + 1 < text.size() && text[at + 1] == '&') {
      shown += '&';
      // Skips the second '&' of the pair, which would otherwise be examined again as a mark of its
      // own.
      ++at;
    }
  }
  return shown;
}

namespace {
// Gives the fixed text of a tool or asks the owner of the tip window for it. The tool is not read
// after SendMessage, because the handler may change the list of tools and so move its elements.
std::string ToolText(CToolTipCtrl& tips, const ToolTipState::Tool& tool) {
  if (!tool.callback) return tool.text;
  NMTTDISPINFO info;
  info.hdr.hwndFrom = tips.m_hWnd;
  // A tool without an id is identified to the owner by its window handle.
  info.hdr.idFrom = tool.id != 0 ? tool.id : reinterpret_cast<UINT_PTR>(tool.window);
  info.hdr.code = TTN_NEEDTEXT;
  CWnd* owner = tips.GetOwner();
  if (owner == nullptr) return {};
  owner->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  // The text is copied into the returned string here, while info still exists, since the pointer
  // may lead into its own buffer.
  if (info.lpszText != nullptr && info.lpszText != LPSTR_TEXTCALLBACK) return info.lpszText;
  return std::string(info.szText, strnlen(info.szText, sizeof(info.szText)));
}
}  // namespace

std::string CToolTipCtrl::GetText(CWnd* tool, UINT tool_id) const {
  auto* s = StateAs<ToolTipState>();
  if (s == nullptr || tool == nullptr) return {};
  auto* t = s->Find(tool->m_hWnd, tool_id);
  return t == nullptr ? std::string() : ToolText(*const_cast<CToolTipCtrl*>(this), *t);
}

std::string CToolTipCtrl::GetTextById(UINT tool_id) const {
  auto* s = StateAs<ToolTipState>();
  if (s == nullptr) return {};
  // Matches by id alone, so when several windows use the same id the tool added first answers.
  for (const auto& t : s->tools) {
    if (t.id == tool_id) return ToolText(*const_cast<CToolTipCtrl*>(this), t);
  }
  return {};
}

void CToolTipCtrl::Activate(BOOL active) {
  // Only records the flag for IsActive; GetText and GetTextById answer for an inactive tip too.
  if (auto* s = StateAs<ToolTipState>()) s->active = active != FALSE;
}

BOOL CToolTipCtrl::IsActive() const {
  auto* s = StateAs<ToolTipState>();
  return s != nullptr && s->active ? TRUE : FALSE;
}

int CToolTipCtrl::GetToolCount() const {
  auto* s = StateAs<ToolTipState>();
  return s == nullptr ? 0 : static_cast<int>(s->tools.size());
}
