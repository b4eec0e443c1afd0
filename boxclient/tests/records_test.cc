// The error record, the language library, the texts of record codes, the
// registry values and the record accessors.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "boxclient/backend_data.h"
#include "boxclient/shlib_exception.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/support/build_folder_links.h"
#include "tests/support/program_process.h"

namespace records_test {

// What a caller sees of a record: whether Set called it non-fatal, the
// text shown for it, and whether it is still non-fatal once texted.
TEST(ErrorRecord, ClassifiesCodesAndTextsThem) {
  CSHLIBBackEndData back_end;  // loads QXLang.dll
  ASSERT_NE(back_end.GetLangModule(), nullptr);
  const struct {
    const char* what;
    DWORD code;
    std::string text;
    // Expected from Set, IsNonFatal and LastClassification alike, as long as the text has not been
    // asked for.
    int after_set;
    // The same flag after GetErrorText, which can reclassify the record: 1238 drops from 1 to 0,
    // while 170 stays at 1.
    int after_text;
  } rows[] = {
      {"success", 0, "", 1, 1},
      {"item not found", 2, "The item was not found.", 0, 0},
      {"path not valid, non-fatal", 161, "The path is not valid.", 1, 1},
      {"item in use, non-fatal", 170, "The item is in use.", 1, 1},
      {"non-fatal without a text of its own", 160, "The operation failed.", 1, 1},
      {"no more connections: non-fatal when set, fatal once texted", 1238,
       "The device serves no more connections at present.", 1, 0},
      {"account restrictions, non-fatal", 1327, "The device's account restrictions apply.", 1, 1},
      {"device does not answer", 12002, "The device did not answer in time.", 0, 0},
      {"device not reachable", 12029, "The device cannot be reached.", 0, 0},
      {"a code shown without a text", 1260, "", 0, 0},
      {"any other code", 777, "The operation failed.", 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A new record for each row, because Set can build on the flag already there, as code 11 does
    // in the next test.
    CSHLIBException record;
    EXPECT_EQ(record.Set("here", 7, row.code), row.after_set);
    // Has to be read before GetErrorText below, which may change the flag.
    EXPECT_EQ(record.IsNonFatal(), row.after_set);
    EXPECT_EQ(CSHLIBException::LastClassification(), row.after_set);
    EXPECT_EQ(record.GetErrorText(), row.text);
    EXPECT_EQ(record.IsNonFatal(), row.after_text);
    EXPECT_EQ(CSHLIBException::LastClassification(), row.after_text);
  }
}

TEST(ErrorRecord, CodeElevenKeepsTheFlagUntilTexted) {
  CSHLIBBackEndData back_end;
  CSHLIBException record;
  // A new record holds code 0.
  EXPECT_EQ(record.IsNotCode(0), 0);
  EXPECT_NE(record.Set("here", 1, 11), 0);
  EXPECT_EQ(record.IsNonFatal(), 1);
  // Asking for the text is what clears the flag here; Set with code 11 alone left it at 1.
  EXPECT_STREQ(record.GetErrorText(), mfd::win32::LoadStringText(back_end.GetLangModule(), 337)->c_str());
  EXPECT_EQ(record.IsNonFatal(), 0);
  // Leaves the record fatal, so that the next Set shows code 11 keeping a 0 as it kept the 1
  // above. For this code the return value therefore does not tell the flag.
  record.Set("here", 2, 5);
  EXPECT_NE(record.Set("here", 3, 11), 0);  // fatal before: non-zero all the same
  EXPECT_EQ(record.IsNonFatal(), 0);
  EXPECT_TRUE(record.IsCode(11));
}

TEST(ErrorRecord, CopiesTakeTheOutcomeButNotTheText) {
  CSHLIBBackEndData back_end;
  CSHLIBException record;
  record.Set("SHLIBBackEndData", 42, 2);
  ASSERT_STRNE(record.GetErrorText(), "");
  CSHLIBException copy(record);
  EXPECT_EQ(copy.file(), "SHLIBBackEndData");
  EXPECT_EQ(copy.line(), 42);
  EXPECT_EQ(copy.GetCode(), 2u);
  CSHLIBException target;
  target.Set("x", 1, 5);
  const std::string target_text = target.GetErrorText();
  target = record;
  EXPECT_EQ(target.GetCode(), 2u);
  // The self-assignment goes through a reference, since compilers can warn about a plain one.
  const CSHLIBException& same = target;
  target = same;  // assigning a record to itself keeps it
  EXPECT_EQ(target.line(), 42);
}

// Without QXLang.dll in the process the text stays empty and the flag as
// Set left it.
TEST(ErrorRecord, WithoutTheLanguageLibraryTheTextStaysEmpty) {
  // Every back end in this file is a local, so the library is unloaded again between tests. One
  // that lived on in this process would break this precondition.
  ASSERT_EQ(GetModuleHandle("QXLang.dll"), nullptr);
  CSHLIBException record;
  // 1238 is the telling code: with the library loaded, asking for its text turns the flag to 0.
  // Here it has to stay at 1.
  record.Set("here", 1, 1238);
  EXPECT_STREQ(record.GetErrorText(), "");
  EXPECT_EQ(record.IsNonFatal(), 1);
}

// One thread's failure is not another thread's classification.
TEST(ErrorRecord, LastClassificationIsPerThread) {
  CSHLIBException mine;
  mine.Set("here", 1, 0);
  std::thread worker([] {
    CSHLIBException failed;
    failed.Set("worker", 1, 12029);
    EXPECT_EQ(CSHLIBException::LastClassification(), 0);
  });
  // Joined before the last check, so the worker's failure has certainly been recorded by then.
  worker.join();
  EXPECT_EQ(CSHLIBException::LastClassification(), 1);
}

TEST(LanguageLibrary, HoldsEveryTextTheClientReads) {
  CSHLIBBackEndData back_end;
  HMODULE lang = back_end.GetLangModule();
  ASSERT_NE(lang, nullptr);
  const UINT ids[] = {
#include "boxclient/tests/qxlang_ids.inc"
  };
  // The conversions of the texts used as formats, in order; every other
  // text holds none.
  const std::map<UINT, std::string> formats = {
      {378, "dd"}, {382, "ds"}, {443, "s"}, {457, "s"}, {458, "s"},
      {464, "sss"}, {465, "sdss"}, {479, "dd"}, {530, "ds"}};
  // Skips flags, width and precision and captures the letter after them. "%5.2d" gives "d", a
  // literal "%%" gives "%", and "%ld" gives "l", so a length modifier also shows up as a
  // difference.
  const std::regex conversion("%[-+ #0]*[0-9]*(?:\\.[0-9]+)?([a-zA-Z%])");
  for (UINT id : ids) {
    SCOPED_TRACE(id);
    // An id the library lacks reads as empty and fails the next check under its own trace.
    const std::string text = mfd::win32::LoadStringText(lang, id).value_or("");
    EXPECT_FALSE(text.empty());
    std::string kinds;
    for (std::sregex_iterator it(text.begin(), text.end(), conversion), end; it != end; ++it) {
      kinds += (*it)[1].str();
    }
    auto format = formats.find(id);
    // The order counts as well as the kinds: 382 has to give "ds", and a translation that put the
    // string first would give "sd". Formatting with arguments that do not match their conversions
    // is undefined behaviour.
    EXPECT_EQ(kinds, format == formats.end() ? "" : format->second);
  }
}

TEST(LanguageLibrary, FixedValues) {
  CSHLIBBackEndData back_end;
  HMODULE lang = back_end.GetLangModule();
  ASSERT_NE(lang, nullptr);
  mfd::win32::Library discovery("KVdmlang.dll");
  ASSERT_TRUE(discovery);
  // A text that is not there reads as "?", which differs from each literal expected below.
  auto text = [&](HMODULE module, UINT id) { return mfd::win32::LoadStringText(module, id).value_or("?"); };
  EXPECT_EQ(text(lang, 182), "Selected Device Name");
  // This text serves as a registry value name; the RegistryValues test below stores a view under
  // the same words.
  EXPECT_EQ(text(lang, 186), "Last Selected View");
  EXPECT_EQ(text(lang, 310), "Last Selected Device IP Address");
  EXPECT_EQ(text(lang, 364), "Last Selected IP");
  EXPECT_EQ(text(lang, 365), "Last Selected Name");
  EXPECT_EQ(text(lang, 227), "pdf");
  EXPECT_EQ(text(lang, 228), "tif");
  EXPECT_EQ(text(lang, 304), "jpg");
  EXPECT_EQ(text(lang, 280), ".");
  EXPECT_EQ(text(lang, 359), text(discovery.get(), 104)) << "the local discovery's title";
  EXPECT_EQ(text(lang, 360), text(discovery.get(), 102)) << "the network discovery's title";
  EXPECT_EQ(text(lang, 36), text(lang, 35)) << "the launcher finds a TWAIN-mode browser by it";
}

// The back end's texts from a copy of the language probe in a folder of
// the build's libraries: with QXLang.dll as in this process, without it
// no module, empty texts, the failure shown for each and the run goes on.
TEST(LanguageLibrary, TakenAwayTheTextsSayItAndTheProcessGoesOn) {
  // Supplies the expected texts of the first row, so the probe is compared with what this process
  // reads from the library.
  CSHLIBBackEndData here;
  ASSERT_NE(here.GetLangModule(), nullptr);
  // The same one-byte document the probe formats.
  BOX_COLLECTION_ENTRY document{};
  document.size = 1;
  // The probe prints one line for each box it answered, and it asks for four texts, hence four of
  // these. Only the looked-up part goes missing: the caption keeps its "3" and the size its "1 ".
  const std::string missing = "box Error: Loading QXLang.dll is failed\n";
  const struct {
    const char* folder;
    bool language_library;
    std::string output;
  } rows[] = {
      {"withlanguage", true,
       "module loaded\ncolour [" + here.GetColorModeText(0) + "]\npaper [" +
           here.GetPaperSizeText(1) + "]\ncaption [" + here.GetPageCaption(3) + "]\nsize [" +
           here.FormatDocumentSize(&document) + "]\nend\n"},
      {"nolanguage", false,
       "module none\ncolour []\npaper []\ncaption [3]\nsize [1 ]\n" + missing + missing +
           missing + missing + "end\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.folder);
    // Each row has a folder name of its own, so taking the library out of one leaves the other
    // complete.
    const std::filesystem::path folder =
        mfd::test::BuildFolderLinks(row.folder, {"boxlib_language_probe"});
    if (!row.language_library) {
      // The library loaded as QXLang.dll lies on disk as QXLang.so. remove answers false when
      // there is no such file, so a changed file name stops the test here instead of leaving the
      // library in place.
      ASSERT_TRUE(std::filesystem::remove(folder / "QXLang.so"));
    }
    const mfd::test::ProgramRun run = mfd::test::RunProgram(folder / "boxlib_language_probe", {});
    ASSERT_TRUE(run.ended) << run.errors;
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output, row.output);
  }
}

TEST(RecordTexts, DocumentSizesColoursAndPapers) {
  CSHLIBBackEndData back_end;
  HMODULE lang = back_end.GetLangModule();
  const std::string kb = mfd::win32::LoadStringText(lang, 272).value();
  const std::string mb = mfd::win32::LoadStringText(lang, 518).value();
  const struct {
    const char* what;
    bool present;
    // Sizes round up to whole KB, and the unit changes above 9999 KB. 10238976 is exactly 9999 *
    // 1024; one byte more counts as 10000 KB and is shown as 10 of the larger unit.
    DWORD bytes;
    std::string text;
  } sizes[] = {
      {"one byte", true, 1, "1 " + kb},
      {"9999 KB", true, 10238976, "9999 " + kb},
      {"one byte more", true, 10238977, "10 " + mb},
      {"largest", true, 0xFFFFFFFF, "4194 " + mb},  // no overflow past 32 bits
      {"no entry", false, 0, "0 " + kb},
  };
  for (const auto& row : sizes) {
    SCOPED_TRACE(row.what);
    BOX_COLLECTION_ENTRY entry{};
    entry.size = row.bytes;
    EXPECT_EQ(back_end.FormatDocumentSize(row.present ? &entry : nullptr), row.text);
  }
  const struct {
    DWORD code;
    // 0 marks a code without a text, for which an empty string is expected. The paper rows include
    // places where the ids jump, as from 66 (490) to 67 (493), and codes the table leaves out, 6
    // and 70.
    UINT text;
  } colours[] = {{0, 206}, {1, 207}, {2, 208}, {3, 209}, {10, 210}, {4, 0}},
    papers[] = {{1, 189}, {5, 288}, {24, 198}, {41, 202}, {50, 482}, {66, 490}, {67, 493},
                {69, 495}, {6, 0}, {70, 0}};
  for (const auto& c : colours) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(back_end.GetColorModeText(c.code),
              c.text == 0 ? "" : mfd::win32::LoadStringText(lang, c.text).value());
  }
  for (const auto& p : papers) {
    SCOPED_TRACE(p.code);
    EXPECT_EQ(back_end.GetPaperSizeText(p.code),
              p.text == 0 ? "" : mfd::win32::LoadStringText(lang, p.text).value());
  }
  // The number follows the text directly, with no space added between them.
  EXPECT_EQ(back_end.GetPageCaption(7), mfd::win32::LoadStringText(lang, 145).value() + "7");
}

TEST(RegistryValues, WrittenInListsAndReadOneByOne) {
  constexpr char kKey[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\LastSelected";
  CSHLIBBackEndData back_end;
  CSHLIBException error;
  EXPECT_EQ(back_end.WriteRegValues(kKey, &error), 1);  // an empty list makes the key
  RegValueEntry view{"Last Selected View", 0, "Thumbnails", RegValueEntry::kText};
  RegValueEntry level{"BrowserLevel", 3, "", RegValueEntry::kDword};
  back_end.reg_values().Insert(&view);
  back_end.reg_values().Insert(&level);
  ASSERT_EQ(back_end.WriteRegValues(kKey, &error), 1);
  // A successful write empties the list, so a later write does not store these values again.
  EXPECT_TRUE(back_end.reg_values().entries().empty());

  // Starts with the wrong kind and a stray number, to show that the kind comes from the stored
  // value and not from the caller.
  RegValueEntry read_view{"Last Selected View", 9, "", RegValueEntry::kDword};
  ASSERT_EQ(CSHLIBBackEndData::ReadRegValues(kKey, &read_view, &error), 1);
  EXPECT_EQ(read_view.kind, RegValueEntry::kText);
  EXPECT_EQ(read_view.text, "Thumbnails");
  RegValueEntry read_level{"BrowserLevel", 0, "old", RegValueEntry::kText};
  ASSERT_EQ(CSHLIBBackEndData::ReadRegValues(kKey, &read_level, &error), 1);
  EXPECT_EQ(read_level.kind, RegValueEntry::kDword);
  EXPECT_EQ(read_level.dword, 3u);

  // A REG_BINARY value reads well and leaves the entry as it was.
  HKEY key = nullptr;
  // RegOpenKeyEx does not create a key, so this relies on the writes above having made it.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const BYTE blob[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  RegCloseKey(key);
  // Filled with recognisable contents, so that any change made by the read would show.
  RegValueEntry binary{"Blob", 77, "kept", RegValueEntry::kText};
  EXPECT_EQ(CSHLIBBackEndData::ReadRegValues(kKey, &binary, &error), 1);
  EXPECT_EQ(error.GetCode(), 0u);
  EXPECT_EQ(binary.kind, RegValueEntry::kText);
  EXPECT_EQ(binary.text, "kept");
  EXPECT_EQ(binary.dword, 77u);

  RegValueEntry missing{"Missing", 0, "", RegValueEntry::kDword};
  EXPECT_EQ(CSHLIBBackEndData::ReadRegValues("SOFTWARE\\Nowhere", &missing, &error), 0);
  // 2 is the system's "file not found", which the registry also gives for a key that does not
  // exist.
  EXPECT_EQ(error.GetCode(), 2u);
}

TEST(RecordAccessors, IndexesPastTheCountAndUnterminatedTexts) {
  BOX_COLLECTION_ENTRY entries[2]{};
  entries[0].kind = 0;
  entries[0].number = 10;
  entries[1].kind = 1;
  entries[1].number = 11;
  entries[1].size = 1025;
  std::memset(entries[1].name, 'n', sizeof entries[1].name);  // no terminator
  EXPECT_EQ(CSHLIBBackEndData::GetCollectionItem(entries, 2, 1), &entries[1]);
  // The index counts from 0, so one equal to the count is already past the end.
  EXPECT_EQ(CSHLIBBackEndData::GetCollectionItem(entries, 2, 2), nullptr);
  EXPECT_EQ(CSHLIBBackEndData::GetCollectionItem(nullptr, 2, 0), nullptr);
  EXPECT_EQ(CSHLIBBackEndData::IsFolder(&entries[0]), 1);
  EXPECT_EQ(CSHLIBBackEndData::IsFolder(nullptr), 0);
  // 0 is also a real colour mode with a text of its own, so the result alone does not tell that
  // the entry was missing.
  EXPECT_EQ(CSHLIBBackEndData::GetDocumentColorMode(nullptr), 0u);
  // The text has to end with the field's 256 bytes, as no terminator stops it.
  EXPECT_EQ(CSHLIBBackEndData::FieldText(entries[1].name), std::string(256, 'n'));

  BOX_PAGE_RECORD pages[2]{};
  pages[1].number = 2;
  pages[1].size = 1025;
  pages[1].paper_size = 41;
  EXPECT_EQ(CSHLIBBackEndData::GetPageNumber(pages, 2, 1), 2u);
  // 1025 bytes need a second KB; plain division would give 1.
  EXPECT_EQ(CSHLIBBackEndData::GetPageSizeKB(pages, 2, 1), 2u);  // rounded up
  EXPECT_EQ(CSHLIBBackEndData::GetPagePaperSize(pages, 2, 1), 41u);
  // The second record exists in memory, but the count passed is 1, and the count decides.
  EXPECT_EQ(CSHLIBBackEndData::GetPageNumber(pages, 1, 1), 0u);
  EXPECT_EQ(CSHLIBBackEndData::GetPageRecord(pages, 2, 2), nullptr);

  BOX_PROPERTY box{};
  std::memset(box.text, 'x', sizeof box.text);  // the box text at 572, unterminated
  EXPECT_EQ(CSHLIBBackEndData::FieldText(box.text).size(), 256u);
}

}  // namespace records_test
