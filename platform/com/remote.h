// Internal: the local-server transport behind activation.cc (not for
// components). One Unix-domain socket per registered class; a generic
// IDispatch proxy on the client side and a stub per connection on the
// server side.
#pragma once

#include <memory>

#include "platform/base/result.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/unknown.h"

namespace mfd::com::remote {

// A class offered to other processes; withdrawn when destroyed.
class Listener {
 public:
  virtual ~Listener() = default;
};

// Starts offering `factory` for `clsid`. Calls run through `post` (an
// apartment's poster) or, when `post` is empty, on the connection's thread.
HRESULT Listen(const CLSID& clsid, IUnknown* factory, Apartment::PostFunction post,
               std::unique_ptr<Listener>* listener);

// A proxy of the local server's class object (an IClassFactory asked for
// `iid`), starting the server when none runs.
HRESULT GetClassObject(const CLSID& clsid, REFIID iid, void** object);

}  // namespace mfd::com::remote

namespace mfd::com {
// The typed proxy factory registered for `iid`, or null (activation.cc).
DualProxyFactory FindDualProxy(const IID& iid);
}  // namespace mfd::com
