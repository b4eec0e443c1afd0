// LoadDeviceList over registry fixtures: the discovery's chosen device, the
// remembered settings and the device records, with the outputs that must
// stay poisoned where the reader stops; and the instance probe's answer.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "boxclient/devices/device_list.h"
#include "boxclient/lang_text.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"

namespace device_list_test {

using mfd::registry::Key;

// Every text output starts with this value, so a case that expects it back shows that the reader
// did not write there. An empty text could not show that, as "" is itself a value the reader
// stores.
constexpr char kPoison[] = "untouched";
// Stands in the list before each call: finding it alone afterwards means the list was not touched,
// while an expected {} means it was emptied.
const DeviceRecord kPoisonRecord{"old", "10.0.0.1", "old model", "old place"};

Key ListKey() { return Key::Create(HKEY_CURRENT_USER, kDeviceListKey); }
Key SettingsKey() { return Key::Create(HKEY_CURRENT_USER, kRememberedSettingsKey); }

// Writes the two values the reader needs first, whatever key it is given; without either of them
// it answers false and goes no further.
void SetChosen() {
  ListKey().SetString("Last Selected IP", "10.1.1.1");
  ListKey().SetString("Last Selected Name", "Chosen");
}

// A null argument leaves the value out of the registry, which is not the same as an empty text;
// that is how a name without an address is built.
void SetDevice(int n, const char* name, const char* address) {
  const std::string k = std::to_string(n);
  if (name != nullptr) ListKey().SetString("Name" + k, name);
  if (address != nullptr) ListKey().SetString("Address" + k, address);
}

// The numbers 77 and 88 differ from the 0 and 3 that the settings fixtures write, so an untouched
// number cannot pass for one that was read.
DeviceListTexts PoisonedTexts() {
  DeviceListTexts texts;
  texts.chosen_address = texts.chosen_name = texts.device_name = texts.device_address =
      texts.view_text = kPoison;
  texts.shrink_to_half = 77;
  texts.thumbnail_size = 88;
  return texts;
}

class DeviceListTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(language_, nullptr); }
  void TearDown() override { FreeLibrary(language_); }
  // Loaded while the fixture object is built, so SetUp can check it; gtest builds a new object for
  // each test, which pairs each load with the FreeLibrary in TearDown. The reader gets the value
  // names of the chosen device from this library (texts 364 and 365).
  HMODULE language_ = LoadLibrary(kLangLibraryName);
};

