/*
 * Turns typed C++ calls into late-bound IDispatch calls. Bind creates the server object and keeps
 * its interface; the wrapper methods pack their parameters as Arguments in declared order and hand
 * them to Call with a dispatch id. Results come back only through Out arguments, and failures as
 * AutomationError. On an unbound driver Call returns at once, so an output variant keeps what its
 * caller put there.
 */
#include "driverhelpers/jobwatch/dispatch_driver.h"

#include <cstdio>
#include <string>

#include "common/elements/mgmthost_idl.h"
#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/win32/text.h"

namespace mfd::jobwatch {
namespace {

// The unsigned cast gives the usual notation, E_FAIL for instance as 0x80004005. The text takes 28
// bytes with its NUL, so 48 are enough.
std::string StatusText(HRESULT status) {
  char text[48];
  std::snprintf(text, sizeof text, "automation error 0x%08X", static_cast<unsigned>(status));
  return text;
}

// Null is kept apart from empty text: InitPrinter receives a null server for a local printer.
BSTR AnsiToBstr(const char* ansi) {
  if (ansi == nullptr) return nullptr;
  // With -1 as the input length the count includes the terminator: "FS2" gives 4.
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
  // A count of 0 means the conversion failed; the server then gets an empty string, not a null
  // one.
  if (length <= 0) return SysAllocString(u"");
  std::u16string wide(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide.data(), length);
  // The terminator is left out of the count because SysAllocStringLen adds its own: 3 characters
  // for "FS2".
  return SysAllocStringLen(wide.data(), static_cast<UINT>(length - 1));
}

}  // namespace

AutomationError::AutomationError(HRESULT status)
    : std::runtime_error(StatusText(status)), status_(status) {}

bool DispatchDriver::Bind(const CLSID& clsid) {
  // The old pointer goes first, so a failed Bind leaves the driver unbound and not attached to the
  // previous object.
  dispatch_.Reset();
  mfd::com::ComPtr<IDispatch> dispatch;
  if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                 dispatch.PutVoid()))) {
    dispatch_ = std::move(dispatch);
  }
  return bound();
}

DispatchDriver::Argument DispatchDriver::Argument::Text(const char* ansi) {
  Argument argument;
  argument.value_.vt = VT_BSTR;
  argument.value_.bstrVal = AnsiToBstr(ansi);
  return argument;
}

DispatchDriver::Argument DispatchDriver::Argument::Long(LONG value) {
  Argument argument;
  argument.value_ = mfd::com::Variant(value);
  return argument;
}

DispatchDriver::Argument DispatchDriver::Argument::Out(VARIANT* out) {
  Argument argument;
  // Holds only the address, so the caller's variant must stay alive until the call has returned.
  argument.value_.vt = VT_BYREF | VT_VARIANT;
  argument.value_.pvarVal = out;
  return argument;
}

void DispatchDriver::Call(DISPID id, const std::vector<Argument>& args) const {
  if (!bound()) return;
  // These are shallow copies that share their BSTRs with `args`; clearing them here would free
  // each string twice.
  std::vector<VARIANT> values;  // borrowed: the Arguments keep ownership
  for (const Argument& argument : args) values.push_back(argument.value());
  EXCEPINFO excep{};
  HRESULT hr = mfd::com::InvokeHelper(dispatch_.Get(), id, DISPATCH_METHOD, std::move(values),
                                      nullptr, &excep);
  // DISP_E_EXCEPTION says only that the server raised something; the cause is in scode, which has
  // to be read before the record is cleared. A server may leave scode at 0, and E_FAIL then keeps
  // the FAILED check below from taking the exception for success.
  if (hr == DISP_E_EXCEPTION) {
    hr = excep.scode != S_OK ? excep.scode : E_FAIL;
    mfd::com::ClearExcepInfo(&excep);
  }
  if (FAILED(hr)) throw AutomationError(hr);
}

namespace docmon = mvx_docmon_dispid;
namespace config = mvx_config_dispid;
using Arg = DispatchDriver::Argument;

