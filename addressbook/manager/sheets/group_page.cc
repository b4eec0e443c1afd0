// The group page: its fields, the member list filled from the book's files
// with composed member names, and its check when the sheet is confirmed.

#include "addressbook/manager/sheets/group_page.h"

#include <cstdio>
#include <vector>

#include "addressbook/manager/contact_book.h"
#include "addressbook/manager/dialog_kit/page_texts.h"
#include "addressbook/manager/manager_app.h"
#include "addressbook/manager/message_ids.h"
#include "addressbook/manager/sheets/field_checks.h"
#include "common/ansitext/ansi_text.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/data_exchange.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

// Shows one group and, for a stored one, its members. OnInitDialog sets up the controls and then
// calls ListMembers, which reads the member ids from the group file and looks each contact up in
// the contact file. The caller must set existingEntry, groupKey and the two file names before the
// page is created. When the sheet is confirmed, OnNotify passes control to ApplyCheck, which
// either refuses the page or copies the controls into the members.
constexpr UINT kTitleText = 45;  // the tab, not the sheet's caption
constexpr UINT kMemberCountText = 294;
// Limits what can be typed into the name and furigana fields; kNameLimit bounds the names composed
// for the member list instead.
constexpr int kFieldLimit = 20;
constexpr std::size_t kNameLimit = 70;

constexpr Label kLabels[] = {
    {kIdGroupHeading, 46}, {kIdGroupNumberLabel, 129}, {kIdGroupFuriganaLabel, 239}, {kIdGroupNameLabel, 48}};

bool Is932() { return win32::AnsiCodePage() == 932; }

// Pairs a control with the label whose text names the field in the warning.
constexpr TypedField kTypedFields[] = {{kIdGroupName, kIdGroupNameLabel}, {kIdGroupFurigana, kIdGroupFuriganaLabel}};

// Text 294 with the count put in for its %d.
std::string MemberCountText(const Language& language, int count) {
  const std::string format = language.Text(kMemberCountText);
  // The first %d is replaced by hand, so other percent signs stay as they are: "Members: %d" with
  // 12 becomes "Members: 12". A text without %d is returned unchanged.
  const std::size_t at = format.find("%d");
  if (at == std::string::npos) return format;
  return format.substr(0, at) + std::to_string(count) + format.substr(at + 2);
}

// Appends `piece` while the name stays within 70 bytes (never cutting it).
void AppendWithin(std::string* name, std::string_view piece) {
  // A piece that does not fit is dropped whole, yet a later, shorter one may still be added: at 68
  // bytes a 5-byte piece is skipped and a following space fits.
  if (name->size() + piece.size() <= kNameLimit) *name += piece;
}

// The name a member without a display name is listed under (ANSI).
std::string ComposedMemberName(const ContactEntry& entry) {
  const UINT code_page = ansitext::ProcessCodePage();
  // Reads are bounded by the field's width, so a field filled to its end needs no terminator. The
  // views point into `entry`, which must outlive them.
  auto field = [&](const char* text, std::size_t width) {
    return ansitext::BoundedText(code_page, text, width);
  };
  const std::string_view prefix = field(entry.prefix, sizeof(entry.prefix));
  const std::string_view suffix = field(entry.suffix, sizeof(entry.suffix));
  const std::string_view first = field(entry.first_name, sizeof(entry.first_name));
  const std::string_view last = field(entry.last_name, sizeof(entry.last_name));
  std::string name;
  if (!prefix.empty()) {
    AppendWithin(&name, prefix);
    AppendWithin(&name, " ");
  }
  // Code page 932 puts the last name first; otherwise the first name leads.
  AppendWithin(&name, code_page == 932 ? last : first);
  AppendWithin(&name, " ");
  AppendWithin(&name, code_page == 932 ? first : last);
  if (!suffix.empty()) {
    AppendWithin(&name, " ");
    AppendWithin(&name, suffix);
  }
  return name;
}

}  // namespace

CMNGRGroup::CMNGRGroup() : CPropertyPage(kGroupTemplate), pageTitle(PageTitle(kTitleText)) {
  SetTitle(pageTitle);
}

CMNGRGroup::~CMNGRGroup() = default;

void CMNGRGroup::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, kIdGroupNumber, groupNumber);
  DDX_Text(dx, kIdGroupName, groupName);
  DDX_Text(dx, kIdGroupFurigana, furigana);
}

