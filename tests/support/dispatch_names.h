// Checks of a dual interface's names as a scripting client sees them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/dispatch.h"

namespace mfd::test {

// A class of a server with a dual interface, as a table test lists it.
struct DualClassRow {
  const CLSID* clsid;
  const IID* iid;
  std::vector<std::string> names;  // in DISPID order from 1
};

// Whether `object` answers `names` with DISPIDs 1, 2, 3, ... in their order
// (the interface's slot order).
inline testing::AssertionResult NamesHaveDispidsInSlotOrder(IDispatch* object, const std::vector<std::string>& names) {
  for (std::size_t n = 0; n < names.size(); ++n) {
    std::u16string name(names[n].begin(), names[n].end());
    LPOLESTR asked[] = {name.data()};
    DISPID id = 0;
    const HRESULT hr = object->GetIDsOfNames(IID_NULL, asked, 1, 0, &id);
    if (hr != S_OK || id != static_cast<DISPID>(n + 1)) {
      return testing::AssertionFailure() << names[n] << ": result " << hr << ", DISPID " << id << ", not "
                                         << n + 1;
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace mfd::test
