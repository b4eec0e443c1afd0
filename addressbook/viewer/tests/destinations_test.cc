// The fax driver's road through the viewer: OpenAddressViewerNew on its own
// thread, faxes and an e-mail address of private contacts with Japanese
// names picked, Selection, the Destinations dialog's OK; then the
// destination list file read back field by field from its offset table,
// and what Remove, Cancel and an unwritable list file leave behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "common/abfiles/selection_files.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/wnd.h"
#include "platform/win32/text.h"
#include "tests/support/assert_ok.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

namespace bookview_test {
namespace {

constexpr UINT kDestinationsDialog = 3033;
constexpr int kIdLines = 3015, kIdRemove = 3016;
constexpr UINT kExit = 32783;

// Names in code page 932 and what they read in UTF-8.
constexpr char kYamada[] = "\x8e\x52\x93\x63", kTaro[] = "\x91\xbe\x98\x59";    // 山田 太郎
constexpr char kSato[] = "\x8d\xb2\x93\xa1", kHanako[] = "\x89\xd4\x8e\x71";    // 佐藤 花子
constexpr char kSuzuki[] = "\x97\xe9\x96\xd8", kJiro[] = "\x8e\x9f\x98\x59";    // 鈴木 次郎
constexpr char kSatoSan[] = "\x8d\xb2\x93\xa1\x82\xb3\x82\xf1";                 // 佐藤さん
constexpr char kSuzukiKana[] = "\x83\x58\x83\x59\x83\x4c";                      // スズキ
constexpr char kSales[] = "\x89\x63\x8b\xc6";                                  // 営業

// Decodes as 932 by explicit number, so the expected texts do not come from the code page setting
// the viewer runs under. The result is dereferenced unchecked, so pass only bytes that are valid
// in 932.
std::string Utf8(const std::string& cp932) { return *mfd::win32::FromCodePage(932, cp932); }

// A field of a destination record: its name, byte offset and byte width
// (UTF-16: twice the ANSI width).
struct Field {
  // Also the key under which ReadRecord returns the field's text.
  const char* name;
  // The width includes the terminator: 66 bytes are 33 UTF-16 units, so at most 32 before the NUL.
  std::size_t offset, bytes;
};
// The fields lie without gaps, each offset being the previous offset plus its width: mail at 618 +
// 386 gives group at 1004. The last one ends at 1134 + 130 = 1264, which leaves four bytes of the
// 1268-byte record for the "use" number.
constexpr Field kMailFields[] = {
    {"prefix", 0, 12},        {"first", 12, 66},        {"last", 78, 66},         {"suffix", 144, 12},
    {"display", 156, 202},    {"company", 358, 130},    {"department", 488, 130}, {"mail", 618, 386},
    {"group", 1004, 130},     {"furigana", 1134, 130},
};
// Same layout as the mail record up to offset 618, where the fax number takes the place of the
// address. The last field ends at 1174 + 130 = 1304, again four bytes before the record's end.
constexpr Field kFaxFields[] = {
    {"prefix", 0, 12},        {"first", 12, 66},        {"last", 78, 66},         {"suffix", 144, 12},
    {"display", 156, 202},    {"company", 358, 130},    {"department", 488, 130}, {"fax", 618, 258},
    {"subaddress", 876, 42},  {"sid", 918, 42},         {"sep", 960, 42},         {"password", 1002, 42},
    {"group", 1044, 130},     {"furigana", 1174, 130},
};
constexpr std::size_t kMailRecord = 1268, kFaxRecord = 1308;

// Reads a little-endian number byte by byte, so the result does not depend on the host's byte
// order: 02 00 00 00 gives 2. Reading past the end throws through at().
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Starts at the highest byte and shifts it up. Without the unsigned cast, a byte of 0x80 or more
  // could be sign-extended and overwrite the bits above it.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

// A record's texts (UTF-8) by field name, and "use" for UseDeviceSettings.
// A field must end in a NUL and be zero after it.
std::map<std::string, std::string> ReadRecord(const std::string& record, std::span<const Field> fields) {
  std::map<std::string, std::string> values;
  for (const Field& field : fields) {
    std::u16string text;
    std::size_t at = field.offset;
    // Steps by whole UTF-16 units inside the field. At a NUL the loop breaks with `at` still on
    // it; without one, `at` runs to the field's end, and the terminator check below relies on that
    // difference.
    for (; at + 1 < field.offset + field.bytes; at += 2) {
      const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(record[at]) |
                                                  static_cast<unsigned char>(record[at + 1]) << 8);
      if (unit == 0) break;
      text.push_back(unit);
    }
    EXPECT_LT(at, field.offset + field.bytes) << field.name << " has no terminator";
    // Goes on from the NUL itself, so bytes left over from an earlier or longer text fail the test
    // even though the text reads correctly.
    for (; at < field.offset + field.bytes; ++at) EXPECT_EQ(record[at], '\0') << field.name << " padding";
    values[field.name] = mfd::win32::Utf16ToUtf8(text);
  }
  // The number fills the record's last four bytes, at 1264 for mail and 1304 for fax, so the
  // caller has to cut the record to its exact size.
  values["use"] = std::to_string(Le32(record, record.size() - 4));
  return values;
}

// True if either file is left, so a false result means that both are gone.
bool SelectionFilesExist() {
  using mfd::abfiles::SelectionFileKind;
  return std::filesystem::exists(mfd::abfiles::SelectionFilePath(SelectionFileKind::kContactPicks)) ||
         std::filesystem::exists(mfd::abfiles::SelectionFilePath(SelectionFileKind::kGroupStates));
}

// Loads the picks file anew at each call, so it shows what the viewer has stored so far, even
// while the dialog is open. A failed load is reported as a test failure and counts 0.
int ValidPicks() {
  auto picks = mfd::abfiles::SelectionFile::Load(mfd::abfiles::SelectionFileKind::kContactPicks,
                                                 mfd::win32::ToAnsi(Text(243)));
  EXPECT_TRUE(picks.ok());
  int valid = 0;
  for (int index = 0; picks.ok() && index < 50; ++index) valid += picks->ReadContact(index).IsValidPick() ? 1 : 0;
  return valid;
}

class DestinationsTest : public testing::Test {
 protected:
  // Declared before the viewer and its run, so the code page is set before they are made and, as
  // members are destroyed in reverse order, restored only after they are gone.
  const mfd::test::ScopedEnv code_page_{"ANSI_CODEPAGE", "932"};

