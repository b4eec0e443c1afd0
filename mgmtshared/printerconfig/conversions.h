// The conversions of the printer-configuration classes: a device's paper
// and media codes into the driver's indexes, and those indexes into
// language texts. Each server gives its own tables as data (its
// config_tables.h).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/win32/types.h"

namespace mfd::mgmt {

// Language text `id` of the server's language library ("" when missing).
using TextSource = std::function<std::string(UINT id)>;

struct PaperRow {
  std::int32_t device;
  std::int32_t driver;
  std::int32_t driver_at_13;  // at input location 13
};

struct CodeRow {
  std::int32_t code;
  std::int32_t value;
};

struct TextRow {
  std::int32_t index;
  UINT text_id;
  const char* suffix;  // appended to the text ("" for none)
};

struct ConfigTables {
  std::span<const PaperRow> paper;
  // A device paper code outside the table: 0, or with `paper_default_by_
  // language` 0 for English (United States), French (Canada) and English
  // (Canada) users and 2 for everyone else.
  bool paper_default_by_language = false;
  std::span<const CodeRow> media;  // any other code gives 0
  std::span<const TextRow> media_texts;
  // The text of an index outside the text tables; the family's language
  // libraries share these ids.
  UINT media_text_default = 360;
  std::span<const TextRow> paper_texts;
  UINT paper_text_default = 433;
  // Longest option text (bytes of the ANSI code page): what the server's
  // option buffers held without their terminator.
  std::size_t max_option_text;
};

std::int32_t ConvertPaperSize(const ConfigTables& tables, std::int32_t device_code,
                              int location);
std::int32_t ConvertMediaType(const ConfigTables& tables, std::int32_t device_code);
// The texts of a driver media or paper index.
std::string MediaText(const ConfigTables& tables, std::int32_t index, const TextSource& texts);
std::string PaperText(const ConfigTables& tables, std::int32_t index, const TextSource& texts);
using IndexText = std::string (*)(const ConfigTables& tables, std::int32_t index,
                                  const TextSource& texts);

}  // namespace mfd::mgmt
