// CXmlFile: one XML file loaded for one call of fnOpenXmlFile or
// fnGetXmlVal, and the search for an element's integer value. Built on
// libxml2 (the system's XML DOM component has no counterpart here), which
// stays private to this file's implementation.
//
// A file is read whole into memory first: only a regular file of at most
// kXmlFileLimit bytes loads (a FIFO or device is refused without waiting,
// `-` names a file, not standard input), and compressed content is not
// inflated, so it does not parse.
//
// The parser reads no network resource, loads no DTD or external entity
// and expands no entity: an entity reference stands for nothing in the
// text. Its own nesting limit (256 levels) refuses deeper files. The search
// walks the tree without recursion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace mfd::whenbox {

// The files read here hold a few settings; far larger ones are refused.
inline constexpr std::size_t kXmlFileLimit = 4 * 1024 * 1024;

class CXmlFile {
 public:
  // Loads `path` (UTF-8) synchronously.
  explicit CXmlFile(const std::string& path);
  // Parses `bytes` as a file's content (fuzzing).
  explicit CXmlFile(std::span<const std::uint8_t> bytes);
  ~CXmlFile();
  CXmlFile(const CXmlFile&) = delete;
  CXmlFile& operator=(const CXmlFile&) = delete;

  // Whether the file loaded as XML with a document element.
  bool loaded() const;

  // Depth first from the document element in document order: the value of
  // the last element named `name` (qualified name, case-sensitive) that is
  // not inside another one; 0 when none. The value is the leading decimal
  // integer of the element's text (leading blanks skipped, at most 19
  // bytes, an optional sign), 0 when it has none, saturated to int.
  int FindValue(std::string_view name) const;

 private:
  struct Document;
  std::unique_ptr<Document> document_;
};

// The leading decimal integer of `text` as FindValue reads it.
int LeadingInteger(std::string_view text);

}  // namespace mfd::whenbox
