// Byte-string helpers for text in an ANSI code page that may be double-byte
// (932 Japanese, 936 Simplified Chinese, 949 Korean, 950 Traditional
// Chinese): lead-byte knowledge in place of IsDBCSLeadByteEx, bounded field
// copies that never split a double-byte character, and case folding that
// touches single-byte ASCII letters only (a trail byte can look like a
// letter, so it is never folded, and no search starts on one).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace mfd::ansitext {

// The process's ANSI code page, in which the books hold their text.
UINT ProcessCodePage();

// True when `byte` starts a double-byte character in `code_page`.
bool IsLeadByte(UINT code_page, unsigned char byte);

// Length of the text of a fixed-width field: up to its first NUL, at most
// `width - 1` bytes, shortened by one when the last byte kept would be a lead
// byte whose trail byte falls outside.
std::size_t FieldTextLength(UINT code_page, const char* field, std::size_t width);

// Copies the `width`-byte field `source` into `dest` (same width) and makes
// sure the copy is terminated inside the field without splitting a character.
void CopyField(UINT code_page, char* dest, const char* source, std::size_t width);

// Copies at most `width - 1` bytes of the NUL-terminated `text` (null: empty)
// into `dest`, zero-padding it to `width`, never splitting a character.
void CopyTextToField(UINT code_page, char* dest, std::size_t width, const char* text);

// Reads the NUL-terminated text of a caller's buffer of at most `width` bytes.
std::string_view BoundedText(UINT code_page, const char* text, std::size_t width);

// Lower-cases the ASCII letters of the single-byte characters of `text`.
void FoldCase(UINT code_page, char* text, std::size_t length);
std::string FoldedCopy(UINT code_page, std::string_view text);

// Case-insensitive equality on single-byte letters; double-byte characters
// must be equal byte for byte.
bool EqualsIgnoringCase(UINT code_page, std::string_view a, std::string_view b);

// Orders two texts character by character, as the multibyte runtime's
// case-insensitive compare does: a single-byte character counts as its
// byte with ASCII letters lower-cased, a double-byte character as
// lead * 256 + trail (so it sorts after every single-byte one); a text that
// is a prefix of the other comes first. Negative, 0 or positive.
int CompareIgnoringCase(UINT code_page, std::string_view a, std::string_view b);

// First position, on a character boundary, where `needle` occurs in
// `haystack` at or after `from` (itself a boundary); nullopt when none.
std::optional<std::size_t> FindAtBoundary(UINT code_page, std::string_view haystack,
                                          std::string_view needle, std::size_t from = 0);

// Position of the character that follows the one starting at `pos`.
std::size_t NextBoundary(UINT code_page, std::string_view text, std::size_t pos);

// True when `text` is not empty and each character is an ASCII space or a
// double-byte blank: lead byte 0x81, trail byte 0x40 or 0xC0.
bool IsBlankText(UINT code_page, std::string_view text);

// True when each character of `text` is an ASCII space or, under code page
// 932, a double-byte katakana character (0x8340-0x837E, 0x8380-0x8396).
// The empty text passes.
bool IsKatakanaText(UINT code_page, std::string_view text);

// The longest prefix of `text` of at most `limit` bytes that does not
// split a double-byte character.
std::string_view CutText(UINT code_page, std::string_view text, std::size_t limit);

// Number of characters of `text`, a double-byte character counting one.
std::size_t CharacterCount(UINT code_page, std::string_view text);

// The first `count` characters of `text` (all of it when shorter).
std::string_view FirstCharacters(UINT code_page, std::string_view text, std::size_t count);

// The line a progress window shows for a file: "folder\name", or the name
// alone when the folder is empty, fitted to `room` characters by an
// estimate. Too long by less than the folder's length: the folder loses its
// tail for "...\" and the name stays whole; otherwise the folder becomes
// "...\" (an empty one stays empty) and the name keeps `room` - 3
// characters followed by "...". Cuts fall on character boundaries.
std::string ShortenFolderAndName(UINT code_page, std::string_view folder, std::string_view name,
                                 std::size_t room);

}  // namespace mfd::ansitext
