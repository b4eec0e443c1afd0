// The scope finds this library's resource tables through the address of one
// of its own objects.

#include "addressbook/manager/resource_scope.h"

namespace mfd::bookmgr {
namespace {

// An object of this library, to find it by.
const char kMarker = 0;

}  // namespace

ResourceScope::ResourceScope() : own_(&kMarker) {}

}  // namespace mfd::bookmgr
