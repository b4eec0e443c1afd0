// Decoding of the box service's JSON replies into the library's records.
//
// Fields are found by name and checked by type and range; a text must fit
// its field in the ANSI code page (255 bytes and the terminator); a list's
// "count" must equal the length of its array, a folder entry carries a
// document count and a document entry its page fields, page numbers of a
// list rise strictly. Arrays and objects nest 32 levels deep at most: a
// deeper reply is refused where the parser reaches level 33, without
// reading on. Anything else fails with kMalformed (naming the field) and
// nothing is filled. Bytes of a record that the reply does not set stay
// zero; the page-location bytes of page records are the caller's job.
#pragma once

#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/boxaccess/box_access.h"

namespace mfd::boxaccess {

struct DeviceInfo {
  std::string name;
  DWORD time = 0;
};

Result<DeviceInfo> DecodeDevice(std::string_view body);
Result<BOX_ENGINE_INFO> DecodeEngineInfo(std::string_view body);
Result<std::vector<BOX_RECORD>> DecodeBoxList(std::string_view body);
Result<BOX_PROPERTY> DecodeBoxProperty(std::string_view body);
Result<BOX_COLLECTION_ENTRY> DecodeEntry(std::string_view body);
Result<std::vector<BOX_COLLECTION_ENTRY>> DecodeCollection(std::string_view body);
Result<BOX_PAGE_RECORD> DecodePageRecord(std::string_view body);
Result<std::vector<BOX_PAGE_RECORD>> DecodePageList(std::string_view body);

// The code of a failure reply ({"code": N}, N non-zero); kMalformed when
// the body holds none.
Result<DWORD> DecodeFailureCode(std::string_view body);

}  // namespace mfd::boxaccess
