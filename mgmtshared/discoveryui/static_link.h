// CStaticLink: a static text of a dialog turned into a web link: drawn
// underlined in link colour (blue, purple once opened), a hand cursor over
// it, and a click opens the link with the shell. CHyperlink holds the link
// text and opens it.
//
// The owner subclasses one of its statics (SubclassDlgItem) and sets its
// window text; a click takes the module's string resource whose id is the
// control id, or else the window text. The reflected WM_CTLCOLOR gives the
// text its colour and underlined font; WM_NCHITTEST answers HTCLIENT so the
// static gets the mouse; WM_SETCURSOR shows platform/ui's hand cursor.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/controls/static_ctrl.h"

class CHyperlink {
 public:
  explicit CHyperlink(std::string link = {}) : link_(std::move(link)) {}
  const std::string& text() const { return link_; }
  void set_text(std::string link) { link_ = std::move(link); }
  // Opens the link with the shell verb "open"; the shell's answer (above 32
  // is success), 0 for an empty link.
  std::intptr_t Navigate() const;

 private:
  std::string link_;
};

class CStaticLink : public CStatic {
 public:
  static constexpr COLORREF kUnvisited = 0x00FF0000;  // RGB(0, 0, 255)
  static constexpr COLORREF kVisited = 0x00800080;    // RGB(128, 0, 128)

  // `link` null gives an empty link; with `delete_on_destroy` the object
  // deletes itself when its window is gone.
  explicit CStaticLink(const char* link = nullptr, bool delete_on_destroy = false);
  ~CStaticLink() override;

  CHyperlink m_link;
  COLORREF m_color = kUnvisited;

  // Shows `text` sized to its width in the control's font and `height`
  // high, enabled when there is a text (empty: 0 wide and disabled).
  void ShowSized(const std::string& text, int height);

 protected:
  const MessageMap* GetMessageMap() const override;
  void PostNcDestroy() override;

 private:
  LRESULT OnNcHitTest(WPARAM, LPARAM);
  LRESULT CtlColor(WPARAM dc, LPARAM);
  LRESULT OnLButtonDown(WPARAM, LPARAM);
  LRESULT OnSetCursor(WPARAM, LPARAM);

  HFONT font_ = nullptr;
  bool delete_on_destroy_;
};