  // Private book, code page 932: Yamada Taro (fax with its sub-entries and
  // e-mail, no display name), Sato Hanako (fax, shown as 佐藤さん), Suzuki
  // Jiro (e-mail, furigana).
  void SetUp() override {
    Books books;
    ContactEntry yamada = Contact(kTaro, kYamada, "0311112222", "taro@example.jp");
    Put(yamada.company_name, kSato);  // any company name in 932
    // The three sub-entries get different values, so that fields swapped in the record would show
    // up.
    Put(yamada.sub_address, "12");
    Put(yamada.sender_identification, "56");
    Put(yamada.sep, "34");
    Put(yamada.password, "pw1");
    Put(yamada.one_touch_id, "7");
    yamada.use_device_settings = 1;
    books.Store(BookFile(148), yamada);
    ContactEntry sato = Contact(kHanako, kSato, "0322223333", "");
    // The viewer lists this contact under its display name, so the tests pick it by that and not
    // by last and first name.
    Put(sato.display_name, kSatoSan);
    books.Store(BookFile(148), sato);
    ContactEntry suzuki = Contact(kJiro, kSuzuki, "", "jiro@example.jp");
    Put(suzuki.furigana, kSuzukiKana);
    // Suzuki is stored in group 2, which is why the test picks him through the group's name.
    books.StoreGroup(BookFile(149), 2, kSales);
    books.Store(BookFile(148), suzuki, 2);
    // Only the path is set here; the file does not exist until the viewer writes it.
    list_file_ = mfd::test::SandboxDir() / "FaxData";
  }

  HWND Open(const std::filesystem::path& list_file) {
    const std::string path = list_file.string();
    // The path is captured by value: the entry still runs, and still uses the pointer, after this
    // function and its local string are gone.
    run_.emplace([this, path] { return viewer_.open_new("Fax", 400, path.c_str(), 1, 1); });
    window_ = run_->WaitForWindow();
    return window_;
  }

  testing::AssertionResult Pick(const std::string& name, UINT command, const std::string& group = "") {
    // Qualified because the member of the same name hides the free function. Uses window_, so Open
    // has to come first.
    return bookview_test::Pick(window_, name, command, group);
  }

