// The result lists' background picture from the system folder, full-row
// selection, and the 16-pixel row height set through an image list.

#include "addressbook/manager/dialog_kit/result_list_style.h"

#include <filesystem>

#include "addressbook/manager/resources/sheet_ids.h"
#include "platform/win32/folders.h"

namespace mfd::bookmgr {
namespace {

constexpr char kBackgroundPicture[] = "blue_whi.bmp";

}  // namespace

bool StyleResultList(CListCtrl& list, CImageList& images) {
  if (!images.Create(kMemberImagesBitmap, 1, 0, kMemberImagesMask)) return false;
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  list.SetBkImage((std::filesystem::path(win32::SystemFolder()) / kBackgroundPicture).string());
  list.SetTextBkColor(CLR_NONE);
  list.SetTextColor(RGB(0, 0, 0));
  list.SetImageList(&images, LVSIL_SMALL);
  return true;
}

}  // namespace mfd::bookmgr
