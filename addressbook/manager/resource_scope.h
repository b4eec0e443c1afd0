// While a sheet of the manager runs, template and bitmap look-ups start in
// this library's own tables; the caller's resource module comes back after.
#pragma once

#include "platform/ui/resources.h"

namespace mfd::bookmgr {

class ResourceScope {
 public:
  ResourceScope();

 private:
  ScopedOwnResources own_;
};

}  // namespace mfd::bookmgr
