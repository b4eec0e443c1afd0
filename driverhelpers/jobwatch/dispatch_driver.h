// Late-bound clients of the management server's automation classes: one
// IDispatch pointer, and every method one Invoke by dispatch id with the
// arguments packed from a fixed list of kinds. A driver that holds no
// pointer does nothing; a failed call throws AutomationError.
#pragma once

#include <stdexcept>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace mfd::jobwatch {

// A failed automation call and its status: the server's exception code
// when it raised one, else the HRESULT of the call.
class AutomationError : public std::runtime_error {
 public:
  explicit AutomationError(HRESULT status);
  HRESULT status() const { return status_; }

 private:
  HRESULT status_;
};

class DispatchDriver {
 public:
  DispatchDriver() = default;
  DispatchDriver(const DispatchDriver&) = delete;
  DispatchDriver& operator=(const DispatchDriver&) = delete;

  // The server binding: there is no running-object table to ask, so the
  // class is created as a local server (starting the server process when
  // it does not run). False when no interface results.
  bool Bind(const CLSID& clsid);
  bool bound() const { return dispatch_.Get() != nullptr; }
  IDispatch* get() const { return dispatch_.Get(); }
  void Release() { dispatch_.Reset(); }

 public:
  // One argument of a call; owns what it converted.
  class Argument {
   public:
    // ANSI text (the process's code page) as a BSTR; null stays null.
    static Argument Text(const char* ansi);
    static Argument Long(LONG value);
    // The server's result goes into `*out`.
    static Argument Out(VARIANT* out);
    const VARIANT& value() const { return value_; }

   private:
    mfd::com::Variant value_;
  };


 protected:
  void Call(DISPID id, const std::vector<Argument>& args) const;

 private:
  mfd::com::ComPtr<IDispatch> dispatch_;
};

// IMvxDocMonJyr.
class DocMonDriver : public DispatchDriver {
 public:
  void SubmitDocumentJyr(const char* printer, const char* submission_id, LONG family) const;
  void DoNetworkDiscoveryJyr(LONG caller) const;
};

// IMvxPrinterConfigZELMARCH.
class PrinterConfigDriver : public DispatchDriver {
 public:
  void InitPrinter(const char* printer, LONG instance, LONG family, const char* event_name,
                   const char* port, const char* server, LONG attributes) const;
  void ExitPrinter() const;
  void GetModel(VARIANT* out) const;
  void GetModelS(VARIANT* out) const;
  void GetPedestal(VARIANT* out) const;
  void GetPedestalS(VARIANT* out) const;
  void GetFinisherType(VARIANT* out) const;
  void GetFinisherTypeS(VARIANT* out) const;
  void GetPunchUnit(VARIANT* out) const;
  void GetPunchUnitS(VARIANT* out) const;
  void GetMediaType(LONG location, VARIANT* out) const;
  void GetPaperSize(LONG location, VARIANT* out) const;
  void IsExternalLCF(VARIANT* out) const;
  void IsInserterPresent(VARIANT* out) const;
  void GetMemorySize(VARIANT* out) const;
  void IsSNMPSuccess(VARIANT* out) const;
  void GetADUState(VARIANT* out) const;
  void GetInputMediaKind(LONG location, VARIANT* out) const;
};

}  // namespace mfd::jobwatch
