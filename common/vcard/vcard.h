// A vCard as the reader gives it: the properties of one BEGIN:VCARD ..
// END:VCARD block, their texts already decoded to UTF-8.
#pragma once

#include <string>
#include <vector>

namespace mfd::vcard {

struct Property {
  std::string name;                 // upper-case, without its group prefix
  std::vector<std::string> types;   // upper-case TYPE values, 2.1 bare ones included
  // The value split at unescaped ';' and unescaped (\n, \, \; \\); a value
  // without ';' is one component.
  std::vector<std::string> components;

  bool HasType(std::string_view type) const;
  const std::string& Component(std::size_t index) const;  // empty past the end
  // The value of an unstructured property: the components joined by ';'.
  std::string Text() const;
};

struct Card {
  std::string version;  // "2.1", "3.0", "4.0" as the card says; may be empty
  std::vector<Property> properties;

  const Property* Find(std::string_view name) const;  // first one, or null
};

}  // namespace mfd::vcard
