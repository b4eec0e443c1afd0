// The base of mgmthost3's creatable classes: dual (IDispatch from the
// class's table in classes.cc), ISupportErrorInfo for its own interface, may
// be aggregated, locks the server module while it lives.
#pragma once

#include "common/elements/mgmthost3_idl.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"

namespace mfd::mgmthost3 {

extern const mfd::com::DispatchTable kPrinterConfigTable;
extern const mfd::com::DispatchTable kDocMonTable;

template <typename Derived, typename I, const mfd::com::DispatchTable& kTable>
using ServerObject = mfd::com::Object<Derived, mfd::com::DispatchImpl<I, kTable>,
                                      mfd::com::SupportErrorInfoImpl<I>>;

}  // namespace mfd::mgmthost3
