/*
 * Checks the text of a log line, with and without milliseconds, and what the logger leaves on disk
 * after emptying, appending and writing with logging off.
 */
#include "common/abfiles/fax_snmp_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace mfd::abfiles {
namespace {

// std::tm counts months from 0 and years from 1900, so 0 and 124 have to print as 1 and 2024.
TEST(FaxSnmpLogTest, LineLayout) {
  std::tm local{};
  local.tm_mday = 5;
  local.tm_mon = 0;
  local.tm_year = 124;
  local.tm_hour = 9;
  local.tm_min = 7;
  local.tm_sec = 3;
  EXPECT_EQ(FaxSnmpLogLine(local, "snmp.get", "1.3.6.1", -5),
            "5-1-2024 \t9:7:3 \tsnmp.get \t1.3.6.1 \tError Code:-5 \n");
  EXPECT_EQ(FaxSnmpLogLine(local, "snmp", " ", -2),
            "5-1-2024 \t9:7:3 \tsnmp \t  \tError Code:-2 \n");
  // The viewer's lines carry the milliseconds, without leading zeros.
  EXPECT_EQ(FaxSnmpLogLine(local, 45, LogStamp::kMilliseconds, "snmp.get", "1.3.6.1.2.1.1.2.0", -5),
            "5-1-2024 \t9:7:3:45 \tsnmp.get \t1.3.6.1.2.1.1.2.0 \tError Code:-5 \n");
}

TEST(FaxSnmpLogTest, EmptyTruncatesAndWritesAppend) {
  { FaxSnmpLog(true).Write("snmp", " ", 5); }
  // The line written just before gives this call something to remove.
  ASSERT_TRUE(FaxSnmpLog::Empty().ok());
  std::ifstream empty(FaxSnmpLog::Path(), std::ios::binary);
  // A missing file would also yield no characters, so the stream has to be good before the
  // end-of-file check means anything.
  ASSERT_TRUE(empty.good());
  EXPECT_EQ(empty.peek(), std::char_traits<char>::eof());
  { FaxSnmpLog(true, LogStamp::kMilliseconds).Write("snmp.get", "1.2", -5); }
  { FaxSnmpLog(false).Write("snmp.get", "1.3", -5); }  // logging off: nothing
  std::ifstream in(FaxSnmpLog::Path(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string log = text.str();
  EXPECT_NE(log.find("\tsnmp.get \t1.2 \tError Code:-5 \n"), std::string::npos) << log;
  EXPECT_EQ(log.find("1.3 "), std::string::npos) << log;
  // One line end shows both that the first entry is gone and that the disabled logger added
  // nothing.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

}  // namespace
}  // namespace mfd::abfiles
