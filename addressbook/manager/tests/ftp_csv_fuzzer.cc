// The FTP import's CSV reading on any bytes: it ends, every record moves
// forward, and the fields never hold more bytes than the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "addressbook/manager/imports/ftp_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  mfd::bookmgr::CsvRecordReader reader(text);
  std::vector<std::string> fields;
  std::size_t records = 0, bytes = 0;
  while (reader.Next(&fields)) {
    if (++records > size) std::abort();  // each record takes at least one byte
    for (const std::string& field : fields) bytes += field.size();
    if (bytes > size) std::abort();
    ContactEntry entry{};
    (void)mfd::bookmgr::ParseFtpContact(fields, &entry);
    (void)mfd::bookmgr::ParseFtpGroup(fields);
    (void)mfd::bookmgr::ParseFtpMember(fields);
  }
  return 0;
}
