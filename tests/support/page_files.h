// Files of pages read back by their own validators, the way a user's
// viewer would open them: TIFF by tiffinfo, PDF by qpdf and pdfinfo, JPEG
// by djpeg, other images by ImageMagick's identify.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "tests/support/program_process.h"

namespace mfd::test {

// The pages of a TIFF file as tiffinfo reads them; -1 when it is no
// sound TIFF file.
inline int TiffPages(const std::filesystem::path& file) {
  const auto run = RunProgram("/usr/bin/tiffinfo", {"-D", file.string()});
  if (!run.ended || run.exit_code != 0 || run.errors.find("rror") != std::string::npos) return -1;
  int pages = 0;
  for (std::size_t at = run.output.find("TIFF Directory"); at != std::string::npos;
       at = run.output.find("TIFF Directory", at + 1)) {
    ++pages;
  }
  return pages;
}

// The pages of a PDF file by pdfinfo, once qpdf finds it sound; -1 else.
inline int PdfPages(const std::filesystem::path& file) {
  const auto check = RunProgram("/usr/bin/qpdf", {"--check", file.string()});
  if (!check.ended || check.exit_code != 0) return -1;
  const auto run = RunProgram("/usr/bin/pdfinfo", {file.string()});
  if (!run.ended || run.exit_code != 0) return -1;
  const std::size_t at = run.output.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(run.output.substr(at + 6));
}

inline bool IsJpeg(const std::filesystem::path& file) {
  const auto run = RunProgram("/usr/bin/djpeg", {"-outfile", "/dev/null", file.string()});
  return run.ended && run.exit_code == 0 && run.errors.empty();
}

// The format identify reads an image file in ("PBM", "PPM", "BMP3"...),
// warnings taken as failures; "" when it is no sound image.
inline std::string ImageFormat(const std::filesystem::path& file) {
  const auto run = RunProgram("/usr/bin/identify", {"-regard-warnings", "-format", "%m", file.string()});
  if (!run.ended || run.exit_code != 0 || !run.errors.empty()) return {};
  return run.output;
}

// Each file by its own reader: pages for TIFF and PDF, 1 for a JPEG; -1
// for an unsound file or another kind.
inline int PagesOf(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  if (extension == ".tif") return TiffPages(file);
  if (extension == ".pdf") return PdfPages(file);
  if (extension == ".jpg") return IsJpeg(file) ? 1 : -1;
  return -1;
}

}  // namespace mfd::test
