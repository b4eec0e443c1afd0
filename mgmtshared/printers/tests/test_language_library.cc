// A language library of another family for the printers-table tests: the
// driver and share texts of KVdmlang, but no text 931, so the family test
// on it fails.

#include "platform/win32/resource.h"

namespace {

const StringResource kStrings[] = {
    {60, "print_pcl6"},          {61, "print_ps3"},         {62, "print_pcl5c"},
    {66, "hold_pcl6"},           {67, "hold_ps3"},          {68, "hold_pcl5c"},
    {964, "Corvantis QV-3 PCL6"}, {965, "Corvantis QV-3 PS"}, {966, "Corvantis QV-3 PCL5c"},
};

}  // namespace

MFD_EXPORT_RESOURCES(String, kStrings)
