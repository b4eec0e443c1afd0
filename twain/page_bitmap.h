// The page bitmaps boxlib fetches (packed DIBs in global memory) as the
// transfers read them: the header with its computed fields, the block a
// native transfer hands over, and rows top first for memory transfers.
// Every read goes through the checked DIB reader, so a header that claims
// more colours or bytes than its block holds is refused, never read past.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/dib/dib.h"
#include "platform/win32/memory.h"

// Copies the block's header into `header` as a 40-byte header, with a
// biSizeImage of 0 computed as the row size times the height and a
// biClrUsed of 0 as the colour count of the bit depth; a 12-byte core
// header keeps biSize 12. False, `header` untouched, when the block is no
// packed DIB the checked reader accepts.
bool GetDibInfoHeader(HGLOBAL block, BITMAPINFOHEADER* header);
// Entries of the colour table: the core header's bit count, else biClrUsed
// when not 0, else 2, 16 or 256 for 1, 4 and 8 bits, 0 for the others.
DWORD GetDibColorCount(const BITMAPINFOHEADER& header);
// Bytes of the colour table: 3 per colour for a core header, else 4.
DWORD GetDibPaletteSize(const BITMAPINFOHEADER& header);

// Rows padded to 4 bytes: ((bits * width + 31) / 32) * 4.
std::size_t DibRowSize(int bits_per_pixel, int width);

// The block a native transfer hands to the application for `bitmap`:
// above 8 bits the same handle; at 8 bits and fewer a new block with a
// 40-byte header, the colour table the header counts and exactly the rows,
// after which `bitmap` is freed. NULL, `bitmap` kept, when it is no
// readable DIB or memory ran out.
HGLOBAL NativeTransferBlock(HGLOBAL bitmap);

// Copies `rows` rows of `bitmap`, starting `first_row` rows from the top,
// into `out` one after the other, each of the bitmap's row size; with
// `rgb_order` 3-byte pixels have their first and third bytes exchanged
// (BGR to RGB), the row's last (size mod 3) bytes copied as they are.
// 1-bit rows come as the pixel flavour says: with `zero_is_white` false
// (ICAP_PIXELFLAVOR 0) 0 is black, so rows are inverted when the page's
// colour 0 is the lighter one; with it true the other way round.
// False when the bitmap is unreadable or the rows lie outside it or `out`.
bool CopyRowsTopFirst(HGLOBAL bitmap, std::size_t first_row, std::size_t rows, bool rgb_order,
                      std::span<std::uint8_t> out, bool zero_is_white = false);