BOOL CMNGRGroup::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // A group can be edited in the private book alone; the texts of other books can still be
  // selected and copied.
  if (TheApp().bookKind != kPrivateBook) {
    SendDlgItemMessage(kIdGroupFurigana, EM_SETREADONLY, TRUE);
    SendDlgItemMessage(kIdGroupName, EM_SETREADONLY, TRUE);
  }
  const Language language;
  if (!language) return TRUE;
  auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(kIdMembers));
  images_ = std::make_unique<CImageList>();
  // The image list is a member because the list control goes on using it until OnDestroy. If it
  // cannot be created, the page stays without labels, columns and members.
  if (list == nullptr || !images_->Create(kMemberImagesBitmap, 1, 0, kMemberImagesMask)) {
    language.ShowError(kMsgNoMemory);
    return TRUE;
  }
  list->SetTextColor(RGB(0, 0, 0));
  list->SetImageList(images_.get(), LVSIL_SMALL);
  list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
  for (int id : {kIdGroupFurigana, kIdGroupFuriganaLabel}) {
    if (CWnd* control = GetDlgItem(id)) {
      // Furigana belongs to code page 932; elsewhere the field and its label are disabled and
      // hidden.
      control->EnableWindow(Is932());
      if (!Is932()) control->ShowWindow(SW_HIDE);
    }
  }
  SetLabels(*this, language, kLabels);
  list->InsertColumn(0, language.Text(67), LVCFMT_LEFT, 182);
  list->InsertColumn(1, language.Text(68), LVCFMT_LEFT, 100);
  RECT client{};
  list->GetClientRect(&client);
  // The third column takes what the first two leave (182 + 100 = 282): a client width of 400 gives
  // 118, and one of 250 gives 0 rather than a negative width.
  list->InsertColumn(2, language.Text(69), LVCFMT_LEFT,
                     std::max(0, static_cast<int>(client.right - client.left) - 282));
  SendDlgItemMessage(kIdGroupName, EM_LIMITTEXT, kFieldLimit);
  SendDlgItemMessage(kIdGroupFurigana, EM_LIMITTEXT, kFieldLimit);
  // A new group has no members to read, so the list and its count are hidden and the book is not
  // opened.
  if (existingEntry == 0) {
    SetDlgItemText(kIdMemberCount, MemberCountText(language, 0));
    list->ShowWindow(SW_HIDE);
    if (CWnd* count = GetDlgItem(kIdMemberCount)) count->ShowWindow(SW_HIDE);
    return TRUE;
  }
  ListMembers();
  return TRUE;
}

bool CMNGRGroup::ListMembers() {
  const Language language;
  auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(kIdMembers));
  const ContactBook book;
  if (!book.loaded()) {
    language.ShowError(kMsgNoContactDb);
    return false;
  }
  if (!book.HasOpenClose()) {
    language.ShowError(kMsgMembersNotRead);
    return false;
  }
  // A file name the caller did not set is passed as an empty string, not as null.
  if (!book.OpenWithRetry(groupFile != nullptr ? groupFile : "", 'r')) {
    language.ShowError(kMsgFileNotOpened);
    return false;
  }
  const auto first = book.Get<GetFirstContactFn>("GetFirstContact");
  // A function that cannot be found counts as -1 and so shares the error path of a failed read.
  const int count = first != nullptr ? first(groupKey) : -1;
  if (count < 0) {
    book.Close();
    language.ShowError(kMsgMembersNotRead);
    return false;
  }
  memberCount = count;
  SetDlgItemText(kIdMemberCount, MemberCountText(language, count));
  // GetNextContact is given no buffer size, so the vector has room for the largest member count
  // the database allows, whatever `count` says.
  std::vector<int> ids(kContactDbMaxMembers, 0);
  char group_furigana[65] = {};
  int group_code[2] = {};  // 8 bytes
  const auto next = book.Get<GetNextContactFn>("GetNextContact");
  if (next == nullptr || next(groupKey, ids.data(), group_furigana, group_code) < 0) {
    // Failures after a successful open must close the book before returning.
    book.Close();
    language.ShowError(kMsgMembersNotRead);
    return false;
  }
  // The ids are now in memory, so the group file is closed before the same book object opens the
  // contact file.
  book.Close();
  const UINT code_page = ansitext::ProcessCodePage();
  if (Is932()) {
    // The control is written directly too, because setting the member alone would not show until
    // the next data exchange.
    furigana = win32::FromAnsi(ansitext::BoundedText(code_page, group_furigana, 65));
    SetDlgItemText(kIdGroupFurigana, furigana);
  }
  if (TheApp().bookKind == kDeviceBook) {
    const char* code = reinterpret_cast<const char*>(group_code);
    // The two ints are read as up to 8 characters of text; the bound matters when all 8 bytes are
    // used and no terminator follows.
    SetDlgItemText(kIdGroupNumber, win32::FromAnsi(ansitext::BoundedText(code_page, code, 8)));
  }
  if (!book.OpenWithRetry(contactFile != nullptr ? contactFile : "", 'r')) {
    language.ShowError(kMsgFileNotOpened);
    return false;
  }
  const auto get = book.Get<GetContactFn>("GetContact");
  if (get == nullptr) {
    book.Close();
    language.ShowError(kMsgContactNotRead);
    return false;
  }
  auto entry = std::make_unique<ContactEntry>();
  // `count` comes from the file and may exceed the id buffer, hence the smaller of the two.
  for (int i = 0; i < std::min(count, kContactDbMaxMembers); ++i) {
    *entry = ContactEntry{};
    // The id tells GetContact which contact to read. The entry is reset beforehand so that texts
    // of the previous member cannot show up in this row.
    entry->contact_id = ids[static_cast<std::size_t>(i)];
    get(entry.get());
    std::string name(ansitext::BoundedText(code_page, entry->display_name, sizeof(entry->display_name)));
    if (name.empty()) name = ComposedMemberName(*entry);
    // Rows go in at index 0, so ids 5, 8, 9 are listed as 9, 8, 5, and the two calls below address
    // the row just added.
    list->InsertItem(0, win32::FromAnsi(name));
    list->SetItemText(0, 1, win32::FromAnsi(ansitext::BoundedText(code_page, entry->fax_number, sizeof(entry->fax_number))));
    list->SetItemText(0, 2, win32::FromAnsi(ansitext::BoundedText(code_page, entry->email_address, sizeof(entry->email_address))));
  }
  book.Close();
  // Images are set in a second pass because inserting at the top shifts the earlier rows. Row 0
  // gets image 2, row 1 image 1, and so on alternately.
  for (int row = 0; row < list->GetItemCount(); ++row) {
    LVITEM item;
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = row % 2 == 0 ? 2 : 1;
    list->SetItem(&item);
  }
  return true;
}