TEST_F(DeviceListTest, DeviceListKeyFixtures) {
  const std::string long_name(259, 'n');
  // 254 ASCII bytes and a two-byte character across the limit.
  const std::string split = std::string(254, 'a') + "\xC3\xA9" + "bcd";
  struct Case {
    const char* reason;
    std::function<void()> fixture;
    bool result;
    DeviceList devices;  // kPoisonRecord alone: not read
    std::string chosen_address, chosen_name;
  } const cases[] = {
      {"no value of text 364: the devices are not read",
       [] {
         // The name is present and still stays poisoned: the address is read first, and its
         // absence ends the read.
         ListKey().SetString("Last Selected Name", "Chosen");
         SetDevice(0, "D0", "10.0.0.10");
       },
       false, {kPoisonRecord}, kPoison, kPoison},
      {"no value of text 365: the address read stays",
       [] {
         // Outputs written before the failure are not rolled back, so the address arrives although
         // the answer is false.
         ListKey().SetString("Last Selected IP", "10.1.1.1");
         SetDevice(0, "D0", "10.0.0.10");
       },
       false, {kPoisonRecord}, "10.1.1.1", kPoison},
      {"text 364 as a number counts as not read",
       [] {
         ListKey().SetDword("Last Selected IP", 7);
         ListKey().SetString("Last Selected Name", "Chosen");
       },
       false, {kPoisonRecord}, kPoison, kPoison},
      {"text 365 as empty binary data counts as not read",
       [] {
         // Data of no bytes at all counts as missing. The empty text in a later case still stores
         // its terminator, and so is read as "".
         ListKey().SetString("Last Selected IP", "10.1.1.1");
         ListKey().SetBinary("Last Selected Name", {});
       },
       false, {kPoisonRecord}, "10.1.1.1", kPoison},
      {"only the chosen device: an empty list", [] { SetChosen(); }, true, {}, "10.1.1.1",
       "Chosen"},
      {"an empty chosen name (its terminator only) is read",
       [] {
         ListKey().SetString("Last Selected IP", "10.1.1.1");
         ListKey().SetString("Last Selected Name", "");
       },
       true, {}, "10.1.1.1", ""},
      {"device 0 without model and location",
       [] {
         // Model and location are optional and become empty texts; a record needs only its name
         // and address.
         SetChosen();
         SetDevice(0, "D0", "10.0.0.10");
       },
       true, {{"D0", "10.0.0.10", "", ""}}, "10.1.1.1", "Chosen"},
      {"names 0 to 2, the address of 1 missing: device 0 alone",
       [] {
         // Device 0 is complete, then Name1 has no Address1 and ends the list. Device 2 is
         // complete but is not reached, and the answer is still true.
         SetChosen();
         SetDevice(0, "D0", "10.0.0.10");
         ListKey().SetString("Model0", "M0");
         ListKey().SetString("Location0", "L0");
         SetDevice(1, "D1", nullptr);
         SetDevice(2, "D2", "10.0.0.12");
       },
       true, {{"D0", "10.0.0.10", "M0", "L0"}}, "10.1.1.1", "Chosen"},
      {"a gap in the names ends the list",
       [] {
         SetChosen();
         SetDevice(0, "D0", "10.0.0.10");
         SetDevice(2, "D2", "10.0.0.12");
       },
       true, {{"D0", "10.0.0.10", "", ""}}, "10.1.1.1", "Chosen"},
      {"a model of another type becomes an empty text",
       [] {
         // The number 5 is not turned into the text "5", and the wrong type does not cost the
         // record its place.
         SetChosen();
         SetDevice(0, "D0", "10.0.0.10");
         ListKey().SetDword("Model0", 5);
       },
       true, {{"D0", "10.0.0.10", "", ""}}, "10.1.1.1", "Chosen"},
      {"259 characters: the chosen texts are cut at 255, the records keep theirs",
       [&] {
         ListKey().SetString("Last Selected IP", long_name);
         // The cut at 255 bytes would fall between the two bytes of the last kept character, so
         // that character goes as a whole and 254 bytes remain. The plain text above keeps the
         // full 255.
         ListKey().SetString("Last Selected Name", split);
         SetDevice(0, long_name.c_str(), "10.0.0.10");
       },
       true, {{long_name, "10.0.0.10", "", ""}}, std::string(255, 'n'), std::string(254, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // The fixtures mostly add values, so what an earlier case wrote must go first; a Name0 left
    // behind would break the case that expects an empty list.
    Key::Create(HKEY_CURRENT_USER, "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client")
        .DeleteTree("Twain");
    c.fixture();
    DeviceListTexts texts = PoisonedTexts();
    // Starts with one record, so the expected lists also show that the reader replaces the content
    // instead of appending to it.
    DeviceList devices{kPoisonRecord};
    EXPECT_EQ(LoadDeviceList(kDeviceListKey, language_, &texts, &devices), c.result);
    EXPECT_EQ(devices, c.devices);
    EXPECT_EQ(texts.chosen_address, c.chosen_address);
    EXPECT_EQ(texts.chosen_name, c.chosen_name);
    EXPECT_EQ(texts.device_name, kPoison) << "the remembered settings are not read";
    EXPECT_EQ(texts.shrink_to_half, 77);
  }
}

// The reader takes the address after the name and the view text, then "Shrink To Half", then
// "Thumbnail Size". Each failing case breaks one of these and expects what comes after it to stay
// poisoned.
TEST_F(DeviceListTest, RememberedSettingsStopAtTheFirstValueNotRead) {
  struct Case {
    const char* reason;
    std::function<void()> fixture;
    bool result;
    const char* name;
    const char* view;
    const char* address;
    int shrink, size;
  } const cases[] = {
      {"all five", [] { SettingsKey().SetString("Last Selected Device IP Address", "10.2.2.2"); },
       true, "Office", "details", "10.2.2.2", 0, 3},
      {"cut after the view text: address and numbers unchanged",
       [] { SettingsKey().DeleteValue("Last Selected Device IP Address"); }, false, "Office",
       "details", kPoison, 77, 88},
      {"Shrink To Half as a text ends the read before the thumbnail size",
       [] {
         SettingsKey().SetString("Last Selected Device IP Address", "10.2.2.2");
         // Replaces the number set before the fixture ran. The type decides, not the content: "1"
         // is refused as a text.
         SettingsKey().SetString("Shrink To Half", "1");
       },
       false, "Office", "details", "10.2.2.2", 77, 88},
      {"a number of size 0 counts as not read",
       [] {
         SettingsKey().SetString("Last Selected Device IP Address", "10.2.2.2");
         // The type is right but there are no bytes. The shrink value read just before is already
         // stored as 0, while the size keeps 88.
         SettingsKey().SetBinary("Thumbnail Size", {}, REG_DWORD);
       },
       false, "Office", "details", "10.2.2.2", 0, 88},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SetChosen();
    // The key is not cleared between cases, so these four values are written again on each pass,
    // which also undoes a wrong type left by the case before. The address is not among them: each
    // fixture sets or deletes it itself. The fixture must run after these lines, as it overwrites
    // some of them.
    SettingsKey().SetString("Selected Device Name", "Office");
    SettingsKey().SetString("Last Selected View", "details");
    SettingsKey().SetDword("Shrink To Half", 0);
    SettingsKey().SetDword("Thumbnail Size", 3);
    c.fixture();
    DeviceListTexts texts = PoisonedTexts();
    DeviceList devices{kPoisonRecord};
    EXPECT_EQ(LoadDeviceList(kRememberedSettingsKey, language_, &texts, &devices), c.result);
    EXPECT_EQ(texts.chosen_name, "Chosen");
    EXPECT_EQ(texts.device_name, c.name);
    EXPECT_EQ(texts.view_text, c.view);
    EXPECT_EQ(texts.device_address, c.address);
    EXPECT_EQ(texts.shrink_to_half, c.shrink);
    EXPECT_EQ(texts.thumbnail_size, c.size);
    EXPECT_EQ(devices, DeviceList{kPoisonRecord}) << "the device list is not read";
  }
}

TEST_F(DeviceListTest, OtherKeyReadsOnlyTheChosenDevice) {
  SetChosen();
  SetDevice(0, "D0", "10.0.0.10");
  DeviceListTexts texts = PoisonedTexts();
  DeviceList devices{kPoisonRecord};
  // A key that is neither of the two known ones is no error: the answer is true once the chosen
  // device is read, and the records in the registry are ignored.
  EXPECT_TRUE(LoadDeviceList("SOFTWARE\\Elsewhere", language_, &texts, &devices));
  EXPECT_EQ(texts.chosen_name, "Chosen");
  EXPECT_EQ(texts.device_name, kPoison);
  EXPECT_EQ(devices, DeviceList{kPoisonRecord});
  FreeDeviceList(&devices);
  EXPECT_TRUE(devices.empty());
}

TEST(InstanceProbe, AnswersWhateverItsParameters) {
  // Zero, negative and all-bits-set parameters get the same answer, so the probe's reply does not
  // depend on what the sender passes.
  for (const auto& [w, l] : {std::pair<WPARAM, LPARAM>{0, 0}, {1, -1}, {~WPARAM{0}, 12345}}) {
    EXPECT_EQ(OnInstanceProbe(w, l), 9998);
  }
}

TEST(TextLimit, CutsOnACharacterBoundary) {
  struct Case {
    std::string in;
    // Counted in bytes, not characters. Where the limit falls inside a character, the cut moves
    // back to its start: a three-byte character alone under a limit of 2 leaves an empty text.
    std::size_t limit;
    std::string out;
  } const cases[] = {
      {"abc", 3, "abc"},
      {"abcd", 3, "abc"},
      {"a\xC3\xA9", 2, "a"},                // a two-byte character across the limit
      {"\xE2\x82\xAC" "x", 3, "\xE2\x82\xAC"},  // a three-byte one that fits
      {"\xE2\x82\xAC", 2, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CutToTextLimit(c.in, c.limit), c.out) << c.in;
}

}  // namespace device_list_test
