// boxscan's own resources: the transfer progress window's template 18000
// and its animation clip 18023. Their texts are English placeholders; the
// window puts the language library's texts in.
#pragma once

#include <span>

#include "platform/ui/resources.h"

namespace mfd::boxscan {

inline constexpr UINT kProgressTemplate = 18000;
inline constexpr UINT kTransferClip = 18023;
// The progress window's controls.
inline constexpr int kIdPageText = 18006;
inline constexpr int kIdProgressBar = 18000;
inline constexpr int kIdAnimation = 18008;
inline constexpr int kIdDocumentText = 18009;

std::span<const DialogResource> DialogTable();
std::span<const AnimationResource> AnimationTable();

// While boxscan's code runs on the application's thread, resource look-ups
// start in boxscan's tables; the application's resource module comes back
// after.
class BoxscanResourceScope {
 public:
  BoxscanResourceScope();

 private:
  ScopedOwnResources own_;
};

}  // namespace mfd::boxscan
