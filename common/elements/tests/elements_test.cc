/*
 * Checks the default communities against the registry and the base links of the element
 * interfaces, the latter partly at compile time.
 */
#include <gtest/gtest.h>

#include "common/elements/elements.h"
#include "common/elements/snmp_defaults.h"
#include "platform/registry/registry.h"

namespace {

using mfd::registry::Key;

// Needs a registry in which neither value holds text.
TEST(SnmpDefaults, FactoryCommunityWithoutSetting) {
  EXPECT_EQ(mfd::elements::DefaultReadCommunity(), "vormel");
  EXPECT_EQ(mfd::elements::DefaultWriteCommunity(), "vormel");
}

TEST(SnmpDefaults, SettingsReplaceTheFactoryCommunity) {
  Key key = Key::Create(HKEY_LOCAL_MACHINE, mfd::elements::kSnmpSettingsKey);
  ASSERT_TRUE(key);
  ASSERT_EQ(key.SetString("SNMPReadCommunity", "site-read"), ERROR_SUCCESS);
  // Written as empty rather than left out, so that the empty-text branch runs and not the one for
  // a missing value.
  ASSERT_EQ(key.SetString("SNMPWriteCommunity", ""), ERROR_SUCCESS);
  EXPECT_EQ(mfd::elements::DefaultReadCommunity(), "site-read");
  // An empty text is no community: the factory default stays.
  EXPECT_EQ(mfd::elements::DefaultWriteCommunity(), "vormel");
}

TEST(ElementInterfaces, TypedInterfacesAnswerForTheirBase) {
  // The chain Object<> walks: a typed interface answers for IMVX_ELEMENT.
  static_assert(SameGuid(IMVX_SCALAR::Base::kIid, IMVX_ELEMENT::kIid));
  static_assert(SameGuid(IMVX_EPDISC_ITERATOR::Base::kIid, IMVX_EP_ITERATOR::kIid));
  // Ties the table to the enum: moving the collection's entry away from its index fails here.
  EXPECT_EQ(*kMvxTypedInterfaces[MVX_COLLECTION], IID_IMVX_COLLECTION);
}

}  // namespace
