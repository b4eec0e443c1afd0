// PDF on libhpdf: 1-bit pages go in as CCITT G4 images (libhpdf's own
// encoder), grey and colour pages as DCT images made with libjpeg at the
// caller's quality. libhpdf reports errors to a handler and then returns
// an error status; the handler only keeps the code.

#include <hpdf.h>

#include "platform/boxaccess/document_writer.h"

namespace mfd::boxaccess {
namespace {

void KeepError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  auto* last = static_cast<HPDF_STATUS*>(user);
  if (*last == 0) *last = error ? error : detail;
}

class PdfWriter final : public DocumentWriter {
 public:
  PdfWriter() : pdf_(HPDF_New(KeepError, &last_error_)) {
    if (pdf_) HPDF_SetCompressionMode(pdf_, HPDF_COMP_ALL);
  }
  ~PdfWriter() override {
    if (pdf_) HPDF_Free(pdf_);
  }
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  Result<void> AddPage(const Raster& page, int quality) override {
    if (!pdf_) return Fail("libhpdf cannot start a document");
    // The image first: a page that cannot be made adds nothing.
    HPDF_Image image = nullptr;
    if (page.kind == Raster::Kind::kBilevel) {
      // libhpdf's flag only names the /BlackIs1 it writes; its G4 encoder
      // takes 1 bits as black either way, which the default (false) decodes
      // as black.
      image = HPDF_Image_LoadRaw1BitImageFromMem(
          pdf_, page.rows.data(), static_cast<HPDF_UINT>(page.width),
          static_cast<HPDF_UINT>(page.height), static_cast<HPDF_UINT>(page.stride()),
          /*black_is1=*/HPDF_FALSE, /*top_is_first=*/HPDF_TRUE);
    } else {
      auto jpeg = EncodeJpeg(page, quality);
      if (!jpeg) return jpeg.error();
      image = HPDF_LoadJpegImageFromMem(pdf_, reinterpret_cast<const HPDF_BYTE*>(jpeg->data()),
                                        static_cast<HPDF_UINT>(jpeg->size()));
    }
    if (!image) return Fail("libhpdf cannot take the page image");
    HPDF_Page pdf_page = HPDF_AddPage(pdf_);
    if (!pdf_page) return Fail("libhpdf cannot add a page");
    float width = page.width * 72.0f / static_cast<float>(page.x_dpi);
    float height = page.height * 72.0f / static_cast<float>(page.y_dpi);
    if (HPDF_Page_SetWidth(pdf_page, width) != HPDF_OK ||
        HPDF_Page_SetHeight(pdf_page, height) != HPDF_OK ||
        HPDF_Page_DrawImage(pdf_page, image, 0, 0, width, height) != HPDF_OK) {
      return Fail("libhpdf cannot draw the page");
    }
    ++pages_;
    return {};
  }

  Result<std::string> Finish() override {
    if (pages_ == 0) return Error{ErrorKind::kInvalidArgument, "no page was added", 0};
    if (HPDF_SaveToStream(pdf_) != HPDF_OK) return Fail("libhpdf cannot save");
    std::string bytes(HPDF_GetStreamSize(pdf_), '\0');
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    if (HPDF_ReadFromStream(pdf_, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size) != HPDF_OK &&
        size != bytes.size()) {
      return Fail("libhpdf cannot hand the file over");
    }
    bytes.resize(size);
    return bytes;
  }

 private:
  Error Fail(const char* what) {
    Error error{ErrorKind::kIo, what, 0};
    error.message += " (libhpdf error " + std::to_string(last_error_) + ")";
    last_error_ = 0;
    if (pdf_) HPDF_ResetError(pdf_);
    return error;
  }

  HPDF_STATUS last_error_ = 0;
  HPDF_Doc pdf_;
  int pages_ = 0;
};

}  // namespace

std::unique_ptr<DocumentWriter> NewPdfWriter() { return std::make_unique<PdfWriter>(); }

}  // namespace mfd::boxaccess
