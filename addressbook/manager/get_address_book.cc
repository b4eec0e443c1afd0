// GetAddressBook: copies an outside book into its copy in the private
// database. The device book (text 60) is fetched from the device; the
// desktop books are not served by this build yet.

#include <string>

#include "addressbook/manager/device_book_fetch.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/manager_exports.h"
#include "addressbook/manager/message_ids.h"
#include "platform/win32/trace.h"

namespace mfd::bookmgr {
namespace {

constexpr UINT kDeviceBookText = 60;

}  // namespace

bool GetAddressBook(const char* book_name, int device) {
  const Language language;
  if (!language) return false;
  const std::string name = book_name != nullptr ? book_name : "";
  if (name == language.AnsiText(kDeviceBookText)) return FetchDeviceBook(language, device);
  Trace("GetAddressBook: no import for this book\n");
  return false;
}

}  // namespace mfd::bookmgr
