// Checks of dialog templates as data, for tests that walk every template of
// the language libraries and components before any dialog is shown.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/ui/resources.h"

namespace mfd::ui {

// The problems of `dialog`, one text each naming the template and control;
// empty when there are none:
//   - a control id used twice (IDC_STATIC, -1, may repeat);
//   - a class name no control kind answers to (nor "ActiveX" with a class id);
//   - a control not wholly inside the dialog;
//   - an id of `ddx_ids` (the controls its data exchange binds) that no
//     control has.
std::vector<std::string> CheckDialogTemplate(const DialogResource& dialog,
                                             std::span<const int> ddx_ids = {});

}  // namespace mfd::ui
