// GUID text forms and task memory, in place of StringFromCLSID,
// StringFromGUID2, CLSIDFromString, IIDFromString, CoCreateGuid and
// CoTaskMemAlloc/Free.
//
// The registry form is "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38
// characters, upper-case when written, any case when read).
// Differences from Windows: CLSIDFromString also accepts a ProgID (as on
// Windows) only through the registry of platform/registry.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/com/unknown.h"

// Task memory: what COM hands out and the receiver frees (e.g. the text of
// StringFromCLSID). CoTaskMemFree(nullptr) does nothing.
void* CoTaskMemAlloc(SIZE_T size);
void CoTaskMemFree(void* block);

// Writes the registry form into a new task-memory string (*text untouched on
// failure: E_OUTOFMEMORY, E_INVALIDARG for a null `text`).
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
// Writes the registry form with its terminator into `buffer`; returns the
// characters written including the terminator (39), or 0 when `capacity` is
// below 39 (the buffer is then untouched).
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity);

// Reads the registry form, or a ProgID registered under HKEY_CLASSES_ROOT;
// CO_E_CLASSSTRING when it is neither (*clsid untouched).
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
// Reads the registry form only; E_INVALIDARG otherwise (*iid untouched).
HRESULT IIDFromString(LPCOLESTR text, IID* iid);

// A new random (version 4) GUID.
HRESULT CoCreateGuid(GUID* guid);

namespace mfd::com {

// "{XXXXXXXX-...}" upper-case; without braces when `braces` is false.
std::string GuidToString(const GUID& guid, bool braces = true);
// Reads the 36 hex-and-hyphen form with or without braces, any case.
Result<GUID> GuidFromString(std::string_view text);

}  // namespace mfd::com
