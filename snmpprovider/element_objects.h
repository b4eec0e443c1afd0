// The objects snmpelem hands out: the provider (MVX_Provider, IMVX_EP), the
// untyped element proxy (MVX_SNMPElement, IMVX_ELEMENT) and the typed
// objects a proxy makes from its part of the schema: scalar (IMVX_SCALAR),
// composite (IMVX_COMPOSITE) and collection (IMVX_COLLECTION).
//
// Lifetime: a typed object made by a proxy is a top-level object with its
// own count; the objects below it (children, a collection's row element)
// pass AddRef and Release to their top-level object, so a pointer to any of
// them keeps the whole tree alive. Every pointer handed out (QueryInterface,
// get_Iter, Next, FindElement, get_ElementParent) carries a reference.
//
// Operations run on the caller's thread; Complete arrives before GetValue
// or SetValue returns. The objects take no locks: a caller drives one
// operation per element tree at a time.
//
// Deviations a caller sees: get_ElementState answers the outcome of the
// last GetValue or SetValue (MVX_ELEMENT_STATE); SetValue answers E_FAIL
// when a write was refused or failed (its Complete still arrives);
// SetChild takes over the reference the caller passes in.
#pragma once

#include "common/elements/elements.h"

namespace mfd::snmpelem {

// A new CMvxProvider / CMvxSNMPElementProxy asked for `iid`.
HRESULT CreateProvider(REFIID iid, void** out);
HRESULT CreateElementProxy(REFIID iid, void** out);

}  // namespace mfd::snmpelem
