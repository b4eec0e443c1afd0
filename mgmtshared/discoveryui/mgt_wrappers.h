// The window classes through which the discovery dialogs call the hosted
// management-interface control (control 15008): CmgtLocal (local discovery
// and its settings dialog) and CVolqMI (network discovery). They are the
// same class under two names: each Imgt method is a late-bound call by
// DISPID with DISPATCH_METHOD and no result.
//
// Difference from the framework: a failing call does not raise a dispatch
// or OLE exception; it returns a failing HRESULT (the method's own HRESULT
// when the control raised one, else the dispatch failure), which callers
// treat as the framework's callers treat a caught exception.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/control_host.h"

class CImgtWrapper : public CControlWrapper {
 public:
  // Creates the control {08495DB3-2375-436B-9800-D25B7D046587} as child `id`
  // of `parent` (no persistence stream). FALSE when it cannot be created.
  BOOL Create(std::string_view window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  HRESULT select(int selection, int instance);
  // `value` is passed by reference; the control does not read it.
  HRESULT processCommand(int command, VARIANT* value);
  HRESULT getElement(int element_id, int instance, VARIANT* value);
  HRESULT getElementAsync(int element_id, int instance);
  HRESULT getElementCount(int element_id, int* count);
  HRESULT setElement(int element_id, int instance, VARIANT* value);
  HRESULT setElementAsync(int element_id, int instance, VARIANT* value);

 private:
  HRESULT Call(DISPID id, std::vector<VARIANT> args) const;
};

class CmgtLocal : public CImgtWrapper {};
class CVolqMI : public CImgtWrapper {};

namespace mfd::discoveryui {

// getElement of `control` as text ("" for a value that is none); nothing
// when the call fails.
std::optional<std::string> ElementText(CImgtWrapper& control, int element_id, int instance);
// getElement of `control` as a whole number (0 for a value that is none);
// nothing when the call fails.
std::optional<int> ElementNumber(CImgtWrapper& control, int element_id, int instance);

}  // namespace mfd::discoveryui
