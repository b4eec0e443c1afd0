// The part the printer-configuration classes of the management servers
// share: the object's own values, their getters, the limits of the names
// they report and the object's COM use (its management-interface object
// and the COM initialisations its InitPrinter made, undone by ExitPrinter
// or when the object goes, never more often than made).
//
// Base is the server's COM object base for its interface; Derived, the
// server's class, gives
//   std::string ConvertedText(IndexText text_of, std::int32_t index)
// the language text of a stored driver index (MediaText or PaperText over
// the server's tables and language library; "" without the library).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "common/elements/mgtctl_idl.h"
#include "mgmtshared/printerconfig/config_results.h"
#include "mgmtshared/printerconfig/config_values.h"
#include "mgmtshared/printerconfig/conversions.h"
#include "platform/com/scoped_init.h"
#include "platform/com/unknown.h"
#include "platform/net/user_names.h"
#include "platform/win32/text.h"

namespace mfd::mgmt {

// The servers' buffers for the user and computer names; a longer name
// counts as the system call failing.
inline constexpr std::size_t kMaxUserName = 251;
inline constexpr std::size_t kMaxComputerName = 16;

inline std::optional<std::string> WithinLimit(std::optional<std::string> name,
                                              std::size_t limit) {
  if (name && name->size() > limit) return std::nullopt;
  return name;
}

template <typename Derived, typename Base>
class PrinterConfigObject : public Base {
 public:
  using Base::Base;

  HRESULT ExitPrinter() override {
    ReleaseComUse();
    return S_OK;
  }
  HRESULT GetModel(VARIANT* model) override { return PutLong(model, values_.model); }
  HRESULT GetModelS(VARIANT* model) override { return PutAnsiText(model, values_.model_text); }
  HRESULT GetPedestal(VARIANT* pedestal) override { return PutLong(pedestal, values_.pedestal); }
  HRESULT GetPedestalS(VARIANT* pedestal) override {
    return PutAnsiText(pedestal, values_.pedestal_text);
  }
  HRESULT GetFinisherType(VARIANT* finisher) override {
    return PutLong(finisher, values_.finisher);
  }
  HRESULT GetFinisherTypeS(VARIANT* finisher) override {
    return PutAnsiText(finisher, values_.finisher_text);
  }
  HRESULT GetPunchUnit(VARIANT* punch_unit) override {
    return PutLong(punch_unit, values_.punch_unit);
  }
  HRESULT GetPunchUnitS(VARIANT* punch_unit) override {
    return PutAnsiText(punch_unit, values_.punch_text);
  }
  HRESULT GetMediaType(LONG location, VARIANT* media) override {
    return InputValue(location, media, &InputConfig::media);
  }
  HRESULT GetMediaTypeS(LONG location, VARIANT* media) override {
    return InputText(location, media, &InputConfig::media, &MediaText);
  }
  HRESULT GetPaperSize(LONG location, VARIANT* size) override {
    return InputValue(location, size, &InputConfig::paper);
  }
  HRESULT GetPaperSizeS(LONG location, VARIANT* size) override {
    return InputText(location, size, &InputConfig::paper, &PaperText);
  }
  HRESULT GetUserNameS(VARIANT* name) override {
    return PutName(name, WithinLimit(mfd::net::UserName(), kMaxUserName));
  }
  HRESULT GetComputerNameS(VARIANT* name) override {
    return PutName(name, WithinLimit(mfd::net::ComputerName(), kMaxComputerName));
  }
  HRESULT IsExternalLCF(VARIANT* bIsExtLCFPresent) override {
    return PutFlag(bIsExtLCFPresent, values_.external_lcf);
  }
  HRESULT IsInserterPresent(VARIANT* iInserterPresent) override {
    return PutShort(iInserterPresent, values_.inserter);
  }

 protected:
  // An input's integer at a served location (VT_I4).
  HRESULT InputValue(LONG location, VARIANT* out, std::int32_t InputConfig::*field) {
    const InputConfig* input = nullptr;
    if (HRESULT hr = FindInput(values_, location, &input); FAILED(hr)) return hr;
    return PutLong(out, input->*field);
  }

  // A new management-interface object in place of the earlier one; the
  // earlier one stays when none can be made.
  HRESULT CreateManagementInterface() {
    mfd::com::ComPtr<Imgt> mgt;
    const HRESULT hr = CoCreateInstance(
        CLSID_mgt, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_Imgt, mgt.PutVoid());
    if (SUCCEEDED(hr)) mgt_ = std::move(mgt);
    return hr;
  }
  void ReleaseComUse() {
    mgt_.Reset();
    com_inits_.Release();
  }

  PrinterConfigValues values_;
  LONG family_ = 0;
  // Declared before mgt_ so that the object is released before COM ends.
  mfd::com::ComInitCount com_inits_;
  mfd::com::ComPtr<Imgt> mgt_;

 private:
  // The language text of an input's stored index (VT_BSTR of ANSI bytes).
  HRESULT InputText(LONG location, VARIANT* out, std::int32_t InputConfig::*field,
                    IndexText text_of) {
    const InputConfig* input = nullptr;
    if (HRESULT hr = FindInput(values_, location, &input); FAILED(hr)) return hr;
    const std::string text = static_cast<Derived&>(*this).ConvertedText(text_of, input->*field);
    return PutAnsiText(out, mfd::win32::ToAnsi(text));
  }
};

}  // namespace mfd::mgmt
