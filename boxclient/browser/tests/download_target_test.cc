// The download's target folder as another user on the machine meets it:
// the folder swapped for a link between pages, a folder the user may write
// but not list, a name planted in a shared sticky folder, and Stop at each
// point of a download. Every step on the files goes through the folder the
// download opened at its start, by name inside it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/browser/tests/download_fixture.h"
#include "tests/support/build_folder_links.h"
#include "tests/support/other_user.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"

namespace download_target_test {

using namespace browser_fixture;   // NOLINT: the browser tests' helpers
using namespace download_fixture;  // NOLINT: the downloads' helpers
namespace fs = std::filesystem;

// Each entry of `folder` and below: its kind, mode, owner and bytes (or a
// link's target), to show that nothing in it changed, byte for byte.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    std::string state = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + " ";
    if (entry.is_symlink()) {
      state += "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream file(entry.path(), std::ios::binary);
      state += std::string(std::istreambuf_iterator<char>(file), {});
    }
    entries[entry.path().lexically_relative(folder).string()] = state;
  }
  return entries;
}

// The user's own files, under the names a download into `folder` writes.
void FillUsersFolder(const fs::path& folder) {
  fs::create_directories(folder);
  for (const char* name : {"doc.pdf", "doc.tif", "doc - 1.jpg", "doc - 2.jpg", "doc - 3.jpg"}) {
    std::ofstream(folder / name) << "the user's own " << name;
  }
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Renames `folder` to `aside` and puts a link to `target` at its name, as
// `other` (who owns the folder above) when given, else as this user.
bool SwapForLink(const std::optional<mfd::test::OtherUser>& other, const fs::path& folder,
                 const fs::path& aside, const fs::path& target) {
  const std::string from = folder.string(), to = aside.string(), link = target.string();
  const auto swap = [&] {
    return ::rename(from.c_str(), to.c_str()) == 0 && ::symlink(link.c_str(), from.c_str()) == 0
               ? 0
               : 1;
  };
  return (other ? mfd::test::RunAsOtherUser(*other, swap) : swap()) == 0;
}

// Page 1 at once, page 2 slow enough to act while it comes, page 3 as
// `third` says (nothing: as page 1).
testing::AssertionResult ScriptPages(mfd::test::BoxDevicePeer& peer, const std::string& third) {
  const bool scripted =
      peer.Control(kAddress, "fault", R"({"operation": "image", "delay_ms": 0, "steps": 1, "count": 1})") &&
      peer.Control(kAddress, "fault",
                   R"({"operation": "image", "delay_ms": 200, "steps": 15, "count": 1})") &&
      (third.empty() || peer.Control(kAddress, "fault", third));
  return scripted ? testing::AssertionSuccess() : testing::AssertionFailure() << "no fault script";
}

struct Format {
  const char* name;
  const char* extension;
  int format;
  DWORD document;
  bool whole_file;  // one multi-page file "doc.<extension>", else "doc - N.jpg"
};

constexpr Format kFormats[] = {
    {"PDF", "pdf", 3, 1, true},
    {"TIFF", "tif", 2, 1, true},  // attribute 2 throughout: one multi-page TIFF
    {"JPEG", "jpg", 4, 2, false},
};

// Document 1 for the multi-page files, document 2 of pictures for JPEG.
fs::path ThreePageDevice() { return WriteDevice({{{0, 2}, {0, 2}, {0, 2}}, {{0, 1}, {0, 1}, {0, 1}}}); }

std::vector<std::string> PageFiles(int count) {
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) names.push_back("doc - " + std::to_string(n) + ".jpg");
  return names;
}

