// The address-book manager (bookmgr.so) as the viewer's commands load it:
// for one call, with box 335 when it is missing and the caller's own box
// when it lacks the export the command needs.
#pragma once

#include "addressbook/viewer/viewer_language.h"
#include "platform/win32/module.h"

class CWnd;

namespace mfd::bookview {

// Loads the manager; when it is missing, shows error box 335 owned by
// `owner` and answers an unloaded library.
win32::Library LoadManager(CWnd* owner);

// Export `name` of `manager`; when it is missing, shows error box
// `missing_text` owned by `owner` and answers null.
template <typename Fn>
Fn ManagerExport(CWnd* owner, const win32::Library& manager, const char* name, int missing_text) {
  const auto function = manager.Get<Fn>(name);
  if (function == nullptr) ShowLanguageError(owner, missing_text);
  return function;
}

}  // namespace mfd::bookview
