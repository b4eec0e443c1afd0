// fnOpenXmlFile and fnGetXmlVal as callers bind them, over files the test
// writes.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "driverhelpers/whenbox/whenbox.h"
#include "driverhelpers/whenbox/xml_file.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"
#include "tests/support/deadline.h"
#include "tests/support/test_env.h"

namespace {

// Reusing a name replaces the earlier content, which lets one test swap a file under a remembered
// path. The temporary stream closes at the end of its statement, so the bytes are on disk before
// the path is returned. Binary mode keeps the gzip bytes unchanged.
std::filesystem::path WriteFile(const std::string& name, const std::string& content) {
  const std::filesystem::path path = mfd::test::SandboxDir() / "tmp" / name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::u16string Wide(const std::string& text) { return mfd::win32::Utf8ToUtf16(text); }

// Bit-by-bit CRC-32 as the gzip trailer needs it: reflected polynomial, register started at all
// ones and inverted at the end.
std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const unsigned char byte : bytes) {
    crc ^= byte;
    // `0 - (crc & 1)` wraps to all ones when the low bit is set and is 0 otherwise, so the
    // polynomial is mixed in only when a one is shifted out.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// Lowest byte first, higher bytes dropped: 15 in two bytes gives 0F 00.
void AppendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// `text` (under 64 KiB) as a gzip file of one stored deflate block.
std::string Gzipped(const std::string& text) {
  // The explicit length keeps the zero bytes; without it the string would end at the first of
  // them. Ten bytes are the gzip header, and the eleventh opens the final stored block.
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff\x01", 11);
  AppendLittleEndian(out, text.size(), 2);
  // A stored block repeats its length as a complement: 15 bytes give 0F 00, then F0 FF.
  AppendLittleEndian(out, ~text.size(), 2);
  out += text;
  // CRC and size of the plain text complete a valid archive, so a refusal comes from not inflating
  // it and not from damage.
  AppendLittleEndian(out, Crc32(text), 4);
  AppendLittleEndian(out, text.size(), 4);
  return out;
}

// Standard input served from a pipe holding `text` while the object lives.
class StdinFrom {
 public:
  // The whole text is written before anything reads, so it must fit the pipe's buffer or the write
  // would block. Closing the write end afterwards lets a reader see the end of input.
  explicit StdinFrom(const std::string& text) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    saved_ = ::dup(STDIN_FILENO);
    const bool written = ::write(ends[1], text.data(), text.size()) ==
                         static_cast<ssize_t>(text.size());
    ::close(ends[1]);
    // Standard input is replaced only once the original is saved, so the destructor can put it
    // back.
    ok_ = written && saved_ >= 0 && ::dup2(ends[0], STDIN_FILENO) == STDIN_FILENO;
    ::close(ends[0]);
  }
  ~StdinFrom() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  StdinFrom(const StdinFrom&) = delete;
  StdinFrom& operator=(const StdinFrom&) = delete;
  bool ok() const { return ok_; }

 private:
  int saved_ = -1;
  bool ok_ = false;
};

class WhenboxXmlTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the tests can call both pointers
    // without checking them.
    ASSERT_TRUE(library_) << mfd::win32::LastLoadError();
    open_ = library_.Get<PFN_fnOpenXmlFile>("fnOpenXmlFile");
    get_ = library_.Get<PFN_fnGetXmlVal>("fnGetXmlVal");
    ASSERT_NE(open_, nullptr);
    ASSERT_NE(get_, nullptr);
  }

  int Open(const std::filesystem::path& path) { return open_(Wide(path.string()).c_str()); }
  // The first argument is arbitrary text, since the parent name has no influence on the answer.
  int Get(const std::string& name) { return get_(u"ignored", Wide(name).c_str()); }

  // Must stay loaded while `open_` and `get_` are in use; the path given to Open lives in the
  // library between calls.
  mfd::win32::Library library_{"whenbox.dll"};
  PFN_fnOpenXmlFile open_ = nullptr;
  PFN_fnGetXmlVal get_ = nullptr;
};