// The user saves into her folder "vdl" that sits in another user's 0777
// folder; while page 2 comes, the other user renames "vdl" away and puts a
// link to the user's own folder in its place. Whatever ends the download
// (Stop, a fatal or a non-fatal page code), the files are in the folder
// the user chose, now under its new name, and nothing outside it changes.
TEST(BoxlibDownloadTarget, AFolderSwappedForALinkBetweenPagesChangesNothingOutsideIt) {
  enum class End { kStop, kFatalCode, kNonFatalCode };
  const struct Ending {
    const char* name;
    End end;
    const char* third_page;
  } endings[] = {
      {"Stop while page 2 comes", End::kStop, ""},
      {"page 3 answers a fatal code", End::kFatalCode, R"({"operation": "image", "count": 1, "code": 2})"},
      {"page 3 answers 170 (in use)", End::kNonFatalCode,
       R"({"operation": "image", "count": 1, "code": 170})"},
  };
  const std::optional<mfd::test::OtherUser> other = mfd::test::MakeOtherUser();
  const fs::path device = ThreePageDevice();
  const fs::path docs = mfd::test::SandboxDir() / "docs";
  const fs::path shared = OutFolder() / "shared";
  for (const Format& format : kFormats) {
    for (const Ending& ending : endings) {
      SCOPED_TRACE(std::string(format.name) + ", " + ending.name);
      fs::remove_all(OutFolder());
      fs::remove_all(docs);
      FillUsersFolder(docs);
      fs::create_directories(shared / "vdl");
      ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);  // not sticky
      if (other) {
        ASSERT_EQ(::chown(shared.c_str(), other->uid, other->gid), 0);
      }
      const auto before = Snapshot(docs);
      mfd::test::BoxDevicePeer peer({{kAddress, device.string()}});
      ASSERT_TRUE(ScriptPages(peer, ending.third_page));
      Told told;
      const Outcome outcome = RunDownload(
          peer, {.name = "shared/vdl/doc", .extension = format.extension, .format = format.format,
                 .document = format.document},
          [&](HWND browser, CSHLIBDownLoadInProgress* progress) {
            ASSERT_TRUE(WaitForPage(progress, 2));
            EXPECT_TRUE(SwapForLink(other, shared / "vdl", shared / "vdl.moved", docs));
            if (ending.end == End::kStop) PressStop(browser, progress);
            told = AnswerUntilTheEnd(progress);
          });
      EXPECT_EQ(outcome.state, 2);
      EXPECT_EQ(outcome.unlocks, 1);
      EXPECT_EQ(told.questions, 0);
      EXPECT_EQ(Snapshot(docs), before);
      EXPECT_EQ(fs::read_symlink(shared / "vdl"), docs);

      const fs::path moved = fs::canonical(shared / "vdl.moved");
      const int arrived = ending.end == End::kStop ? 1 : 2;
      std::vector<std::string> kept;
      if (!format.whole_file) kept = PageFiles(arrived);
      if (format.whole_file && ending.end != End::kStop) {
        kept = {std::string("doc.") + format.extension};
      }
      ASSERT_EQ(Names(moved), kept);
      const int pages = format.whole_file ? arrived : 1;
      for (const std::string& name : kept) EXPECT_EQ(mfd::test::PagesOf(moved / name), pages) << name;
      if (ending.end == End::kStop) {
        EXPECT_EQ(told.boxes, std::vector<std::string>{});
        continue;
      }
      // The page's failure, then for a multi-page file where its pages are.
      ASSERT_FALSE(told.boxes.empty());
      EXPECT_TRUE(told.boxes[0].starts_with(Text(425) + "\n")) << told.boxes[0];
      if (format.whole_file) {
        ASSERT_EQ(told.boxes.size(), 2u);
        EXPECT_EQ(told.boxes[1], Text(523) + "\n" + (moved / kept[0]).string());
      } else {
        EXPECT_EQ(told.boxes.size(), 1u);
      }
    }
  }
}

// A Stop at any point of a 3-page download leaves no hidden file and no
// part of a multi-page file; page files finished before the Stop stay.
TEST(BoxlibDownloadTarget, StopAtEachPointLeavesNoHiddenFile) {
  const fs::path device = ThreePageDevice();
  for (const Format& format : kFormats) {
    for (int page = 1; page <= 3; ++page) {
      SCOPED_TRACE(std::string(format.name) + ", Stop while page " + std::to_string(page) + " comes");
      fs::remove_all(OutFolder());
      mfd::test::BoxDevicePeer peer({{kAddress, device.string()}});
      // Every page slow enough to press Stop while it comes.
      ASSERT_TRUE(peer.Control(kAddress, "fault",
                               R"({"operation": "image", "delay_ms": 200, "steps": 10, "count": 3})"));
      Told told;
      const Outcome outcome = RunDownload(
          peer, {.extension = format.extension, .format = format.format, .document = format.document},
          [&](HWND browser, CSHLIBDownLoadInProgress* progress) {
            ASSERT_TRUE(WaitForPage(progress, page));
            PressStop(browser, progress);
            told = AnswerUntilTheEnd(progress);
          });
      EXPECT_EQ(outcome.state, 2);
      EXPECT_EQ(outcome.unlocks, 1);
      EXPECT_EQ(told.boxes, std::vector<std::string>{});
      EXPECT_EQ(OutFiles(), format.whole_file ? std::vector<std::string>{} : PageFiles(page - 1));
    }
  }
}

