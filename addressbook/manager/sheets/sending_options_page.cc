// The sending-options page: sub-address and sender identification behind
// their check box, the fax option lists, and its check when the sheet is confirmed.

#include "addressbook/manager/sheets/sending_options_page.h"

#include "addressbook/manager/dialog_kit/page_texts.h"
#include "addressbook/manager/manager_app.h"
#include "addressbook/manager/sheets/field_checks.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/data_exchange.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

constexpr UINT kTitleText = 231;
constexpr int kTextLimit = 20;

constexpr Label kLabels[] = {
    {kIdUseDeviceSettings, 258}, {1026, 13}, {kIdUseSubAddSid, 21}, {1029, 14}, {1031, 15},
    {1033, 16},  {1035, 17},  {1036, 18},  {kIdOverseaCalls, 22}, {kIdAttenuation, 23},
    {kIdErrorCorrection, 24}, {kIdShortProtocol, 25}, {kIdPrintReport, 26}, {kIdLineMonitor, 27},
    {1043, 19},  {kIdLineSelection, 28}, {1045, 29}, {1046, 20}, {kIdTransmissionType, 30},
    {1048, 31},  {1049, 260}, {1050, 32}, {kIdFaxMode, 38}, {1052, 39}, {1053, 33},
    {kIdDisplayOnly, 40}, {1055, 41}, {1056, 34}, {1060, 35}, {1061, 36}, {1062, 37},
};

// One list and the numbers of its item texts; 0 marks an unused place and adds no item. Resolution
// so gets three items, indexes 0 to 2, and compression four. Their order matters, because the
// stored options are these indexes.
struct ListItems {
  int id;
  UINT texts[4];
};
constexpr ListItems kLists[] = {
    {kIdResolution, {105, 106, 107, 0}},
    {kIdCompression, {108, 109, 110, 324}},
    {kIdPageWidth, {111, 112, 113, 0}},
};

// A field's place here is also its slot in saved_contexts_, so the two arrays must grow together.
constexpr int kNoInputFields[] = {kIdSubAddress, kIdSenderId};

}  // namespace

CMNGRSendingOptions::CMNGRSendingOptions()
    : CPropertyPage(kSendingOptionsTemplate), pageTitle(PageTitle(kTitleText)) {
  SetTitle(pageTitle);
}

void CMNGRSendingOptions::Reset() {
  UseSubAddSID = UseDeviceSettings = Attenuation = ErrorCorrectionMode = LineMonitor = 0;
  LineSelection = OverseaCalls = PrintTransmissionReport = ShortProtocol = 0;
  TransmissionType = FaxMode = 0;
  Resolution = Compression = PageWidth = 0;
}

// UpdateData runs this in both directions. The lists go through the signed index members, and only
// ApplyCheck copies those into Resolution, Compression and PageWidth.
void CMNGRSendingOptions::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Check(dx, kIdAttenuation, Attenuation);
  DDX_CBIndex(dx, kIdCompression, compressionIndex);
  DDX_Check(dx, kIdErrorCorrection, ErrorCorrectionMode);
  DDX_Radio(dx, kIdFaxMode, FaxMode);
  DDX_Check(dx, kIdLineMonitor, LineMonitor);
  DDX_Radio(dx, kIdLineSelection, LineSelection);
  DDX_Check(dx, kIdOverseaCalls, OverseaCalls);
  DDX_CBIndex(dx, kIdPageWidth, pageWidthIndex);
  DDX_Text(dx, kIdPassword, Password);
  DDX_Check(dx, kIdPrintReport, PrintTransmissionReport);
  DDX_CBIndex(dx, kIdResolution, resolutionIndex);
  DDX_Text(dx, kIdSep, SEP);
  DDX_Text(dx, kIdSenderId, SenderIdentification);
  DDX_Radio(dx, kIdDisplayOnly, displayOnly);
  DDX_Check(dx, kIdShortProtocol, ShortProtocol);
  DDX_Text(dx, kIdSubAddress, SubAddress);
  DDX_Radio(dx, kIdTransmissionType, TransmissionType);
  DDX_Check(dx, kIdUseSubAddSid, UseSubAddSID);
  DDX_Check(dx, kIdUseDeviceSettings, UseDeviceSettings);
}

