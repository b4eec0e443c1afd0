/*
 * Walks, cuts, copies, compares and folds byte strings under the code page the caller passes in;
 * no state is kept between calls. Steps run forward from a known character boundary, because a
 * byte seen alone cannot be told apart as lead or trail. The fixed-width functions first look for
 * a NUL within the width and cut at a boundary only when there is none. The text functions step
 * with NextBoundary, so they agree on where characters start and on counting a lead byte at the
 * very end as one character.
 */
#include "common/ansitext/ansi_text.h"

#include <cstring>

#include "platform/win32/text.h"

namespace mfd::ansitext {

UINT ProcessCodePage() { return win32::AnsiCodePage(); }

bool IsLeadByte(UINT code_page, unsigned char byte) {
  switch (code_page) {
    case 932:  // Shift-JIS
      // The gap between the two ranges matters: 0xA1-0xDF are single-byte half-width katakana in
      // Shift-JIS, so 0xB1 must not swallow the byte after it.
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:  // GBK
    case 949:  // Unified Hangul Code
    case 950:  // Big5
      return byte >= 0x81 && byte <= 0xFE;
    default:
      return false;
  }
}

std::size_t NextBoundary(UINT code_page, std::string_view text, std::size_t pos) {
  // A lead byte in last place advances by one, so from any position inside the text the result
  // never passes text.size(). Callers rely on this to read text[pos + 1] whenever the step was
  // two.
  if (pos + 1 < text.size() && IsLeadByte(code_page, static_cast<unsigned char>(text[pos]))) {
    return pos + 2;
  }
  return pos + 1;
}

namespace {

// The longest prefix of at most `limit` bytes of `text` (`available` bytes
// readable) that ends on a character boundary.
std::size_t CutAtBoundary(UINT code_page, const char* text, std::size_t available,
                          std::size_t limit) {
  std::size_t pos = 0;
  while (pos < limit) {
    const bool lead = IsLeadByte(code_page, static_cast<unsigned char>(text[pos]));
    // `available` rather than `limit` decides whether a trail byte exists. With "ab\x82\xa0" under
    // 932 and limit 3, the step at 2 is two bytes, 4 exceeds 3, and the cut falls at 2.
    const std::size_t step = lead && pos + 1 < available ? 2 : 1;
    if (pos + step > limit) break;
    pos += step;
  }
  return pos;
}

// Returns `width` itself when no NUL is found, which callers take as the sign of an unterminated
// text; reads no byte past the width.
std::size_t LengthWithin(const char* text, std::size_t width) {
  std::size_t length = 0;
  while (length < width && text[length] != '\0') ++length;
  return length;
}

}  // namespace

std::size_t FieldTextLength(UINT code_page, const char* field, std::size_t width) {
  // Without this, width - 1 would wrap to a huge limit.
  if (width == 0) return 0;
  const std::size_t length = LengthWithin(field, width);
  if (length < width) return length;
  return CutAtBoundary(code_page, field, width, width - 1);
}

void CopyField(UINT code_page, char* dest, const char* source, std::size_t width) {
  if (width == 0) return;
  // memmove allows the two fields to overlap or be the same one, so a field can be terminated in
  // place.
  std::memmove(dest, source, width);
  if (std::memchr(dest, '\0', width - 1) != nullptr) return;  // already terminated
  // The result is at most width - 1, so the fill below writes at least one zero, and also clears a
  // lead byte whose trail byte did not fit.
  const std::size_t length = FieldTextLength(code_page, dest, width);
  std::memset(dest + length, 0, width - length);
}

// The view points into the caller's buffer and is valid only as long as that buffer is. An
// unterminated text is cut to width - 1 bytes, as a field of that width would hold it.
std::string_view BoundedText(UINT code_page, const char* text, std::size_t width) {
  if (text == nullptr || width == 0) return {};
  const std::size_t length = LengthWithin(text, width);
  if (length < width) return {text, length};
  return {text, CutAtBoundary(code_page, text, width, width - 1)};
}

void CopyTextToField(UINT code_page, char* dest, std::size_t width, const char* text) {
  if (width == 0) return;
  // Clearing comes before `text` is read, so `text` must not lie inside `dest`. The zeros also
  // supply the terminator, since at most width - 1 bytes are copied over them.
  std::memset(dest, 0, width);
  if (text == nullptr) return;
  std::size_t length = LengthWithin(text, width);
  if (length == width) length = CutAtBoundary(code_page, text, width, width - 1);
  std::memcpy(dest, text, length);
}

void FoldCase(UINT code_page, char* text, std::size_t length) {
  std::string_view view(text, length);
  // `view` sees the bytes as they are being changed. Steps stay right because a folded letter is
  // below 0x81, like the original, and so never becomes a lead byte.
  for (std::size_t pos = 0; pos < length; pos = NextBoundary(code_page, view, pos)) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 'A' && byte <= 'Z' && !IsLeadByte(code_page, byte)) {
      text[pos] = static_cast<char>(byte - 'A' + 'a');
    }
  }
}

