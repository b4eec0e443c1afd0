#include "addressbook/manager/resource_scope.h"

namespace mfd::bookmgr {
namespace {

// An object of this library, to find it by.
const char kMarker = 0;

}  // namespace

ResourceScope::ResourceScope() : own_(&kMarker) {}

}  // namespace mfd::bookmgr
