// The look the search dialog's result list and the LDAP server list share:
// full-row selection, the tiled picture "blue_whi.bmp" of the system folder
// behind black text, and rows 16 pixels high through an image list of the
// masked 1 x 16 images of bitmap 1018.
#pragma once

#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"

namespace mfd::bookmgr {

// False when the image list cannot be made (nothing is set then).
bool StyleResultList(CListCtrl& list, CImageList& images);

}  // namespace mfd::bookmgr
