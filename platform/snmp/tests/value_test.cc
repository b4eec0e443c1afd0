// Value types: parsing and printable forms that components compare texts
// against (device keys, saved addresses, DateAndTime conversion).

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/snmp/snmp.h"

namespace {

// A leading dot is accepted but not printed, and refused text leaves an Oid that is invalid and
// prints as an empty string.
TEST(OidTest, ParsesDottedTextAndRejectsTheRest) {
  struct Case {
    const char* text;
    const char* printable;  // "" when the text must be refused
  } cases[] = {
      {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.5.0"},
      {".1.3.6.1", "1.3.6.1"},
      {"1.3.6.1.4.1.99473.4294967295", "1.3.6.1.4.1.99473.4294967295"},
      {"1.3.6.1.4.1.99473.4294967296", ""},  // arc beyond 32 bits
      {"1.3..6", ""},                        // empty arc
      {"1.3.6.", ""},                        // trailing dot
      {"1.3.-6", ""},                        // sign
      {"sysName.0", ""},                     // no MIB names
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Oid oid(c.text);
    EXPECT_STREQ(oid.get_printable(), c.printable);
    EXPECT_EQ(oid.valid(), *c.printable != '\0');
  }
  // Starts at one arc and adds 128 more, one over the 128 that SNMP allows in an identifier.
  std::string long_text = "1";
  for (int i = 1; i < 129; ++i) long_text += ".1";  // 129 arcs
  EXPECT_FALSE(Oid(long_text.c_str()).valid());
}

TEST(OidTest, AppendsComparesAndTrims) {
  Oid column("1.3.6.1.4.1.99473.2.3.50.1.2.3.1.2.1");
  Oid instance = column;
  // Text and number each add one arc here, so instance ends two arcs longer than the 16 of column.
  instance += "1";
  instance += 7UL;
  EXPECT_STREQ(instance.get_printable(), "1.3.6.1.4.1.99473.2.3.50.1.2.3.1.2.1.1.7");
  // The first 16 arcs are equal; comparing 17 makes the longer identifier the greater one.
  EXPECT_EQ(instance.nCompare(column.len(), column), 0);
  EXPECT_GT(instance.nCompare(column.len() + 1, column), 0);
  EXPECT_TRUE(column < instance);
  instance += "x.1";  // refused: unchanged
  EXPECT_EQ(instance.len(), column.len() + 2);
  instance.trim(2);
  EXPECT_EQ(instance, column);
  // Appending an object to itself must add the 16 arcs it had at the start, not follow a list that
  // grows meanwhile; the result has 32.
  instance += instance;
  EXPECT_EQ(instance.len(), 2 * column.len());
}

// The rows expect CR, LF and tab to count as text, while a single byte that is not text turns the
// whole value into hexadecimal pairs.
TEST(OctetStrTest, PrintsTextOrHexadecimalPairs) {
  struct Case {
    std::string bytes;
    const char* printable;
  } cases[] = {
      {"v-KORALT2860", "v-KORALT2860"},
      {std::string("Corvantis\0", 10), "Corvantis"},  // trailing NUL dropped
      {"line 1\r\nline 2\t", "line 1\r\nline 2\t"},
      {std::string("\x07\xD5\x0A\x1E\x0E\x23\x10\x00", 8), "07 D5 0A 1E 0E 23 10 00"},
      {std::string("A\0B", 3), "41 00 42"},     // inner NUL is not text
      {"caf\xC3\xA9", "63 61 66 C3 A9"},       // non-ASCII prints as hexadecimal
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printable);
    OctetStr value(c.bytes);
    // Dropping the final NUL affects only the printed form: the Corvantis row still has length 10.
    EXPECT_EQ(value.len(), c.bytes.size());
    EXPECT_STREQ(value.get_printable(), c.printable);
  }
  EXPECT_STREQ(OctetStr("AB").get_printable_hex(), "41 42");
  EXPECT_EQ(OctetStr(static_cast<const char*>(nullptr)).len(), 0u);
}

// The text alone decides the kind: four octets are IP, a port after a slash or colon makes it UDP,
// and 8 plus 12 hexadecimal digits are IPX. Printing settles on one form, with a slash before the
// port and lower-case IPX digits around a colon.
TEST(AddressTest, ParsesAndPrintsEachKind) {
  struct Case {
    const char* text;
    Address::addr_type type;
    const char* printable;
  } cases[] = {
      {"10.0.0.7", Address::type_ip, "10.0.0.7"},
      {"127.0.1.5/1161", Address::type_udp, "127.0.1.5/1161"},
      {"127.0.1.5:1161", Address::type_udp, "127.0.1.5/1161"},
      {"0000000A:00001B2C3D4E", Address::type_ipx, "0000000a:00001b2c3d4e"},
      {"0000000a-00001b2c3d4e", Address::type_ipx, "0000000a:00001b2c3d4e"},
      {"256.0.0.1", Address::type_invalid, ""},      // octet out of range
      {"10.0.0", Address::type_invalid, ""},         // three octets
      {"10.0.0.7/70000", Address::type_invalid, ""}, // port out of range
      {"0000000a:00001b2c3d4", Address::type_invalid, ""},  // node too short
      {"0000000g:00001b2c3d4e", Address::type_invalid, ""}, // not hexadecimal
      {"printer.example.com", Address::type_invalid, ""},   // names are not resolved
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GenAddress address(c.text);
    EXPECT_EQ(address.get_type(), c.type);
    EXPECT_STREQ(address.get_printable(), c.printable);
  }
  // 8 network digits, the colon and 12 node digits make 21.
  EXPECT_EQ(std::string(IpxAddress("0000000a:00001b2c3d4e").get_printable()).size(), 21u);
  EXPECT_FALSE(IpAddress("0000000a:00001b2c3d4e").valid());
  EXPECT_FALSE(IpxAddress("10.0.0.7").valid());
  UdpAddress udp(IpAddress("10.0.0.7"));
  udp.set_port(161);
  EXPECT_STREQ(udp.get_printable(), "10.0.0.7/161");
  // Going from UDP back to IP drops the port.
  EXPECT_STREQ(IpAddress(udp).get_printable(), "10.0.0.7");
}

TEST(TargetTest, DefaultsAndBounds) {
  CTarget target(IpAddress("10.0.0.7"));
  EXPECT_TRUE(target.valid());
  EXPECT_EQ(target.get_timeout(), 100u);
  EXPECT_EQ(target.get_retry(), 1);
  EXPECT_STREQ(target.readcommunity().get_printable(), "public");
  EXPECT_STREQ(target.writecommunity().get_printable(), "public");
  EXPECT_FALSE(target.set_address(IpAddress("bad")));
  GenAddress out;
  ASSERT_TRUE(target.get_address(out));
  EXPECT_STREQ(out.get_printable(), "10.0.0.7");  // unchanged by the refused address
  // Out-of-range settings are clamped, not refused: -3 retries become 0, and ULONG_MAX below
  // becomes the cap of 360000.
  target.set_retry(-3);
  EXPECT_EQ(target.get_retry(), 0);
  target.set_timeout(ULONG_MAX);
  EXPECT_EQ(target.get_timeout(), 360000u);
  CTarget empty;
  EXPECT_FALSE(empty.valid());
  EXPECT_FALSE(empty.get_address(out));
}

TEST(VbTest, GettersCheckTheSyntaxAndLeaveOutputsOnMismatch) {
  Vb vb(Oid("1.3.6.1.2.1.2.2.1.5.1"));
  vb.set_value(Gauge32(3000000000UL));
  int as_int = 0;
  unsigned long as_unsigned = 0;
  ASSERT_EQ(vb.get_value(as_int), SNMP_CLASS_SUCCESS);
  // As a 32-bit int the value is 3000000000 - 4294967296 = -1294967296, so it is cast back to
  // unsigned for the comparison.
  EXPECT_EQ(static_cast<unsigned int>(as_int), 3000000000u);  // same 32 bits
  ASSERT_EQ(vb.get_value(as_unsigned), SNMP_CLASS_SUCCESS);
  EXPECT_EQ(as_unsigned, 3000000000UL);
  EXPECT_STREQ(vb.get_printable_value(), "3000000000");

  OctetStr text("poison");
  EXPECT_EQ(vb.get_value(text), SNMP_CLASS_INVALID);
  EXPECT_STREQ(text.get_printable(), "poison");

  vb.set_value("Floor 2");
  // The 0xEE filler and the length of 99 cannot come from the value, so the checks show what the
  // call wrote: the seven characters of "Floor 2" are cut to "Flo".
  unsigned char buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  unsigned long length = 99;
  ASSERT_EQ(vb.get_value(buffer, length, 3), SNMP_CLASS_SUCCESS);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(buffer[2], 'o');
  EXPECT_EQ(buffer[3], 0xEE);  // nothing written past max_length
  as_int = 42;
  EXPECT_EQ(vb.get_value(as_int), SNMP_CLASS_INVALID);
  EXPECT_EQ(as_int, 42);

  vb.set_value(IpAddress("192.168.1.20"));
  EXPECT_EQ(vb.get_syntax(), sNMP_SYNTAX_IPADDR);
  EXPECT_STREQ(vb.get_printable_value(), "192.168.1.20");
  vb.set_value(IpAddress("bad"));
  EXPECT_EQ(vb.get_syntax(), sNMP_SYNTAX_NULL);
  vb.set_value(TimeTicks(123456));
  // TimeTicks are hundredths of a second: 123456 is 1234.56 seconds, or 20 minutes and 34.56
  // seconds.
  EXPECT_STREQ(vb.get_printable_value(), "0 days, 00:20:34.56");
  vb.set_value(Oid("1.3.6.1.4.1.99473.2.3.14.2"));
  EXPECT_STREQ(vb.get_printable_value(), "1.3.6.1.4.1.99473.2.3.14.2");
}

TEST(PduTest, BindingsByIndex) {
  Pdu pdu;
  Vb vb(Oid("1.3.6.1.2.1.1.5.0"));
  pdu += vb;
  pdu += Vb(Oid("1.3.6.1.2.1.1.1.0"));
  EXPECT_EQ(pdu.get_vb_count(), 2);
  // Neither binding has this identifier, so the check below shows that a failed get_vb leaves out
  // alone.
  Vb out(Oid("9.9"));
  // Indexes count from 0, so 2 is one past the end.
  EXPECT_FALSE(pdu.get_vb(out, 2));
  EXPECT_FALSE(pdu.get_vb(out, -1));
  EXPECT_STREQ(out.get_printable_oid(), "9.9");
  ASSERT_TRUE(pdu.get_vb(out, 1));
  EXPECT_STREQ(out.get_printable_oid(), "1.3.6.1.2.1.1.1.0");
  // Trimming more than the two bindings present is refused and removes none: the single deletion
  // that follows leaves one.
  EXPECT_FALSE(pdu.trim(3));
  EXPECT_TRUE(pdu.delete_vb(0));
  EXPECT_EQ(pdu.get_vb_count(), 1);
  pdu.clear();
  EXPECT_EQ(pdu.get_vb_count(), 0);
}

}  // namespace
