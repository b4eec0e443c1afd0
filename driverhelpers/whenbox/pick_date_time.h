// PickDateTime: runs the scheduled-time dialog and fills the caller's
// buffers by its result (see whenbox.h for the contract).
#pragma once

#include "driverhelpers/whenbox/schedule_texts.h"

namespace mfd::whenbox {

// The dialog's result: 1 (both texts written), 2 (cancelled) or -1 (not
// shown); the display buffer cleared on any result but 1.
int PickDateTime(PickMode mode, char16_t* display, char16_t* machine);

// The current local time in both forms, written from the buffers' starts.
void CurrentTimeTexts(char16_t* display, char16_t* machine);

}  // namespace mfd::whenbox
