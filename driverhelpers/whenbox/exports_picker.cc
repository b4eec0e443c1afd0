// _whenboxPrinter@8, _whenboxFax@8 and _GetCurrTime@8.

#include "driverhelpers/whenbox/pick_date_time.h"
#include "driverhelpers/whenbox/whenbox.h"
#include "platform/win32/boundary.h"

using mfd::whenbox::PickMode;

extern "C" {

// Returns the dialog's result, IDOK when a moment was chosen. The fax export differs only in its
// mode, which sets the latest date offered.
int whenboxPrinter(WCHAR* display, WCHAR* machine) {
  return mfd::Guard("_whenboxPrinter@8", -1,
                    [&] { return PickDateTime(PickMode::kPrinter, display, machine); });
}

int whenboxFax(WCHAR* display, WCHAR* machine) {
  return mfd::Guard("_whenboxFax@8", -1,
                    [&] { return PickDateTime(PickMode::kFax, display, machine); });
}

// Opens no dialog: both texts come from a single reading of the clock.
int GetCurrTime(WCHAR* display, WCHAR* machine) {
  return mfd::Guard("_GetCurrTime@8", 1, [&] {
    mfd::whenbox::CurrentTimeTexts(display, machine);
    return 1;
  });
}

}  // extern "C"
