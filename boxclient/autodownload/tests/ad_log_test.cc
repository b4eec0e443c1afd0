// The automatic download's log with QXLang's texts: its header and footer
// byte for byte, lines that hold "%" or run past the buffer, a missing
// folder, and writers on two threads.

#include "boxclient/autodownload/ad_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/support/planted_link.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

namespace ad_log_test {

namespace fs = std::filesystem;

// The row of stars that frames the blocks of the header and footer; its length of 77 is part of
// the expected bytes.
const std::string kStars(77, '*');

// Every "\n" of `text` as the log stores it.
std::string Stored(const std::string& text) {
  std::string stored;
  for (const char c : text) {
    // The carriage return is put before each line feed, so callers pass bare line feeds. A text
    // already holding both would end up with two carriage returns.
    if (c == '\n') stored += '\r';
    stored += c;
  }
  return stored;
}

// The log is one for the whole process, reached through free functions. Each test therefore opens
// it in this fixture's folder and must not leave it open for the next one.
class ADLogTest : public testing::Test {
 protected:
  void SetUp() override {
    // The folder has to be there first: opening the log in a missing folder gives no log, as a
    // test below checks.
    fs::create_directories(folder_);
    // A fatal failure here skips the test body, so a missing language library shows as that and
    // not as a row of wrong texts.
    ASSERT_NE(language_.get(), nullptr);
  }
  // Also runs after tests that closed the log themselves, so closing twice must be harmless. It
  // comes before the members are destroyed, which keeps the language library loaded until the log
  // is closed.
  void TearDown() override { ADLogClose(); }

  // The log is opened with a folder text that ends in a slash; every caller here adds it.
  std::string FolderText() const { return folder_.string() + "/"; }
  fs::path LogPath() const { return folder_ / "LogFile.txt"; }
  std::string Log() const { return mfd::test::ReadFileBytes(LogPath()); }

