#include "mgmthost3/dialogs/device_filter.h"

#include <algorithm>
#include <initializer_list>

namespace mfd::mgmthost3 {
namespace {

bool OneOf(std::string_view model, std::initializer_list<std::string_view> models) {
  return std::find(models.begin(), models.end(), model) != models.end();
}

}  // namespace

bool FilterListsModel(int filter, std::string_view model) {
  // The table as the document monitor's users know it: "QV-3" goes with
  // XJ-3030 under 601 alone, but not under 601 with 602.
  switch (filter) {
    case 0: return false;
    case 2: return OneOf(model, {"RX 480", "QV-2"});
    case 3: return OneOf(model, {"XJ-3030", "QV-3"});
    case 4: return OneOf(model, {"XJ-3040"});
    case 6: return OneOf(model, {"XJ-3030", "RX 480", "QV-2"});
    case 7: return OneOf(model, {"XJ-3040", "RX 480", "QV-2"});
    case 9: return OneOf(model, {"XJ-3040", "XJ-3030"});
    default: return true;
  }
}

int FilterFromFlags(bool find_xj3030, bool find_qv2, bool find_xj3040) {
  const int ticked = (find_xj3030 ? 1 : 0) | (find_qv2 ? 2 : 0) | (find_xj3040 ? 4 : 0);
  //                          none 601 602 601+602 603 601+603 602+603 all
  static constexpr int kFilters[8] = {0, 3, 2, 6, 4, 9, 7, 1};
  return kFilters[ticked];
}

}  // namespace mfd::mgmthost3
