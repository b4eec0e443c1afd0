// The per-process state of glyphload (the downloaded fonts and the current
// text position) and the cover-page line layout.
//
// A call builds all its output in memory and appends it to the page file
// only when it succeeds, so a failed call (a damaged font, an unreadable
// font file, an output file that cannot be written) leaves the file and the
// state exactly as they were. Not thread-safe: one call at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/fonts/gdi_font.h"
#include "platform/pclxl/pclxl_stream.h"
#include "printdata/glyphload/soft_font.h"

namespace mfd::glyphload {

// Page geometry of the cover page, in device units.
inline constexpr std::int32_t kRightLimit = 4725;
inline constexpr std::int32_t kLastLineY = 6780;
inline constexpr pclxl::Box kClipBox = {0, 0, 4900, 6400};

enum class Outcome { kSuccess = 0, kMissingGlyph = 1, kPageEnd = 2, kFailure = 3 };

// One call of FNDLFontDownloadW/A with its text already in UTF-16.
struct DownloadRequest {
  std::u16string text;  // the whole line (at most 515 units)
  bool final_ideographic_space_to_space = true;
  TextStyle style;
  bool underline = false;
  std::int32_t offset = 0;  // nOffsetToText
  std::int32_t left_margin = 0;
  std::int32_t font_id = 0;
  std::int32_t resolution = 0;
  std::int32_t line_height = 0;
  bool tte = false;
  std::string face;         // UTF-8: face name, or the .TTE path when tte
  std::string output_path;  // UTF-8
  fonts::LogFont log_font;  // the measuring font
};

struct DownloadResult {
  Outcome outcome = Outcome::kFailure;
  std::int32_t offset = 0;     // where the next call resumes (missing glyph, page end)
  std::int32_t end_x = 0;      // chFont: x after the part written before a missing glyph
};

// Text run layout on the current position; see LayOut.
struct LayoutInput {
  std::u16string_view text;
  std::span<const std::uint32_t> glyphs;
  std::span<const std::int32_t> advances;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t left_margin = 0;
  std::int32_t line_height = 0;
  std::optional<fonts::OutlineTextMetrics> underline;
};

struct LayoutResult {
  Outcome outcome = Outcome::kSuccess;
  std::int32_t written = 0;  // characters written
  std::optional<std::int32_t> end_x;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Writes the text as runs of at most a line each, breaking after the last
// space that keeps the line within kRightLimit; stops before a character
// without a glyph, or before a line that would start below kLastLineY.
LayoutResult LayOut(const LayoutInput& in, pclxl::Stream& out);

class Session {
 public:
  static Session& Instance();

  DownloadResult Download(const DownloadRequest& request);
  std::int32_t SetCursor(std::int32_t x, std::int32_t y);
  std::int32_t cursor_y() const { return y_; }
  void RemoveFont(std::int32_t font_id);

 private:
  DownloadedFont* Find(std::int32_t font_id) const;

  bool has_list_ = false;
  std::string list_output_path_;
  std::vector<std::unique_ptr<DownloadedFont>> fonts_;
  std::int32_t x_ = 0;
  std::int32_t y_ = 0;
};

}  // namespace mfd::glyphload
