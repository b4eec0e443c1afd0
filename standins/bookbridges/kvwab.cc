// KVWAB's export: the vCard file named by the "WAB vCard File" setting into
// the Windows-address-book exchange file.

#include "common/abfiles/desktop_book_files.h"
#include "platform/base/export.h"
#include "standins/bookbridges/bridge_codes.h"
#include "standins/bookbridges/vcard_export.h"
#include "platform/win32/boundary.h"

extern "C" MFD_EXPORT int GetWABData() {
  using namespace mfd::bookbridges;
  return mfd::Guard("GetWABData", kBadArgument, [] {
    const std::optional<std::string> vcf = Setting(kWabFileValue);
    if (!vcf) return kNotConfigured;
    const int cards = ExportCards(*vcf, mfd::abfiles::WabExchangeFilePath());
    if (cards < 0) return cards;
    return cards == 0 ? kNoCard : 0;
  });
}
