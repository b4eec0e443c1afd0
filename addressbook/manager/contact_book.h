// contactdb.so bound by name for one operation (its home is beside the
// library; the manager's code names it ContactBook).
#pragma once

#include "common/bookapi/contactdb_binding.h"

namespace mfd::bookmgr {

using contactdb::kContactDbLibrary;
using ContactBook = contactdb::ContactDbBinding;

}  // namespace mfd::bookmgr