void DocMonDriver::SubmitDocumentJyr(const char* printer, const char* submission_id,
                                     LONG family) const {
  Call(docmon::kSubmitDocument, {Arg::Text(printer), Arg::Text(submission_id), Arg::Long(family)});
}

void DocMonDriver::DoNetworkDiscoveryJyr(LONG caller) const {
  Call(docmon::kDoNetworkDiscovery, {Arg::Long(caller)});
}

// Arguments are matched by position alone, so this order must be the server's own. Swapping two
// texts would still compile and be sent.
void PrinterConfigDriver::InitPrinter(const char* printer, LONG instance, LONG family,
                                      const char* event_name, const char* port,
                                      const char* server, LONG attributes) const {
  Call(config::kInitPrinter, {Arg::Text(printer), Arg::Long(instance), Arg::Long(family),
                              Arg::Text(event_name), Arg::Text(port), Arg::Text(server),
                              Arg::Long(attributes)});
}

void PrinterConfigDriver::ExitPrinter() const { Call(config::kExitPrinter, {}); }
// The getters from here on differ in their dispatch id and in whether they take a location. In the
// configuration reading, those ending in S are read as text and the others as integers.
void PrinterConfigDriver::GetModel(VARIANT* out) const { Call(config::kGetModel, {Arg::Out(out)}); }
void PrinterConfigDriver::GetModelS(VARIANT* out) const { Call(config::kGetModelS, {Arg::Out(out)}); }
void PrinterConfigDriver::GetPedestal(VARIANT* out) const {
  Call(config::kGetPedestal, {Arg::Out(out)});
}
void PrinterConfigDriver::GetPedestalS(VARIANT* out) const {
  Call(config::kGetPedestalS, {Arg::Out(out)});
}
void PrinterConfigDriver::GetFinisherType(VARIANT* out) const {
  Call(config::kGetFinisherType, {Arg::Out(out)});
}
void PrinterConfigDriver::GetFinisherTypeS(VARIANT* out) const {
  Call(config::kGetFinisherTypeS, {Arg::Out(out)});
}
void PrinterConfigDriver::GetPunchUnit(VARIANT* out) const {
  Call(config::kGetPunchUnit, {Arg::Out(out)});
}
void PrinterConfigDriver::GetPunchUnitS(VARIANT* out) const {
  Call(config::kGetPunchUnitS, {Arg::Out(out)});
}
// The location is the device's number, such as 13, not the index of its slot in the record's
// arrays.
void PrinterConfigDriver::GetMediaType(LONG location, VARIANT* out) const {
  Call(config::kGetMediaType, {Arg::Long(location), Arg::Out(out)});
}
void PrinterConfigDriver::GetPaperSize(LONG location, VARIANT* out) const {
  Call(config::kGetPaperSize, {Arg::Long(location), Arg::Out(out)});
}
void PrinterConfigDriver::IsExternalLCF(VARIANT* out) const {
  Call(config::kIsExternalLCF, {Arg::Out(out)});
}
void PrinterConfigDriver::IsInserterPresent(VARIANT* out) const {
  Call(config::kIsInserterPresent, {Arg::Out(out)});
}
void PrinterConfigDriver::GetMemorySize(VARIANT* out) const {
  Call(config::kGetMemorySize, {Arg::Out(out)});
}
void PrinterConfigDriver::IsSNMPSuccess(VARIANT* out) const {
  Call(config::kIsSNMPSuccess, {Arg::Out(out)});
}
// The reading looks this member up by name first, since a failed call here would end the whole
// reading with an AutomationError.
void PrinterConfigDriver::GetADUState(VARIANT* out) const {
  Call(config::kGetADUState, {Arg::Out(out)});
}
void PrinterConfigDriver::GetInputMediaKind(LONG location, VARIANT* out) const {
  Call(config::kGetInputMediaKind, {Arg::Long(location), Arg::Out(out)});
}

}  // namespace mfd::jobwatch
