// The search dialog under code page 932: the furigana field follows the
// chosen book on both pages, and a furigana value must be katakana.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "addressbook/manager/resources/search_ids.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "platform/registry/registry.h"
#include "tests/support/assert_ok.h"

namespace bookmgr_test {
namespace {

using namespace mfd::bookmgr;

// The code page is read once per process, before the first test touches it.
const bool kCodePageSet = setenv("ANSI_CODEPAGE", "932", 1) == 0;

class SearchDialog932Test : public ManagerTest {
 protected:
  void Find(const std::function<void(HWND)>& driver) {
    ASSERT_TRUE(kCodePageSet);
    Manager manager;
    FindContactState state{.entryCount = 0, .faxAllowed = 1, .mailAllowed = 1, .maxDestinations = 9,
                           .selectedCount = 0, .faxCount = 0, .mailCount = 0};
    RunExport<int>([&] { return manager.find_contact(1, 0, &state); },
                   [&] {
                     auto dialog = automation::WaitForDialog(kSearchTemplate, std::chrono::seconds(10));
                     ASSERT_OK(dialog);
                     driver(*dialog);
                     EXPECT_OK(automation::Click(*dialog, kIdCloseSearch));
                   });
  }
};

TEST_F(SearchDialog932Test, FuriganaFollowsTheBook) {
  mfd::registry::Key::Create(HKEY_CURRENT_USER, "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility")
      .SetDword("XJ3030", 1);
  Find([](HWND dialog) {
    EXPECT_TRUE(*automation::IsVisible(dialog, kIdSimpleFurigana));
    struct Case {
      int source;
      bool usable;
    };
    // Private, device (family flag 1), MAPI, Windows book.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{0, true}, Case{3, false}}) {
      SCOPED_TRACE(c.source);
      ASSERT_OK(automation::Select(dialog, kIdDataSource, c.source));
      EXPECT_EQ(*automation::IsEnabled(dialog, kIdSimpleFurigana), c.usable);
    }
    ASSERT_OK(automation::Select(dialog, kIdDataSource, 0));
    ASSERT_OK(automation::SetText(dialog, kIdSimpleFurigana, "abc"));
    ASSERT_OK(automation::Click(dialog, kIdSearch));
    EXPECT_EQ(AnswerBox(), Text(468));
    EXPECT_EQ(*automation::GetText(dialog, kIdSimpleFurigana), "");
    EXPECT_EQ(WaitForFocus(dialog, kIdSimpleFurigana), kIdSimpleFurigana);

    // The criteria page: a furigana line goes with the field when the book
    // has none.
    ASSERT_OK(automation::Select(dialog, kIdSearchTab, 1));
    EXPECT_EQ(WaitForFocus(dialog, kIdField), kIdField);
    auto fields = automation::GetItems(dialog, kIdField);
    ASSERT_EQ(fields->size(), 8u);
    EXPECT_EQ(fields->back(), Text(239));
    ASSERT_OK(automation::Select(dialog, kIdField, 7));
    ASSERT_OK(automation::SetText(dialog, kIdValue, "\xE3\x82\xA2"));  // katakana A
    ASSERT_OK(automation::Click(dialog, kIdAddCriterion));
    ASSERT_OK(automation::Select(dialog, kIdField, 0));
    ASSERT_OK(automation::SetText(dialog, kIdValue, "x"));
    ASSERT_OK(automation::Click(dialog, kIdAddCriterion));
    ASSERT_EQ(automation::GetItems(dialog, kIdCriteria)->size(), 2u);
    ASSERT_OK(automation::Select(dialog, kIdDataSource, 2));
    EXPECT_EQ(automation::GetItems(dialog, kIdField)->size(), 7u);
    EXPECT_EQ(*automation::GetItems(dialog, kIdCriteria), std::vector<std::string>{Text(119) + " " + Text(132) + " x"});
    ASSERT_OK(automation::Select(dialog, kIdDataSource, 0));
    EXPECT_EQ(automation::GetItems(dialog, kIdField)->size(), 8u);
  });
}

}  // namespace
}  // namespace bookmgr_test
