/*
 * Checks how registrar scripts are parsed and what they do to the registry. The first test walks
 * the parsed tree, the second expects broken scripts to be refused by both entry points, and the
 * third applies one script with true to register and then with false to unregister.
 */
#include <gtest/gtest.h>

#include "platform/com/registrar.h"
#include "platform/registry/registry.h"

namespace {

TEST(Registrar, ParsesKeysValuesAndFlags) {
  auto roots = mfd::com::ParseRegistrarScript(R"(
    HKCR {
      NoRemove CLSID {
        ForceRemove {X} = s 'it''s %MODULE%' {
          val Count = d '0x10'
          'Bits' = b '0aFF'
          Delete Old
        }
      }
    })", {{"MODULE", "/bin/x.so"}});
  ASSERT_TRUE(roots.ok()) << roots.error().message;
  ASSERT_EQ(roots->size(), 1u);
  const auto& clsid = (*roots)[0].keys.at(0);
  EXPECT_EQ(clsid.flag, mfd::com::RegistrarKey::Flag::kNoRemove);
  const auto& cls = clsid.children.at(0);
  EXPECT_EQ(cls.flag, mfd::com::RegistrarKey::Flag::kForceRemove);
  // A doubled quote inside a quoted string stands for one quote, and %MODULE% is replaced from the
  // map given to the parser.
  EXPECT_EQ(cls.default_value->text, "it's /bin/x.so");
  EXPECT_EQ(cls.values.at(0).number, 16u);
  // 'Bits' has no `val` before it, so it is a subkey whose default value is binary: '0aFF' is read
  // as hex pairs in either case, giving 0x0a and 0xff.
  EXPECT_EQ(cls.children.at(0).default_value->bytes, (std::vector<BYTE>{0x0a, 0xff}));
  // Values and subkeys are kept in separate lists, so Count does not take a place here: Bits is
  // child 0 and Old is child 1.
  EXPECT_EQ(cls.children.at(1).flag, mfd::com::RegistrarKey::Flag::kDelete);
}

TEST(Registrar, RefusesMalformedScripts) {
  const char* bad[] = {
      "HKCR { Key = s 'open }",       // quote not closed
      "HKCR { Key = x 'y' }",         // unknown value type
      "HKCR { Key ",                  // '}' missing
      "HKXX { }",                     // unknown root
      "HKCR { Key = s '%NOPE%' }",    // no replacement
      "HKCR { val Name = s 'v' }",    // value outside a key
      "HKCR { A\\B }",                // a path, not a name
      "HKCR { K = d '12x' }",         // bad number
  };
  for (const char* script : bad) {
    SCOPED_TRACE(script);
    EXPECT_FALSE(mfd::com::ParseRegistrarScript(script, {}).ok());
    EXPECT_EQ(mfd::com::UpdateRegistryFromScript(script, true, {}), E_INVALIDARG);
  }
}

TEST(Registrar, RemovalKeepsForeignSubkeysOfPlainKeys) {
  const char* script = "HKCU { Software { Vendor = s 'v' { val Mode = s 'a' } } }";
  ASSERT_EQ(mfd::com::UpdateRegistryFromScript(script, true, {}), S_OK);
  // Stands for a key that another program made: the script does not name it, so unregistering must
  // leave it and its parent.
  mfd::registry::Key::Create(HKEY_CURRENT_USER, "Software\\Vendor\\Theirs");
  ASSERT_EQ(mfd::com::UpdateRegistryFromScript(script, false, {}), S_OK);
  mfd::registry::Key vendor = mfd::registry::Key::Open(HKEY_CURRENT_USER, "Software\\Vendor");
  ASSERT_TRUE(vendor);  // kept for the foreign subkey; its script value goes
  EXPECT_FALSE(vendor.GetString("Mode").has_value());
}

}  // namespace
