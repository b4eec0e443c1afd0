// The exports of bookview.so: the two entry functions, bound by name by the
// fax driver's user interface and the launcher, and the resource tables.

#include <cstdint>

#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/viewer_resources.h"
#include "platform/base/export.h"
#include "platform/win32/boundary.h"

namespace {

using mfd::bookview::ViewerRequest;

// Both viewer entries run through here, each with its own name for Guard and -1 as the value that
// goes with it. The lambda holds the request by reference, which works because the request lives
// in the entry function until Run returns.
int Run(const char* where, const ViewerRequest& request) {
  return mfd::Guard(where, -1, [&] { return mfd::bookview::RunAddressViewer(request); });
}

// Splits a span into the pointer and count that a C interface can carry. The count is written
// unconditionally, so it must point to a valid object. A span owns nothing: the caller gets a view
// of the table's storage and must not free it.
template <class T>
const T* Table(std::span<const T> table, std::size_t* count) {
  *count = table.size();
  return table.data();
}

}  // namespace

extern "C" {

// Leaves new_entry and the fax and mail permissions at the defaults of ViewerRequest.
MFD_EXPORT int OpenAddressViewer(const char* printer_name, std::uint32_t max_destinations,
                                 const char* destination_file) {
  ViewerRequest request;
  request.printer_name = printer_name;
  request.max_destinations = max_destinations;
  request.destination_file = destination_file;
  return Run("OpenAddressViewer", request);
}

// The limit is signed here but unsigned in OpenAddressViewer. With C linkage the name carries no
// types, so a changed parameter would still bind and then be misread by existing callers.
MFD_EXPORT int OpenAddressViewerNew(const char* printer_name, std::int32_t max_destinations,
                                    const char* destination_file, int fax_allowed,
                                    int mail_allowed) {
  ViewerRequest request;
  request.printer_name = printer_name;
  request.max_destinations = max_destinations;
  request.destination_file = destination_file;
  request.new_entry = true;
  request.fax_allowed = fax_allowed;
  request.mail_allowed = mail_allowed;
  return Run("OpenAddressViewerNew", request);
}

MFD_EXPORT const DialogResource* MfdDialogTable(std::size_t* count) {
  return Table(mfd::bookview::DialogTable(), count);
}
MFD_EXPORT const MenuResource* MfdMenuTable(std::size_t* count) {
  return Table(mfd::bookview::MenuTable(), count);
}
MFD_EXPORT const BitmapResource* MfdBitmapTable(std::size_t* count) {
  return Table(mfd::bookview::BitmapTable(), count);
}
MFD_EXPORT const AcceleratorResource* MfdAcceleratorTable(std::size_t* count) {
  return Table(mfd::bookview::AcceleratorTable(), count);
}
MFD_EXPORT const ToolBarResource* MfdToolBarTable(std::size_t* count) {
  return Table(mfd::bookview::ToolBarTable(), count);
}
MFD_EXPORT const IconResource* MfdIconTable(std::size_t* count) {
  return Table(mfd::bookview::IconTable(), count);
}

}  // extern "C"
