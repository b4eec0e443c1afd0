// The progress box's text and its animation started on opening.

#include "addressbook/manager/converter/convert_progress_dialog.h"

#include "addressbook/manager/language.h"
#include "addressbook/manager/resources/settings_ids.h"
#include "platform/ui/controls/animate_ctrl.h"

namespace mfd::bookmgr {
namespace {

constexpr UINT kConvertingText = 444;

}  // namespace

CMNGRConvertProgressDlg::CMNGRConvertProgressDlg() : CDialog(kConvertProgressTemplate) {}

BOOL CMNGRConvertProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const Language language(true);
  if (language) SetDlgItemText(kIdConvertText, language.Text(kConvertingText));
  // A missing control or a clip that does not open only leaves the box without its animation.
  if (auto* animation = dynamic_cast<CAnimateCtrl*>(GetDlgItem(kIdConvertAnimation))) {
    // Plays from frame 0 to 0xFFFF, which means the last frame, and -1 repeats without end, so the
    // clip lasts however long the converter runs.
    if (animation->Open(kConvertAnimationClip)) animation->Play(0, 0xFFFF, static_cast<UINT>(-1));
  }
  return TRUE;
}

}  // namespace mfd::bookmgr
