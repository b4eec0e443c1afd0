// A directory of people named in Latin-1 and Japanese letters, in UTF-8 as
// LDAPv3 directories hold them, for SlapdServer. Each person can bind with
// the password given. Some Japanese names have a Shift-JIS trail byte that
// is '\' (ソ is 83 5C, 表 is 95 5C), the case byte-wise escaping breaks.
#pragma once

namespace mfd::test {

inline constexpr char kInternationalPeople[] = R"(dn: ou=Büro,dc=example,dc=com
objectClass: organizationalUnit
ou: Büro

dn: cn=Jürgen Müller,ou=Büro,dc=example,dc=com
objectClass: inetOrgPerson
cn: Jürgen Müller
sn: Müller
givenName: Jürgen
o: Bäckerei Groß
ou: Verkauf
mail: juergen@example.com
facsimileTelephoneNumber: +49 30 1234
userPassword: Passwört

dn: cn=Ada Lovelace,ou=Büro,dc=example,dc=com
objectClass: inetOrgPerson
cn: Ada Lovelace
sn: Lovelace
o: Analytical Engines

dn: ou=営業部,dc=example,dc=com
objectClass: organizationalUnit
ou: 営業部

dn: cn=山田 太郎,ou=営業部,dc=example,dc=com
objectClass: inetOrgPerson
cn: 山田 太郎
sn: 山田
givenName: 太郎
o: 表示株式会社
ou: 営業部
facsimileTelephoneNumber: 03-1111-2222
userPassword: 秘密

dn: cn=ソニー 花子,ou=営業部,dc=example,dc=com
objectClass: inetOrgPerson
cn: ソニー 花子
sn: ソニー
givenName: 花子
o: 山田商店
)";

}  // namespace mfd::test