std::string FoldedCopy(UINT code_page, std::string_view text) {
  std::string copy(text);
  FoldCase(code_page, copy.data(), copy.size());
  return copy;
}

bool EqualsIgnoringCase(UINT code_page, std::string_view a, std::string_view b) {
  // Folding keeps the length, so texts of different sizes are unequal without making the copies.
  return a.size() == b.size() && FoldedCopy(code_page, a) == FoldedCopy(code_page, b);
}

namespace {

// The character at `pos` as one number, its ASCII letter lower-cased.
unsigned CharacterValue(std::string_view text, std::size_t pos, std::size_t next) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  // 0x83 0x41 becomes 0x8341. The smallest such value is 0x8100, above any single byte.
  if (next == pos + 2) return (static_cast<unsigned>(lead) << 8) | static_cast<unsigned char>(text[pos + 1]);
  return lead >= 'A' && lead <= 'Z' ? lead - 'A' + 'a' : lead;
}

}  // namespace

int CompareIgnoringCase(UINT code_page, std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const std::size_t next_i = NextBoundary(code_page, a, i), next_j = NextBoundary(code_page, b, j);
    const unsigned x = CharacterValue(a, i, next_i), y = CharacterValue(b, j, next_j);
    if (x != y) return x < y ? -1 : 1;
    // Equal values mean equal character widths, so both positions advance by the same amount.
    i = next_i;
    j = next_j;
  }
  if (i < a.size()) return 1;
  return j < b.size() ? -1 : 0;
}

std::optional<std::size_t> FindAtBoundary(UINT code_page, std::string_view haystack,
                                          std::string_view needle, std::size_t from) {
  for (std::size_t pos = from; pos <= haystack.size();
       pos = NextBoundary(code_page, haystack, pos)) {
    // The loop condition keeps pos within the size, so the subtraction cannot wrap. An empty
    // needle passes here and matches at `from` itself.
    if (haystack.size() - pos < needle.size()) return std::nullopt;
    if (haystack.compare(pos, needle.size(), needle) == 0) return pos;
    if (pos == haystack.size()) break;
  }
  return std::nullopt;
}

bool IsBlankText(UINT code_page, std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t pos = 0; pos < text.size(); pos = NextBoundary(code_page, text, pos)) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (NextBoundary(code_page, text, pos) == pos + 1) {
      if (lead != ' ') return false;
      continue;
    }
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    // Masking the top bit lets one comparison accept both 0x40 and 0xC0.
    if (lead != 0x81 || (trail & 0x7F) != 0x40) return false;
  }
  return true;
}

bool IsKatakanaText(UINT code_page, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size(); pos = NextBoundary(code_page, text, pos)) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (NextBoundary(code_page, text, pos) == pos + 1) {
      if (lead != ' ') return false;
      continue;
    }
    if (code_page != 932 || lead != 0x83) return false;
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    // 0x7F is left out because Shift-JIS has no such trail byte.
    if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0x96))) return false;
  }
  return true;
}

std::string_view CutText(UINT code_page, std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, CutAtBoundary(code_page, text.data(), text.size(), limit));
}

std::size_t CharacterCount(UINT code_page, std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos = NextBoundary(code_page, text, pos)) ++count;
  return count;
}

std::string_view FirstCharacters(UINT code_page, std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (; end < text.size() && count > 0; --count) end = NextBoundary(code_page, text, end);
  return text.substr(0, end);
}

std::string ShortenFolderAndName(UINT code_page, std::string_view folder, std::string_view name,
                                 std::size_t room) {
  std::string text(folder);
  if (!text.empty()) text += '\\';
  text += name;
  const std::size_t length = CharacterCount(code_page, text);
  if (length <= room) return text;
  const std::size_t excess = length - room;
  const std::size_t folder_length = CharacterCount(code_page, folder);
  // Strictly less, so at least one folder character remains. An empty folder has length 0 and
  // always goes on to the name branch.
  if (excess < folder_length) {
    std::string shown(FirstCharacters(code_page, folder, folder_length - excess));
    shown += "...\\";
    shown += name;
    return shown;
  }
  std::string shown = folder.empty() ? "" : "...\\";
  // The guard keeps room - 3 from wrapping; with room 3 or less only the dots follow the folder
  // part.
  shown += FirstCharacters(code_page, name, room > 3 ? room - 3 : 0);
  shown += "...";
  return shown;
}

}  // namespace mfd::ansitext
