// How the printer-configuration getters hand their values to a client
// through a VARIANT*: integers as VT_I4; flags as VT_BOOL and the inserter
// as VT_I2, each carrying the stored integer's low 16 bits (so true is 1,
// not VARIANT_TRUE: clients compare with 1); option texts as a BSTR made
// from the ANSI bytes themselves (SysAllocStringByteLen), which the client
// reads back as an ANSI string; names as proper wide BSTRs.
//
// Each Put clears what the VARIANT held first; a null VARIANT* gives
// E_POINTER. A location outside kConfigLocations leaves the VARIANT as it
// was: E_NOTIMPL for kUnservedLocation, else E_INVALIDARG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "mgmtshared/printerconfig/config_values.h"
#include "mgmtshared/printerconfig/conversions.h"
#include "platform/com/variant.h"

namespace mfd::mgmt {

HRESULT PutLong(VARIANT* out, std::int32_t value);
HRESULT PutFlag(VARIANT* out, std::int32_t value);
HRESULT PutShort(VARIANT* out, std::int32_t value);
HRESULT PutAnsiText(VARIANT* out, const std::string& ansi);
// VT_BSTR of a UTF-8 name; E_NOTIMPL (the VARIANT untouched) without one.
HRESULT PutName(VARIANT* out, const std::optional<std::string>& name);

// The input of a served location, or the failure above.
HRESULT FindInput(const PrinterConfigValues& values, long location, const InputConfig** input);

// UTF-8 -> ANSI bytes cut to the server's tables.max_option_text.
std::string OptionText(const ConfigTables& tables, const std::string& utf8);

}  // namespace mfd::mgmt
