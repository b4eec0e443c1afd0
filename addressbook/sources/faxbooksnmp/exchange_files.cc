/*
 * Turns the rows read from a device into the text of the two exchange files. ContactLine and
 * GroupLine build each line through a LineBuilder, which cleans the text fields, and the lines are
 * joined in memory before WriteFile is called. The order of the calls on the LineBuilder is the
 * order of the fields in the line, so it is part of the file format.
 */
#include "addressbook/sources/faxbooksnmp/exchange_files.h"

#include <optional>

#include "common/abfiles/device_book_files.h"
#include "common/ansitext/ansi_text.h"
#include "platform/win32/private_file.h"

namespace mfd::faxbooksnmp {
namespace {

using abfiles::kDeviceFieldSeparator;

class LineBuilder {
 public:
  explicit LineBuilder(UINT code_page) : code_page_(code_page) {}

  template <std::size_t N>
  void Text(const char (&field)[N]) {
    std::size_t length = ansitext::FieldTextLength(code_page_, field, N);
    line_ += SanitizeFieldText(std::string_view(field, length));
    line_ += kDeviceFieldSeparator;
  }
  void Number(std::int32_t value) {
    line_ += std::to_string(value);
    line_ += kDeviceFieldSeparator;
  }
  // Moves the text out, so this must be the last call on a builder.
  std::string End() {
    line_ += abfiles::kDeviceLineEnd;
    return std::move(line_);
  }

 private:
  UINT code_page_;
  std::string line_;
};

// A new private file replaces whatever was at the path (a link is replaced,
// never written through).
int WriteFile(const std::optional<std::string>& path, const std::string& content) {
  if (!path) return kFileNotCreated;
  return win32::WritePrivateFile(*path, content) ? kFileWritten : kFileNotCreated;
}

}  // namespace

// Each replacement is one blank for one byte, so the length stays the same. A star between two
// slashes is replaced; so is one after a slash at the very end, because LineBuilder appends the
// separator right there.
std::string SanitizeFieldText(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    char& c = out[i];
    if (c == '\r' || c == '\n') {
      c = ' ';
    } else if (c == '*' && i > 0 && out[i - 1] == '/' &&
               (i + 1 == out.size() || out[i + 1] == '/')) {
      c = ' ';
    }
  }
  return out;
}

std::string ContactLine(const DeviceContactRow& row, UINT code_page) {
  LineBuilder line(code_page);
  line.Text(row.furigana);
  line.Text(row.first_name);
  line.Text(row.last_name);
  line.Text(row.company);
  line.Text(row.department);
  line.Text(row.fax1);
  line.Text(row.fax2);
  line.Text(row.email);
  line.Text(row.notes);
  line.Text(row.prefix);
  line.Text(row.suffix);
  line.Text(row.display_name);
  line.Text(row.one_touch_id);
  line.Text(row.SubAddress);
  line.Text(row.SenderIdentification);
  line.Text(row.SEP);
  line.Text(row.Password);
  // These are fields 18 to 30, 13 values with the unfed kOptionType among them, so a new option
  // would shift every later field.
  for (std::int32_t option : row.options) line.Number(option);
  line.Text(row.security1);
  line.Text(row.security2);
  line.Text(row.security3);
  line.Number(row.device_entry_id);
  // 0 here marks a row whose columns were not all asked for.
  line.Number(row.row_read);
  return line.End();
}

std::string GroupLine(const DeviceGroupRow& row, UINT code_page) {
  LineBuilder line(code_page);
  line.Number(row.column2);
  line.Text(row.name);
  line.Number(row.column5);
  line.Text(row.column6);
  line.Text(row.column7);
  line.Number(row.member_id);
  line.Number(row.member_type);
  line.Number(row.group_code);
  line.Text(row.furigana);
  return line.End();
}

int WriteDeviceContactFile(std::string_view address, std::span<const DeviceContactRow> rows,
                           UINT code_page) {
  std::string content;
  // Rows the walk did not reach are written too, as empty texts and zeros, so there is one line
  // per row counted; no rows give empty content.
  for (const DeviceContactRow& row : rows) content += ContactLine(row, code_page);
  return WriteFile(abfiles::DeviceContactFilePath(address), content);
}

int WriteDeviceGroupFile(std::string_view address, std::span<const DeviceGroupRow> rows,
                         UINT code_page) {
  std::string content;
  for (const DeviceGroupRow& row : rows) content += GroupLine(row, code_page);
  return WriteFile(abfiles::DeviceGroupFilePath(address), content);
}

}  // namespace mfd::faxbooksnmp
