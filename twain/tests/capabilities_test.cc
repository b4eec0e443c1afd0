// The capability messages through the manager, each case on a freshly
// loaded source; and the table's page set-up on its own.

#include "twain/capabilities.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/win32/memory.h"
#include "twain/tests/twain_fixture.h"

namespace capabilities_test {

using mfd::test::CapabilityReply;
using mfd::test::TwainHost;

// One row of the table below. The loop makes the call, compares its return code with `result` and
// the source's condition with `condition`, and then runs `check`, so a check may make further
// calls of its own.
struct Case {
  const char* what;
  // The minor number of the application's protocol 1.x. It changes the expected condition: the
  // rows with 5 look for TWCC_BADCAP where the same refusal under 9 has a finer code.
  TW_UINT16 protocol_minor;
  // The call under test (after any set-up it makes itself).
  std::function<TW_UINT16(TwainHost&, CapabilityReply*)> call;
  TW_UINT16 result;
  TW_UINT16 condition;
  // Further checks of the reply and the source afterwards.
  std::function<void(const CapabilityReply&, TwainHost&)> check;
};

TW_UINT16 Get(TwainHost& host, TW_UINT16 msg, TW_UINT16 id, CapabilityReply* reply) {
  return host.Capability(msg, id, reply);
}

// The current value of `id` as a number.
double Current(TwainHost& host, TW_UINT16 id) {
  CapabilityReply reply;
  // The empty test has to come before items[0] is read: a reply can succeed and still decode to no
  // items.
  if (host.Capability(MSG_GETCURRENT, id, &reply) != TWRC_SUCCESS || reply.items.empty()) {
    ADD_FAILURE() << "no current value of " << id;
    // Minus one is also a real value, the transfer count's default, so a caller comparing with -1
    // cannot see a failed read. The ADD_FAILURE above is what makes the test fail then.
    return -1;
  }
  return reply.items[0];
}

// Builds a check that compares type and items, in order. It captures by value because the table
// keeps the check long after the arguments are gone. Checks that look at more call the result at
// once with their own reply and host.
auto Expect(TW_UINT16 con_type, TW_UINT16 item_type, std::vector<double> items) {
  return [=](const CapabilityReply& reply, TwainHost&) {
    EXPECT_EQ(reply.con_type, con_type);
    EXPECT_EQ(reply.item_type, item_type);
    EXPECT_EQ(reply.items, items);
  };
}

// For rows where the return code and the condition say it all. The loop calls `check` without
// testing it, and an empty std::function would throw.
void Nothing(const CapabilityReply&, TwainHost&) {}

// The expected ids in the order the source lists them; the vectors are compared item by item, so a
// moved entry fails as well as a missing one. They are doubles because the decoded items are.
const std::vector<double> kSupported = {
    0x1005, 0x1002, 0x0103, 0x111f, 0x1120, 0x0100, 0x1111, 0x1112, 0x1130, 0x1131,
    0x0102, 0x100f, 0x1007, 0x1003, 0x1100, 0x1101, 0x1103, 0x110a, 0x1110, 0x1113,
    0x1124, 0x1125, 0x0101, 0x112b, 0x112c, 0x111c, 0x1109, 0x1123, 0x111a, 0x1122,
    0x1116, 0x1117, 0x1118, 0x1119, 0x0001, 0x110c, 0x112d, 0x100b, 0x100e};

TEST(BoxscanCapabilities, AnswerAsTheTableSays) {
  const Case cases[] = {
      {"bit depth while RGB: the RGB entry, the application's Cap unchanged", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         // Built by hand instead of through Get, so that the Cap field can be looked at after the
         // call. The source answers from an entry of its own for the pixel type, and that entry's
         // id must not show here.
         TW_CAPABILITY cap{ICAP_BITDEPTH, TWON_DONTCARE16, nullptr};
         const TW_UINT16 result = host.Capability(MSG_GET, &cap, reply);
         EXPECT_EQ(cap.Cap, ICAP_BITDEPTH);
         return result;
       },
       TWRC_SUCCESS, TWCC_SUCCESS,
       [](const CapabilityReply& reply, TwainHost& host) {
         Expect(TWON_ENUMERATION, TWTY_UINT16, {24})(reply, host);
         EXPECT_EQ(reply.current_index, 0u);
         EXPECT_EQ(reply.default_index, 0u);
         // Block sizes are the items' bytes plus a fixed part, 15 for an enumeration: one 2-byte
         // item gives 17.
         EXPECT_EQ(reply.block_size, 2u * 1 + 15);
       }},
      {"bit depth follows a pixel type set to grey", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         // Grey has to be set first, since the bit depth is answered for the current pixel type:
         // 24 for the default RGB, 8 after this. EXPECT is used because ASSERT needs a function
         // that returns nothing.
         EXPECT_EQ(host.SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
         return Get(host, MSG_GET, ICAP_BITDEPTH, reply);
       },
       TWRC_SUCCESS, TWCC_SUCCESS, Expect(TWON_ENUMERATION, TWTY_UINT16, {8})},
      {"the internal bit-depth ids are no capabilities", 9,
       [](TwainHost& host, CapabilityReply* reply) { return Get(host, MSG_GET, 0x9002, reply); },
       TWRC_FAILURE, TWCC_CAPUNSUPPORTED, Nothing},
      {"supported capabilities leave out frames", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         return Get(host, MSG_GET, CAP_SUPPORTEDCAPS, reply);
       },
       TWRC_SUCCESS, TWCC_SUCCESS,
       [](const CapabilityReply& reply, TwainHost& host) {
         Expect(TWON_ARRAY, TWTY_UINT16, kSupported)(reply, host);
         // An array's fixed part is 7 bytes: 39 ids give 2 * 39 + 7 = 85.
         EXPECT_EQ(reply.block_size, 2u * kSupported.size() + 7);
       }},
      {"supported capabilities' current list is an array too", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         // Other capabilities answer MSG_GETCURRENT with a one value, as the X resolution does
         // further down; a list has no single current item to give.
         return Get(host, MSG_GETCURRENT, CAP_SUPPORTEDCAPS, reply);
       },
       TWRC_SUCCESS, TWCC_SUCCESS, Expect(TWON_ARRAY, TWTY_UINT16, kSupported)},
      {"frames unsupported", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         return Get(host, MSG_GET, ICAP_FRAMES, reply);
       },
       TWRC_FAILURE, TWCC_CAPUNSUPPORTED, Nothing},
      {"frames for protocol 1.5: bad capability", 5,
       [](TwainHost& host, CapabilityReply* reply) {
         // The same request as in the row above; protocol 1.5 instead of 1.9 is all that turns
         // TWCC_CAPUNSUPPORTED into TWCC_BADCAP.
         return Get(host, MSG_GET, ICAP_FRAMES, reply);
       },
       TWRC_FAILURE, TWCC_BADCAP, Nothing},
      {"a bad operation for protocol 1.5: bad capability", 5,
       [](TwainHost& host, CapabilityReply*) {
         // Under protocol 1.9 a set of this capability ends in TWCC_CAPBADOPERATION, as a later
         // row shows.
         return host.SetOneValue(CAP_UICONTROLLABLE, TWTY_BOOL, 1);
       },
       TWRC_FAILURE, TWCC_BADCAP, Nothing},
      {"transfer count 3, then pending transfers 3", 9,
       [](TwainHost& host, CapabilityReply*) {
         return host.SetOneValue(CAP_XFERCOUNT, TWTY_INT16, 3);
       },
       TWRC_SUCCESS, TWCC_SUCCESS,
       [](const CapabilityReply&, TwainHost& host) {
         // Zeroed first, so the 3 can come from nowhere but the source. Before any transfer the
         // pending count follows the transfer count.
         TW_PENDINGXFERS pending{};
         EXPECT_EQ(host.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
         EXPECT_EQ(pending.Count, 3);
       }},
      {"transfer count 0", 9,
       [](TwainHost& host, CapabilityReply*) {
         return host.SetOneValue(CAP_XFERCOUNT, TWTY_INT16, 0);
       },
       TWRC_FAILURE, TWCC_BADVALUE,
       [](const CapabilityReply&, TwainHost& host) {
         EXPECT_EQ(Current(host, CAP_XFERCOUNT), -1);
       }},
      {"transfer count 30", 9,
       [](TwainHost& host, CapabilityReply*) {
         // Being positive is not enough: 3 is accepted above and 30 is not.
         return host.SetOneValue(CAP_XFERCOUNT, TWTY_INT16, 30);
       },
       TWRC_FAILURE, TWCC_BADVALUE, Nothing},
      {"transfer count with the wrong item type", 9,
       [](TwainHost& host, CapabilityReply*) {
         // The value 3 is accepted as TWTY_INT16, so the item type alone causes this refusal.
         return host.SetOneValue(CAP_XFERCOUNT, TWTY_UINT16, 3);
       },
       TWRC_FAILURE, TWCC_BADVALUE, Nothing},
      {"X resolution 300 sets Y too", 9,
       [](TwainHost& host, CapabilityReply*) { return host.SetFix32(ICAP_XRESOLUTION, 300.0); },
       TWRC_SUCCESS, TWCC_SUCCESS,
       [](const CapabilityReply&, TwainHost& host) {
         EXPECT_EQ(Current(host, ICAP_XRESOLUTION), 300);
         EXPECT_EQ(Current(host, ICAP_YRESOLUTION), 300);
       }},
      {"X resolution 250 is no allowed value", 9,
       [](TwainHost& host, CapabilityReply*) { return host.SetFix32(ICAP_XRESOLUTION, 250.0); },
       TWRC_FAILURE, TWCC_BADVALUE, Nothing},
      {"threshold 128", 9,
       [](TwainHost& host, CapabilityReply*) { return host.SetFix32(ICAP_THRESHOLD, 128.0); },
       TWRC_SUCCESS, TWCC_SUCCESS, Nothing},
      {"threshold 255, the maximum", 9,
       [](TwainHost& host, CapabilityReply*) { return host.SetFix32(ICAP_THRESHOLD, 255.0); },
       TWRC_SUCCESS, TWCC_SUCCESS,
       [](const CapabilityReply&, TwainHost& host) {
         EXPECT_EQ(Current(host, ICAP_THRESHOLD), 255);
       }},
      {"threshold 256, above the maximum", 9,
       [](TwainHost& host, CapabilityReply*) { return host.SetFix32(ICAP_THRESHOLD, 256.0); },
       TWRC_FAILURE, TWCC_BADVALUE, Nothing},
      {"threshold 127.5, between steps", 9,
       [](TwainHost& host, CapabilityReply*) { return host.SetFix32(ICAP_THRESHOLD, 127.5); },
       TWRC_FAILURE, TWCC_BADVALUE,
       [](const CapabilityReply&, TwainHost& host) {
         // The value from before the call. Rounding 127.5 up would also give 128, so it takes the
         // row's failure code to show that the value was refused and not rounded.
         EXPECT_EQ(Current(host, ICAP_THRESHOLD), 128);
       }},
      {"threshold's range", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         return Get(host, MSG_GET, ICAP_THRESHOLD, reply);
       },
       TWRC_SUCCESS, TWCC_SUCCESS,
       [](const CapabilityReply& reply, TwainHost& host) {
         // A range decodes to five items: minimum 0, maximum 255, step 1, then the default and the
         // current value, both 128 on a fresh source.
         Expect(TWON_RANGE, TWTY_FIX32, {0, 255, 1, 128, 128})(reply, host);
         // A 2-byte item type and five 4-byte values: 2 + 5 * 4 = 22.
         EXPECT_EQ(reply.block_size, 22u);
       }},
      {"an enumeration sets its current item", 9,
       [](TwainHost& host, CapabilityReply*) {
         // Index 1 picks TWPT_GRAY out of the two items sent.
         return host.SetEnumeration(ICAP_PIXELTYPE, TWTY_UINT16, {TWPT_BW, TWPT_GRAY}, 1);
       },
       TWRC_SUCCESS, TWCC_SUCCESS,
       [](const CapabilityReply&, TwainHost& host) {
         EXPECT_EQ(Current(host, ICAP_PIXELTYPE), TWPT_GRAY);
         CapabilityReply reply;
         ASSERT_EQ(host.Capability(MSG_GET, ICAP_PIXELTYPE, &reply), TWRC_SUCCESS);
         // Setting from an enumeration takes its current item and does not narrow the choice: two
         // types were sent, and all three are still offered. The default stays at index 2, RGB.
         EXPECT_EQ(reply.items, (std::vector<double>{0, 1, 2}));
         EXPECT_EQ(reply.current_index, 1u);
         EXPECT_EQ(reply.default_index, 2u);
       }},
      {"an enumeration whose current item is not allowed", 9,
       [](TwainHost& host, CapabilityReply*) {
         return host.SetEnumeration(ICAP_PIXELTYPE, TWTY_UINT16, {TWPT_BW, 7}, 1);
       },
       TWRC_FAILURE, TWCC_BADVALUE,
       [](const CapabilityReply&, TwainHost& host) {
         EXPECT_EQ(Current(host, ICAP_PIXELTYPE), TWPT_RGB);
       }},
      {"an enumeration whose current index is past its items", 9,
       [](TwainHost& host, CapabilityReply*) {
         // With one item the valid index is 0, so index 1 must be refused before any item is read.
         return host.SetEnumeration(ICAP_PIXELTYPE, TWTY_UINT16, {TWPT_BW}, 1);
       },
       TWRC_FAILURE, TWCC_BADVALUE, Nothing},
      {"an array is no container to set", 9,
       [](TwainHost& host, CapabilityReply*) {
         TW_UINT8 bytes[8] = {4, 0, 1, 0, 0, 0, 1, 0};
         HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(bytes));
         std::memcpy(GlobalLock(block), bytes, sizeof(bytes));
         GlobalUnlock(block);
         // The container type is what is wrong here; the same capability accepts an enumeration
         // above.
         TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_ARRAY, block};
         const TW_UINT16 result = host.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
         // The block stays the application's after a set, whatever the result, so it is freed here
         // once the call has returned.
         GlobalFree(block);
         return result;
       },
       TWRC_FAILURE, TWCC_BADVALUE, Nothing},
      {"a one value in a block too short for it", 9,
       [](TwainHost& host, CapabilityReply*) {
         // The item type fits; the 16-bit item would end past the block.
         HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 3);
         // Writes just the low byte of the 16-bit item type; GMEM_ZEROINIT has already made the
         // high byte 0.
         static_cast<TW_UINT8*>(GlobalLock(block))[0] = TWTY_INT16;
         GlobalUnlock(block);
         TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_ONEVALUE, block};
         const TW_UINT16 result = host.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
         GlobalFree(block);
         return result;
       },
       TWRC_FAILURE, TWCC_BADVALUE, Nothing},
      {"query support of an unknown capability", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         return Get(host, MSG_QUERYSUPPORT, 0x7777, reply);
       },
       TWRC_SUCCESS, TWCC_SUCCESS,
       [](const CapabilityReply& reply, TwainHost& host) {
         // An unknown id is no error for this message: the call succeeds and the flags are 0,
         // whereas MSG_GET on an unsupported id fails.
         Expect(TWON_ONEVALUE, 0, {0})(reply, host);
         EXPECT_EQ(reply.block_size, 6u);
       }},
      {"query support of the pixel type", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         return Get(host, MSG_QUERYSUPPORT, ICAP_PIXELTYPE, reply);
       },
       TWRC_SUCCESS, TWCC_SUCCESS, Expect(TWON_ONEVALUE, TWTY_UINT32, {31})},
      {"current X resolution: 200 as Whole 200, Frac 0", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         return Get(host, MSG_GETCURRENT, ICAP_XRESOLUTION, reply);
       },
       TWRC_SUCCESS, TWCC_SUCCESS,
       [](const CapabilityReply& reply, TwainHost& host) {
         Expect(TWON_ONEVALUE, TWTY_FIX32, {200})(reply, host);
         EXPECT_EQ(reply.first_fix32.Whole, 200);
         EXPECT_EQ(reply.first_fix32.Frac, 0);
         EXPECT_EQ(reply.block_size, 4u + 6);
       }},
      {"physical width 15.6 rounds to the nearest 1/65536", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         return Get(host, MSG_GET, ICAP_PHYSICALWIDTH, reply);
       },
       TWRC_SUCCESS, TWCC_SUCCESS,
       [](const CapabilityReply& reply, TwainHost&) {
         EXPECT_EQ(reply.first_fix32.Whole, 15);
         // Cutting off instead of rounding would give 39321. The raw parts are compared because
         // the fixed-point value is not exactly 15.6.
         EXPECT_EQ(reply.first_fix32.Frac, 39322);  // 0.6 * 65536 = 39321.6
       }},
      {"halftones' names", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         return Get(host, MSG_GET, ICAP_HALFTONES, reply);
       },
       TWRC_SUCCESS, TWCC_SUCCESS,
       [](const CapabilityReply& reply, TwainHost&) {
         EXPECT_EQ(reply.con_type, TWON_ENUMERATION);
         // Strings are decoded into `texts`, not `items`, so Expect does not fit here.
         EXPECT_EQ(reply.texts, (std::vector<std::string>{"FLOYD/STEINBURG", "ORDERED"}));
         // Each name takes 34 bytes whatever its length: 2 * 34 + 15 = 83.
         EXPECT_EQ(reply.block_size, 34u * 2 + 15);
       }},
      {"transfer count -1 zero-extended in a one value", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         return Get(host, MSG_GET, CAP_XFERCOUNT, reply);
       },
       TWRC_SUCCESS, TWCC_SUCCESS, Expect(TWON_ONEVALUE, TWTY_INT16, {-1})},
      {"UI controllable cannot be set", 9,
       [](TwainHost& host, CapabilityReply*) {
         return host.SetOneValue(CAP_UICONTROLLABLE, TWTY_BOOL, 0);
       },
       TWRC_FAILURE, TWCC_CAPBADOPERATION, Nothing},
      {"units have no reset", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         return Get(host, MSG_RESET, ICAP_UNITS, reply);
       },
       TWRC_FAILURE, TWCC_CAPBADOPERATION, Nothing},
      {"reset goes back to the default", 9,
       [](TwainHost& host, CapabilityReply* reply) {
         EXPECT_EQ(host.SetFix32(ICAP_YRESOLUTION, 600.0), TWRC_SUCCESS);
         // Shows that X has left its default of 200; without that, the 200 after the reset would
         // prove nothing. Set through Y here, reset through X, so the pair is tied together both
         // ways.
         EXPECT_EQ(Current(host, ICAP_XRESOLUTION), 600);
         return Get(host, MSG_RESET, ICAP_XRESOLUTION, reply);
       },
       TWRC_SUCCESS, TWCC_SUCCESS,
       [](const CapabilityReply& reply, TwainHost& host) {
         Expect(TWON_ONEVALUE, TWTY_FIX32, {200})(reply, host);
         EXPECT_EQ(Current(host, ICAP_YRESOLUTION), 200);
       }},
  };
  const std::string path = twain_fixture::SourcePath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new host and a newly opened source for each row, so that a pixel type or resolution set by
    // one cannot reach the next.
    TwainHost host(1, c.protocol_minor);
    ASSERT_EQ(host.OpenSource(path), TWRC_SUCCESS);
    CapabilityReply reply;
    EXPECT_EQ(c.call(host, &reply), c.result);
    // Read before the check, whose own calls could replace the condition.
    EXPECT_EQ(host.Condition(), c.condition);
    c.check(reply, host);
    EXPECT_EQ(host.blocks_refused(), 0);
    ASSERT_EQ(host.CloseSource(), TWRC_SUCCESS);
  }
}

