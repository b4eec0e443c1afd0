// The language library holds every text id its users read.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/module.h"
#include "platform/win32/resource.h"

namespace {

// The ids the servers and the discovery service load, as ranges.
const std::vector<std::pair<UINT, UINT>> kUsedIds = {
    {4, 13},    {16, 16},   {18, 18},   {20, 20},   {24, 28},   {30, 31},
    {33, 33},   {35, 37},   {39, 58},   {60, 68},   {76, 78},   {80, 91},
    {94, 114},  {307, 309}, {349, 370}, {380, 382}, {430, 434}, {458, 459},
    {800, 801}, {820, 826}, {831, 837}, {859, 859}, {870, 879}, {881, 881},
    {919, 919}, {921, 932}, {964, 966}};

// Ids inside those ranges that no caller reads.
bool Unused(UINT id) {
  return id == 14 || id == 15 || id == 17 || id == 19 || id == 21 ||
         id == 22 || id == 23 || id == 29 || id == 32 ||
         id == 34 || id == 38 || id == 59 || id == 79 || id == 92 ||
         id == 93 || (id >= 310 && id <= 348) || (id >= 371 && id <= 379) ||
         id == 880 || id == 920;
}

TEST(KVdmlang, HoldsEveryTextItsUsersRead) {
  mfd::win32::Library library("KVdmlang.dll");
  // An ASSERT, because the look-ups below need the loaded library; the load error is printed with
  // the failure.
  ASSERT_TRUE(library) << mfd::win32::LastLoadError();
  for (const auto& [first, last] : kUsedIds) {
    // Both ends of a range are included, so a pair such as {16, 16} checks the single id 16.
    for (UINT id = first; id <= last; ++id) {
      if (Unused(id)) continue;
      SCOPED_TRACE(id);
      std::optional<std::string> text = mfd::win32::LoadStringText(library.get(), id);
      // Guards the dereference on the next line. It also ends the whole test at the first missing
      // id, whereas an empty text is reported and the loop goes on.
      ASSERT_TRUE(text.has_value());
      EXPECT_FALSE(text->empty());
    }
  }
}

// Each text names the control or use its id is loaded for.
TEST(KVdmlang, TextsNameTheControlsTheyAreLoadedFor) {
  mfd::win32::Library library("KVdmlang.dll");
  ASSERT_TRUE(library);
  // Only `id` and `text` are compared; `use` just labels a failure. A reworded text in the string
  // table must be changed here too, including the position of its "&".
  const struct {
    UINT id;
    const char* text;
    const char* use;
  } cases[] = {
      {4, "&Advanced...", "button 3 of the discovery dialogs"},
      {77, "&Manual Selection", "button 4 of the discovery dialogs"},
      {81, "A&dd", "button 604 of the network discovery dialog"},
      {82, "&Remove", "button 605"},
      {83, "Monitoring Device:", "label 607 over the monitored list"},
      {84, "Discovered Device:", "label 608 over the discovered list"},
      {9, "Enable &TCP/IP Search", "check box 303 of the settings dialogs"},
      {78, "Enable &IPX/SPX Search", "check box 321"},
      {16, "Devices", "group box 209"},
      {18, "Network", "group box 210"},
      {80, "Find All Devices on the Network", "radio button 605 of dialog 305"},
      {85, "&Name:", "label 214 of dialog 102"},
      {86, "&IP Address:", "label 215 of dialog 102"},
      {87, "&Location:", "label 216 of dialog 102"},
      {870, "IP&X Address:", "label 218 of dialog 102"},
      {110, "Find XJ-3030 Devices", "a device kind, check box 601 of the QV-3 dialog 305"},
      {112, "Find QV-2 Devices", "a device kind, check box 602"},
      {820, "Device Information", "label 217 of the local discovery dialog"},
      {350, "A4-R", "paper size 4 of the QV-3 server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.use);
    // A missing id becomes an empty text, which matches no row, so it is reported as a mismatch
    // and the remaining rows are still checked.
    EXPECT_EQ(mfd::win32::LoadStringText(library.get(), c.id).value_or(""), c.text) << c.id;
  }
  // Only the presence of this text is tested, so its wording can change freely.
  EXPECT_FALSE(mfd::win32::LoadStringText(library.get(), 30).value_or("").empty())
      << "the QV-3 discovery dialog's second wait text";
  // Both titles are looked for among the top-level windows, so they must differ.
  EXPECT_NE(mfd::win32::LoadStringText(library.get(), 102),
            mfd::win32::LoadStringText(library.get(), 104));
}

TEST(KVdmlang, AcceptedModelsDifferAndFitTheProbeBuffer) {
  mfd::win32::Library library("KVdmlang.dll");
  ASSERT_TRUE(library);
  char first[256];
  char second[256];
  // LoadStringA returns the number of characters copied, 0 for a missing id. The ASSERTs keep the
  // comparison below from reading a buffer that was never filled.
  ASSERT_GT(LoadStringA(library.get(), 458, first, sizeof first), 0);
  ASSERT_GT(LoadStringA(library.get(), 459, second, sizeof second), 0);
  // Case is ignored, so two models that differ only in upper and lower case would count as the
  // same and fail.
  EXPECT_STRCASENE(first, second);
}

TEST(KVdmlang, NetWareVersionTextTakesFourNumbers) {
  mfd::win32::Library library("KVdmlang.dll");
  ASSERT_TRUE(library);
  std::string text = mfd::win32::LoadStringText(library.get(), 40).value_or("");
  int numbers = 0;
  // The search resumes one character after each "%", so "%%" does not pass as an escape: its first
  // "%" is followed by another "%" and fails the 'd' check.
  for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    // A "%" at the very end has no conversion letter after it, so the test stops there.
    ASSERT_LT(at + 1, text.size());
    EXPECT_EQ(text[at + 1], 'd');
    ++numbers;
  }
  // The text has "%d.%d" twice, once for the installed version and once for the required one,
  // giving 2 + 2 = 4. A missing id 40 leaves the text empty and the count at 0, so it fails here.
  EXPECT_EQ(numbers, 4);
}

}  // namespace
