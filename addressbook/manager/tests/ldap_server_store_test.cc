// The stored directories' texts come back within the servers' byte limits,
// counted in the ANSI code page and never cut inside a character.

#include "addressbook/manager/ldap/ldap_server_store.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace mfd::bookmgr {
namespace ldap_server_store_test {

std::string Kanji(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\xE6\x97\xA5";  // 2 bytes in code page 932
  return text;
}

TEST(LdapServerStoreTest, LongTextsAreCutOnACharacterBoundaryOfTheAnsiPage) {
  const mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", "932");
  LdapServerSettings settings;
  settings.server = "ab" + Kanji(2);
  settings.search_base = "a" + Kanji(128);  // 257 bytes: the limit of 255 falls inside one
  ASSERT_EQ(AppendLdapServer(settings), StoreResult::kDone);

  const std::optional<LdapServerSettings> read = ReadLdapServer(1);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->search_base, "a" + Kanji(127));
  EXPECT_EQ(read->server, settings.server) << "within the limit: as stored";
  EXPECT_EQ(ReadLdapServerName(1, 5), "ab" + Kanji(1));
}

}  // namespace ldap_server_store_test
}  // namespace mfd::bookmgr
