// The window side of a control on the control kit (platform/com/
// control_kit.h): what ATL's CComControl adds with its window (CWindowImpl
// with CControlWinTraits and the control's message map). A control class
// derives from WindowedOleControl instead of OleControl and gets a window
// when a container activates it in place:
//
//   class CFoo : public Object<CFoo, DispatchImpl<IFoo, kFooTable>,
//                              ConnectionPointContainerImpl,
//                              mfd::ui::WindowedOleControl> { ... };
//
// The window is a child of the container's window, of the style the
// container gives or else kControlWindowStyle, with no extended style. Its
// messages go to ProcessWindowMessage with message map 0: WM_PAINT draws
// with the class's OnDraw on the client area; reflected notifications
// (OCM__BASE + message) are answered by the default window procedure of the
// original message; everything else goes to the default window procedure.
// A message map id other than 0 is refused (FALSE) with the trace
// "Invalid message map ID (%i)".
#pragma once

#include <memory>

#include "platform/com/control_kit.h"
#include "platform/ui/wnd.h"

// Notifications a parent reflects to an ActiveX control's window.
inline constexpr UINT OCM__BASE = WM_USER + 0x1C00;

namespace mfd::ui {

// WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS.
inline constexpr DWORD kControlWindowStyle = 0x56000000;

class WindowedOleControl : public mfd::com::OleControl {
 public:
  WindowedOleControl();

  HWND CreateControlWindow(HWND parent, const RECT& position, DWORD style) override;
  void DestroyControlWindow() override;
  void MoveControlWindow(const RECT& position) override;
  HWND ControlWindow() const override;

  // ATL's ProcessWindowMessage: TRUE when message map `map_id` handled the
  // message (*result then holds its result).
  virtual BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    LRESULT* result, DWORD map_id);

 protected:
  // Destroys the window when one is left.
  ~WindowedOleControl() override;

 private:
  class Window;
  std::unique_ptr<Window> window_;
};

}  // namespace mfd::ui
