/*
 * Drives a search in the viewer from the test thread and reports each step as an AssertionResult,
 * so a caller learns which step failed. PickFaxesBySearch chains the steps: OpenSearch supplies
 * the dialog handle the later ones act on, SearchByName fills the results, SelectEveryRow marks
 * them and SelectForFax confirms the choice. CancelDestinations deals with the dialog that can
 * follow, and PicksOfBook counts matching entries in the stored selection file.
 */
#include "addressbook/viewer/tests/viewer_search.h"

#include "addressbook/manager/resources/search_ids.h"
#include "addressbook/manager/resources/settings_ids.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "common/abfiles/selection_files.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "platform/win32/text.h"
#include "tests/support/wait.h"

namespace bookview_test {
namespace {

namespace ids = mfd::bookmgr;

constexpr UINT kDestinationsTemplate = 3033;
constexpr int kMostPicks = 400;

// Asks for rows 0, 1, 2 and so on until one can't be read: with three rows, index 3 fails and the
// count is 3. An empty list gives 0.
std::size_t RowCount(HWND dialog) {
  std::size_t rows = 0;
  while (automation::GetRow(dialog, ids::kIdResults, static_cast<int>(rows)).ok()) ++rows;
  return rows;
}

}  // namespace

testing::AssertionResult OpenSearch(HWND window, HWND* dialog) {
  // Posting returns before the command is handled, so this thread can wait for the dialog even if
  // the handler doesn't return until the dialog closes.
  if (!PostMessage(window, WM_COMMAND, kFind, 0)) return testing::AssertionFailure() << "Find not posted";
  auto found = automation::WaitForDialog(ids::kSearchTemplate, std::chrono::seconds(20));
  if (!found.ok()) return testing::AssertionFailure() << "no search dialog: " << found.error().message;
  *dialog = *found;
  return testing::AssertionSuccess();
}

testing::AssertionResult SearchByName(HWND dialog, int source, const std::string& name, std::size_t rows) {
  if (!automation::Select(dialog, ids::kIdDataSource, source).ok() ||
      !automation::SetText(dialog, ids::kIdName, name).ok() || !automation::Click(dialog, ids::kIdSearch).ok()) {
    return testing::AssertionFailure() << "the search could not be started";
  }
  // A directory search runs on a worker: Search is offered again at its end.
  const bool ended = mfd::test::WaitUntil(
      [&] {
        auto search = automation::IsEnabled(dialog, ids::kIdSearch);
        auto stop = automation::IsEnabled(dialog, ids::kIdStop);
        // Both buttons and the row count must agree in the same poll. The count is exact: with
        // rows at 3, a search that ends with 4 runs into the time limit.
        return search.ok() && *search && stop.ok() && !*stop && RowCount(dialog) == rows;
      },
      std::chrono::seconds(60));
  if (!ended) return testing::AssertionFailure() << RowCount(dialog) << " rows, not " << rows;
  return testing::AssertionSuccess();
}

testing::AssertionResult SelectEveryRow(HWND dialog) {
  auto selected = automation::OnWindowThread(dialog, [](CWnd& search) {
    auto* list = dynamic_cast<CListCtrl*>(search.GetDlgItem(ids::kIdResults));
    for (int row = 0; list != nullptr && row < list->GetItemCount(); ++row) {
      // State and mask both name LVIS_SELECTED, so focus and the other item states keep their
      // values.
      list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
  });
  if (!selected.ok()) return testing::AssertionFailure() << "the rows could not be selected";
  return testing::AssertionSuccess();
}

testing::AssertionResult SelectForFax(HWND dialog) {
  if (!automation::Click(dialog, ids::kIdSelect).ok()) return testing::AssertionFailure() << "Select not clicked";
  auto kinds = automation::WaitForDialog(ids::kDestSelectionTemplate, std::chrono::seconds(20));
  if (!kinds.ok()) return testing::AssertionFailure() << "no destination-kind dialog";
  if (!automation::SetCheck(*kinds, ids::kIdDestFax, 1).ok() || !automation::Click(*kinds, IDOK).ok()) {
    return testing::AssertionFailure() << "the kinds could not be chosen";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult PickFaxesBySearch(HWND window, int source, const std::string& name, std::size_t rows) {
  HWND dialog = nullptr;
  // The first step to fail returns its own message, so no later step acts on a dialog that isn't
  // ready.
  if (auto opened = OpenSearch(window, &dialog); !opened) return opened;
  if (auto searched = SearchByName(dialog, source, name, rows); !searched) return searched;
  if (auto selected = SelectEveryRow(dialog); !selected) return selected;
  if (auto chosen = SelectForFax(dialog); !chosen) return chosen;
  // Generous: the window may ask a device about the picks first, a silent
  // one for seconds, more on a busy machine.
  if (!automation::WaitForWindowGone(dialog, std::chrono::seconds(60)).ok()) {
    return testing::AssertionFailure() << "the search dialog stayed";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult CancelDestinations(HWND window) {
  auto found = automation::WaitForDialog(kDestinationsTemplate, std::chrono::seconds(60));
  if (!found.ok()) return testing::AssertionFailure() << "no Destinations dialog: " << found.error().message;
  if (!automation::Click(*found, IDCANCEL).ok() ||
      !automation::WaitForWindowGone(*found, std::chrono::seconds(20)).ok()) {
    return testing::AssertionFailure() << "the Destinations dialog stayed";
  }
  const bool back = mfd::test::WaitUntil(
      [&] {
        // Starts false on each poll and is set on the viewer's thread, so a call that fails can't
        // pass for an enabled window.
        bool enabled = false;
        return automation::OnWindowThread(window, [&](CWnd& w) { enabled = w.IsWindowEnabled() != FALSE; }).ok() &&
               enabled;
      },
      std::chrono::seconds(20));
  if (!back) return testing::AssertionFailure() << "the viewer stayed disabled";
  return testing::AssertionSuccess();
}

std::size_t PicksOfBook(UINT book_text) {
  auto file = mfd::abfiles::SelectionFile::Load(mfd::abfiles::SelectionFileKind::kContactPicks,
                                                mfd::win32::ToAnsi(Text(243)));
  EXPECT_TRUE(file.ok());
  // EXPECT_TRUE records the failure but goes on, and ASSERT_TRUE can't be used in a function that
  // returns a value, so this return keeps a failed load from being read below.
  if (!file.ok()) return 0;
  const std::string book = mfd::win32::ToAnsi(Text(book_text));
  std::size_t picks = 0;
  for (int index = 0; index < kMostPicks; ++index) {
    // An empty slot is skipped and doesn't end the scan: with entries in slots 0 and 2, both are
    // compared.
    if (file->HasEntry(index) && file->ReadContact(index).book == book) ++picks;
  }
  return picks;
}

}  // namespace bookview_test
