// Checks of dialog templates.

#include "platform/ui/template_check.h"

#include <set>

#include "platform/ui/internal/control_factory.h"
#include "platform/ui/internal/control_site.h"

namespace mfd::ui {
namespace {

// Checks a dialog template as plain data and turns each fault into a line of text.
// CheckDialogTemplate walks the controls once, testing class and bounds while it gathers their
// ids, and only then looks up the data exchange ids in that set. Where starts each text, as in
// "dialog 310 control 2: ", or names the dialog alone when given no control.
std::string Where(const DialogResource& dialog, const ControlResource* control) {
  std::string at = "dialog " + std::to_string(dialog.id);
  if (control != nullptr) at += " control " + std::to_string(control->id);
  return at + ": ";
}

// A control site passes only with a class id as well, though the id's text is not examined.
bool KnownClass(const ControlResource& c) {
  if (c.class_name == nullptr) return false;
  if (std::string_view(c.class_name) == internal::kControlSiteClass) return c.clsid != nullptr;
  return internal::IsControlClass(c.class_name);
}

// Edges may touch: in a dialog 120 wide, x 80 with cx 40 passes and x 81 does not.
bool Inside(const DialogResource& dialog, const ControlResource& c) {
  return c.x >= 0 && c.y >= 0 && c.cx >= 0 && c.cy >= 0 && c.x + c.cx <= dialog.cx &&
         c.y + c.cy <= dialog.cy;
}

}  // namespace

std::vector<std::string> CheckDialogTemplate(const DialogResource& dialog,
                                             std::span<const int> ddx_ids) {
  std::vector<std::string> problems;
  // Returns at once, as the loop would read through the null pointer.
  if (dialog.control_count > 0 && dialog.controls == nullptr) {
    problems.push_back(Where(dialog, nullptr) + "controls counted but missing");
    return problems;
  }
  std::set<int> ids;
  for (std::size_t i = 0; i < dialog.control_count; ++i) {
    const ControlResource& c = dialog.controls[i];
    // An id used three times is reported twice. -1 never enters the set, so a `ddx_ids` entry of
    // -1 counts as missing.
    if (c.id != -1 && !ids.insert(c.id).second) problems.push_back(Where(dialog, &c) + "id used twice");
    if (!KnownClass(c)) {
      problems.push_back(Where(dialog, &c) + "unknown class " +
                         (c.class_name != nullptr ? c.class_name : "(none)"));
    }
    if (!Inside(dialog, c)) problems.push_back(Where(dialog, &c) + "outside the dialog");
  }
  for (int id : ddx_ids) {
    if (ids.count(id) == 0) problems.push_back(Where(dialog, nullptr) + "data exchange with missing control " + std::to_string(id));
  }
  return problems;
}

}  // namespace mfd::ui
