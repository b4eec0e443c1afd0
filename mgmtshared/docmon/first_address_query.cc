/*
 * Creates a modeless wait dialog from a caller's template; the language texts go in through
 * OnInitDialog, while Show makes the window visible, centres it and brings it forward.
 */
#include "mgmtshared/docmon/first_address_query.h"

#include <utility>

namespace mfd::docmon {
namespace {

constexpr UINT kTextCaption = 55;
constexpr UINT kTextLocating = 20;

}  // namespace

// Only a reference to `wait` is kept, so the template must outlive the window.
CMvxFirstAddressQuery::CMvxFirstAddressQuery(const WaitTemplate& wait,
                                             mfd::mgmt::TextSource texts)
    : CDialog(wait.dialog), wait_(wait), texts_(std::move(texts)) {}

bool CMvxFirstAddressQuery::Show() {
  if (!CreateIndirect(wait_.dialog)) return false;
  ShowWindow(SW_SHOW);
  CenterWindow();
  SetForegroundWindow();
  return true;
}

BOOL CMvxFirstAddressQuery::OnInitDialog() {
  CDialog::OnInitDialog();
  if (texts_) {
    if (wait_.sets_caption) SetWindowText(texts_(kTextCaption));
    SetDlgItemText(wait_.text_control, texts_(kTextLocating));
  }
  return TRUE;
}

}  // namespace mfd::docmon