  // The expectations do not stop the test, so a failure gives back null and each caller asserts on
  // the handle.
  HWND OpenDestinations() {
    EXPECT_TRUE(automation::ClickToolButton(window_, kIdToolBar, kSelection).ok());
    auto dialog = automation::WaitForDialog(kDestinationsDialog);
    EXPECT_TRUE(dialog.ok());
    return dialog.ok() ? *dialog : nullptr;
  }

  // Declared before run_, so it outlives the run whose thread calls into it.
  Viewer viewer_;
  std::optional<ViewerRun> run_;
  HWND window_ = nullptr;
  std::filesystem::path list_file_;
};

TEST_F(DestinationsTest, TwoFaxesAndAnAddressReachTheListFile) {
  ASSERT_NE(Open(list_file_), nullptr);
  ASSERT_TRUE(Pick(Utf8(kSatoSan), kSelectFax));
  ASSERT_TRUE(Pick(Utf8(std::string(kYamada) + " " + kTaro), kSelectFax));
  ASSERT_TRUE(Pick(Utf8(std::string(kSuzuki) + " " + kJiro), kSelectMail, Utf8(kSales)));
  HWND dialog = OpenDestinations();
  ASSERT_NE(dialog, nullptr);
  auto caption = automation::GetWindowText(dialog);
  ASSERT_OK(caption);
  EXPECT_EQ(*caption, Text(351));
  auto remove_enabled = automation::IsEnabled(dialog, kIdRemove);
  ASSERT_OK(remove_enabled);
  EXPECT_FALSE(*remove_enabled);
  // The last pick first: name, one-touch id, group, fax number, e-mail.
  const std::vector<std::vector<std::string>> lines = {
      {Utf8(std::string(kSuzuki) + " " + kJiro), "", Utf8(kSales), "", "jiro@example.jp"},
      {Utf8(std::string(kYamada) + " " + kTaro), "7", "", "0311112222", "taro@example.jp"},
      {Utf8(kSatoSan), "", "", "0322223333", ""},
  };
  // Yamada's row shows his e-mail address although only his fax was picked; the file below still
  // holds a single e-mail record, Suzuki's.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto row = automation::GetRow(dialog, kIdLines, static_cast<int>(i));
    ASSERT_OK(row);
    EXPECT_EQ(*row, lines[i]);
  }
  ASSERT_OK(automation::Click(dialog, IDOK));
  // The file is read only after the entry has returned, when the viewer has finished with it.
  EXPECT_EQ(run_->Result(), 1);
  EXPECT_FALSE(SelectionFilesExist());

