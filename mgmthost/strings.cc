// mgmthost's own string table (LoadString(NULL, ...)): the printer status
// texts of its summary table.

#include "platform/win32/resource.h"

namespace {

const StringResource kStrings[] = {
    {250, "Idle"},
    {251, "Printing"},
    {252, "Warming up"},
};

}  // namespace

MFD_EXPORT_RESOURCES(String, kStrings)
