// PDF written object by object as pages come: 1-bit pages as CCITT G4
// images, grey and colour pages as DCT images made with libjpeg at the
// caller's quality. Object 1 is the catalogue and object 2 the page tree,
// written last with the cross-reference table, once every page is known;
// each page adds its image, its content stream and itself. Version 1.6 for
// /UserUnit, which keeps the size of pages larger than a 1.x page box.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/boxaccess/document_writer.h"

namespace mfd::boxaccess {
namespace {

constexpr int kCatalogue = 1;
constexpr int kPageTree = 2;

// A page box side of PDF 1.x lies between these, in user units.
constexpr double kLeastSide = 3;
constexpr double kMostSide = 14400;

// Page sizes in points, written the same whatever the locale.
std::string Points(double value) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
  return std::string(text, end);
}

// The page box of a page in user units, and the unit when it is not the
// point. A page past the largest box keeps its size through a larger unit
// (/UserUnit); a side under the smallest box (a few pixels at a very high
// resolution) is widened to it, the image stretched over it.
struct PageBox {
  std::string width;
  std::string height;
  std::string unit;  // "" for points
};

PageBox BoxOf(const Raster& page) {
  const double width = page.width * 72.0 / page.x_dpi;
  const double height = page.height * 72.0 / page.y_dpi;
  double unit = 1;
  if (std::max(width, height) > kMostSide) {
    // Rounded up, so the box stays within the limit as written.
    unit = std::ceil(std::max(width, height) / kMostSide * 100) / 100;
  }
  auto side = [&](double points) {
    return Points(std::clamp(points / unit, kLeastSide, kMostSide));
  };
  return {side(width), side(height), unit == 1 ? std::string() : Points(unit)};
}

std::string ImageDictionary(const Raster& page, std::size_t length) {
  const std::string width = std::to_string(page.width);
  const std::string height = std::to_string(page.height);
  std::string dictionary = "<< /Type /XObject /Subtype /Image /Width " + width + " /Height " +
                           height + " /ColorSpace /Device" +
                           (page.kind == Raster::Kind::kRgb ? "RGB" : "Gray");
  if (page.kind == Raster::Kind::kBilevel) {
    // The G4 data codes 1 bits as black, which the default BlackIs1 false
    // decodes as black.
    dictionary += " /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " +
                  width + " /Rows " + height + " >>";
  } else {
    dictionary += " /BitsPerComponent 8 /Filter /DCTDecode";
  }
  return dictionary + " /Length " + std::to_string(length) + " >>";
}

class PdfWriter final : public DocumentWriter {
 public:
  explicit PdfWriter(DocumentFile& file) : file_(file) {}

  Result<void> AddPage(const Raster& page, int quality) override {
    // The image first: a page that cannot be made writes nothing.
    auto image = page.kind == Raster::Kind::kBilevel ? EncodeG4(page) : EncodeJpeg(page, quality);
    if (!image) return image.error();
    if (auto started = Start(); !started) return started;
    const int image_object = NextObject();
    const PageBox box = BoxOf(page);
    const std::string content = "q " + box.width + " 0 0 " + box.height + " 0 0 cm /Im1 Do Q\n";
    if (auto written = WriteStream(image_object, ImageDictionary(page, image->size()), *image); !written) {
      return written;
    }
    const int content_object = NextObject();
    if (auto written = WriteStream(content_object, "<< /Length " + std::to_string(content.size()) + " >>",
                                   content);
        !written) {
      return written;
    }
    const int page_object = NextObject();
    page_objects_.push_back(page_object);
    const std::string unit = box.unit.empty() ? "" : " /UserUnit " + box.unit;
    return WriteObject(page_object, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box.width +
                                        " " + box.height + "]" + unit + " /Resources << /XObject << /Im1 " +
                                        Reference(image_object) + " >> >> /Contents " +
                                        Reference(content_object) + " >>");
  }

  Result<void> Finish() override {
    if (page_objects_.empty()) return Error{ErrorKind::kInvalidArgument, "no page was added", 0};
    std::string kids;
    for (int object : page_objects_) kids += Reference(object) + " ";
    if (auto written = WriteObject(kPageTree, "<< /Type /Pages /Kids [ " + kids + "] /Count " +
                                                   std::to_string(page_objects_.size()) + " >>");
        !written) {
      return written;
    }
    const std::uint64_t table = file_.size();
    std::string trailer = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < offsets_.size(); ++i) {
      char entry[24];
      std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                    static_cast<unsigned long long>(offsets_[i]));
      trailer += entry;
    }
    trailer += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " +
               Reference(kCatalogue) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    return file_.Append(trailer);
  }

 private:
  static std::string Reference(int object) { return std::to_string(object) + " 0 R"; }

  // The header and the catalogue, before the first page.
  Result<void> Start() {
    if (!offsets_.empty()) return {};
    offsets_.assign(kPageTree + 1, 0);
    if (auto written = file_.Append("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n"); !written) return written;
    return WriteObject(kCatalogue, "<< /Type /Catalog /Pages 2 0 R >>");
  }

  int NextObject() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size()) - 1;
  }

  Result<void> WriteObject(int object, std::string_view body) {
    offsets_[object] = file_.size();
    return file_.Append(std::to_string(object) + " 0 obj\n" + std::string(body) + "\nendobj\n");
  }

  Result<void> WriteStream(int object, const std::string& dictionary, std::string_view data) {
    offsets_[object] = file_.size();
    if (auto written = file_.Append(std::to_string(object) + " 0 obj\n" + dictionary + "\nstream\n");
        !written) {
      return written;
    }
    if (auto written = file_.Append(data); !written) return written;
    return file_.Append("\nendstream\nendobj\n");
  }

  DocumentFile& file_;
  std::vector<std::uint64_t> offsets_;  // by object number; 0 unused
  std::vector<int> page_objects_;
};

}  // namespace

std::unique_ptr<DocumentWriter> NewPdfWriter(DocumentFile& file) {
  return std::make_unique<PdfWriter>(file);
}

}  // namespace mfd::boxaccess
