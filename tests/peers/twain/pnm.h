// Pages as the host writes them: binary PNM (P4 black and white, P5 grey,
// P6 colour) from a transferred bitmap or from rows sent in memory buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/twain/twain.h"

namespace mfd::test {

// A packed DIB (native transfer): 1-bit pages become P4 (a pixel whose
// colour is dark is black), 8-bit pages P5 when the colour table is grey and
// P6 otherwise, 24- and 32-bit pages P6. Nothing for a damaged bitmap or
// another depth.
std::optional<std::string> PnmFromDib(std::span<const std::uint8_t> dib);

// Rows of `bytes_per_row` bytes each, top row first, as a memory transfer
// sends them for the page `info` describes: 1 bit with 0 for black (the
// source's pixel flavour), 8-bit grey, 24-bit RGB. Nothing when the rows do
// not fill the page or for another depth.
std::optional<std::string> PnmFromRows(const TW_IMAGEINFO& info, std::span<const std::uint8_t> rows,
                                       std::size_t bytes_per_row);

}  // namespace mfd::test
