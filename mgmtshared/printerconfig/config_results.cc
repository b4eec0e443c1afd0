/*
 * Writes stored integers and texts into a client's VARIANT and finds the input behind a location
 * number. The Put functions refuse a null pointer, clear the old value, then set the type and the
 * payload.
 */
#include "mgmtshared/printerconfig/config_results.h"

#include "common/ansitext/ansi_text.h"
#include "platform/com/bstr.h"
#include "platform/win32/text.h"

namespace mfd::mgmt {
namespace {

// Clears `out` for a new value; false for a null VARIANT*.
bool Reset(VARIANT* out) {
  if (out == nullptr) return false;
  VariantClear(out);
  return true;
}

// The high half is dropped: 0x12345 gives 0x2345, and 0x10000 gives 0, which reads as false in a
// flag.
SHORT Low16(std::int32_t value) { return static_cast<SHORT>(value & 0xFFFF); }

}  // namespace

HRESULT PutLong(VARIANT* out, std::int32_t value) {
  if (!Reset(out)) return E_POINTER;
  out->vt = VT_I4;
  out->lVal = value;
  return S_OK;
}

HRESULT PutFlag(VARIANT* out, std::int32_t value) {
  if (!Reset(out)) return E_POINTER;
  out->vt = VT_BOOL;
  out->boolVal = Low16(value);
  return S_OK;
}

HRESULT PutShort(VARIANT* out, std::int32_t value) {
  if (!Reset(out)) return E_POINTER;
  out->vt = VT_I2;
  out->iVal = Low16(value);
  return S_OK;
}

HRESULT PutAnsiText(VARIANT* out, const std::string& ansi) {
  if (!Reset(out)) return E_POINTER;
  out->vt = VT_BSTR;
  out->bstrVal = SysAllocStringByteLen(ansi.data(), static_cast<UINT>(ansi.size()));
  // After a failed allocation the VARIANT is VT_BSTR with a null string.
  return out->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT PutName(VARIANT* out, const std::optional<std::string>& name) {
  if (out == nullptr) return E_POINTER;
  // Tested before the clear, so a missing name costs the caller nothing.
  if (!name) return E_NOTIMPL;
  VariantClear(out);
  out->vt = VT_BSTR;
  out->bstrVal = mfd::com::AllocBstr(*name);
  return out->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT FindInput(const PrinterConfigValues& values, long location, const InputConfig** input) {
  *input = values.Input(static_cast<int>(location));
  if (*input != nullptr) return S_OK;
  return location == kUnservedLocation ? E_NOTIMPL : E_INVALIDARG;
}

std::string OptionText(const ConfigTables& tables, const std::string& utf8) {
  // Converted first, because the limit counts ANSI bytes, not UTF-8 ones.
  const std::string ansi = mfd::win32::ToAnsi(utf8);
  return std::string(
      ansitext::CutText(mfd::win32::AnsiCodePage(), ansi, tables.max_option_text));
}

}  // namespace mfd::mgmt
