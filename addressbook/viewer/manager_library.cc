// Loading the address-book manager for one of the viewer's commands.

#include "addressbook/viewer/manager_library.h"

#include "addressbook/viewer/viewer_ids.h"

namespace mfd::bookview {
namespace {

constexpr char kManagerLibrary[] = "bookmgr.dll";

}  // namespace

win32::Library LoadManager(CWnd* owner) {
  win32::Library manager(kManagerLibrary);
  if (!manager) ShowLanguageError(owner, kTextNoManager);
  return manager;
}

}  // namespace mfd::bookview
