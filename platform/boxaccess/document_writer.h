// Multi-page document writers (TIFF, PDF) that build the whole file in
// memory; the caller writes it out once it is finished, so a file on disk
// is always complete.
#pragma once

#include <memory>
#include <string>

#include "platform/base/result.h"
#include "platform/boxaccess/page_images.h"

namespace mfd::boxaccess {

class DocumentWriter {
 public:
  virtual ~DocumentWriter() = default;
  // Adds one page; `quality` (1-100) is the JPEG quality of grey and colour
  // pages. A failed page adds nothing.
  virtual Result<void> AddPage(const Raster& page, int quality) = 0;
  // The file's bytes; kInvalidArgument when no page was added.
  virtual Result<std::string> Finish() = 0;
};

// 1-bit pages CCITT G4, grey and colour pages JPEG, one directory a page.
std::unique_ptr<DocumentWriter> NewTiffWriter();
// 1-bit pages CCITT G4, grey and colour pages DCT, one PDF page a page,
// sized by the page's resolution.
std::unique_ptr<DocumentWriter> NewPdfWriter();

}  // namespace mfd::boxaccess