// In a shared sticky folder another user's link or folder at the chosen
// name cannot be replaced: the person is told, naming the file, before any
// page is fetched, and the entry stays as it was.
TEST(BoxlibDownloadTarget, ANamePlantedInASharedStickyFolderIsToldBeforeTheTransfer) {
  const std::optional<mfd::test::OtherUser> other = mfd::test::MakeOtherUser();
  if (!other) GTEST_SKIP() << "another user's entry needs root";
  const fs::path device = ThreePageDevice();
  const fs::path docs = mfd::test::SandboxDir() / "docs";
  const fs::path sticky = OutFolder() / "sticky";
  for (const Format& format : {kFormats[0], kFormats[1]}) {
    for (const bool folder : {false, true}) {
      SCOPED_TRACE(std::string(format.name) + (folder ? ", a folder" : ", a link"));
      fs::remove_all(OutFolder());
      fs::remove_all(docs);
      FillUsersFolder(docs);
      fs::create_directories(sticky);
      ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
      const fs::path planted = sticky / (std::string("doc.") + format.extension);
      if (folder) {
        fs::create_directories(planted);
      } else {
        fs::create_symlink(docs / planted.filename(), planted);
      }
      ASSERT_EQ(::lchown(planted.c_str(), other->uid, other->gid), 0);
      const auto before = Snapshot(OutFolder());
      const auto users_before = Snapshot(docs);
      mfd::test::BoxDevicePeer peer({{kAddress, device.string()}});
      Told told;
      const Outcome outcome = RunDownload(
          peer, {.name = "sticky/doc", .extension = format.extension, .format = format.format,
                 .document = format.document},
          [&](HWND, CSHLIBDownLoadInProgress* progress) { told = AnswerUntilTheEnd(progress); });
      EXPECT_EQ(outcome.state, 2);
      EXPECT_EQ(outcome.unlocks, 1);
      const UINT failed = format.extension == std::string("pdf") ? 323 : 325;
      EXPECT_EQ(told.boxes, std::vector<std::string>{Text(failed) + "\n" +
                                                     (fs::canonical(sticky) / planted.filename()).string() +
                                                     "\n     " + Text(314)});
      EXPECT_EQ(peer.Log(kAddress).find("/image"), std::string::npos) << "a page was fetched";
      EXPECT_EQ(Snapshot(OutFolder()), before);
      EXPECT_EQ(Snapshot(docs), users_before);
    }
  }
}

