// The printer status texts the summary table reads from the running
// program's own string table (LoadString(NULL, ...)): each server program
// that links the summary table links this table into itself.

#include "platform/win32/resource.h"

namespace {

const StringResource kStrings[] = {
    {250, "Idle"},
    {251, "Printing"},
    {252, "Warming up"},
};

}  // namespace

MFD_EXPORT_RESOURCES(String, kStrings)
