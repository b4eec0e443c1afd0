// FindContact: the address search dialog, modal, with the caller's sort and
// destination counters; the counters come back, and the search's outcome
// (0 book search, 1 Add to book, 2 Select) is the answer.

#include "addressbook/manager/dialog_kit/sheet_help.h"
#include "addressbook/manager/manager_app.h"
#include "addressbook/manager/manager_exports.h"
#include "addressbook/manager/resource_scope.h"
#include "addressbook/manager/search/search_dialog.h"

namespace mfd::bookmgr {

int FindContact(char ascending, int sort_field, FindContactState* state) {
  if (state == nullptr) return TheApp().searchOutcome;
  const ResourceScope resources;
  CMNGRSearchDlg dialog(CallerWindow());
  dialog.sortDescending = ascending == 0 ? 1 : 0;
  dialog.sortColumn = sort_field + 1;
  dialog.faxAllowed = state->faxAllowed;
  dialog.mailAllowed = state->mailAllowed;
  dialog.entryCount = state->entryCount;
  dialog.selectedCount = state->selectedCount;
  dialog.maxDestinations = state->maxDestinations;
  dialog.faxCount = state->faxCount;
  dialog.mailCount = state->mailCount;
  dialog.DoModal();
  state->entryCount = dialog.entryCount;
  state->selectedCount = dialog.selectedCount;
  state->faxCount = dialog.faxCount;
  state->mailCount = dialog.mailCount;
  return TheApp().searchOutcome;
}

}  // namespace mfd::bookmgr
