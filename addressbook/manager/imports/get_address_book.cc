// GetAddressBook: copies an outside book into its copy in the private
// database: the device book (text 60) from the device, the desktop books
// (texts 61 and 62) through their bridge libraries.

#include <string>

#include "addressbook/manager/imports/desktop_book_import.h"
#include "addressbook/manager/imports/device_book_fetch.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/manager_exports.h"
#include "addressbook/manager/message_ids.h"
#include "platform/ui/cursor.h"
#include "platform/win32/trace.h"

namespace mfd::bookmgr {
namespace {

constexpr UINT kDeviceBookText = 60;
constexpr UINT kMapiBookText = 61;
constexpr UINT kWabBookText = 62;

}  // namespace

bool GetAddressBook(const char* book_name, int device) {
  const CWaitCursor wait;  // the whole call, fetch or import
  const Language language;
  if (!language) return false;
  const std::string name = book_name != nullptr ? book_name : "";
  if (name == language.AnsiText(kDeviceBookText)) return FetchDeviceBook(language, device);
  if (name == language.AnsiText(kMapiBookText)) return ImportMapiBook(language);
  if (name == language.AnsiText(kWabBookText)) return ImportWabBook(language);
  Trace("GetAddressBook: no import for this book\n");
  return false;
}

}  // namespace mfd::bookmgr
