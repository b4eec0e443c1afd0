// DS_Entry, boxscan's entry point, its module object and its resource
// tables.

#include "platform/base/export.h"
#include "platform/twain/twain.h"
#include "platform/win32/boundary.h"
#include "twain/boxscan_app.h"
#include "twain/resources/boxscan_resources.h"

namespace {

// At namespace scope, so it is constructed while the library loads, before an application can call
// DS_Entry.
CboxscanApp theApp;

}  // namespace

extern "C" MFD_EXPORT TW_UINT16 DS_Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat,
                                         TW_UINT16 msg, TW_MEMREF data) {
  return mfd::Guard("DS_Entry", TWRC_FAILURE,
                    [&] { return theApp.Entry(origin, dg, dat, msg, data); });
}

// Hands out a pointer into a static table that this library keeps; `count` must point to storage.
extern "C" MFD_EXPORT const DialogResource* MfdDialogTable(std::size_t* count) {
  *count = mfd::boxscan::DialogTable().size();
  return mfd::boxscan::DialogTable().data();
}

// The first use draws the clip's pixels; later calls return the same rows.
extern "C" MFD_EXPORT const AnimationResource* MfdAnimationTable(std::size_t* count) {
  *count = mfd::boxscan::AnimationTable().size();
  return mfd::boxscan::AnimationTable().data();
}
