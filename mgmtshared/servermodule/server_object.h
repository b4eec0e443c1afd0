// The base of the management servers' creatable classes: dual (IDispatch
// from the class's table), ISupportErrorInfo for its own interface, may be
// aggregated, locks the server module while it lives; and the form of the
// tables' methods, whose type-library help reads "method <name>".
#pragma once

#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/object.h"

namespace mfd::mgmt {

template <typename Derived, typename I, const com::DispatchTable& kTable>
using ServerObject =
    com::Object<Derived, com::DispatchImpl<I, kTable>, com::SupportErrorInfoImpl<I>>;

template <auto Fn>
com::DispatchMember HelpedMethod(const char* name, DISPID id) {
  return com::Method<Fn>(name, id).Help((std::string("method ") + name).c_str());
}

}  // namespace mfd::mgmt