void CMNGRSendingOptions::EnableSubAddress(bool enable) {
  for (int id : {kIdSenderId, kIdSubAddress}) {
    if (CWnd* edit = GetDlgItem(id)) edit->EnableWindow(enable);
  }
}

BOOL CMNGRSendingOptions::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  for (int id : {kIdSubAddress, kIdSenderId, kIdSep, kIdPassword}) {
    SendDlgItemMessage(id, EM_LIMITTEXT, kTextLimit);
  }
  const Language language;
  if (language) SetLabels(*this, language, kLabels);
  // An index can be selected only once its item exists, so the lists are filled ahead of the
  // select calls below.
  for (const ListItems& list : kLists) {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(list.id));
    if (combo == nullptr) continue;
    for (UINT text : list.texts) {
      if (text != 0) combo->AddString(language.Text(text));
    }
  }
  CheckDlgButton(kIdDisplayOnly, BST_CHECKED);
  // Outside the private book these fields are for viewing; ApplyCheck matches this by accepting
  // the page without checking or reading it.
  if (TheApp().bookKind != kPrivateBook) {
    if (CWnd* box = GetDlgItem(kIdUseSubAddSid)) box->EnableWindow(FALSE);
    for (int id : {kIdSubAddress, kIdSep, kIdPassword, kIdSenderId}) {
      SendDlgItemMessage(id, EM_SETREADONLY, TRUE);
    }
  }
  auto select = [this](int id, int index) {
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id))) combo->SetCurSel(index);
  };
  if (existingEntry == 1) {
    select(kIdPageWidth, static_cast<int>(PageWidth));
    select(kIdResolution, static_cast<int>(Resolution));
    select(kIdCompression, static_cast<int>(Compression));
    CheckDlgButton(kIdUseSubAddSid, UseSubAddSID == 1 ? BST_CHECKED : BST_UNCHECKED);
    // Any value other than 1 counts as off and locks both boxes.
    if (UseSubAddSID != 1) EnableSubAddress(false);
  } else {
    // A new contact starts with the first button of each group and the first item of each list.
    // Apart from UseSubAddSID only the controls are set here; the members follow at the next
    // UpdateData(TRUE), where a group's first button reads as 0.
    UseSubAddSID = 0;
    CheckDlgButton(kIdUseSubAddSid, BST_UNCHECKED);
    EnableSubAddress(false);
    CheckDlgButton(kIdUseDeviceSettings, BST_UNCHECKED);
    CheckRadioButton(kIdTransmissionType, kIdTransmissionType + 1, kIdTransmissionType);
    CheckRadioButton(kIdLineSelection, kIdLineSelection + 1, kIdLineSelection);
    CheckRadioButton(kIdFaxMode, kIdFaxMode + 1, kIdFaxMode);
    for (int id : {kIdPageWidth, kIdResolution, kIdCompression}) select(id, 0);
  }
  return TRUE;
}

// Reads first, because the closing UpdateData(FALSE) writes every exchanged member back: without
// it the new tick and any edits since the last exchange would be lost. Unticking empties both
// texts, so a sub-address "12#" is gone when the box is ticked again; SEP and Password stay.
void CMNGRSendingOptions::OnCheck1027() {
  UpdateData(TRUE);
  if (UseSubAddSID == 1) {
    EnableSubAddress(true);
  } else {
    SubAddress.clear();
    SenderIdentification.clear();
    EnableSubAddress(false);
  }
  UpdateData(FALSE);
}

BOOL CMNGRSendingOptions::OnSetActive() {
  // Posted rather than sent, so that the focus moves only after the activation has finished.
  if (pendingField != kFieldNone) PostMessage(kFocusInvalidFieldMessage);
  return CPropertyPage::OnSetActive();
}

BOOL CMNGRSendingOptions::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
  // Only the sheet's own apply notice is answered here: the verdict goes into *result, and TRUE
  // marks the message as handled.
  if (hdr != nullptr && hdr->code == PSN_APPLY && GetSheet() != nullptr &&
      hdr->hwndFrom == GetSheet()->m_hWnd) {
    *result = ApplyCheck();
    return TRUE;
  }
  return CPropertyPage::OnNotify(wparam, lparam, result);
}

