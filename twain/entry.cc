// DS_Entry, boxscan's one export, and its module object.

#include "platform/base/export.h"
#include "platform/twain/twain.h"
#include "platform/win32/boundary.h"
#include "twain/boxscan_app.h"

namespace {

CboxscanApp theApp;

}  // namespace

extern "C" MFD_EXPORT TW_UINT16 DS_Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat,
                                         TW_UINT16 msg, TW_MEMREF data) {
  return mfd::Guard("DS_Entry", TWRC_FAILURE,
                    [&] { return theApp.Entry(origin, dg, dat, msg, data); });
}
