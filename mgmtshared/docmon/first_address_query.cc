#include "mgmtshared/docmon/first_address_query.h"

#include <iterator>
#include <utility>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/static_ctrl.h"

namespace mfd::docmon {
namespace {

constexpr UINT kTemplateId = 15009;
constexpr int kMgmthostText = 213;
constexpr UINT kTextCaption = 55;
constexpr UINT kTextLocating = 20;

const ControlResource kMgmthostControls[] = {
    {.id = -1, .class_name = "Button", .x = 6, .y = 0, .cx = 186, .cy = 31,
     .style = WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
    {.id = kMgmthostText, .class_name = "Static",
     .text = "Locating printer address. Please wait.", .x = 17, .y = 15, .cx = 169, .cy = 8,
     .style = WS_CHILD | WS_VISIBLE | SS_CENTER},
};

const DialogResource kMgmthostDialog = {
    .id = kTemplateId, .caption = "VantglideDocMon", .cx = 199, .cy = 38,
    .style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
    .font_name = "MS Sans Serif", .font_size = 8, .controls = kMgmthostControls,
    .control_count = std::size(kMgmthostControls)};

}  // namespace

const WaitTemplate& MgmthostWaitTemplate() {
  static const WaitTemplate wait{&kMgmthostDialog, kMgmthostText, true};
  return wait;
}

CMvxFirstAddressQuery::CMvxFirstAddressQuery(const WaitTemplate& wait,
                                             mfd::mgmt::TextSource texts)
    : CDialog(wait.dialog), wait_(wait), texts_(std::move(texts)) {}

bool CMvxFirstAddressQuery::Show() {
  if (!CreateIndirect(wait_.dialog)) return false;
  ShowWindow(SW_SHOW);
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