// The texts are checked straight from the controls, as ANSI bytes, before UpdateData(TRUE) runs,
// so a refused page leaves the members unchanged. With the box unticked the checks are skipped and
// the page is read as it stands.
LRESULT CMNGRSendingOptions::ApplyCheck() {
  if (TheApp().bookKind != kPrivateBook) return PSNRET_NOERROR;
  if (IsDlgButtonChecked(kIdUseSubAddSid) == BST_CHECKED) {
    const Language language;
    if (!language) return PSNRET_NOERROR;
    SendingFields fields;
    fields.sub_address = AnsiTextOf(*this, kIdSubAddress);
    fields.sender_id = AnsiTextOf(*this, kIdSenderId);
    fields.sep = AnsiTextOf(*this, kIdSep);
    fields.password = AnsiTextOf(*this, kIdPassword);
    if (std::optional<CheckFailure> failure = CheckSendingOptions(win32::AnsiCodePage(), fields)) {
      language.ShowWarning(failure->message);
      // Kept until OnFocusInvalidField uses it; OnSetActive posts that message while a field is
      // pending.
      pendingField = failure->field;
      clearPending = failure->clear ? 1 : 0;
      return PSNRET_INVALID;
    }
  }
  UpdateData(TRUE);
  // Index 2 is stored as 2. An index of -1, no selection, becomes 4294967295, which the cast in
  // OnInitDialog turns back into -1.
  Compression = static_cast<std::uint32_t>(compressionIndex);
  Resolution = static_cast<std::uint32_t>(resolutionIndex);
  PageWidth = static_cast<std::uint32_t>(pageWidthIndex);
  return PSNRET_NOERROR;
}

LRESULT CMNGRSendingOptions::OnFocusInvalidField(WPARAM, LPARAM) {
  static constexpr int kControls[] = {kIdSubAddress, kIdSenderId, kIdSep, kIdPassword};
  // kControls has to follow the field numbers, which count up from kFieldSubAddress: a
  // pendingField two above it gives index 2, kIdSep. A number outside these four moves no focus.
  const int index = pendingField - kFieldSubAddress;
  if (index >= 0 && index < 4) {
    if (CWnd* control = GetDlgItem(kControls[index])) {
      control->SetFocus();
      if (clearPending == 1) control->SetWindowText("");
      if (pendingField == kFieldSubAddress || pendingField == kFieldSenderId) {
        control->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
      }
    }
  }
  // Cleared even when no control was found, so that the next activation does not post the message
  // again.
  pendingField = kFieldNone;
  clearPending = 0;
  return 0;
}

void CMNGRSendingOptions::OnFocusNoInput(UINT id) {
  // The message map sends a whole id range here, so an id between the two fields matches nothing
  // and is ignored. The context taken away is kept in the field's own slot, where OnBlurNoInput
  // finds it.
  for (std::size_t i = 0; i < std::size(kNoInputFields); ++i) {
    if (kNoInputFields[i] == static_cast<int>(id)) DetachInputMethod(GetDlgItem(id), &saved_contexts_[i]);
  }
}

void CMNGRSendingOptions::OnBlurNoInput(UINT id) {
  for (std::size_t i = 0; i < std::size(kNoInputFields); ++i) {
    if (kNoInputFields[i] == static_cast<int>(id)) AttachInputMethod(GetDlgItem(id), &saved_contexts_[i]);
  }
}

const MessageMap* CMNGRSendingOptions::GetMessageMap() const {
  static const MessageMap map =
      MessageMapBuilder<CMNGRSendingOptions>(CPropertyPage::GetMessageMap())
          .OnMessage(kFocusInvalidFieldMessage, &CMNGRSendingOptions::OnFocusInvalidField)
          .OnCommand(kIdUseSubAddSid, &CMNGRSendingOptions::OnCheck1027)
          .OnControlRange(EN_SETFOCUS, kIdSubAddress, kIdSenderId, &CMNGRSendingOptions::OnFocusNoInput)
          .OnControlRange(EN_KILLFOCUS, kIdSubAddress, kIdSenderId, &CMNGRSendingOptions::OnBlurNoInput);
  return &map;
}

}  // namespace mfd::bookmgr
