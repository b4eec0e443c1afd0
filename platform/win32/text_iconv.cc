// Code-page conversion on iconv. UTF-8 <-> UTF-16 is done here by hand (it is
// on every path and needs no tables); every other page goes through iconv to
// and from UTF-8, one cached converter per page, direction and thread.

#include <errno.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/win32/text.h"

namespace mfd::win32 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at `pos`; returns the code point and advances,
// or returns -1 and advances past one byte when the sequence is ill-formed.
long DecodeUtf8(std::string_view s, std::size_t& pos) {
  // Callers must pass a `pos` inside the text, as the first byte is read without a check.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra;
  char32_t cp;
  // The smallest code point that needs this many bytes; anything below it is an overlong form and
  // is refused further down.
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return -1;
  }
  // The sequence would run past the end. Only its first byte is given up, so a three-byte
  // character cut to two bytes counts as two errors.
  if (pos + extra >= s.size()) {
    ++pos;
    return -1;
  }
  for (int i = 1; i <= extra; ++i) {
    unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      // Skipping just the lead byte keeps what follows: E6 41 yields one error and then "A".
      ++pos;
      return -1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses overlong forms, values past the end of Unicode and surrogates, which have no place in
  // UTF-8. C0 80 gives 0, below the minimum of 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return -1;
  }
  pos += extra + 1;
  return static_cast<long>(cp);
}