// In a folder others may write (0777, not sticky) another user swaps the
// hidden file of a multi-page download for a file of his before it takes
// its name: the person is told that the file at that path does not hold
// the pages.
TEST(BoxlibDownloadTarget, AHiddenFileSwappedBeforeItTakesItsNameIsTold) {
  const std::optional<mfd::test::OtherUser> other = mfd::test::MakeOtherUser();
  const fs::path device = ThreePageDevice();
  const fs::path open = OutFolder() / "open";
  for (const Format& format : {kFormats[0], kFormats[1]}) {
    SCOPED_TRACE(format.name);
    fs::remove_all(OutFolder());
    fs::create_directories(open);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    mfd::test::BoxDevicePeer peer({{kAddress, device.string()}});
    // Pages 1 and 2 at once, page 3 slow enough to swap while it comes.
    ASSERT_TRUE(peer.Control(kAddress, "fault",
                             R"({"operation": "image", "delay_ms": 0, "steps": 1, "count": 2})"));
    ASSERT_TRUE(peer.Control(kAddress, "fault",
                             R"({"operation": "image", "delay_ms": 200, "steps": 15, "count": 1})"));
    const std::string name = std::string("doc.") + format.extension;
    Told told;
    const Outcome outcome = RunDownload(
        peer, {.name = "open/doc", .extension = format.extension, .format = format.format,
               .document = format.document},
        [&](HWND, CSHLIBDownLoadInProgress* progress) {
          ASSERT_TRUE(WaitForPage(progress, 3));
          const std::vector<std::string> hidden = Names(open);
          ASSERT_EQ(hidden.size(), 1u);
          ASSERT_TRUE(hidden[0].starts_with("." + name + "."));
          const std::string written = (open / hidden[0]).string();
          const std::string aside = (open / "aside").string();
          const auto swap = [&] {
            if (::rename(written.c_str(), aside.c_str()) != 0) return 1;
            const int planted = ::open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            return planted >= 0 && ::close(planted) == 0 ? 0 : 1;
          };
          EXPECT_EQ(other ? mfd::test::RunAsOtherUser(*other, swap) : swap(), 0);
          told = AnswerUntilTheEnd(progress);
        });
    EXPECT_EQ(outcome.state, 2);
    const UINT failed = format.extension == std::string("pdf") ? 323 : 325;
    EXPECT_EQ(told.boxes,
              (std::vector<std::string>{Text(failed) + "\n     " + Text(314),
                                        Text(536) + "\n" + (fs::canonical(open) / name).string()}));
  }
}

// A folder the user may write but not list takes the download: the user's
// own 0300 folder and a 1733 drop folder. Run as the second user, since
// root may list any folder.
TEST(BoxlibDownloadTarget, AFolderTheUserMayWriteButNotListTakesTheDownload) {
  const std::optional<mfd::test::OtherUser> user = mfd::test::MakeOtherUser();
  if (!user) GTEST_SKIP() << "a second user needs root";
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}, {0, 2}}).string()}});
  ASSERT_TRUE(UsePort(peer));
  // The second user's own registry, temporary, home and runtime folders.
  const fs::path home = mfd::test::SandboxDir() / "second";
  std::vector<std::string> environment = {"env"};
  for (const char* part : {"registry", "tmp", "home", "run"}) {
    fs::create_directories(home / part);
    ASSERT_EQ(::chown((home / part).c_str(), user->uid, user->gid), 0);
    ASSERT_EQ(::chmod((home / part).c_str(), 0700), 0);
  }
  environment.push_back("REGISTRY_ROOT=" + (home / "registry").string());
  environment.push_back("TMPDIR=" + (home / "tmp").string());
  environment.push_back("HOME=" + (home / "home").string());
  environment.push_back("XDG_CONFIG_HOME=" + (home / "home" / ".config").string());
  environment.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
  // The build folder may be out of the second user's reach.
  const fs::path programs = mfd::test::BuildFolderFiles("programs", {"boxlib_download_probe"});
  const struct Row {
    const char* reason;
    mode_t mode;
    bool users_own;
  } rows[] = {
      {"the user's own folder, 0300", 0300, true},
      {"a drop folder, 1733", 01733, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    const fs::path drop = mfd::test::SandboxDir() / (row.users_own ? "own" : "drop");
    fs::create_directories(drop);
    if (row.users_own) {
      ASSERT_EQ(::chown(drop.c_str(), user->uid, user->gid), 0);
    }
    ASSERT_EQ(::chmod(drop.c_str(), row.mode), 0);
    std::vector<std::string> arguments = environment;
    arguments.push_back((programs / "boxlib_download_probe").string());
    arguments.push_back((drop / "doc").string());
    arguments.insert(arguments.begin(), {"--reuid=" + std::to_string(user->uid),
                                         "--regid=" + std::to_string(user->gid), "--clear-groups"});
    const auto run = mfd::test::RunProgram("/usr/bin/setpriv", arguments);
    ASSERT_TRUE(run.ended) << run.errors;
    EXPECT_EQ(run.output, "state 1\nend\n") << run.errors;
    EXPECT_EQ(Names(drop), std::vector<std::string>{"doc.pdf"});
    EXPECT_EQ(mfd::test::PdfPages(drop / "doc.pdf"), 2);
    struct stat info {};
    ASSERT_EQ(::stat((drop / "doc.pdf").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, user->uid);
  }
}

}  // namespace download_target_test
