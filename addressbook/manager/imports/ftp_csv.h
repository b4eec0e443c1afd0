// The three CSV files a device exports for the FTP import: contacts
// (35 columns), groups (6) and group members (4), each with a header line.
// Records follow RFC 4180: a field in double quotes may hold commas, line
// breaks and doubled quotes (read as one); records end with CRLF or LF.
// Text is taken as bytes (the device's code page), never re-coded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bookapi/contactdb.h"

namespace mfd::bookmgr {

inline constexpr std::string_view kFtpContactHeader =
    R"("AdrTotalCnt","AdrID","Kana","LastName","FirstName","PhoneNumber","2ndPhone","SUB",)"
    R"("SID","SEP","PWD","Foreign","SendType","ECM","Connection","TxReport","OffRampGateway",)"
    R"("OutGoingLevel","ShortProtocol","MailAdr","LineMonitor","Resolution",)"
    R"("CompressionFormat","PageWidth","IFAXMode","ColorMode","OrganizationName",)"
    R"("OrganizationUnit","Comments","CreateDate","LastModify","AccessOwner","Password",)"
    R"("BodyPrint","OnetuchID")";
inline constexpr std::string_view kFtpGroupHeader =
    R"("AdrGrpCnt","AdrGrpID","Name","Kana","RegCnt","OnetuchID")";
inline constexpr std::string_view kFtpMemberHeader = R"("AdrGrpSetCnt","GrpID","AdrID","Type")";

// Reads records from a whole file's bytes, never past them.
class CsvRecordReader {
 public:
  explicit CsvRecordReader(std::string_view text) : text_(text) {}

  // The next record's fields; false at the end. A quote left open runs to
  // the end of the text.
  [[nodiscard]] bool Next(std::vector<std::string>* fields);

  // The bytes of the first line (up to CR or LF), for the header check.
  static std::string_view FirstLine(std::string_view text);

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
};

// A decimal integer from the start of a numeric column (leading blanks and
// a sign allowed); 0 when it holds none.
std::int32_t NumericColumn(std::string_view text);

// Fills a cleared `entry` from a contact record; its device entry id, or
// nullopt when the record lacks columns (it is skipped).
std::optional<std::int32_t> ParseFtpContact(const std::vector<std::string>& fields,
                                            ContactEntry* entry);

struct FtpGroup {
  std::int32_t device_id = 0;
  std::string name, furigana, code;  // empty where too long
};
std::optional<FtpGroup> ParseFtpGroup(const std::vector<std::string>& fields);

struct FtpMember {
  std::int32_t group_id = 0;
  std::int32_t entry_id = 0;
  std::int32_t type = 0;
};
std::optional<FtpMember> ParseFtpMember(const std::vector<std::string>& fields);

}  // namespace mfd::bookmgr