  const std::string bytes = mfd::test::ReadFileBytes(list_file_);
  // Two four-byte counts, one e-mail record and two fax records: 8 + 1268 + 2616 = 3892 bytes. The
  // substr calls below rely on this size.
  ASSERT_EQ(bytes.size(), 8u + 1268u + 2u * 1308u);
  // Readable and writable by the owner alone; a bit set for group or others fails the comparison.
  EXPECT_EQ(std::filesystem::status(list_file_).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(Le32(bytes, 0), 1u);  // e-mail records
  EXPECT_EQ(Le32(bytes, 4), 2u);  // fax records
  auto mail = ReadRecord(bytes.substr(8, kMailRecord), kMailFields);
  EXPECT_EQ(mail["first"], Utf8(kJiro));
  EXPECT_EQ(mail["last"], Utf8(kSuzuki));
  EXPECT_EQ(mail["display"], "");  // the stored display name, none
  EXPECT_EQ(mail["mail"], "jiro@example.jp");
  EXPECT_EQ(mail["furigana"], Utf8(kSuzukiKana));
  EXPECT_EQ(mail["group"], Utf8(kSales));  // picked in the group's list
  EXPECT_EQ(mail["use"], "0");
  // Fax records in pick order: Sato, then Yamada.
  auto sato = ReadRecord(bytes.substr(8 + kMailRecord, kFaxRecord), kFaxFields);
  EXPECT_EQ(sato["display"], Utf8(kSatoSan));
  EXPECT_EQ(sato["first"], Utf8(kHanako));
  EXPECT_EQ(sato["fax"], "0322223333");
  EXPECT_EQ(sato["password"], "");
  // The e-mail records come first, so the second fax record starts at 8 + 1268 + 1308 = 2584.
  auto yamada = ReadRecord(bytes.substr(8 + kMailRecord + kFaxRecord, kFaxRecord), kFaxFields);
  const std::map<std::string, std::string> expected = {
      {"prefix", ""},        {"first", Utf8(kTaro)}, {"last", Utf8(kYamada)}, {"suffix", ""},
      {"display", ""},       {"company", Utf8(kSato)}, {"department", ""},     {"fax", "0311112222"},
      {"subaddress", "12"},  {"sid", "56"},          {"sep", "34"},           {"password", "pw1"},
      {"group", ""},         {"furigana", ""},       {"use", "1"},
  };
  // Compares the whole map, so fields that should be empty are checked too. The display name stays
  // empty although the dialog showed a name made up of last and first.
  EXPECT_EQ(yamada, expected);
}

TEST_F(DestinationsTest, RemovingEveryLineWritesTwoZeroCounts) {
  ASSERT_NE(Open(list_file_), nullptr);
  ASSERT_TRUE(Pick(Utf8(kSatoSan), kSelectFax));
  // Yamada's fax and e-mail: one line standing for both.
  ASSERT_TRUE(Pick(Utf8(std::string(kYamada) + " " + kTaro), kSelectFax));
  ASSERT_TRUE(Pick(Utf8(std::string(kYamada) + " " + kTaro), kSelectMail));
  HWND dialog = OpenDestinations();
  ASSERT_NE(dialog, nullptr);
  std::vector<int> pictures;
  // The control is read on the thread that owns it; the pictures are collected by reference and
  // used once the call is back.
  ASSERT_OK(automation::OnWindowThread(dialog, [&](CWnd& window) {
    auto* lines = dynamic_cast<CListCtrl*>(window.GetDlgItem(kIdLines));
    for (int row = 0; row < lines->GetItemCount(); ++row) {
      LVITEM item;
      item.mask = LVIF_IMAGE;
      item.iItem = row;
      item.iSubItem = 0;
      lines->GetItem(&item);
      pictures.push_back(item.iImage);
    }
  }));
  // Yamada, picked last, is on top: picture 7 for fax and e-mail together, 2 for Sato's fax alone.
  EXPECT_EQ(pictures, (std::vector<int>{7, 2}));
  ASSERT_OK(automation::Select(dialog, kIdLines, 0));
  ASSERT_OK(automation::Click(dialog, kIdRemove));
  // Removing the one line drops both of Yamada's picks. The stored picks change at Remove already,
  // before OK.
  EXPECT_EQ(ValidPicks(), 1);
  // Sato's line has moved up to row 0.
  ASSERT_OK(automation::Select(dialog, kIdLines, 0));
  ASSERT_OK(automation::Click(dialog, kIdRemove));
  EXPECT_EQ(ValidPicks(), 0);
  auto rows = automation::GetItems(dialog, kIdLines);
  ASSERT_OK(rows);
  EXPECT_TRUE(rows->empty());
  auto remove_enabled = automation::IsEnabled(dialog, kIdRemove);
  ASSERT_OK(remove_enabled);
  EXPECT_FALSE(*remove_enabled);
  ASSERT_OK(automation::Click(dialog, IDOK));
  EXPECT_EQ(run_->Result(), 1);
  // An e-mail count and a fax count of zero, four bytes each, with no records after them. OK
  // writes the file even for an empty list.
  EXPECT_EQ(mfd::test::ReadFileBytes(list_file_), std::string(8, '\0'));
  EXPECT_FALSE(SelectionFilesExist());
}

// The id of the control holding the focus in `dialog` (0 for none).
int FocusedId(HWND dialog) {
  // Stays -1 if the window's thread did not run the lambda, which no control id or "none" matches.
  int id = -1;
  EXPECT_OK(automation::OnWindowThread(dialog, [&](CWnd& window) {
    CWnd* focus = CWnd::GetFocus();
    // The focus may be in a window outside the dialog; that counts as none.
    id = focus != nullptr && window.IsChild(focus) ? focus->GetDlgCtrlID() : 0;
  }));
  return id;
}

TEST_F(DestinationsTest, ReturnPressesOkOnceTheFocusedRemoveIsDisabled) {
  ASSERT_NE(Open(list_file_), nullptr);
  ASSERT_TRUE(Pick(Utf8(kSatoSan), kSelectFax));
  HWND dialog = OpenDestinations();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(FocusedId(dialog), kIdLines);
  // Remove is enabled only with a line selected, and Tab passes over disabled controls, so the
  // selection has to come before the key.
  ASSERT_OK(automation::Select(dialog, kIdLines, 0));
  ASSERT_OK(automation::PressKey(dialog, 0, VK_TAB));
  // Asserted, since the space that follows presses whichever button has the focus.
  ASSERT_EQ(FocusedId(dialog), kIdRemove);
  ASSERT_OK(automation::PressKey(dialog, 0, VK_SPACE));
  auto rows = automation::GetItems(dialog, kIdLines);
  ASSERT_OK(rows);
  EXPECT_TRUE(rows->empty());
  // Remove, disabled with no line left, handed the focus on to OK.
  EXPECT_EQ(FocusedId(dialog), IDOK);
  ASSERT_OK(automation::PressKey(dialog, 0, VK_RETURN));
  EXPECT_EQ(run_->Result(), 1);
  // The eight zero bytes show that Return pressed OK, for Cancel writes no file.
  EXPECT_EQ(mfd::test::ReadFileBytes(list_file_), std::string(8, '\0'));
  EXPECT_FALSE(SelectionFilesExist());
}

TEST_F(DestinationsTest, CancelKeepsThePicks) {
  ASSERT_NE(Open(list_file_), nullptr);
  ASSERT_TRUE(Pick(Utf8(kSatoSan), kSelectFax));
  HWND dialog = OpenDestinations();
  ASSERT_NE(dialog, nullptr);
  ASSERT_OK(automation::Click(dialog, IDCANCEL));
  ASSERT_OK(automation::WaitForWindowGone(dialog));
  EXPECT_TRUE(IsWindow(window_));
  // Cancel discards neither the pick nor the viewer; only the dialog goes.
  EXPECT_EQ(ValidPicks(), 1);
  EXPECT_FALSE(std::filesystem::exists(list_file_));
  // The list shows the pick again.
  ASSERT_TRUE(Pick(Utf8(kSatoSan), kSelectFax));  // and takes it back
  // The same command on a picked contact clears the pick, so the count falls from 1 to 0. Had the
  // pick been lost at Cancel, this would have set it anew and left 1.
  EXPECT_EQ(ValidPicks(), 0);
  ASSERT_OK(automation::ClickMenuItem(window_, kExit));
  // Leaving by Exit also returns 1, so the return value alone does not tell whether a list was
  // written.
  EXPECT_EQ(run_->Result(), 1);
}

TEST_F(DestinationsTest, AnUnwritableListFileKeepsTheDialogAndThePicks) {
  // The folder "missing" is never created, so the list file in it cannot be opened for writing.
  ASSERT_NE(Open(mfd::test::SandboxDir() / "missing" / "FaxData"), nullptr);
  ASSERT_TRUE(Pick(Utf8(kSatoSan), kSelectFax));
  HWND dialog = OpenDestinations();
  ASSERT_NE(dialog, nullptr);
  ASSERT_OK(automation::Click(dialog, IDOK));
  auto box = automation::AnswerMessageBox(IDOK);
  ASSERT_OK(box);
  EXPECT_EQ(box->text, Text(910));
  EXPECT_EQ(box->caption, Text(58));
  // The mask keeps the icon bits of the box's type and leaves out the button bits, which this test
  // does not check.
  EXPECT_EQ(box->type & 0xF0, static_cast<UINT>(MB_ICONERROR));
  EXPECT_TRUE(IsWindow(dialog));
  // The failed write must not clear the picks, so that the user can try again or cancel.
  EXPECT_EQ(ValidPicks(), 1);
  auto rows = automation::GetItems(dialog, kIdLines);
  ASSERT_OK(rows);
  EXPECT_EQ(rows->size(), 1u);
  // The dialog is still open after the error, so it is closed first; then Exit lets the entry
  // return.
  ASSERT_OK(automation::Click(dialog, IDCANCEL));
  ASSERT_OK(automation::WaitForWindowGone(dialog));
  ASSERT_OK(automation::ClickMenuItem(window_, kExit));
  EXPECT_EQ(run_->Result(), 1);
}

}  // namespace
}  // namespace bookview_test
