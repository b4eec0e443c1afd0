#include "driverhelpers/whenbox/xml_file.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/win32/private_file.h"

namespace mfd::whenbox {
namespace {

// No network, no DTD, no entity expansion (no XML_PARSE_NOENT,
// XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR, XML_PARSE_DTDVALID or
// XML_PARSE_XINCLUDE), no messages on the process's error stream.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// The part of an element's text FindValue reads.
constexpr std::size_t kValueBytes = 19;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string QualifiedName(const xmlNode* node) {
  std::string name = reinterpret_cast<const char*>(node->name);
  if (node->ns != nullptr && node->ns->prefix != nullptr) {
    name = std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":" + name;
  }
  return name;
}

// The next node after `node` in document order below `top`, not descending
// into `node` itself when `skip_children` is set; null at the end.
const xmlNode* Next(const xmlNode* node, const xmlNode* top, bool skip_children) {
  if (!skip_children && node->children != nullptr) return node->children;
  while (node != top) {
    if (node->next != nullptr) return node->next;
    node = node->parent;
  }
  return nullptr;
}

// The element's text as far as FindValue reads it: its text and CDATA
// below it in document order, leading blanks left out, at most
// kValueBytes bytes. Entity references add nothing.
std::string ValueText(const xmlNode* element) {
  std::string text;
  for (const xmlNode* node = Next(element, element, false); node != nullptr;
       node = Next(node, element, node->type == XML_ENTITY_REF_NODE)) {
    if (node->type != XML_TEXT_NODE && node->type != XML_CDATA_SECTION_NODE) continue;
    if (node->content == nullptr) continue;
    for (const char* c = reinterpret_cast<const char*>(node->content); *c != '\0'; ++c) {
      if (text.empty() && IsBlank(*c)) continue;
      text += *c;
      if (text.size() == kValueBytes) return text;
    }
  }
  return text;
}

// libxml2 wants its first initialisation on one thread.
void InitParser() {
  static const bool initialised = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialised;
}

// The parser on bytes in memory: unlike on a path, it inflates nothing
// and never takes `-` for standard input.
xmlDoc* Parse(std::span<const std::uint8_t> bytes, const char* url) {
  if (bytes.size() > INT_MAX) return nullptr;
  InitParser();
  return xmlReadMemory(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<int>(bytes.size()), url, nullptr, kParseOptions);
}

xmlDoc* ParseFile(const std::string& path) {
  const Result<std::string> content = win32::ReadRegularFile(path, kXmlFileLimit);
  if (!content) return nullptr;
  return Parse(std::span(reinterpret_cast<const std::uint8_t*>(content->data()), content->size()),
               path.c_str());
}

}  // namespace

struct CXmlFile::Document {
  explicit Document(xmlDoc* doc) : doc(doc) {}
  ~Document() {
    if (doc != nullptr) xmlFreeDoc(doc);
  }
  xmlDoc* doc;
};

CXmlFile::CXmlFile(const std::string& path)
    : document_(std::make_unique<Document>(ParseFile(path))) {}

CXmlFile::CXmlFile(std::span<const std::uint8_t> bytes)
    : document_(std::make_unique<Document>(Parse(bytes, "memory.xml"))) {}

CXmlFile::~CXmlFile() = default;

bool CXmlFile::loaded() const {
  return document_->doc != nullptr && xmlDocGetRootElement(document_->doc) != nullptr;
}

int CXmlFile::FindValue(std::string_view name) const {
  if (!loaded()) return 0;
  const xmlNode* root = xmlDocGetRootElement(document_->doc);
  int value = 0;
  const xmlNode* node = root;
  while (node != nullptr) {
    const bool match = node->type == XML_ELEMENT_NODE && QualifiedName(node) == name;
    if (match) value = LeadingInteger(ValueText(node));
    node = Next(node, root, match || node->type == XML_ENTITY_REF_NODE);
  }
  return value;
}

int LeadingInteger(std::string_view text) {
  text = text.substr(0, kValueBytes);
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  constexpr long long kBeyondInt = static_cast<long long>(INT_MAX) + 2;
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = std::min(magnitude * 10 + (text[i] - '0'), kBeyondInt);
  }
  const long long value = negative ? -magnitude : magnitude;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace mfd::whenbox
