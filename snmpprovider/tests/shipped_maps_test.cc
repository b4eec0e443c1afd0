// The map files shipped beside the provider.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "common/mapfile/map_file.h"
#include "common/mapfile/schema.h"
#include "tests/support/test_env.h"

namespace mfd::snmpelem {
namespace {

// The shipped map files: they load, and every element id that the other
// components read is there with the kind and index parts they expect.
TEST(ShippedMaps, DefineTheElementsTheComponentsRead) {
  SchemaTable table;
  Result<void> loaded = LoadSchema(mfd::test::ProgramDir().string(), table);
  ASSERT_TRUE(loaded) << loaded.error().message;
  std::unique_ptr<SchemaNode> root = BuildSchemaTree(table);
  ASSERT_TRUE(root->record().IsRootOid());

  struct Want {
    int id;
    int syntax;
    int table_index_count;  // of the owning table, -1: a scalar outside tables
  } wants[] = {
      {1003, kSyntaxOid, -1},        {1006, kSyntaxString, -1},
      {1012, kSyntaxDateAndTime, -1}, {1021, kSyntaxInteger, -1},
      {1053, kSyntaxString, 1},      {1066, kSyntaxInteger, 1},
      {1067, kSyntaxString, 1},      {2083, kSyntaxString, 2},
      {2202, kSyntaxInteger, 2},     {2203, kSyntaxString, 2},
      {3034, kSyntaxString, 1},      {3035, kSyntaxString, 1},
      {3047, kSyntaxInteger, 2},     {3053, kSyntaxString, 2},
      {3058, kSyntaxInteger, 2},     {3059, kSyntaxInteger, 2},
      {3060, kSyntaxInteger, 2},     {3075, kSyntaxString, 2},
      {3130, kSyntaxInteger, 2},     {3131, kSyntaxInteger, 2},
      {3133, kSyntaxInteger, 2},     {3134, kSyntaxInteger, 2},
      {3143, kSyntaxInteger, 2},     {3196, kSyntaxInteger, 2},
      {3220, kSyntaxString, 2},      {3222, kSyntaxInteger, 2},
      {3223, kSyntaxInteger, 2},     {3224, kSyntaxInteger, 2},
      {3225, kSyntaxInteger, 2},
  };
  for (const Want& want : wants) {
    SCOPED_TRACE(want.id);
    const SchemaNode* node = root->Find(want.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->record().syntax, want.syntax);
    const SchemaRecord* owner = table.FindTableRecord(node->record().oid, -1);
    if (want.table_index_count == -1) {
      EXPECT_EQ(owner, nullptr);
      EXPECT_EQ(node->record().oid.back(), 0u);
    } else {
      ASSERT_NE(owner, nullptr);
      EXPECT_EQ(owner->IndexCount(), want.table_index_count);
    }
  }
  // Element ids are unique, and the device-indexed tables name 1051.
  std::set<int> ids;
  for (const SchemaRecord& record : table.records()) {
    EXPECT_TRUE(ids.insert(record.element_id).second) << record.element_id;
  }
  EXPECT_TRUE(table.FindTableRecord(root->Find(3133)->record().oid, -1)->HasIndexPart(1051));
  EXPECT_EQ(root->Find(1051)->record().FormatOid(), "1.3.6.1.2.1.25.3.2.1.1");
}

}  // namespace
}  // namespace mfd::snmpelem
