// Reader of the schema map files ("HRMap.txt", "PrintMap.txt",
// "VolqMap.txt", "VolqJMap.txt", "VolqNMap.txt" beside the provider).
//
// A map file is text in the ANSI code page, lines ending in LF or CR LF, at
// most 255 characters each. A line is a comment when two adjacent "-" come
// before its first tab; empty lines are skipped. Every other line is one
// record of 11 to 15 tab-separated fields:
//   0 name, 1 element id (non-zero), 2 OID (dotted, may be empty),
//   3 tree path (dotted, may be empty), 4 display name, 5 and 6 integer
//   columns, 7 syntax keyword, 8 access keyword, 9 default value,
//   10 kind keyword, 11-14 index element ids (0: unset).
// Numbers read like atoi (leading blanks and a sign, up to the first
// non-digit; no digits reads 0). Keywords ignore case; an unknown syntax
// stays -1, an unknown access is not-accessible, an unknown kind is row.
//
// A bad line (element id 0, a malformed OID or tree path, too few or too
// many fields, a line over 255 characters) stops the file: the records read
// before it stay, and the result names the file, the line and the reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "common/mapfile/schema.h"

namespace mfd::snmpelem {

inline constexpr std::size_t kMaxMapLineLength = 255;
inline constexpr std::size_t kMaxMapFileSize = 4 * 1024 * 1024;

// The map files, in reading order.
const std::vector<std::string>& MapFileNames();

bool IsCommentLine(std::string_view line);

// One record line (without its line end). The error offset is the field
// number that failed.
Result<SchemaRecord> ParseMapLine(std::string_view line);

// Every line of one file's text, appended to `table` with their table
// membership settled. The error's offset is the byte offset of the bad
// line; its message names the line number and the reason.
Result<void> ParseMapText(std::string_view text, SchemaTable& table);

// Reads the file at `path`: kNotFound when it is missing, kInvalidArgument
// for anything but a regular file (refused without blocking), kTooLarge
// beyond kMaxMapFileSize.
Result<void> ParseMapFile(const std::string& path, SchemaTable& table);

// Reads the five map files from `folder` in order, stopping at the first
// that fails. A failure is written to the trace and the event log.
Result<void> LoadSchema(const std::string& folder, SchemaTable& table);

}  // namespace mfd::snmpelem
