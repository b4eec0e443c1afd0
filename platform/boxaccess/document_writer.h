// Multi-page document writers (TIFF, PDF) that write each page out as it
// comes into a file the caller opened, so that memory holds one page at a
// time whatever the page count. The caller gives the file its final name
// once it is finished, so a file under that name is always complete.
#pragma once

#include <memory>

#include "platform/base/result.h"
#include "platform/boxaccess/document_file.h"
#include "platform/boxaccess/page_images.h"

namespace mfd::boxaccess {

class DocumentWriter {
 public:
  virtual ~DocumentWriter() = default;
  // Adds one page; `quality` (1-100) is the JPEG quality of grey and colour
  // pages. A failed page (kTooLarge past the file's limit, kIo) may leave
  // part of itself in the file: the file is then only fit to be dropped.
  virtual Result<void> AddPage(const Raster& page, int quality) = 0;
  // Completes the file; kInvalidArgument when no page was added.
  virtual Result<void> Finish() = 0;
};

// 1-bit pages CCITT G4, grey and colour pages JPEG, one directory a page.
// `file` must outlive the writer.
std::unique_ptr<DocumentWriter> NewTiffWriter(DocumentFile& file);
// 1-bit pages CCITT G4, grey and colour pages DCT, one PDF page a page,
// sized by the page's resolution.
std::unique_ptr<DocumentWriter> NewPdfWriter(DocumentFile& file);

}  // namespace mfd::boxaccess