// A page whose bit depth is not among the allowed ones joins the list, so
// the enumeration's indexes always name one of its items.
TEST(BoxscanCapabilities, PageBitDepthKeepsIndexesInsideTheList) {
  const struct {
    int bits;
    TW_UINT16 pixel_type;
    std::vector<double> depths;
    // Where the page's own depth stands in `depths`: 32 is not among RGB's depths, so it is added
    // after 24 and the index is 1.
    TW_UINT32 current_index;
  } rows[] = {
      {1, TWPT_BW, {1}, 0},
      {8, TWPT_GRAY, {8}, 0},
      {24, TWPT_RGB, {24}, 0},
      {32, TWPT_RGB, {24, 32}, 1},
  };
  TW_IDENTITY application{};
  // No manager is involved in this test, so the application's identity is handed to the table
  // directly. Protocol 1.9 is what makes the last condition below TWCC_CAPUNSUPPORTED.
  application.ProtocolMajor = 1;
  application.ProtocolMinor = 9;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bits);
    CapabilityTable table;
    table.InitCapabilities();
    // Needs the table filled first. It moves the pixel type along with the depth: 8 bits makes the
    // current type grey with no set call.
    table.SetPageBitDepth(row.bits);
    TW_UINT16 condition = 0xffff;
    TW_CAPABILITY type{ICAP_PIXELTYPE, 0, nullptr};
    ASSERT_EQ(table.Answer(CapMessage::kGetCurrent, &type, application, &condition), TWRC_SUCCESS);
    CapabilityReply type_reply;
    ASSERT_TRUE(mfd::test::DecodeContainer(type.ConType, type.hContainer, &type_reply));
    // The caller owns the container Answer returns. GlobalFree gives null on success, so this also
    // checks that the handle was a valid one.
    EXPECT_EQ(GlobalFree(type.hContainer), nullptr);
    EXPECT_EQ(type_reply.items, std::vector<double>{static_cast<double>(row.pixel_type)});
    TW_CAPABILITY depth{ICAP_BITDEPTH, 0, nullptr};
    ASSERT_EQ(table.Answer(CapMessage::kGet, &depth, application, &condition), TWRC_SUCCESS);
    EXPECT_EQ(depth.Cap, ICAP_BITDEPTH);
    CapabilityReply reply;
    ASSERT_TRUE(mfd::test::DecodeContainer(depth.ConType, depth.hContainer, &reply));
    EXPECT_EQ(GlobalFree(depth.hContainer), nullptr);
    EXPECT_EQ(reply.items, row.depths);
    EXPECT_EQ(reply.current_index, row.current_index);
    EXPECT_LT(reply.default_index, reply.items.size());
    table.FreeCapabilities();
    // The request that succeeded above now finds no entry, as the table is empty after
    // FreeCapabilities.
    EXPECT_EQ(table.Answer(CapMessage::kGet, &depth, application, &condition), TWRC_FAILURE);
    EXPECT_EQ(condition, TWCC_CAPUNSUPPORTED);
  }
}

}  // namespace capabilities_test