TEST_F(WhenboxXmlTest, ValuesOfElementsByName) {
  struct Row {
    const char* why;
    const char* xml;
    const char* name;
    int value;
  };
  const Row rows[] = {
      {"the second of two matches wins", "<r><a>1</a><b><a>2</a></b></r>", "a", 2},
      {"a match's text includes what lies inside it; no search below it",
       "<r><a>5<a>7</a></a></r>", "a", 57},
      {"the document element itself", "<a>9</a>", "a", 9},
      {"leading integer", "<r><a>12abc</a></r>", "a", 12},
      {"no integer", "<r><a>abc</a></r>", "a", 0},
      {"blanks and a sign", "<r><a>\n  -42 </a></r>", "a", -42},
      {"CDATA counts as text", "<r><a><![CDATA[31]]></a></r>", "a", 31},
      // 19 zeros, then a 7 beyond what is read.
      {"at most 19 bytes are read", "<r><a>00000000000000000007</a></r>", "a", 0},
      {"the 19th byte is read", "<r><a>0000000000000000007</a></r>", "a", 7},
      {"saturated to int", "<r><a>99999999999</a></r>", "a", INT_MAX},
      {"names are case-sensitive", "<r><Timeout>5</Timeout></r>", "timeout", 0},
      {"prefixed names", "<r xmlns:p='urn:x'><p:a>8</p:a><a>1</a></r>", "p:a", 8},
      {"attributes are not elements", "<r a='4'/>", "a", 0},
      {"no such element", "<r><b>3</b></r>", "a", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const auto path = WriteFile("values.xml", row.xml);
    // Stops at a file that does not load, as the rows expecting 0 would otherwise pass for the
    // wrong reason.
    ASSERT_EQ(Open(path), 1);
    EXPECT_EQ(Get(row.name), row.value);
  }
}

TEST_F(WhenboxXmlTest, FileIsReadAgainOnEveryCall) {
  const auto path = WriteFile("again.xml", "<r><a>1</a></r>");
  // The only Open in this test: what carries over to the later calls is the path, not the parsed
  // tree.
  ASSERT_EQ(Open(path), 1);
  EXPECT_EQ(Get("a"), 1);
  WriteFile("again.xml", "<r><a>2</a></r>");
  EXPECT_EQ(Get("a"), 2);
  WriteFile("again.xml", "<r><a>3</a>");  // broken now
  EXPECT_EQ(Get("a"), 0);
}

TEST_F(WhenboxXmlTest, MissingBrokenOrNoFile) {
  EXPECT_EQ(Open(mfd::test::SandboxDir() / "tmp" / "missing.xml"), 0);
  EXPECT_EQ(Get("a"), 0);
  EXPECT_EQ(Open(WriteFile("broken.xml", "<r><a>1</a>")), 0);
  EXPECT_EQ(Get("a"), 0);
  EXPECT_EQ(Open(WriteFile("empty.xml", "")), 0);
  EXPECT_EQ(get_(nullptr, nullptr), 0);

  // A library loaded afresh knows no file yet.
  ASSERT_EQ(Open(WriteFile("known.xml", "<r><a>6</a></r>")), 1);
  EXPECT_EQ(Get("a"), 6);
  // Released before the next load, because a module still loaded would be shared together with its
  // remembered path. `open_` and `get_` must not be called after this.
  library_.reset();
  mfd::win32::Library fresh("whenbox.dll");
  ASSERT_TRUE(fresh);
  auto get = fresh.Get<PFN_fnGetXmlVal>("fnGetXmlVal");
  ASSERT_NE(get, nullptr);
  // known.xml still exists and holds 6, so 0 shows that the path was forgotten.
  EXPECT_EQ(get(nullptr, u"a"), 0);
}

// Each would load were the path handed to the parser, which inflates
// compressed files, reads standard input for `-` and waits on a FIFO.
TEST_F(WhenboxXmlTest, OnlyRegularFilesWithinTheLimitLoad) {
  const std::string xml = "<r><a>3</a></r>";
  // Blanks after the document element are legal XML, so the padded text stays well-formed. `size`
  // must not be below the 15 bytes of `xml`, or the subtraction wraps.
  auto padded = [&](std::size_t size) { return xml + std::string(size - xml.size(), ' '); };
  const std::filesystem::path fifo = mfd::test::SandboxDir() / "tmp" / "fifo.xml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const StdinFrom stdin_xml(xml);
  ASSERT_TRUE(stdin_xml.ok());

  struct Row {
    const char* why;
    std::filesystem::path path;
    bool loads;
  };
  const Row rows[] = {
      {"a file of the limit", WriteFile("limit.xml", padded(mfd::whenbox::kXmlFileLimit)), true},
      {"one byte beyond the limit", WriteFile("over.xml", padded(mfd::whenbox::kXmlFileLimit + 1)),
       false},
      {"gzip-compressed XML is not inflated", WriteFile("packed.xml", Gzipped(xml)), false},
      {"`-` names no file; standard input is not read", "-", false},
      {"a FIFO without a writer: refused at once", fifo, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    mfd::test::CallDeadline deadline(row.why, std::chrono::seconds(10));
    EXPECT_EQ(Open(row.path), row.loads ? 1 : 0);
    // The first row leaves 3 behind, so a 0 in the later rows also shows that a refused path does
    // not fall back to the earlier file.
    EXPECT_EQ(Get("a"), row.loads ? 3 : 0);
  }
}

TEST_F(WhenboxXmlTest, PathIsCutAndTerminated) {
  // 300 units: only the first 259 are kept, so this path names no file.
  const std::filesystem::path folder = mfd::test::SandboxDir() / "tmp";
  // Folder, separator and name add up to 300: a folder of 60 bytes gets a name of 239.
  const std::string name(300 - folder.string().size() - 1, 'n');
  const auto path = WriteFile(name.substr(0, 200), "<r><a>4</a></r>");
  std::u16string long_path = Wide((folder / name).string());
  ASSERT_EQ(long_path.size(), 300u);
  EXPECT_EQ(open_(long_path.c_str()), 0);
  EXPECT_EQ(Get("a"), 0);
  // A path that loads after the cut one shows that nothing of the earlier text is left attached to
  // it.
  ASSERT_EQ(Open(path), 1);
  EXPECT_EQ(Get("a"), 4);
}

// Nothing outside the file is read: no external entity, no DTD, nothing
// over the network, and no entity is expanded.
TEST_F(WhenboxXmlTest, EntitiesAndDtdsAreNotFollowed) {
  // 77, 55 and 66 differ from every expected value, so a wrong answer tells which source was read.
  const auto secret = WriteFile("secret.txt", "77");
  const auto dtd = WriteFile("outside.dtd", "<!ENTITY v \"55\"><!ATTLIST a n CDATA \"66\">");
  // A listener the parser must never reach.
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0, so the system picks a free one, and getsockname reads it back for the URL.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";

  struct Row {
    const char* why;
    std::string xml;
    int value;
  };
  // In `1&n;3` the search takes the 1, passes over the reference without entering it and takes the
  // 3, giving 13. Expanded, the nested entities would come to 8 * 5120 = 40960 digits.
  const Row rows[] = {
      {"external entity from a file",
       "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + secret.string() + "\">]><r><a>&e;</a></r>", 0},
      {"external DTD", "<!DOCTYPE r SYSTEM \"" + dtd.string() + "\"><r><a>&v;</a></r>", 0},
      {"parameter entity",
       "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtd.string() + "\"> %p;]><r><a>&v;</a></r>", 0},
      {"internal entity", "<!DOCTYPE r [<!ENTITY n \"42\">]><r><a>&n;</a></r>", 0},
      {"text around an entity", "<!DOCTYPE r [<!ENTITY n \"42\">]><r><a>1&n;3</a></r>", 13},
      {"entities by the billion",
       "<!DOCTYPE r [<!ENTITY a \"1234567890\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
       "<r><a>&d;&d;&d;&d;&d;&d;&d;&d;</a></r>",
       0},
      {"DTD over the network", "<!DOCTYPE r SYSTEM \"" + url + "\"><r><a>2</a></r>", 2},
      {"entity over the network",
       "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + url + "\">]><r><a>&e;</a></r>", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const auto path = WriteFile("entities.xml", row.xml);
    // The result is not checked: the rows expecting 0 hold whether the document is refused or its
    // reference adds nothing.
    Open(path);
    EXPECT_EQ(Get("a"), row.value);
  }
  // A connection completes in the backlog without being accepted, so an attempt would still be
  // found here. The socket is non-blocking, so accept fails at once when none is waiting.
  EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "the parser connected";
  ::close(listener);
}

TEST_F(WhenboxXmlTest, DeepNesting) {
  // `a` lies inside `depth` levels of `n`; 250 stays just under the parser's limit of 256.
  auto nested = [](int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<n>";
    xml += "<a>5</a>";
    for (int i = 0; i < depth; ++i) xml += "</n>";
    return xml;
  };
  ASSERT_EQ(Open(WriteFile("deep.xml", nested(250))), 1);
  EXPECT_EQ(Get("a"), 5);
  // The search stops at the first `n` and skips the 249 inside it, while its text is still
  // gathered from the very bottom.
  EXPECT_EQ(Get("n"), 5) << "the outermost match";
  // Beyond the parser's limit the file does not load; nothing crashes.
  EXPECT_EQ(Open(WriteFile("deeper.xml", nested(100000))), 0);
  EXPECT_EQ(Get("a"), 0);
}

}  // namespace
