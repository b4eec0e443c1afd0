// The viewer's own resources: templates 3000, 3022, 3024, menu,
// accelerators and tool bar 3006, the list, tool bar and About bitmaps and
// the tree's icons. Texts here are English placeholders; start-up puts the
// language library's texts in.
#pragma once

#include <span>

#include "platform/ui/resources.h"

namespace mfd::bookview {

std::span<const DialogResource> DialogTable();
std::span<const MenuResource> MenuTable();
std::span<const BitmapResource> BitmapTable();
std::span<const AcceleratorResource> AcceleratorTable();
std::span<const ToolBarResource> ToolBarTable();
std::span<const IconResource> IconTable();

// While viewer code runs, resource look-ups start in this library's tables;
// the caller's resource module comes back after.
class ViewerResourceScope {
 public:
  ViewerResourceScope();

 private:
  ScopedOwnResources own_;
};

}  // namespace mfd::bookview