BOOL CMNGRGroup::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
  // The sender is compared with the sheet's window, so notifications from other controls go on to
  // the base class.
  if (hdr != nullptr && hdr->code == PSN_APPLY && GetSheet() != nullptr &&
      hdr->hwndFrom == GetSheet()->m_hWnd) {
    *result = ApplyCheck();
    return TRUE;
  }
  return CPropertyPage::OnNotify(wparam, lparam, result);
}

// The keyboard in a field whose text was refused, the text selected as the
// contact sheet leaves it, so that typing replaces it.
void CMNGRGroup::SelectRefused(CWnd& control) {
  GotoDlgCtrl(&control);
  control.SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
}

LRESULT CMNGRGroup::ApplyCheck() {
  // Groups of other books are read-only, so their texts are not checked.
  if (TheApp().bookKind == kPrivateBook) {
    const Language language;
    if (language) {
      // This must precede CheckGroup, which works on ANSI copies in which characters the code page
      // lacks are already lost.
      if (const TypedField* field = FirstUnstorableField(*this, kTypedFields)) {
        WarnUnstorable(*this, language, field->label);
        if (CWnd* control = GetDlgItem(field->control)) SelectRefused(*control);
        return PSNRET_INVALID_NOCHANGEPAGE;
      }
      const std::optional<CheckFailure> failure =
          CheckGroup(win32::AnsiCodePage(), AnsiTextOf(*this, kIdGroupName),
                     AnsiTextOf(*this, kIdGroupFurigana));
      if (failure) {
        language.ShowWarning(failure->message);
        // For the group page `field` is a control id, so it needs no mapping as the contact page's
        // field codes do.
        if (CWnd* control = GetDlgItem(failure->field)) {
          if (failure->clear) control->SetWindowText("");
          SelectRefused(*control);
        }
        return PSNRET_INVALID_NOCHANGEPAGE;
      }
    }
  }
  // Reached after the checks, so a refused text does not get into the members.
  UpdateData(TRUE);
  return PSNRET_NOERROR;
}

void CMNGRGroup::OnDestroy() {
  if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(kIdMembers))) {
    // Detached first: a list view that still holds an image list may destroy it with itself, and
    // images_ owns this one.
    list->SetImageList(nullptr, LVSIL_SMALL);
  }
  images_.reset();
}

void CMNGRGroup::OnFocusFurigana() { OpenKatakanaInput(GetDlgItem(kIdGroupFurigana)); }

void CMNGRGroup::OnBlurFurigana() { CloseInput(GetDlgItem(kIdGroupFurigana)); }

const MessageMap* CMNGRGroup::GetMessageMap() const {
  static const MessageMap map =
      MessageMapBuilder<CMNGRGroup>(CPropertyPage::GetMessageMap())
          .OnMessage(WM_DESTROY, &CMNGRGroup::OnDestroy)
          .OnControl(EN_SETFOCUS, kIdGroupFurigana, &CMNGRGroup::OnFocusFurigana)
          .OnControl(EN_KILLFOCUS, kIdGroupFurigana, &CMNGRGroup::OnBlurFurigana);
  return &map;
}

}  // namespace mfd::bookmgr
