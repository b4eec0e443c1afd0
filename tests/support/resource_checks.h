// Checks of a module's resources as data: a dialog template sound and
// holding the controls its dialog binds, a bitmap of the size its users cut.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "platform/ui/resources.h"
#include "platform/ui/template_check.h"

namespace mfd::test {

// Whether dialog template `id` is registered, sound and holds `bound`
// (mfd::ui::CheckDialogTemplate); its faults otherwise.
inline testing::AssertionResult TemplateIsSound(UINT id, std::span<const int> bound) {
  const DialogResource* dialog = FindDialogResource(id);
  if (dialog == nullptr) return testing::AssertionFailure() << "no dialog template " << id;
  const std::vector<std::string> faults = ui::CheckDialogTemplate(*dialog, bound);
  if (faults.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "template " << id << ": " << testing::PrintToString(faults);
}

// Whether bitmap resource `id` loads at `width` x `height`.
inline testing::AssertionResult BitmapHasSize(UINT id, int width, int height) {
  const auto bitmap = LoadBitmapResource(id);
  if (!bitmap) return testing::AssertionFailure() << "no bitmap " << id;
  if (bitmap->width != width || bitmap->height != height) {
    return testing::AssertionFailure() << "bitmap " << id << " is " << bitmap->width << " x " << bitmap->height;
  }
  return testing::AssertionSuccess();
}

}  // namespace mfd::test
