// Message maps: the table of a window class that routes commands,
// notifications and messages to member handlers, in place of the
// application framework's BEGIN_MESSAGE_MAP/ON_COMMAND/ON_NOTIFY macros.
//
// A class that handles messages overrides GetMessageMap() and builds its
// table once, chaining to its base class's table:
//
//   const MessageMap* CDemoDlg::GetMessageMap() const {
//     static const MessageMap map =
//         MessageMapBuilder<CDemoDlg>(CDialog::GetMessageMap())
//             .OnCommand(IDC_START, &CDemoDlg::OnStart)
//             .OnNotify(LVN_ITEMCHANGED, IDC_LIST, &CDemoDlg::OnItemChanged)
//             .OnTimer(&CDemoDlg::OnTimer)
//             .OnRegisteredMessage("CORVANTIS_DocMon_Exit", &CDemoDlg::OnExit);
//     return &map;
//   }
//
// Entries are tried in the order written, then the base class's table; the
// first entry that matches handles the message. Member pointers may name
// virtual functions; the call is then virtual, as with the framework.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/messages.h"

class CWnd;
class CCmdUI;

UINT RegisterWindowMessage(const std::string& name);

class MessageMap {
 public:
  // Returns true when the entry handled the message; `*result` then holds the
  // message's result.
  using Entry = std::function<bool(CWnd& self, UINT message, WPARAM wparam,
                                   LPARAM lparam, LRESULT* result)>;

  explicit MessageMap(const MessageMap* base = nullptr) : base_(base) {}

  const MessageMap* base() const { return base_; }
  void Add(Entry entry) { entries_.push_back(std::move(entry)); }
  // Notes a message an entry takes by number (OnMessage).
  void NoteMessage(UINT message) { messages_.push_back(message); }
  // Whether this table or a base table has an entry for `message` by number:
  // a window whose object handles WM_PAINT draws itself.
  bool Handles(UINT message) const;

  // Tries this table, then the base tables. Returns false when no entry
  // matched; `*result` is then untouched.
  bool Dispatch(CWnd& self, UINT message, WPARAM wparam, LPARAM lparam,
                LRESULT* result) const;

 private:
  const MessageMap* base_;
  std::vector<Entry> entries_;
  std::vector<UINT> messages_;
};

// Builds the table of class T (the class that declares the handlers).
template <class T>
class MessageMapBuilder {
 public:
  explicit MessageMapBuilder(const MessageMap* base) : map_(base) {}