  fs::path folder_ = mfd::test::SandboxDir() / "temp" / "SHLIB1234";
  mfd::win32::Library language_{"QXLang.dll"};
};

TEST_F(ADLogTest, HeaderAndFooterAreWrittenWithTheirLabelsAndCrLf) {
  // An existing log with content, so that the empty file seen after opening proves a replacement
  // and not just a creation.
  mfd::test::WriteFileBytes(LogPath(), "an older log\n");
  ADLogOpen(FolderText(), language_.get());
  ASSERT_TRUE(ADLogIsOpen());
  EXPECT_EQ(Log(), "") << "the older log is replaced by an empty one";

  // The header takes the time itself. Sampling it before and after the call gives two candidates,
  // and if the second changes during the call the log still matches one of them.
  const std::string before = LocalDateTimeText();
  // Values holding "%" are shown as they are.
  ADLogWriteHeader("Front desk 100%", "10.0.0.1", "007 Scans %s%n", "/home/u/Box %d/", 3, 1, 2, 15,
                   0);
  const std::string after = LocalDateTimeText();
  ADLogWriteFooter("Completed", "Tuesday, December 15, 2026 10:20:30", "3 documents, 7 pages",
                   "1.50 MB");
  EXPECT_FALSE(ADLogIsOpen()) << "the footer closes the log";

  // The arguments 3, 1, 2, 15 and 0 of the header appear here as PDF, On, High, 15 minutes and No.
  // The header ends and the footer begins with stars, hence two rows in succession.
  const auto golden = [&](const std::string& saved) {
    return Stored(kStars + "\n" + "Automatic Download Log\n" + kStars + "\n" + "Settings\n" +
                  "Device: Front desk 100%\n" + "Device address: 10.0.0.1\n" +
                  "Box: 007 Scans %s%n\n" + "Target folder: /home/u/Box %d/\n" +
                  "File format: PDF\n" + "Shrink to Half: On\n" + "Compression: High\n" +
                  "Polling interval: 15 minutes\n" + "Delete after download: No\n" +
                  "Settings saved: " + saved + "\n" + kStars + "\n" +
                  kStars + "\n" + "Status: Completed\n" +
                  "Stop time: Tuesday, December 15, 2026 10:20:30\n" +
                  "Documents and pages: 3 documents, 7 pages\n" + "Download size: 1.50 MB\n" +
                  kStars + "\n");
  };
  const std::string log = Log();
  EXPECT_TRUE(log == golden(before) || log == golden(after)) << log;
  // Without this, a time function returning nothing would pass the comparison, since both sides
  // would then show an empty time.
  EXPECT_FALSE(before.empty());
}

TEST_F(ADLogTest, ALinkPlantedAtTheLogIsReplacedAndItsTargetKept) {
  // Planted before the log is opened, so the opening itself meets the link.
  const mfd::test::PlantedLink planted(LogPath());
  ADLogOpen(FolderText(), language_.get());
  ADLogPrintf("%s\n", "a line");
  ADLogClose();
  EXPECT_TRUE(planted.VictimUntouched());
  EXPECT_TRUE(planted.ReplacedByPrivateFile());
  EXPECT_EQ(Log(), "a line\r\n");
}

TEST_F(ADLogTest, ValuesOutsideTheirRangesShowNothingAndAnotherOpenAppends) {
  ADLogOpen(FolderText(), language_.get());
  // Format 9 and compression -1 have no text, so their labels stand alone, while shrink 0 and
  // delete 1 are valid and show Off and Yes.
  ADLogWriteHeader("Dev", "10.0.0.2", "001 Box", "/t/", 9, 0, -1, 5, 1);
  // A log left open (a run that failed for good after retries) is kept:
  // the next automatic download appends its header.
  ADLogOpen((mfd::test::SandboxDir() / "elsewhere").string() + "/", language_.get());
  ADLogPrintf("%s\n", "second header");
  ADLogClose();
  const std::string log = Log();
  EXPECT_NE(log.find("File format: \r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Shrink to Half: Off\r\n"), std::string::npos);
  EXPECT_NE(log.find("Compression: \r\n"), std::string::npos);
  EXPECT_NE(log.find("Delete after download: Yes\r\n"), std::string::npos);
  EXPECT_NE(log.find("Polling interval: 5 minutes\r\n"), std::string::npos);
  EXPECT_TRUE(log.ends_with("second header\r\n"));
  // The second open names another folder, but the log already open wins: its lines go to the first
  // file and nothing is made in the other place.
  EXPECT_FALSE(fs::exists(mfd::test::SandboxDir() / "elsewhere"));
}

TEST_F(ADLogTest, NamesHoldingPercentAreWrittenUnchanged) {
  ADLogOpen(FolderText(), language_.get());
  const std::string name = "100% %s%n%d scan";
  // This text becomes a format string below. If it cannot be loaded it is empty and the next check
  // ends the test before it is used.
  const std::string saved_line = mfd::win32::LoadStringText(language_.get(), 464).value_or("");
  ASSERT_EQ(saved_line, "%s saved as %s, %s\n");
  // The engine's lines: names as arguments of a language text ...
  ADLogPrintf(saved_line.c_str(), ("Folder/" + name).c_str(), (name + ".pdf").c_str(), "2.00 KB");
  // ... and an error text that must stand inside the format itself.
  ADLogPrintf(("Stopped - " + PercentEscaped("disk 100% full: %s") + " at %s\n").c_str(), "noon");
  ADLogClose();
  // Arguments pass through untouched, and the escaped text comes out with its single percent
  // signs. Only the real placeholder takes "noon".
  EXPECT_EQ(Log(), Stored("Folder/" + name + " saved as " + name + ".pdf, 2.00 KB\n" +
                          "Stopped - disk 100% full: %s at noon\n"));
}

TEST_F(ADLogTest, AMissingFolderMeansNoLogAndEveryCallDoesNothing) {
  const fs::path missing = mfd::test::SandboxDir() / "no-temp";
  ADLogOpen(missing.string() + "/", language_.get());
  EXPECT_FALSE(ADLogIsOpen());
  ADLogWriteHeader("Dev", "10.0.0.1", "001 Box", "/t/", 1, 0, 0, 5, 0);
  ADLogPrintf("%s\n", "a line");
  ADLogWriteFooter("Completed", "now", "0 documents, 0 pages", "0.00 Bytes");
  ADLogClose();
  // The log does not create the folder either, neither on opening nor on a later write.
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(ADLogTest, AnOverlongLineIsCutAtACharacterBoundaryAndKeepsItsLineEnd) {
  ADLogOpen(FolderText(), language_.get());
  // "x" and 1000 two-byte characters: the 779-byte limit falls inside one.
  std::string long_name = "x";
  // The 389th of these characters would take bytes 778 and 779 and leave no room for the line end,
  // so 388 remain.
  for (int i = 0; i < 1000; ++i) long_name += "\xC3\xA9";  // é
  ADLogPrintf("%s\n", long_name.c_str());
  // A second line shows that the cut line ended properly and that the next one starts afresh.
  ADLogPrintf("%s", "next\n");
  ADLogClose();
  // 1 + 388 * 2 bytes of UTF-8 fit before the line end; in code page 1252
  // each "é" is one byte.
  EXPECT_EQ(Log(), "x" + std::string(388, '\xE9') + "\r\nnext\r\n");
}

TEST_F(ADLogTest, LinesFromTwoThreadsNeverMixAndACloseDropsLinesWhole) {
  ADLogOpen(FolderText(), language_.get());
  // Each line goes out with its line end in a single call, as one call is the unit that must stay
  // whole. Two calls per line could rightly be interleaved.
  const auto writer = [](char mark) {
    const std::string line = std::string(100, mark) + "\n";
    for (int i = 0; i < 300; ++i) ADLogPrintf("%s", line.c_str());
  };
  std::thread first(writer, 'a');
  std::thread second(writer, 'b');
  // The close races with both writers on purpose, so the number of lines that reach the file
  // differs from run to run.
  std::thread closer([] { ADLogClose(); });
  first.join();
  second.join();
  closer.join();
  const std::string log = Log();
  std::size_t start = 0;
  int lines = 0;
  while (start < log.size()) {
    const std::size_t end = log.find("\r\n", start);
    // A line cut off by the close would lack its line end and fail here. An empty log passes, as
    // the close may come first.
    ASSERT_NE(end, std::string::npos);
    const std::string line = log.substr(start, end - start);
    EXPECT_TRUE(line == std::string(100, 'a') || line == std::string(100, 'b')) << line;
    start = end + 2;
    ++lines;
  }
  // Two writers of 300 lines each set the upper bound; lines written after the close are dropped,
  // so no exact count can be expected.
  EXPECT_LE(lines, 600);
}

TEST_F(ADLogTest, EveryLineOfTheEngineWithNamesWrittenUnchanged) {
  ADLogOpen(FolderText(), language_.get());
  const std::string name = "Scan 50% %s";
  ADLogSeparatorLine();
  ADLogRetryNotice();
  ADLogRunStartLine("Monday, 10:00");
  ADLogConnectionErrorLine(1260);
  ADLogConnectionErrorLine(2250);
  ADLogConnectionErrorLine(5);  // other codes: nothing
  ADLogFolderErrorLines("/t/Box %d", "Permission denied");
  ADLogPathTooLongLines("/t/long%n");
  ADLogFileLine("F%/" + name, "F%/" + name + ".pdf", "2.00 KB");
  // An empty size text marks a file that was not written, and the line then says "failed" in place
  // of the size.
  ADLogFileLine(name, name + ".pdf", "");
  ADLogPageFileLine(name, 2, name + "-P2.jpg", "1.00 KB");
  ADLogPageFileLine(name, 3, name + "-P3.tif", "");
  ADLogDeleteLine("F%/" + name);
  ADLogDocumentFailureLine("F%/", name, "Locked %s");
  // Without a folder the line starts with the document's name alone.
  ADLogDocumentFailureLine("", name, "Locked");
  ADLogWriterErrorLine("Disk %n full");
  ADLogRunEndLine();
  ADLogStopLine("Lost %s", "10:05", "1 documents, 2 pages", "3.00 KB");
  // An empty cause is replaced by the text for an unknown error. The time, counts and size passed
  // here and to the stop line do not show in the expected log.
  ADLogRetryLine("", "10:05", "1 documents, 2 pages", "3.00 KB");
  ADLogFailureLine("Refused %d", false);
  // The flag outranks the cause: "Refused" is not written, the text about the missing time
  // information is.
  ADLogFailureLine("Refused", true);
  ADLogClose();
  const std::string stopped = "Automatic download stopped. Document Box Browser - ";
  EXPECT_EQ(Log(),
            Stored(std::string(61, '-') + "\n" + "Retrying the automatic download.\n" +
                   "Automatic download started Monday, 10:00\n" +
                   "The box service of the device is disabled.\n" +
                   "The network connection does not exist.\n" +
                   "\n/t/Box %d-->Permission denied" + "/t/long%n-->The path is too long.\n" +
                   "F%/Scan 50% %s saved as F%/Scan 50% %s.pdf, 2.00 KB\n" +
                   "Scan 50% %s saved as Scan 50% %s.pdf, failed\n" +
                   "Scan 50% %s page 2 saved as Scan 50% %s-P2.jpg, 1.00 KB\n" +
                   "Scan 50% %s page 3 saved as Scan 50% %s-P3.tif, failed\n" +
                   "F%/Scan 50% %s deleted from the box\n" +
                   "F%/Scan 50% %s :  failed - Locked %s\n" + "Scan 50% %s :  failed - Locked\n" +
                   "Disk %n full\n" + "\nAutomatic download ended.\n" + "\n" + stopped +
                   "Lost %s\n" + stopped + "An unknown error occurred.\n" + stopped +
                   "Refused %d\n" + stopped + "The device gives no time information.\n"));
}

TEST(ADLogSizes, FormatSizeAndTheCountText) {
  // Units step by 1024 and two decimals are kept: 500 / 1024 = 0.488 shows as 0.49 KB. Megabytes
  // are the largest unit here, so 1073741824 bytes stay 1024.00 MB.
  const struct {
    double bytes;
    const char* text;
  } sizes[] = {
      {0, "0.00 Bytes"},
      {500, "0.49 KB"},
      {1536, "1.50 KB"},
      {1048575, "1024.00 KB"},  // just under a megabyte, rounded up in KB
      {3145728, "3.00 MB"},
      {1073741824, "1024.00 MB"},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.bytes);
    EXPECT_EQ(FormatSize(size.bytes), size.text);
  }
  mfd::win32::Library language("QXLang.dll");
  EXPECT_EQ(FormatCountText(language.get(), 3, 12), "3 documents, 12 pages");
  // Without a language module there is no text to fill in, and the result is empty.
  EXPECT_EQ(FormatCountText(nullptr, 3, 12), "");
}

}  // namespace ad_log_test