// Expects a valid code point and does no checking of its own; callers replace lone surrogates
// first. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Sets `*bad` when something had to be replaced and never clears it, so the caller must start it
// at false. A U+FFFD already in the input is ordinary text and does not count.
std::u16string Utf8ToUtf16Checked(std::string_view utf8, bool* bad) {
  std::u16string out;
  // Enough for any input: a sequence never gives more units than it has bytes.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    long cp = DecodeUtf8(utf8, pos);
    if (cp < 0) {
      if (bad) *bad = true;
      cp = kReplacement;
    }
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its upper bits give 0x3D and its lower ten 0x200, hence
      // the pair D83D DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// The reverse of the function above, with the same rule for `*bad`. Only a first half directly
// followed by a second half is joined; any other surrogate becomes U+FFFD on its own, and the unit
// after it is looked at afresh.
std::string Utf16ToUtf8Checked(std::u16string_view utf16, bool* bad) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() &&
        utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (bad) *bad = true;
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

bool IsUtf8(UINT code_page) { return code_page == CP_UTF8; }

// Turns the symbolic pages into real numbers. This reads the environment, so the answer for CP_ACP
// can change between two calls.
UINT Resolve(UINT code_page) {
  switch (code_page) {
    case CP_ACP:
    case CP_THREAD_ACP:
      return AnsiCodePage();
    case CP_OEMCP:
      return OemCodePage();
    default:
      return code_page;
  }
}

std::string IconvName(UINT code_page) {
  return "CP" + std::to_string(code_page);
}

// One converter per (page, direction) and thread: iconv_t keeps state and is
// not safe to share.
class Converters {
 public:
  ~Converters() {
    for (auto& [key, cd] : converters_) {
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
  }
  // to_page: UTF-8 -> page, else page -> UTF-8. (iconv_t)-1 when unknown.
  iconv_t Get(UINT code_page, bool to_page) {
    auto key = std::make_pair(code_page, to_page);
    auto it = converters_.find(key);
    if (it != converters_.end()) {
      iconv(it->second, nullptr, nullptr, nullptr, nullptr);  // reset state
      return it->second;
    }
    std::string name = IconvName(code_page);
    // iconv_open takes the target encoding first and the source second.
    iconv_t cd = to_page ? iconv_open(name.c_str(), "UTF-8")
                         : iconv_open("UTF-8", name.c_str());
    converters_.emplace(key, cd);
    return cd;
  }

 private:
  std::map<std::pair<UINT, bool>, iconv_t> converters_;
};

iconv_t Converter(UINT code_page, bool to_page) {
  // Each thread gets its own set, which is closed when the thread ends, so the handle returned
  // must not be passed to another thread.
  thread_local Converters converters;
  return converters.Get(code_page, to_page);
}

// Runs iconv over `in`; `on_error` is called with the remaining input at a
// byte that cannot be converted and returns how many bytes to skip after
// appending its replacement to `out`.
template <typename OnError>
bool Convert(iconv_t cd, std::string_view in, std::string& out,
             OnError on_error) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // iconv's signature wants a non-const pointer, though it only moves the pointer and leaves the
  // input bytes as they are.
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char buffer[1024];
  while (src_left > 0) {
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    std::size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
    // Done before looking at the result, because iconv may have converted part of the input before
    // it stopped.
    out.append(buffer, dst - buffer);
    if (rc != static_cast<std::size_t>(-1)) continue;
    // The buffer was full; its content has just been saved, so the next round goes on with an
    // empty one.
    if (errno == E2BIG) continue;
    // EILSEQ marks input that is invalid or has no counterpart, EINVAL a sequence cut off at the
    // end. In both cases `src` stands at the offending byte. The callback must skip at least one
    // byte, or the loop would never end.
    if (errno == EILSEQ || errno == EINVAL) {
      std::size_t skip = on_error(std::string_view(src, src_left), out);
      src += skip;
      src_left -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    return false;
  }
  // Flush any shift state.
  char* dst = buffer;
  std::size_t dst_left = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &dst_left);
  out.append(buffer, dst - buffer);
  return true;
}

// UTF-8 -> page with `default_char` for what the page lacks. `*lossy` is set
// for unconvertible characters, `*invalid` for ill-formed UTF-8.
std::optional<std::string> Encode(UINT code_page, std::string_view utf8,
                                  std::string_view default_char, bool* lossy,
                                  bool* invalid) {
  code_page = Resolve(code_page);
  if (IsUtf8(code_page)) {
    bool bad = false;
    // Going through UTF-16 and back replaces each ill-formed part with U+FFFD. `default_char`
    // plays no role here, since UTF-8 can hold every character.
    std::string out = Utf16ToUtf8(Utf8ToUtf16Checked(utf8, &bad));
    if (bad) {
      if (lossy) *lossy = true;
      if (invalid) *invalid = true;
    }
    return out;
  }
  std::string out;
  out.reserve(utf8.size());
  bool ok = Convert(Converter(code_page, true), utf8, out,
                    [&](std::string_view rest, std::string& o) -> std::size_t {
                      // Decoding the character that stopped iconv tells how much to skip. In "a한b"
                      // for page 932 that is three bytes, so one "?" appears and not three; an
                      // ill-formed byte is skipped alone.
                      std::size_t pos = 0;
                      long cp = DecodeUtf8(rest, pos);
                      if (lossy) *lossy = true;
                      if (cp < 0 && invalid) *invalid = true;
                      o.append(default_char);
                      return pos;
                    });
  if (!ok) return std::nullopt;
  return out;
}

// Brings bytes of any page to UTF-8, which is also the halfway form for MultiByteToWideChar. Like
// Encode it only raises `*lossy`.
std::optional<std::string> Decode(UINT code_page, std::string_view bytes,
                                  bool* lossy) {
  code_page = Resolve(code_page);
  if (IsUtf8(code_page)) {
    bool bad = false;
    std::string out = Utf16ToUtf8(Utf8ToUtf16Checked(bytes, &bad));
    if (bad && lossy) *lossy = true;
    return out;
  }
  std::string out;
  out.reserve(bytes.size() * 2);
  bool ok = Convert(Converter(code_page, false), bytes, out,
                    [&](std::string_view, std::string& o) -> std::size_t {
                      if (lossy) *lossy = true;
                      AppendUtf8(o, kReplacement);
                      // The length of a bad sequence is unknown here, so one byte is dropped and
                      // the next is tried as a fresh start. "a" followed by a lone 93 in page 932
                      // gives "a" and one U+FFFD.
                      return 1;
                    });
  if (!ok) return std::nullopt;
  return out;
}

// Holds the counting rules that both Windows-shaped functions share. Capacity 0 asks for the size;
// a short buffer fails before anything is written. No terminator is added: one is counted only if
// the source included it, so "abc" with length -1 needs 4.
template <typename Char>
int CopyOut(const std::basic_string<Char>& text, Char* dest,
            int dest_capacity) {
  // The count is returned as an int, so a longer text could not be reported.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int needed = static_cast<int>(text.size());
  if (dest_capacity == 0) return needed;
  if (needed > dest_capacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dest, text.data(), text.size() * sizeof(Char));
  return needed;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  return Utf8ToUtf16Checked(utf8, nullptr);
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  return Utf16ToUtf8Checked(utf16, nullptr);
}

bool IsCodePageSupported(UINT code_page) {
  // Must come before the lock below: for CP_ACP it can lead back into this function through
  // ConfiguredCodePage, and the mutex cannot be taken twice by one thread.
  code_page = Resolve(code_page);
  if (IsUtf8(code_page)) return true;
  if (code_page == CP_ACP || code_page == CP_OEMCP || code_page == 2 ||
      code_page == CP_THREAD_ACP) {
    return false;
  }
  // The result for each page, good or bad, is kept for the whole process, so iconv is asked only
  // once per page. The handle opened for the question is closed again; conversions use the
  // per-thread ones.
  static std::mutex mutex;
  static std::map<UINT, bool> known;
  std::lock_guard lock(mutex);
  auto it = known.find(code_page);
  if (it != known.end()) return it->second;
  iconv_t cd = iconv_open("UTF-8", IconvName(code_page).c_str());
  bool ok = cd != reinterpret_cast<iconv_t>(-1);
  if (ok) iconv_close(cd);
  known.emplace(code_page, ok);
  return ok;
}

namespace {

// The page named by ANSI_CODEPAGE, when it names a supported one.
std::optional<UINT> ConfiguredCodePage() {
  const char* value = std::getenv("ANSI_CODEPAGE");
  if (value == nullptr || *value == '\0') return std::nullopt;
  char* end = nullptr;
  unsigned long page = std::strtoul(value, &end, 10);
  // The whole value must be a number, so "bogus" and "932x" are both refused. Keeping out the
  // values up to CP_THREAD_ACP also prevents endless recursion, because IsCodePageSupported would
  // resolve CP_ACP by coming back here.
  if (end != nullptr && *end == '\0' && page > CP_THREAD_ACP && page <= 65535 &&
      IsCodePageSupported(static_cast<UINT>(page))) {
    return static_cast<UINT>(page);
  }
  return std::nullopt;
}

// The user's character-type locale name, as POSIX chooses it.
std::string_view LocaleName() {
  // The first variable that is set and not empty wins. The view returned points into the
  // environment, so it must be used before that changes.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

// The page Windows gives a system locale of the same language and region:
// the East Asian languages have pages of their own, the rest take 1252.
UINT CodePageOfLocale(std::string_view name) {
  // "ja_JP.UTF-8" gives "ja", and a name with none of these separators, such as "C", is taken
  // whole.
  const std::string_view language = name.substr(0, name.find_first_of("_.@-"));
  auto region_is = [&](std::initializer_list<std::string_view> regions) {
    for (std::string_view region : regions) {
      if (name.find(region) != std::string_view::npos) return true;
    }
    return false;
  };
  if (language == "ja") return 932;
  if (language == "ko") return 949;
  // Region and script are searched for in the whole name, so "zh_TW.UTF-8" and "zh_Hant" both give
  // 950; Chinese without one of these marks gives 936.
  if (language == "zh") return region_is({"_TW", "_HK", "_MO", "Hant"}) ? 950 : 936;
  return 1252;
}

UINT AnsiCodePage() {
  // Read at each call so that a test can set it before its first use.
  if (std::optional<UINT> configured = ConfiguredCodePage()) return *configured;
  return CodePageOfLocale(LocaleName());
}

// Derived from the ANSI page, so ANSI_CODEPAGE and the locale steer both. A configured page
// outside this list, 1252 included, is paired with 437.
UINT OemCodePage() {
  UINT ansi = AnsiCodePage();
  switch (ansi) {
    case 932:
    case 936:
    case 949:
    case 950:
    case CP_UTF8:
      return ansi;
    default:
      return 437;
  }
}

std::optional<std::string> ToCodePage(UINT code_page, std::string_view utf8,
                                      bool* lossy) {
  // Asked first so that an unknown page is turned away before a converter is fetched for it.
  if (!IsCodePageSupported(code_page)) return std::nullopt;
  return Encode(code_page, utf8, "?", lossy, nullptr);
}

std::optional<std::string> FromCodePage(UINT code_page, std::string_view bytes,
                                        bool* lossy) {
  if (!IsCodePageSupported(code_page)) return std::nullopt;
  return Decode(code_page, bytes, lossy);
}

std::string ToAnsi(std::string_view utf8) {
  // The shorthand has no way to report a failure: it would come out as an empty string.
  return ToCodePage(CP_ACP, utf8).value_or(std::string());
}

std::string FromAnsi(std::string_view ansi) {
  return FromCodePage(CP_ACP, ansi).value_or(std::string());
}

}  // namespace mfd::win32

UINT GetACP() { return mfd::win32::AnsiCodePage(); }
UINT GetOEMCP() { return mfd::win32::OemCodePage(); }

int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR source,
                        int source_length, LPWSTR dest, int dest_capacity) {
  using namespace mfd::win32;
  // A null `dest` is allowed only together with capacity 0, the call that asks for the size.
  if (source == nullptr || source_length == 0 || source_length < -1 ||
      dest_capacity < 0 || (dest == nullptr && dest_capacity != 0) ||
      !IsCodePageSupported(code_page)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator becomes part of the input, so it is converted and counted like any
  // other character.
  std::string_view in(source, source_length == -1 ? std::strlen(source) + 1
                                                  : source_length);
  bool lossy = false;
  std::optional<std::string> utf8 = Decode(code_page, in, &lossy);
  // Tested before any size is worked out, so strict mode also fails a call that only asks for the
  // count.
  if (!utf8 || (lossy && (flags & MB_ERR_INVALID_CHARS))) {
    SetLastError(utf8 ? ERROR_NO_UNICODE_TRANSLATION : ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CopyOut(Utf8ToUtf16(*utf8), dest, dest_capacity);
}

int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR source,
                        int source_length, LPSTR dest, int dest_capacity,
                        LPCSTR default_char, LPBOOL used_default_char) {
  using namespace mfd::win32;
  // For CP_UTF8 neither a default character nor the flag may be passed, since no character is
  // missing from that page.
  bool utf8_page = code_page == CP_UTF8;
  if (source == nullptr || source_length == 0 || source_length < -1 ||
      dest_capacity < 0 || (dest == nullptr && dest_capacity != 0) ||
      (utf8_page && (default_char != nullptr || used_default_char != nullptr)) ||
      !IsCodePageSupported(code_page)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::size_t length = source_length;
  if (source_length == -1) {
    length = std::char_traits<char16_t>::length(source) + 1;
  }
  bool bad = false;
  std::string utf8 = Utf16ToUtf8Checked(std::u16string_view(source, length), &bad);
  // Looks only at lone surrogates in the source. A character the page lacks does not fail the
  // call; it is replaced below.
  if (bad && (flags & WC_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  bool lossy = false;
  std::optional<std::string> out =
      Encode(code_page, utf8, default_char ? default_char : "?", &lossy, nullptr);
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // `bad` is needed as well: a lone surrogate has already become U+FFFD, which Encode sees as
  // valid text and, for a UTF-8 page, passes on without reporting a loss. The flag is written even
  // when the call only counts or the buffer turns out too small.
  if (used_default_char) *used_default_char = (lossy || bad) ? TRUE : FALSE;
  return CopyOut(*out, dest, dest_capacity);
}
