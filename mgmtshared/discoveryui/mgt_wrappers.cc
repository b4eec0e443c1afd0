/*
 * Wraps an ActiveX control's methods as typed C++ calls. Each method packs its arguments into
 * VARIANTs and passes them with its dispatch id to Call, which invokes the control, settles on one
 * HRESULT and traces failures. ElementText and ElementNumber build on getElement and convert the
 * VARIANT it fills, so callers get a plain string or number.
 */
#include "mgmtshared/discoveryui/mgt_wrappers.h"

#include <utility>

#include "common/elements/mgtctl_idl.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/win32/trace.h"

BOOL CImgtWrapper::Create(std::string_view window_name, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id) {
  return CreateControl(CLSID_mgt, window_name, style, rect, parent, id);
}

HRESULT CImgtWrapper::select(int selection, int instance) {
  return Call(mi_dispid::kSelect, {I4(selection), I4(instance)});
}

HRESULT CImgtWrapper::processCommand(int command, VARIANT* value) {
  return Call(mi_dispid::kProcessCommand, {I4(command), ByRef(value)});
}

HRESULT CImgtWrapper::getElement(int element_id, int instance, VARIANT* value) {
  // The element comes back through the by-reference argument, not as a return value, so value must
  // stay valid for the whole call.
  return Call(mi_dispid::kGetElement, {I4(element_id), I4(instance), ByRef(value)});
}

HRESULT CImgtWrapper::getElementAsync(int element_id, int instance) {
  return Call(mi_dispid::kGetElementAsync, {I4(element_id), I4(instance)});
}

HRESULT CImgtWrapper::getElementCount(int element_id, int* count) {
  return Call(mi_dispid::kGetElementCount, {I4(element_id), ByRef(count)});
}

HRESULT CImgtWrapper::setElement(int element_id, int instance, VARIANT* value) {
  return Call(mi_dispid::kSetElement, {I4(element_id), I4(instance), ByRef(value)});
}

HRESULT CImgtWrapper::setElementAsync(int element_id, int instance, VARIANT* value) {
  return Call(mi_dispid::kSetElementAsync, {I4(element_id), I4(instance), ByRef(value)});
}

HRESULT CImgtWrapper::Call(DISPID id, std::vector<VARIANT> args) const {
  EXCEPINFO excep{};
  HRESULT hr = InvokeHelper(id, DISPATCH_METHOD, std::move(args), nullptr, &excep);
  // DISP_E_EXCEPTION says only that the control raised an error. Its own code in scode replaces it
  // when that is a failure code; otherwise the general one stays. It has to be read before the
  // structure is cleared.
  if (hr == DISP_E_EXCEPTION && FAILED(excep.scode)) hr = excep.scode;
  mfd::com::ClearExcepInfo(&excep);
  if (FAILED(hr)) mfd::Trace("CImgtWrapper::Call DISPID %d failed: 0x%08X", static_cast<int>(id), static_cast<unsigned>(hr));
  return hr;
}

namespace mfd::discoveryui {

std::optional<std::string> ElementText(CImgtWrapper& control, int element_id, int instance) {
  com::Variant value;
  if (FAILED(control.getElement(element_id, instance, &value))) return std::nullopt;
  com::Variant text;
  // An element that was read but has no text form gives an empty string; nullopt is kept for a
  // failed getElement.
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return std::string();
  return com::BstrToUtf8(text.bstrVal);
}

std::optional<int> ElementNumber(CImgtWrapper& control, int element_id, int instance) {
  com::Variant value;
  if (FAILED(control.getElement(element_id, instance, &value))) return std::nullopt;
  com::Variant number;
  // Here a value that cannot be converted becomes 0, which a caller cannot tell from a real 0;
  // only a failed read gives nullopt.
  if (FAILED(VariantChangeType(&number, &value, 0, VT_I4))) return 0;
  return number.lVal;
}

}  // namespace mfd::discoveryui