  // WM_COMMAND with this id from a menu item, an accelerator or a button's
  // BN_CLICKED (notification codes 0 and 1).
  MessageMapBuilder& OnCommand(UINT id, void (T::*handler)()) {
    return Add([id, handler](T& t, UINT m, WPARAM w, LPARAM, LRESULT*) {
      if (m != WM_COMMAND || LOWORD(w) != id || HIWORD(w) > 1) return false;
      (t.*handler)();
      return true;
    });
  }
  // WM_COMMAND for ids first..last; the handler gets the id.
  MessageMapBuilder& OnCommandRange(UINT first, UINT last,
                                    void (T::*handler)(UINT)) {
    return Add([=](T& t, UINT m, WPARAM w, LPARAM, LRESULT*) {
      if (m != WM_COMMAND || HIWORD(w) > 1) return false;
      if (LOWORD(w) < first || LOWORD(w) > last) return false;
      (t.*handler)(LOWORD(w));
      return true;
    });
  }
  // WM_COMMAND with this control id and this notification code (BN_CLICKED,
  // EN_CHANGE, CBN_SELCHANGE, LBN_SELCHANGE, ...).
  MessageMapBuilder& OnControl(UINT code, UINT id, void (T::*handler)()) {
    return Add([=](T& t, UINT m, WPARAM w, LPARAM, LRESULT*) {
      if (m != WM_COMMAND || LOWORD(w) != id || HIWORD(w) != code) return false;
      (t.*handler)();
      return true;
    });
  }
  // WM_COMMAND with this notification code from control ids first..last;
  // the handler gets the id.
  MessageMapBuilder& OnControlRange(UINT code, UINT first, UINT last,
                                    void (T::*handler)(UINT)) {
    return Add([=](T& t, UINT m, WPARAM w, LPARAM, LRESULT*) {
      if (m != WM_COMMAND || HIWORD(w) != code) return false;
      if (LOWORD(w) < first || LOWORD(w) > last) return false;
      (t.*handler)(LOWORD(w));
      return true;
    });
  }
  // WM_NOTIFY with this code from this control id. The handler's LRESULT*
  // starts at 0 and becomes the message's result.
  MessageMapBuilder& OnNotify(UINT code, UINT id,
                              void (T::*handler)(NMHDR*, LRESULT*)) {
    return Add([=](T& t, UINT m, WPARAM, LPARAM l, LRESULT* r) {
      if (m != WM_NOTIFY || l == 0) return false;
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      if (hdr->code != code || hdr->idFrom != id) return false;
      *r = 0;
      (t.*handler)(hdr, r);
      return true;
    });
  }
  // WM_NOTIFY with this code from any control (ON_NOTIFY_RANGE over every
  // id): a header's HDN_ITEMCLICK, a tool bar's TTN_NEEDTEXT.
  MessageMapBuilder& OnNotifyAny(UINT code, void (T::*handler)(NMHDR*, LRESULT*)) {
    return Add([=](T& t, UINT m, WPARAM, LPARAM l, LRESULT* r) {
      if (m != WM_NOTIFY || l == 0) return false;
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      if (hdr->code != code) return false;
      *r = 0;
      (t.*handler)(hdr, r);
      return true;
    });
  }
  // Any message by number (WM_CLOSE, WM_PAINT, WM_USER + n, ...).
  MessageMapBuilder& OnMessage(UINT message,
                               LRESULT (T::*handler)(WPARAM, LPARAM)) {
    map_.NoteMessage(message);
    return Add([=](T& t, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      if (m != message) return false;
      *r = (t.*handler)(w, l);
      return true;
    });
  }
  // A message without arguments or result (OnClose, OnDestroy, OnPaint).
  MessageMapBuilder& OnMessage(UINT message, void (T::*handler)()) {
    map_.NoteMessage(message);
    return Add([=](T& t, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != message) return false;
      (t.*handler)();
      *r = 0;
      return true;
    });
  }
  // A registered message by name. Its number is taken here, while the table
  // is built: the table is shared by every UI thread, so its entries hold no
  // state that changes.
  MessageMapBuilder& OnRegisteredMessage(const std::string& name,
                                         LRESULT (T::*handler)(WPARAM, LPARAM)) {
    const UINT id = RegisterWindowMessage(name);
    return Add([id, handler](T& t, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      if (id == 0 || m != id) return false;
      *r = (t.*handler)(w, l);
      return true;
    });
  }
  // WM_TIMER; the handler gets the timer id.
  MessageMapBuilder& OnTimer(void (T::*handler)(UINT_PTR)) {
    return Add([=](T& t, UINT m, WPARAM w, LPARAM, LRESULT* r) {
      if (m != WM_TIMER) return false;
      (t.*handler)(static_cast<UINT_PTR>(w));
      *r = 0;
      return true;
    });
  }
  // Menu item state before a menu shows or automation reads it.
  MessageMapBuilder& OnUpdateCommandUI(UINT id, void (T::*handler)(CCmdUI*));

  operator MessageMap() const { return map_; }  // NOLINT: builder

 private:
  template <class F>
  MessageMapBuilder& Add(F f) {
    map_.Add([f = std::move(f)](CWnd& self, UINT m, WPARAM w, LPARAM l,
                                LRESULT* r) {
      auto* t = dynamic_cast<T*>(&self);
      return t != nullptr && f(*t, m, w, l, r);
    });
    return *this;
  }

  MessageMap map_;
};

// Internal message that asks a window to fill a CCmdUI (lParam) for its
// command id; answered by OnUpdateCommandUI entries.
inline constexpr UINT kMsgUpdateCommandUI = 0x0363;  // WM_IDLEUPDATECMDUI

// What an update handler may set on a menu item or tool bar button.
class CCmdUI {
 public:
  explicit CCmdUI(UINT id) : m_nID(id) {}
  void Enable(BOOL on = TRUE) { enabled_ = on != FALSE; }
  void SetCheck(int check = 1) { checked_ = check; }
  void SetText(std::string text) { text_ = std::move(text); has_text_ = true; }

  UINT m_nID;
  bool enabled() const { return enabled_; }
  int checked() const { return checked_; }
  bool has_text() const { return has_text_; }
  const std::string& text() const { return text_; }

 private:
  bool enabled_ = true;
  int checked_ = -1;  // -1: left alone
  bool has_text_ = false;
  std::string text_;
};

template <class T>
MessageMapBuilder<T>& MessageMapBuilder<T>::OnUpdateCommandUI(
    UINT id, void (T::*handler)(CCmdUI*)) {
  return Add([=](T& t, UINT m, WPARAM, LPARAM l, LRESULT* r) {
    if (m != kMsgUpdateCommandUI || l == 0) return false;
    auto* ui = reinterpret_cast<CCmdUI*>(l);
    if (ui->m_nID != id) return false;
    (t.*handler)(ui);
    *r = 1;
    return true;
  });
}
